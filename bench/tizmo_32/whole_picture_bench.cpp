// The whole new picture as the saver makes it on a headless view: the tile, the tiling,
// the progress blits of the plain bands, the linking, the caption and the final blit. At
// 1920 x 1080 and 3840 x 2160, for every figure; the saver takes as many threads as the
// CPUs it may run on allow (run it under taskset).
#include "shell/TizmoSavWnd.h"

#include "platform/headless.h"
#include "platform/process.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Args: figure, picture height.
void WholePicture(benchmark::State& state)
{
    const int figure = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    platform::HeadlessDisplay display({height * 16 / 9, height});
    tizmo::TMyScrnSavApp app;
    app.settings = tizmo::TizmoSettings {};
    app.overrides.seed = 1;
    app.overrides.figure = figure;
    app.overrides.tile = 1;
    app.threads = platform::usable_cpus();
    platform::WindowSpec window;
    window.kind = platform::WindowKind::FullScreen;
    window.size = display.screen_size();
    std::string error;
    if (!app.InitMainWindow(display, window, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        app.SaverWindow->NewPicture();
    state.counters["threads"] = tizmo::PictureThreads(window.size.width, height, app.threads);
}
BENCHMARK(WholePicture)->ArgsProduct({benchmark::CreateDenseRange(0, 22, 1), {1080, 2160}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
