// Frame decoding speed: ".rlx" LZW frames against giflib decoding GIFs of the same pixels.
// Both decode 8-bit frames of smooth, textured (natural-looking) content, at 640 x 480,
// 1920 x 1080 and 3840 x 2160 (the argument: 0, 1, 2).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"
#include "anim/Lzw.h"
#include "rlx/GifDecode.h"
#include "rlx/ImageFiles.h"

namespace {

// Every benchmark below cycles through these frames with f = (f + 1) % kFrames, so one size is
// timed over several different pictures. After a loop f already points one past the last decoded
// frame, and the checks step back with (f + kFrames - 1) % kFrames: f = 0 gives frame 3.
constexpr int kFrames = 4;
constexpr int kSizes[3][2] = {{640, 480}, {1920, 1080}, {3840, 2160}};

// Value noise on a lattice, smoothly interpolated.
double Lattice(int x, int y, int seed)
{
    // Hashes the lattice point and seed in unsigned arithmetic, where overflow wraps by
    // definition. The same inputs give the same value, so the content is identical from run to
    // run. Dividing by 2 to the 32nd keeps the result at or above 0 and below 1.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h ^ (h >> 16)) / 4294967296.0;
}

double Noise(double x, double y, int seed)
{
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    double fx = x - ix, fy = y - iy;
    // Smoothstep weights: the slope is zero at both ends of a cell, so neighbouring cells join
    // without a crease. A fraction of 0.25 becomes 0.0625 * 2.5 = 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners, multiplied out. With fx = fy = 1 the terms cancel down
    // to d.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

struct Content {
    std::vector<std::vector<uint8_t>> pixels;  // indices, rows top first
    std::vector<std::vector<uint8_t>> records; // rlx frame records
    std::vector<std::vector<uint8_t>> gifs;
    std::vector<uint8_t> file;                 // the whole .rlx
    std::vector<uint32_t> colours;

    int width, height;

    Content(int kWidth, int kHeight) : width(kWidth), height(kHeight)
    {
        for (int i = 0; i < 256; ++i) {
            double t = i / 255.0;
            colours.push_back(uint32_t(255 * t) << 16 | uint32_t(255 * std::sqrt(t)) << 8 | uint32_t(255 * t * t));
        }
        reelix::CAnimationContent c;
        c.nWidth = kWidth;
        c.nHeight = kHeight;
        // Turns 0xRRGGBB into blue, green, red from the top byte down, with the lowest byte zero
        // and the low bit of each component set: 0xFF8040 becomes 0x4181FF00. The GIFs get the
        // unmodified colours, which does not disturb the checks here, as they compare indices.
        for (uint32_t x : colours)
            c.palette.push_back((x & 0xFF) << 24 | (x >> 8 & 0xFF) << 16 | (x >> 16 & 0xFF) << 8 | 0x01010100);
        for (int f = 0; f < kFrames; ++f) {
            std::vector<uint8_t> p(size_t(kWidth) * kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // Several octaves drifting with the frame, plus fine grain.
                    double v = 0, amp = 0.5, freq = 1.0 / 96;
                    // The octave number is also the seed, so the layers do not repeat one another.
                    // Amplitudes run from 0.5 down to 0.03125 and sum to 0.96875.
                    for (int o = 0; o < 5; ++o, amp *= 0.5, freq *= 2)
                        v += amp * Noise((x + 6 * f) * freq, (y + 3 * f) * freq, o);
                    // Seeds from 100 up stay clear of the octave seeds 0 to 4, and adding f gives
                    // each frame fresh grain instead of drifting grain.
                    v += 0.03 * Lattice(x, y, 100 + f);
                    // Clamped before the cast, because converting an out-of-range double to
                    // uint8_t is undefined. A v of 0.5 gives index 120; anything below 0.1 gives
                    // 0.
                    p[size_t(y) * kWidth + x] = uint8_t(std::fmin(255, std::fmax(0, (v - 0.1) * 300)));
                }
            records.push_back(reelix::EncodeLzwFrame(p.data(), p.size()));
            std::vector<uint8_t> gif;
            std::string error;
            rlx::WriteGif(gif, kWidth, kHeight, p.data(), colours, error);
            gifs.push_back(std::move(gif));
            // Copies the indices, so it has to come before p is moved into pixels.
            c.frames.emplace_back(p.begin(), p.end());
            pixels.push_back(std::move(p));
        }
        file = reelix::WriteAnimation(c);
    }
};

const Content& TheContent(const benchmark::State& state)
{
    // Built on the first request for a size and kept until the program ends, so the benchmarks
    // share the same data and the costly synthesis stays outside their timed loops.
    static std::unique_ptr<Content> contents[3];
    auto& c = contents[state.range(0)];
    if (!c)
        c = std::make_unique<Content>(kSizes[state.range(0)][0], kSizes[state.range(0)][1]);
    return *c;
}

void BM_RlxDecodeFrame(benchmark::State& state)
{
    const Content& c = TheContent(state);
    const int kWidth = c.width, kHeight = c.height;
    std::vector<uint8_t> bitmap(size_t(kWidth) * kHeight);
    reelix::CLzwDecoder decoder; // kept between frames, as the player keeps one
    size_t bytes = 0;
    int f = 0;
    for (auto _ : state) {
        const auto& r = c.records[size_t(f)];
        // Writes bottom-up: the destination is the start of the last row and the pitch is
        // negative. At 640 x 480 the picture's top row lands at offset 640 * 479 = 306560.
        decoder.Decode(r.data(), bitmap.data() + size_t(kWidth) * (kHeight - 1), -kWidth, 0, kHeight, 8);
        benchmark::DoNotOptimize(bitmap.data());
        bytes += r.size();
        f = (f + 1) % kFrames;
    }
    // The row at the end of the bitmap is the picture's top row, so it is compared with the first
    // row of the top-first indices.
    if (std::memcmp(bitmap.data() + size_t(kWidth) * (kHeight - 1), c.pixels[size_t((f + kFrames - 1) % kFrames)].data(), kWidth) != 0)
        state.SkipWithError("decoded pixels differ");
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    state.counters["compressed_bytes"] = double(bytes) / double(state.iterations());
}

// The player's path: GetFrame on the next frame, table allocation included.
void BM_RlxGetFrame(benchmark::State& state)
{
    const Content& c = TheContent(state);
    const int kWidth = c.width, kHeight = c.height;
    // Declared before anim, so it is destroyed after it.
    reelix::CLocalMemBlock file;
    file.Alloc(c.file.size());
    std::memcpy(file.Lock(), c.file.data(), c.file.size());
    file.Unlock();
    reelix::CAnimation anim;
    if (!anim.Load(&file)) {
        state.SkipWithError(anim.Error().c_str());
        return;
    }
    int f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(anim.GetFrame(f)->GetBits());
        f = (f + 1) % kFrames;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// A read position over a GIF it does not own; a new one for each decode starts again at byte 0.
struct MemoryReader {
    const std::vector<uint8_t>* data;
    size_t pos;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int n)
{
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    // Cannot wrap below zero, since pos advances by no more than what is left. At the end of the
    // data the callback returns 0.
    size_t left = r->data->size() - r->pos;
    size_t take = std::min(left, size_t(n));
    std::memcpy(out, r->data->data() + r->pos, take);
    r->pos += take;
    return int(take);
}

void BM_GifDecodeFrame(benchmark::State& state)
{
    const Content& c = TheContent(state);
    const int kWidth = c.width, kHeight = c.height;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
    size_t bytes = 0;
    int f = 0;
    for (auto _ : state) {
        MemoryReader reader{&c.gifs[size_t(f)], 0};
        int err;
        GifFileType* gif = DGifOpen(&reader, ReadMemory, &err);
        GifRecordType type;
        // Short-circuits at the first failure, including a null handle. An image descriptor must
        // be the very first record, and the whole frame is then read as one long line.
        bool ok = gif && DGifGetRecordType(gif, &type) == GIF_OK && type == IMAGE_DESC_RECORD_TYPE &&
                  DGifGetImageDesc(gif) == GIF_OK && DGifGetLine(gif, pixels.data(), kWidth * kHeight) == GIF_OK;
        // Closed before ok is examined, so a failed decode releases its handle too.
        if (gif)
            DGifCloseFile(gif, &err);
        if (!ok) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
        bytes += c.gifs[size_t(f)].size();
        f = (f + 1) % kFrames;
    }
    // Both buffers are top row first, so here the entire frame can be compared directly.
    if (pixels != c.pixels[size_t((f + kFrames - 1) % kFrames)])
        state.SkipWithError("decoded pixels differ");
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    state.counters["compressed_bytes"] = double(bytes) / double(state.iterations());
}

// rlx create's reading of a whole GIF into 32-bit pixels: giflib's (Linux) or the Windows
// build's own decoder.
template <bool kPortable>
void BM_GifToPixels(benchmark::State& state)
{
    const Content& c = TheContent(state);
    std::vector<rlx::Image> frames;
    std::string error;
    int f = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        frames.clear();
        const std::vector<uint8_t>& gif = c.gifs[size_t(f)];
        bytes += gif.size();
        bool ok = kPortable ? rlx::DecodeGifPortable(gif.data(), gif.size(), frames, error)
                            : rlx::DecodeGif(gif.data(), gif.size(), frames, error);
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(frames.data());
        f = (f + 1) % kFrames;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * c.width * c.height);
    // Every benchmark of this program reports it: the CSV report takes no counter that
    // some runs lack.
    state.counters["compressed_bytes"] = state.iterations() ? double(bytes) / double(state.iterations()) : 0;
}

} // namespace

// The argument indexes both kSizes and the cache in TheContent, so another size means extending
// those two arrays and these ranges together.
BENCHMARK_TEMPLATE(BM_GifToPixels, false)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_GifToPixels, true)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RlxDecodeFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RlxGetFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GifDecodeFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
