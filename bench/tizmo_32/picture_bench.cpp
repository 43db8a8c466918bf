// One picture, levels and linking of every row, for every figure: at 1920 x 1080 on one
// thread, and at 3840 x 2160 on two (the saver takes up to four there). The floor beside it
// is a copy of the picture's bytes.
#include "render/Stereogram.h"

#include "figures/FigureRows.h"
#include "figures/TizmoMath.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

int WidthFor(int height) { return height * 16 / 9; }

const tizmo::IndexedImage& plain(int height)
{
    static std::map<int, tizmo::IndexedImage> canvases;
    auto it = canvases.find(height);
    if (it == canvases.end()) {
        std::string error;
        it = canvases.emplace(height, tizmo::TileBackground(*tizmo::load_tile(1001, &error), WidthFor(height), height)).first;
    }
    return it->second;
}

// Args: figure, threads, picture height.
void Picture(benchmark::State& state)
{
    const int figure = static_cast<int>(state.range(0));
    const tizmo::IndexedImage& tiled = plain(static_cast<int>(state.range(2)));
    tizmo::BandHooks hooks;
    hooks.threads = static_cast<int>(state.range(1));
    tizmo::IndexedImage canvas = tiled;
    for (auto _ : state) {
        std::memcpy(canvas.pixels.data(), tiled.pixels.data(), tiled.pixels.size());
        tizmo::RenderBands(canvas, figure, tizmo::Depth{}, hooks);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
    state.SetLabel(tizmo::CaptionText(figure).substr(0, tizmo::CaptionText(figure).find(',')));
}
BENCHMARK(Picture)->ArgsProduct({benchmark::CreateDenseRange(0, 22, 1), {1}, {1080}})->Unit(benchmark::kMillisecond);
BENCHMARK(Picture)->ArgsProduct({benchmark::CreateDenseRange(0, 22, 1), {2}, {2160}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the picture's bytes copied once. Arg: picture height.
void CopyPicture(benchmark::State& state)
{
    const tizmo::IndexedImage& tiled = plain(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(tiled.pixels.size());
    for (auto _ : state) {
        std::memcpy(out.data(), tiled.pixels.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyPicture)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

// The plain formula, one call per pixel, for comparison.
void PlainLevels(benchmark::State& state)
{
    const int figure = static_cast<int>(state.range(0));
    for (auto _ : state) {
        long long sum = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x)
                sum += _GetFigureLevel(x, y, 1010, 540, 0, figure);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PlainLevels)->Arg(8)->Arg(19)->Unit(benchmark::kMillisecond);

// The levels alone, every row of a 1920 x 1080 picture, for every figure.
void Levels(benchmark::State& state)
{
    const int figure = static_cast<int>(state.range(0));
    std::vector<int> row(1920);
    for (auto _ : state) {
        tizmo::FigureRows rows(1920, 1080, tizmo::FigureCentreX(1920), tizmo::FigureCentreY(1080), 0, figure);
        for (int y = 0; y < 1080; ++y)
            rows.row(y, row.data());
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(Levels)->DenseRange(0, 22)->Unit(benchmark::kMillisecond);

} // namespace
