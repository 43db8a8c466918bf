// Background synthesis at full-HD: a 640 x 480 24-bit picture stretched into the halftone
// palette, and a two-colour gradient. Both run once per scene load. And the 1:1 conversion
// of a 1920 x 1080 24-bit picture beside two floors: a trivial pass that reads each pixel
// and writes one byte, and a copy of the picture's bytes.

#include "dib/Halftone.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace kvsave;

namespace {

DibBlock Picture(int width = 640, int height = 480)
{
    DibBlock b = CreateDib(width, height, 24);
    int row = DibRowSize(24, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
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

void ConvertFullHd(benchmark::State& state)
{
    const DibBlock source = Picture(1920, 1080);
    const Palette palette = HalftonePalette();
    for (auto _ : state) {
        DibBlock out = ConvertDib(source, palette);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(ConvertFullHd)->Unit(benchmark::kMillisecond);

// Each 24-bit pixel read, one byte written through a table, into a new block as the
// conversion makes one.
void TrivialPassFullHd(benchmark::State& state)
{
    const DibBlock source = Picture(1920, 1080);
    const size_t inRow = size_t(DibRowSize(24, 1920)), outRow = size_t(DibRowSize(8, 1920));
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
    for (auto _ : state) {
        DibBlock out = CreateDib(1920, 1080, 8);
        uint8_t* bits = out.data() + 40 + 256 * 4;
        for (int y = 0; y < 1080; ++y) {
            const uint8_t* in = source.data() + 40 + size_t(y) * inRow;
            uint8_t* o = bits + size_t(y) * outRow;
            for (int x = 0; x < 1920; ++x, in += 3)
                o[x] = table[uint8_t((in[0] + 2 * in[1] + in[2]) >> 2)];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(TrivialPassFullHd)->Unit(benchmark::kMillisecond);

void CopyFullHd(benchmark::State& state)
{
    const DibBlock source = Picture(1920, 1080);
    std::vector<uint8_t> out(source.size());
    for (auto _ : state) {
        std::memcpy(out.data(), source.data(), source.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyFullHd)->Unit(benchmark::kMillisecond);

} // namespace
