// kvpack render FILE|SAVER --size WxH [--ticks N] [--seed N] -o OUT.png
// The compositor plays the scene in a headless full-screen window of that size for N ticks;
// the window's pixels, black where the scene has no background, become the PNG.

#include "compositor/SceneWnd.h"
#include "kvpack/Commands.h"
#include "kvpack/Options.h"
#include "kvpack/SaverFile.h"
#include "scene/KvsaveDoc.h"
#include "platform/rand15.h"

#include "platform/headless.h"
#include "platform/png.h"

#include <charconv>
#include <cstdint>
#include <span>

namespace kvpack {

namespace {

constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(1) << 27; // 128 Mpixel: 512 MB of window pixels
constexpr uint64_t kMaxTicks = 10'000'000;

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

bool ParseSize(const std::string& text, int* width, int* height)
{
    const size_t x = text.find_first_of("xX");
    uint64_t w, h;
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), kMaxSide, &w) ||
        !ParseNumber(text.substr(x + 1), kMaxSide, &h) || w == 0 || h == 0 || int64_t(w * h) > kMaxPixels)
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

} // namespace

int RunRender(const Args& args)
{
    const char* usage = "usage: kvpack render FILE|SAVER --size WxH [--ticks N] [--seed N] -o OUT.png";
    Options options;
    std::string error;
    if (!options.Parse(args, {"--size", "--ticks", "--seed", "-o"}, &error))
        return Usage(error + "\n" + usage);
    if (options.operands.size() != 1 || !options.Has("--size") || !options.Has("-o"))
        return Usage(usage);
    int width = 0, height = 0;
    if (!ParseSize(options.Get("--size"), &width, &height))
        return Usage("--size wants WxH, each 1 to " + std::to_string(kMaxSide) + ", not \"" +
                     options.Get("--size") + "\"");
    uint64_t ticks = 0, seed = 1;
    if (!ParseNumber(options.Get("--ticks", "0"), kMaxTicks, &ticks))
        return Usage("--ticks wants a count from 0 to " + std::to_string(kMaxTicks));
    if (!ParseNumber(options.Get("--seed", "1"), UINT32_MAX, &seed))
        return Usage("--seed wants a number from 0 to " + std::to_string(UINT32_MAX));

    const std::string& path = options.operands[0];
    Bytes file;
    if (!ReadWholeFile(path, &file, &error))
        return Fail(error);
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
    platform::srand15(uint32_t(seed));
    kvsave::CKvsaveDoc doc;
    if (!doc.LoadFromBytes(scene, &error))
        return Fail(path + ": " + error);

    platform::HeadlessDisplay display({width, height});
    platform::WindowSpec window_spec;
    window_spec.kind = platform::WindowKind::FullScreen;
    auto window = display.create_window(window_spec, &error);
    if (!window)
        return Fail(error);
    kvsave::CSceneWnd compositor;
    compositor.Attach(window.get(), false);
    compositor.SetScene(&doc, width, height);
    compositor.Paint();
    for (uint64_t i = 0; i < ticks; ++i)
        compositor.Tick();

    const auto& headless = static_cast<const platform::HeadlessWindow&>(*window);
    if (!platform::write_png(options.Get("-o"), headless.contents().view(), &error))
        return Fail(error);
    compositor.Detach();
    return 0;
}

} // namespace kvpack
