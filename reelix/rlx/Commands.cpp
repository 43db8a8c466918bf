/*
 * Carries out the rlx commands that describe an animation, unpack it into PNG files or build one
 * from pictures. Main binds the command line to local variables, checks what the parser cannot,
 * and passes them to Info, Extract or Create, whose result is the exit status: 0, or 1 after a
 * message on standard error. Info and Extract read their input the same way, with "-" for standard
 * input. Create collects all frames, packs them, codes them and writes the output last, so a bad
 * input stops it before anything is written.
 */
#include "rlx/Commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"
#include "anim/ChunkReader.h"
#include "rlx/ImageFiles.h"
#include "rlx/Pack.h"
#include "platform/png.h"
#include "platform/tool.h"

#include <CLI/CLI.hpp>

namespace rlx {

namespace {

// Reads up to four bytes at p, stopping at a zero, and shows unprintable ones as "?". The bytes 61
// 62 00 63 (hex) give "ab" in quotes.
std::string IdText(const uint8_t* p)
{
    std::string s;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0)
            break;
        s += p[i] >= 0x20 && p[i] < 0x7F ? char(p[i]) : '?';
    }
    return "\"" + s + "\"";
}

std::string Hex(uint32_t v)
{
    // Ample room: the longest text is "0x", eight digits and the final zero, 11 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// The animation file, or standard input for "-".
bool ReadAnimationInput(reelix::CLocalMemBlock& file, const std::string& path, std::string* error)
{
    if (!platform::tool::is_standard_stream(path))
        return reelix::ReadAnimationFile(file, path, error);
    std::vector<uint8_t> bytes;
    // Standard input has no size to ask for beforehand, so the limit is what bounds the memory
    // used here.
    if (!platform::tool::read_standard_input(platform::kAnimationFileLimit, &bytes, error))
        return false;
    file.Alloc(bytes.size());
    // Empty input leaves an empty block and is not an error here; judging the contents is left to
    // the animation loader. The temporary CMemLock lives to the end of the statement, so the block
    // stays locked during the copy.
    if (!bytes.empty())
        std::copy(bytes.begin(), bytes.end(), reelix::CMemLock(file).Address());
    return true;
}

std::string InputName(const std::string& path)
{
    return platform::tool::is_standard_stream(path) ? "standard input" : path;
}

// Prints its own message on failure, so a caller only has to return 1. The caller owns both the
// block and the animation.
bool Load(const std::string& path, reelix::CLocalMemBlock& file, reelix::CAnimation& anim)
{
    std::string error;
    if (!ReadAnimationInput(file, path, &error)) {
        std::fprintf(stderr, "rlx: %s\n", error.c_str());
        return false;
    }
    if (!anim.Load(&file)) {
        std::fprintf(stderr, "rlx: %s: %s\n", InputName(path).c_str(), anim.Error().c_str());
        return false;
    }
    return true;
}

} // namespace

// Returns the text instead of printing it, and always sets ok. The chunks are listed before the
// animation is loaded, so a file that cannot be played still shows its structure, followed by the
// error.
std::string Describe(reelix::CLocalMemBlock& file, bool& ok)
{
    std::ostringstream out;
    out << "file size: " << file.Size() << " bytes\n";
    reelix::CChunkReader reader(file);
    if (reader.IsChunked()) {
        out << "chunks:\n";
        const uint8_t* p = file.Data();
        reader.ForEachChunk([&](size_t offset, uint32_t id, uint32_t length) {
            // The length includes 8 bytes that are not payload: a length of 108 is shown as 100.
            out << "  " << IdText(p + offset) << " id " << Hex(id) << " at " << offset << ", " << length - 8
                << " bytes of payload\n";
        });
    } else {
        out << "chunks: none (plain data block)\n";
    }
    reelix::CAnimation anim;
    ok = anim.Load(&file);
    if (!ok) {
        out << "error: " << anim.Error() << "\n";
        return out.str();
    }
    out << "name: \"" << anim.Name() << "\"\n";
    out << "size: " << anim.UnitWidth() << " x " << anim.UnitHeight() << " units, " << anim.Width() << " x "
        << anim.Height() << " pixels, shown at " << anim.DisplayWidth() << " x " << anim.DisplayHeight() << "\n";
    out << "depth: " << anim.BitsPerPixel() << " bits per pixel\n";
    out << "frames: " << anim.FrameCount() << "\n";
    out << "interval: " << anim.Interval() << " ms\n";
    out << "order: " << (anim.PingPong() ? "ping-pong (forward, then backward)" : "forward, wrapping around") << "\n";
    out << "palette: " << anim.Palette().Count() << " colours\n";
    for (const auto& w : anim.Warnings())
        out << "warning: " << w << "\n";
    return out.str();
}

