// Background synthesis at full-HD: a 640 x 480 24-bit picture stretched into the halftone
// palette, and a two-colour gradient. Both run once per scene load.

#include "dib/Halftone.h"

#include <benchmark/benchmark.h>

using namespace kvsave;

namespace {

DibBlock Picture()
{
    DibBlock b = CreateDib(640, 480, 24);
    int row = DibRowSize(24, 640);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = b.data() + 40 + size_t(y) * row + size_t(x) * 3;
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 3);
            p[2] = uint8_t(x ^ y);
        }
    return b;
}

void StretchToFullHd(benchmark::State& state)
{
    const DibBlock source = Picture();
    const Palette palette = HalftonePalette();
    for (auto _ : state) {
        DibBlock out = StretchDib(source, 1920, 1080, palette);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(StretchToFullHd)->Unit(benchmark::kMillisecond);

void GradientFullHd(benchmark::State& state)
{
    const Palette palette = HalftonePalette();
    const bool horizontal = state.range(0) != 0;
    for (auto _ : state) {
        DibBlock out = GradientDib(0x400000, 0xC0A020, 1920, 1080, horizontal, palette);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(GradientFullHd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
