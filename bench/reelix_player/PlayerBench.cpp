// One step of the player with the sample animation on a 1920 x 1080 screen: the timed
// mode (a step per frame interval) and Fast mode (steps back to back from the idle loop)
// run the same Draw, so the figure per step gives both the CPU share at the animation's
// rate and the steps per second of Fast mode.
#include "anim/Animation.h"
#include "anim/ChunkReader.h"
#include "player/PlayerWnd.h"

#include "platform/headless.h"
#include "platform/rand15.h"

#include <benchmark/benchmark.h>

using namespace reelix;

namespace {

std::unique_ptr<CAnimation> LoadSample(benchmark::State& state)
{
    CLocalMemBlock block;
    std::string error;
    auto animation = std::make_unique<CAnimation>();
    if (!ReadAnimationFile(block, REELIX_SAMPLE, &error) || !animation->Load(&block)) {
        state.SkipWithError(("cannot load the sample: " + error + animation->Error()).c_str());
        return nullptr;
    }
    return animation;
}

void Steps(benchmark::State& state, bool bBouncing, bool bAutoReverse)
{
    auto animation = LoadSample(state);
    if (!animation)
        return;
    CGlobals globals;
    globals.g_bBouncing = bBouncing;
    globals.g_bAutoReverse = bAutoReverse;
    globals.g_bFast = true;
    platform::srand15(1);
    platform::HeadlessDisplay display({1920, 1080});
    CPlayerWnd wnd(display, *animation, {}, globals);
    if (!wnd.Start()) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state)
        wnd.Draw();
    state.SetItemsProcessed(state.iterations());
    state.counters["interval_ms"] = animation->Interval();
    state.counters["width"] = animation->DisplayWidth();
    state.counters["height"] = animation->DisplayHeight();
}

void BM_StepBouncing(benchmark::State& state) { Steps(state, true, false); }
void BM_StepWanderingMirrored(benchmark::State& state) { Steps(state, false, true); }

} // namespace

BENCHMARK(BM_StepBouncing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWanderingMirrored)->Unit(benchmark::kMicrosecond);
