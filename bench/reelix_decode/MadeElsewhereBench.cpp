// Frame decoding speed on animations made by another program: for every NAME.gif in the
// folder $RLX_BENCH_CONTENT with NAME.rlx beside it (made from it by `rlx create`), the
// player's path (GetFrame, frame after frame) against giflib decoding the GIF's frames.
// Both give the same pixels, which is checked before any timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "anim/Animation.h"
#include "anim/ChunkReader.h"

namespace {

std::vector<uint8_t> ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An animated GIF split for decoding one frame at a time: its header with the global
// colour table, then each frame's records (its extensions and its image).
struct GifFrames {
    std::vector<uint8_t> bytes;
    size_t header = 0;
    std::vector<size_t> starts; // of each frame's records; the last entry ends them
    bool Parse()
    {
        auto at = [&](size_t i) { return i < bytes.size() ? bytes[i] : 0; };
        auto blocks = [&](size_t i) { // past a run of sub-blocks
            while (i < bytes.size() && at(i) != 0)
                i += size_t(at(i)) + 1;
            return i + 1;
        };
        if (bytes.size() < 13)
            return false;
        size_t i = 13 + ((at(10) & 0x80) ? 3u << ((at(10) & 7) + 1) : 0);
        header = i;
        size_t frame = i;
        while (i < bytes.size()) {
            if (at(i) == 0x21) {
                i = blocks(i + 2);
            } else if (at(i) == 0x2C) {
                i += 10 + ((at(i + 9) & 0x80) ? 3u << ((at(i + 9) & 7) + 1) : 0);
                i = blocks(i + 1);
                starts.push_back(frame);
                frame = i;
            } else {
                break;
            }
        }
        starts.push_back(frame);
        return starts.size() > 1 && i <= bytes.size();
    }
    int Count() const { return int(starts.size()) - 1; }
};

// giflib reads the header, then frame f's records.
struct FrameReader {
    const GifFrames* gif;
    int frame;
    size_t pos = 0;
};

int ReadFrame(GifFileType* file, GifByteType* out, int n)
{
    auto* r = static_cast<FrameReader*>(file->UserData);
    const size_t header = r->gif->header, start = r->gif->starts[size_t(r->frame)];
    const size_t total = header + r->gif->starts[size_t(r->frame) + 1] - start;
    int done = 0;
    while (done < n && r->pos < total) {
        const size_t from = r->pos < header ? r->pos : start + r->pos - header;
        const size_t run = std::min(size_t(n - done), (r->pos < header ? header : total) - r->pos);
        std::memcpy(out + done, r->gif->bytes.data() + from, run);
        r->pos += run;
        done += int(run);
    }
    return done;
}

// Decodes frame f into pixels (width x height indices); false when giflib fails. The
// colours, when asked for, are those of the frame's colour table.
bool DecodeGifFrame(const GifFrames& gif, int f, std::vector<uint8_t>& pixels, std::vector<uint32_t>* colours)
{
    FrameReader reader {&gif, f};
    int err;
    GifFileType* file = DGifOpen(&reader, ReadFrame, &err);
    if (!file)
        return false;
    bool ok = false;
    GifRecordType type;
    while (DGifGetRecordType(file, &type) == GIF_OK) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block;
            if (DGifGetExtension(file, &code, &block) != GIF_OK)
                break;
            while (block && DGifGetExtensionNext(file, &block) == GIF_OK) {
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(file) != GIF_OK)
            break;
        const int n = file->SWidth * file->SHeight;
        pixels.resize(size_t(n));
        ok = file->Image.Width == file->SWidth && file->Image.Height == file->SHeight &&
             DGifGetLine(file, pixels.data(), n) == GIF_OK;
        if (ok && colours) {
            const ColorMapObject* map = file->Image.ColorMap ? file->Image.ColorMap : file->SColorMap;
            colours->assign(256, 0);
            for (int i = 0; map && i < map->ColorCount && i < 256; ++i)
                (*colours)[size_t(i)] = uint32_t(map->Colors[i].Red) << 16 | uint32_t(map->Colors[i].Green) << 8 |
                                        map->Colors[i].Blue;
        }
        break;
    }
    DGifCloseFile(file, &err);
    return ok;
}