int Info(const std::string& path)
{
    reelix::CLocalMemBlock file;
    std::string error;
    // Does not go through Load, which would give up on a broken animation before Describe could
    // report on it.
    if (!ReadAnimationInput(file, path, &error)) {
        std::fprintf(stderr, "rlx: %s\n", error.c_str());
        return 1;
    }
    bool ok;
    std::string text = Describe(file, ok);
    // The description goes to standard output even when the animation is unusable; the exit status
    // and the line on standard error tell scripts about it.
    std::fputs(text.c_str(), stdout);
    if (!ok) {
        std::fprintf(stderr, "rlx: %s: cannot be played\n", InputName(path).c_str());
        return 1;
    }
    return 0;
}

int Extract(const std::string& path, const std::string& dir)
{
    reelix::CLocalMemBlock file;
    reelix::CAnimation anim;
    if (!Load(path, file, anim))
        return 1;
    std::error_code ec;
    // Makes one level only, so a missing parent is an error. For a folder that already exists it
    // returns false without an error; made therefore means that this call created it, which the
    // cleanup below depends on.
    const bool made = std::filesystem::create_directory(platform::utf8_path(dir), ec);
    if (ec) {
        std::fprintf(stderr, "rlx: %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // One buffer for all frames, four bytes a pixel. The cast makes the multiplication run in
    // size_t, where a large picture does not overflow an int.
    std::vector<uint32_t> pixels(size_t(anim.Width()) * anim.Height());
    platform::tool::Progress progress("rlx extract");
    // Every frame goes to a temporary file first and all are renamed at the end, so a
    // failure leaves the folder as it was: no new frames, and old ones not overwritten.
    std::vector<std::unique_ptr<platform::AtomicFileWriter>> files;
    std::string error;
    for (int i = 0; i < anim.FrameCount(); ++i) {
        progress.update("frame " + std::to_string(i + 1) + " of " + std::to_string(anim.FrameCount()), uint64_t(i),
                        uint64_t(anim.FrameCount()));
        const reelix::CFrameBitmap* bitmap = anim.GetFrame(i);
        // Both have to be checked: there may be no bitmap at all, or one without pixels.
        if (!bitmap || !bitmap->GetBits()) {
            error = InputName(path) + ": frame " + std::to_string(i) + " cannot be decoded";
            break;
        }
        // The second argument is the length of a row in bytes: 160 for a picture 40 pixels wide.
        bitmap->ToXrgb(pixels.data(), size_t(anim.Width()) * 4);
        char name[32];
        // Padded to four digits so names sort in playing order: frame 12 becomes frame-0012.png.
        // From 10000 on the number simply grows longer, and the buffer has room for any int.
        std::snprintf(name, sizeof name, "/frame-%04d.png", i);
        // Inside the loop this name hides the memory block declared above. The writer stays in the
        // list, finished but not yet committed, until all frames are done.
        auto& file = files.emplace_back(std::make_unique<platform::AtomicFileWriter>(platform::utf8_path(dir + name)));
        if (!platform::write_png(*file, XrgbView(anim.Width(), anim.Height(), pixels.data()), &error) ||
            !file->finish(&error))
            break;
    }
    // The error text is the only signal: breaking out of the loop above with it filled means no
    // file is committed, and a commit that fills it stops the rest.
    for (size_t i = 0; error.empty() && i < files.size(); ++i)
        files[i]->commit(&error);
    if (!error.empty()) {
        progress.clear();
        std::fprintf(stderr, "rlx: %s\n", error.c_str());
        // The writers go before the folder, because remove refuses a folder that still has
        // something in it. A folder that was there before is never removed.
        files.clear();
        if (made)
            std::filesystem::remove(platform::utf8_path(dir), ec); // only when left empty
        return 1;
    }
    progress.clear();
    std::printf("%d frames written to %s\n", anim.FrameCount(), dir.c_str());
    return 0;
}

namespace {

std::string Stem(const std::string& path)
{
    // The system's own idea of a file name: after the last "/" (or "\\" and a drive on Windows).
    std::string name = platform::path_text(platform::utf8_path(path).filename());
    // Only the last extension is cut: "a/b.c.rlx" gives "b.c", a name without a dot is kept whole,
    // and ".rlx" gives an empty name.
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

int Create(const CreateOptions& o)
{
    std::string refused;
    // Asked before any picture is read, so a refused output does not cost the whole work first.
    if (!platform::tool::output_allowed(o.output, &refused)) {
        std::fprintf(stderr, "rlx create: %s\n", refused.c_str());
        return 1;
    }
    PackOptions options = o.pack;
    // Unless given, the name of the file written, or with "-" of the first picture read.
    if (!o.nameGiven) {
        // Needs at least one input, which Main ensures by making INPUT required.
        const std::string& named = platform::tool::is_standard_stream(o.output) ? o.inputs.front() : o.output;
        // With "-" on both sides there is no file name to use and the name stays empty. A name
        // derived here is cut to fit, while Main refuses one that was typed too long.
        options.name = platform::tool::is_standard_stream(named) ? "" : Stem(named).substr(0, kNameLength);
    }

    platform::tool::Progress progress("rlx create");
    std::vector<Image> frames;
    for (size_t i = 0; i < o.inputs.size(); ++i) {
        progress.update("reading " + PictureName(o.inputs[i]), i, o.inputs.size());
        std::string error;
        // Adds to the same list on every pass, so the frames keep the order of the inputs and an
        // animated GIF can supply several.
        if (!ReadFrames(o.inputs[i], frames, error)) {
            progress.clear();
            std::fprintf(stderr, "rlx create: %s\n", error.c_str());
            return 1;
        }
    }
    reelix::CAnimationContent content;
    std::vector<std::string> notes;
    std::string error;
    // Holds progress by reference, which is fine because it is used only while PackFrames runs.
    auto onStep = [&](const std::string& step, uint64_t done, uint64_t total) { progress.update(step, done, total); };
    if (!PackFrames(frames, options, content, notes, error, onStep)) {
        progress.clear();
        std::fprintf(stderr, "rlx create: %s\n", error.c_str());
        return 1;
    }
    // The content has its own frames by now. clear alone would keep the list's memory, so
    // shrink_to_fit asks for it back before the coding needs more.
    frames.clear();
    frames.shrink_to_fit();
    std::vector<uint8_t> bytes = reelix::WriteAnimation(content, [&](size_t done, size_t total) {
        progress.update("coding " + std::to_string(total) + " frames", done, total);
    });
    progress.clear();
    // Held back until the progress line is cleared, so the two do not run into each other on the
    // terminal.
    for (const auto& n : notes)
        std::fprintf(stderr, "rlx create: note: %s\n", n.c_str());
    if (!platform::tool::write_output(o.output, bytes, false, &error)) {
        std::fprintf(stderr, "rlx create: %s\n", error.c_str());
        return 1;
    }
    // The stream depends on the output: with "-" standard output carries the animation itself, and
    // a line of text would end up among its bytes.
    std::fprintf(platform::tool::summary_stream(o.output), "%s: %zu frames, %d x %d pixels, %d bits per pixel, %zu bytes\n",
                 platform::tool::is_standard_stream(o.output) ? "standard output" : o.output.c_str(),
                 content.frames.size(), content.nWidth, content.nHeight, content.nBitsPerPixel, bytes.size());
    return 0;
}

int Main(const std::vector<std::string>& args)
{
    platform::tool::CommandLine line("rlx", "rlx: inspects, unpacks and makes \".rlx\" animations for the reelix saver.",
                                     "rlx COMMAND ... (info, extract, create)");
    std::string infoPath;
    CLI::App* info = line.add_command("info", "describe an animation: chunks, size, depth, frames, timing, palette",
                                      "rlx info FILE.rlx");
    info->add_option("FILE.rlx", infoPath, "the animation (\"-\": standard input)")->required();

    std::string extractPath, extractDir;
    CLI::App* extract = line.add_command("extract", "write every frame as DIR/frame-0000.png, frame-0001.png, ...",
                                         "rlx extract FILE.rlx DIR");
    extract->add_option("FILE.rlx", extractPath, "the animation (\"-\": standard input)")->required();
    extract->add_option("DIR", extractDir, "the folder for the frames, made when missing")->required();

    CreateOptions create;
    // Zero stands for "not given" and is passed on as such; the depth then comes from the colours
    // used.
    int depth = 0;
    CLI::App* createCommand = line.add_command(
        "create", "make an animation from PNG pictures or animated GIFs",
        "rlx create -o OUT.rlx [--fps N | --interval MS] [--ping-pong] [--double-width]\n"
        "                  [--double-height] [--depth 1|2|4|8|16|32 | --true-colour] [--name NAME]\n"
        "                  INPUT.png|INPUT.gif...");
    createCommand->add_option("-o,--output", create.output, "the animation to write (\"-\": standard output)")
        ->required()->type_name("OUT.rlx");
    auto* fps = createCommand->add_option("--fps", create.pack.fps, "frames per second, 1 to 1000")
                    ->check(CLI::Range(1, 1000))->type_name("N");
    auto* interval = createCommand->add_option("--interval", create.pack.intervalMs, "milliseconds a frame, 1 to 3600000")
                         ->check(CLI::Range(1, 3600000))->type_name("MS");
    // Both set the same thing, the time a frame is shown, so giving the two together is refused by
    // the parser.
    fps->excludes(interval);
    auto* depthOption = createCommand->add_option("--depth", depth, "bits per pixel (default: from the colours used)")
                            ->check(CLI::IsMember({1, 2, 4, 8, 16, 32}))->type_name("1|2|4|8|16|32");
    bool trueColour = false;
    createCommand->add_flag("--true-colour,--true-color", trueColour, "32 bits per pixel")->excludes(depthOption);
    auto* name = createCommand->add_option("--name", create.pack.name, "the name in the header, up to 12 bytes "
                                                                       "(default: OUT, or with -o - the first INPUT, "
                                                                       "without its extension, cut to 12)")
                     ->type_name("NAME");
    createCommand->add_flag("--ping-pong", create.pack.pingPong, "play forward, then backward");
    createCommand->add_flag("--double-width", create.pack.doubleWidth, "show the frames twice as wide");
    createCommand->add_flag("--double-height", create.pack.doubleHeight, "show the frames twice as tall");
    createCommand->add_option("INPUT", create.inputs, "PNG pictures or animated GIFs, in order (\"-\": standard input)")
        ->required()->type_name("INPUT.png|INPUT.gif...");

    int status = 0;
    // False means there is nothing left to do, and status already holds the exit code.
    if (!line.parse(args, &status))
        return status;
    if (line.chose(info))
        return Info(infoPath);
    if (line.chose(extract))
        return Extract(extractPath, extractDir);
    // Standard input can be read through only once, so a second "-" would find nothing.
    if (std::count(create.inputs.begin(), create.inputs.end(), "-") > 1)
        return line.usage_error("standard input can be one of the inputs, not more");
    if (create.pack.name.size() > kNameLength)
        return line.usage_error("--name: at most " + std::to_string(kNameLength) + " bytes fit the header, \"" +
                                create.pack.name + "\" has " + std::to_string(create.pack.name.size()));
    create.pack.depth = trueColour ? 32 : depth;
    // Asks whether the option was given, not whether its text is empty, so an empty name given on
    // purpose is kept and not replaced by the file's.
    create.nameGiven = name->count() > 0;
    return Create(create);
}

} // namespace rlx
