#include "rlx/Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"
#include "anim/ChunkReader.h"
#include "rlx/ImageFiles.h"
#include "rlx/Pack.h"

namespace rlx {

namespace {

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
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

bool Load(const std::string& path, reelix::CLocalMemBlock& file, reelix::CAnimation& anim)
{
    std::string error;
    if (!reelix::ReadAnimationFile(file, path, &error)) {
        std::fprintf(stderr, "rlx: %s\n", error.c_str());
        return false;
    }
    if (!anim.Load(&file)) {
        std::fprintf(stderr, "rlx: %s: %s\n", path.c_str(), anim.Error().c_str());
        return false;
    }
    return true;
}

} // namespace

std::string Describe(reelix::CLocalMemBlock& file, bool& ok)
{
    std::ostringstream out;
    out << "file size: " << file.Size() << " bytes\n";
    reelix::CChunkReader reader(file);
    if (reader.IsChunked()) {
        out << "chunks:\n";
        const uint8_t* p = file.Data();
        reader.ForEachChunk([&](size_t offset, uint32_t id, uint32_t length) {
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
    if (!reelix::ReadAnimationFile(file, path, &error)) {
        std::fprintf(stderr, "rlx: %s\n", error.c_str());
        return 1;
    }
    bool ok;
    std::string text = Describe(file, ok);
    std::fputs(text.c_str(), stdout);
    if (!ok) {
        std::fprintf(stderr, "rlx: %s: cannot be played\n", path.c_str());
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
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "rlx: %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    std::vector<uint32_t> pixels(size_t(anim.Width()) * anim.Height());
    for (int i = 0; i < anim.FrameCount(); ++i) {
        const reelix::CFrameBitmap* bitmap = anim.GetFrame(i);
        if (!bitmap || !bitmap->GetBits()) {
            std::fprintf(stderr, "rlx: %s: frame %d cannot be decoded\n", path.c_str(), i);
            return 1;
        }
        bitmap->ToXrgb(pixels.data(), size_t(anim.Width()) * 4);
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", i);
        std::string error;
        if (!WritePngRgb(dir + name, anim.Width(), anim.Height(), pixels.data(), error)) {
            std::fprintf(stderr, "rlx: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%d frames written to %s\n", anim.FrameCount(), dir.c_str());
    return 0;
}

namespace {

bool ParseNumber(const std::string& text, int lo, int hi, int& value)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < lo || v > hi)
        return false;
    value = int(v);
    return true;
}

std::string Stem(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

int Create(const std::vector<std::string>& args)
{
    PackOptions options;
    std::string out;
    std::vector<std::string> inputs;
    bool nameGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "rlx create: %s needs a value\n", a.c_str());
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "-o" || a == "--output") {
            if (!value(out))
                return 2;
        } else if (a == "--fps") {
            if (!value(v) || !ParseNumber(v, 1, 1000, options.fps)) {
                std::fprintf(stderr, "rlx create: --fps takes 1 to 1000 frames per second\n");
                return 2;
            }
        } else if (a == "--interval") {
            if (!value(v) || !ParseNumber(v, 1, 3600000, options.intervalMs)) {
                std::fprintf(stderr, "rlx create: --interval takes 1 to 3600000 milliseconds\n");
                return 2;
            }
        } else if (a == "--depth") {
            if (!value(v) || !ParseNumber(v, 1, 32, options.depth)) {
                std::fprintf(stderr, "rlx create: --depth takes 1, 2, 4, 8, 16 or 32\n");
                return 2;
            }
        } else if (a == "--true-colour" || a == "--true-color") {
            options.depth = 32;
        } else if (a == "--name") {
            if (!value(options.name))
                return 2;
            nameGiven = true;
        } else if (a == "--ping-pong") {
            options.pingPong = true;
        } else if (a == "--double-width") {
            options.doubleWidth = true;
        } else if (a == "--double-height") {
            options.doubleHeight = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "rlx create: unknown option %s\n", a.c_str());
            return 2;
        } else {
            inputs.push_back(a);
        }
    }
    if (out.empty() || inputs.empty()) {
        std::fprintf(stderr, "rlx create: needs -o OUT.rlx and at least one PNG or GIF file\n");
        return 2;
    }
    if (options.fps && options.intervalMs) {
        std::fprintf(stderr, "rlx create: give --fps or --interval, not both\n");
        return 2;
    }
    if (!nameGiven)
        options.name = Stem(out);

    std::vector<Image> frames;
    for (const auto& in : inputs) {
        std::string error;
        if (!ReadFrames(in, frames, error)) {
            std::fprintf(stderr, "rlx create: %s\n", error.c_str());
            return 1;
        }
    }
    reelix::CAnimationContent content;
    std::vector<std::string> notes;
    std::string error;
    if (!PackFrames(frames, options, content, notes, error)) {
        std::fprintf(stderr, "rlx create: %s\n", error.c_str());
        return 1;
    }
    for (const auto& n : notes)
        std::fprintf(stderr, "rlx create: note: %s\n", n.c_str());
    std::vector<uint8_t> bytes = reelix::WriteAnimation(content);
    // Written beside the target and renamed, so a failure never leaves half a file.
    std::string tmp = out + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        f.close();
        if (!f) {
            std::fprintf(stderr, "rlx create: cannot write %s\n", tmp.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "rlx create: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
        std::remove(tmp.c_str());
        return 1;
    }
    std::printf("%s: %zu frames, %d x %d pixels, %d bits per pixel, %zu bytes\n", out.c_str(), content.frames.size(),
                content.nWidth, content.nHeight, content.nBitsPerPixel, bytes.size());
    return 0;
}

} // namespace rlx