struct Pair {
    GifFrames gif;
    reelix::CLocalMemBlock file;
    reelix::CAnimation anim;
    std::string error; // why the two cannot be timed
    int width = 0, height = 0;

    explicit Pair(const std::filesystem::path& stem)
    {
        gif.bytes = ReadWhole(stem.string() + ".gif");
        if (!gif.Parse()) {
            error = "cannot read the GIF";
            return;
        }
        if (!reelix::ReadAnimationFile(file, stem.string() + ".rlx", &error) || !anim.Load(&file)) {
            error = "cannot read the .rlx: " + error + anim.Error();
            return;
        }
        width = anim.Width();
        height = anim.Height();
        if (anim.FrameCount() != gif.Count()) {
            error = "the frame counts differ";
            return;
        }
        // The very same pixels: every frame, colour by colour, top row first.
        std::vector<uint8_t> pixels;
        std::vector<uint32_t> colours, rgb(size_t(width) * height);
        for (int f = 0; f < gif.Count() && error.empty(); ++f) {
            if (!DecodeGifFrame(gif, f, pixels, &colours) || pixels.size() != rgb.size()) {
                error = "giflib cannot decode the GIF";
                break;
            }
            anim.GetFrame(f)->ToXrgb(rgb.data(), size_t(width) * 4);
            for (size_t i = 0; i < rgb.size(); ++i)
                if ((rgb[i] & 0xFFFFFF) != colours[pixels[i]]) {
                    error = "the .rlx and the GIF differ at frame " + std::to_string(f);
                    break;
                }
        }
    }
};

void Rlx(benchmark::State& state, const std::shared_ptr<Pair>& pair)
{
    if (!pair->error.empty()) {
        state.SkipWithError(pair->error.c_str());
        return;
    }
    const int frames = pair->anim.FrameCount();
    int f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pair->anim.GetFrame(f)->GetBits());
        f = (f + 1) % frames;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pair->width * pair->height);
}

void Gif(benchmark::State& state, const std::shared_ptr<Pair>& pair)
{
    if (!pair->error.empty()) {
        state.SkipWithError(pair->error.c_str());
        return;
    }
    std::vector<uint8_t> pixels(size_t(pair->width) * pair->height);
    int f = 0;
    for (auto _ : state) {
        if (!DecodeGifFrame(pair->gif, f, pixels, nullptr)) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
        f = (f + 1) % pair->gif.Count();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pair->width * pair->height);
}

// Registered when the program starts, one pair of benchmarks for each GIF of the folder.
const int registered = [] {
    const char* folder = std::getenv("RLX_BENCH_CONTENT");
    if (!folder)
        return 0;
    std::error_code ec;
    std::vector<std::filesystem::path> stems;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".gif")
            stems.push_back(entry.path().parent_path() / entry.path().stem());
    std::sort(stems.begin(), stems.end());
    for (const auto& stem : stems) {
        // Loaded on first use, so a filter that leaves a pair out does not read it.
        auto pair = std::make_shared<std::shared_ptr<Pair>>();
        auto get = [pair, stem] {
            if (!*pair)
                *pair = std::make_shared<Pair>(stem);
            return *pair;
        };
        const std::string name = stem.filename().string();
        benchmark::RegisterBenchmark(("Rlx/" + name).c_str(), [get](benchmark::State& s) { Rlx(s, get()); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Gif/" + name).c_str(), [get](benchmark::State& s) { Gif(s, get()); })
            ->Unit(benchmark::kMillisecond);
    }
    return int(stems.size());
}();

} // namespace
