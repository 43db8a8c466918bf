// One 1920 x 1080 picture, levels and linking of every row, for every figure.
#include "render/Stereogram.h"

#include "figures/TizmoMath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const tizmo::IndexedImage& plain()
{
    static tizmo::IndexedImage canvas = [] {
        std::string error;
        return tizmo::TileBackground(*tizmo::load_tile(1001, &error), 1920, 1080);
    }();
    return canvas;
}

void Picture(benchmark::State& state)
{
    const int figure = static_cast<int>(state.range(0));
    tizmo::BandHooks hooks;
    hooks.threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        tizmo::IndexedImage canvas = plain();
        tizmo::RenderBands(canvas, figure, tizmo::Depth{}, hooks);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
    state.SetLabel(tizmo::CaptionText(figure).substr(0, tizmo::CaptionText(figure).find(',')));
}
BENCHMARK(Picture)->ArgsProduct({benchmark::CreateDenseRange(0, 23, 1), {1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Picture)->ArgsProduct({{8, 17, 19}, {4}})->Unit(benchmark::kMillisecond)->UseRealTime();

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

} // namespace
