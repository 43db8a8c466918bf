// kvpack render FILE|SAVER --size WxH [--ticks N] [--seed N] -o OUT.png
// The compositor plays the scene in a headless full-screen window of that size for N ticks;
// the window's pixels, black where the scene has no background, become the PNG.

#include "compositor/SceneWnd.h"
#include "kvpack/Commands.h"
#include "kvpack/SaverFile.h"
#include "scene/KvsaveDoc.h"
#include "platform/rand15.h"

#include "platform/headless.h"
#include "platform/png.h"
#include "platform/tool.h"

#include <charconv>
#include <cstdint>
#include <span>

namespace kvpack {

namespace {

// Reads unsigned decimal digits only: a sign, a space, trailing text or a value over max is
// refused, and *out is then left alone.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t* out)
{
    uint64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end || v > max)
        return false;
    *out = v;
    return true;
}

} // namespace

bool ParseSize(const std::string& text, int* width, int* height)
{
    // Splits at the first x of either case. In "640x480x2" the second part is "480x2", which
    // ParseNumber refuses.
    const size_t x = text.find_first_of("xX");
    uint64_t w, h;
    // Each side is limited first, so the product cannot overflow. 16384 x 8192 is exactly
    // kMaxRenderPixels and passes, while 16384 x 16384 is twice that and fails.
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), kMaxRenderSide, &w) ||
        !ParseNumber(text.substr(x + 1), kMaxRenderSide, &h) || w == 0 || h == 0 ||
        int64_t(w * h) > kMaxRenderPixels)
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

int RunRender(const RenderOptions& options)
{
    int width = 0, height = 0;
    if (!ParseSize(options.size, &width, &height))
        return Fail("--size wants WxH, not \"" + options.size + "\"");
    const std::string path = InputName(options.file);
    std::string error;

    Bytes file;
    if (!ReadInput(options.file, platform::kSceneFileLimit, &file, &error))
        return Fail(error);
    // A plain scene file is used whole. Only a file with a scene slot is cut to the part after its
    // offset, and both offset tests must come before that cut.
    std::span<const uint8_t> scene(file);
    SlotInfo slot;
    if (FindSlot(file, &slot, &error)) {
        if (slot.sceneOffset == 0)
            return Fail(path + ": no scene is appended (a bare player)");
        if (slot.sceneOffset > file.size())
            return Fail(path + ": the scene offset lies beyond the end of the file");
        scene = scene.subspan(slot.sceneOffset);
    }

    // As the saver does it: seed, read the scene, play it full screen.
    platform::srand15(uint32_t(options.seed));
    // The random generator has been seeded by now, so any numbers drawn while loading or playing
    // start from the given seed.
    kvsave::CKvsaveDoc doc;
    if (!doc.LoadFromBytes(scene, &error))
        return Fail(path + ": " + error);

    platform::HeadlessDisplay display({width, height});
    platform::WindowSpec window_spec;
    window_spec.kind = platform::WindowKind::FullScreen;
    auto window = display.create_window(window_spec, &error);
    if (!window)
        return Fail(error);
    // The window and the document are declared before the compositor that uses them, so they
    // outlive it.
    kvsave::CSceneWnd compositor;
    compositor.Attach(window.get(), false);
    compositor.SetScene(&doc, width, height);
    // Paints the opening state before the first tick, so that a run of 0 ticks still has a picture
    // to save.
    compositor.Paint();
    platform::tool::Progress progress("kvpack render");
    const std::string step = "playing " + std::to_string(options.ticks) + " ticks";
    for (uint64_t i = 0; i < options.ticks; ++i) {
        compositor.Tick();
        // Passes i + 1, the number of ticks finished, so the last update reads as complete.
        progress.update(step, i + 1, options.ticks);
    }
    progress.clear();

    // The cast holds because the window was created by the HeadlessDisplay above. It is needed to
    // get at the pixels.
    const auto& headless = static_cast<const platform::HeadlessWindow&>(*window);
    Bytes png;
    if (!platform::encode_png(headless.contents().view(), &png, &error))
        return Fail("cannot write " + options.output + ": " + error);
    if (!WriteWholeFile(options.output, png, false, &error))
        return Fail(error);
    compositor.Detach();
    return 0;
}

} // namespace kvpack
