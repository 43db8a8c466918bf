// The blits on the savers' hot paths: a 640 x 480 8-bit scene stretched to a full HD
// screen (nearest and smooth), a full-screen 32-bit copy, a mirrored animation frame.
#include "platform/image.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// Times platform::blit from 8-bit indexed and 32-bit sources into a 32-bit target, at equal size,
// stretched, shrunk and mirrored. Each benchmark builds a synthetic source and passes it with its
// rectangles to one shared loop. The source and target are made before the loop starts, so only
// the blit is timed.
Image indexed(int w, int h)
{
    Image img(w, h, PixelFormat::Indexed8);
    for (int i = 0; i < 256; ++i)
        img.palette()[i] = uint32_t(i) * 0x010203u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.row(y)[x] = uint8_t(x ^ y);
    return img;
}

Image rgb(int w, int h)
{
    Image img(w, h, PixelFormat::Xrgb32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.row32(y)[x] = uint32_t(x * 7 + y * 13);
    return img;
}

void run(benchmark::State& state, const Image& src, Rect from, Size to, Rect dst, bool smooth)
{
    Image target(to.width, to.height, PixelFormat::Xrgb32);
    for (auto _ : state) {
        blit(src.view(), from, target, dst, smooth);
        benchmark::DoNotOptimize(target.data());
    }
    // Throughput counts destination pixels, whatever the source size. The mirrored case has a
    // width of -320, so abs is needed to get 320 * 240 = 76800 pixels per blit instead of a
    // negative count.
    state.SetItemsProcessed(state.iterations() * int64_t(std::abs(dst.width)) * dst.height);
}

void Indexed640x480ToFullHdNearest(benchmark::State& state)
{
    run(state, indexed(640, 480), {0, 0, 640, 480}, {1920, 1080}, {0, 0, 1920, 1080}, false);
}
void Indexed640x480ToFullHdSmooth(benchmark::State& state)
{
    run(state, indexed(640, 480), {0, 0, 640, 480}, {1920, 1080}, {0, 0, 1920, 1080}, true);
}
void Indexed640x480ToPreviewSmooth(benchmark::State& state)
{
    run(state, indexed(640, 480), {0, 0, 640, 480}, {152, 112}, {0, 0, 152, 112}, true);
}
void IndexedFullHdCopy(benchmark::State& state)
{
    run(state, indexed(1920, 1080), {0, 0, 1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}, false);
}
void Xrgb32FullHdCopy(benchmark::State& state)
{
    run(state, rgb(1920, 1080), {0, 0, 1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}, false);
}
void Xrgb32Mirrored320x240(benchmark::State& state)
{
    // A negative width asks for mirroring, and x then names the right-hand column: 500 + 319 =
    // 819, from which 320 columns run left to 500.
    run(state, rgb(320, 240), {0, 0, 320, 240}, {1920, 1080}, {500 + 319, 300, -320, 240}, false);
}

} // namespace

BENCHMARK(Indexed640x480ToFullHdNearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(Indexed640x480ToFullHdSmooth)->Unit(benchmark::kMicrosecond);
BENCHMARK(Indexed640x480ToPreviewSmooth)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexedFullHdCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Xrgb32FullHdCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Xrgb32Mirrored320x240)->Unit(benchmark::kMicrosecond);
