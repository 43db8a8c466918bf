// One frame at 1920 x 1080 on Mesa's software renderer: each model, solid or textured,
// without a shadow, with one, and with the shadow on the ground. Goal: under 10 ms.
// The CPU column is the whole process: llvmpipe draws on threads of its own
// (LP_NUM_THREADS=1 keeps it to one core).
#include "Cube.h"
#include "GlHost.h"
#include "Star.h"

#include <benchmark/benchmark.h>

namespace {

void Frame(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    const bool texture = state.range(1) != 0;
    const int shadow = static_cast<int>(state.range(2)); // 0 none, 1 shadow, 2 shadow and ground
    GlHost host(1920, 1080);
    if (!host.ok()) {
        state.SkipWithError("no EGL context");
        return;
    }
    host.desktop.resize(256 * 256);
    for (int i = 0; i < 256 * 256; ++i)
        host.desktop[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;

    _sceneconfstruct conf;
    conf.iSurfaceStyle = texture;
    conf.bShadow = shadow > 0;
    conf.bGround = shadow > 1;
    std::unique_ptr<CScene> scene;
    if (model == 0)
        scene = std::make_unique<CCube>(conf);
    else
        scene = std::make_unique<CStar>(conf);
    scene->Init(&host, 1920, 1080);
    for (auto _ : state)
        scene->DrawScene(); // ends with glFinish
    state.SetLabel(std::string(model ? "star" : "cube") + (texture ? " textured" : " solid")
                   + (shadow == 1 ? " shadow" : shadow == 2 ? " shadow+ground" : ""));
}

BENCHMARK(Frame)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}})
    ->ArgNames({"model", "texture", "shadow"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime() // llvmpipe draws on threads of its own
    ->UseRealTime();

} // namespace
