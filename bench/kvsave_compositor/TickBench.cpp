// One animation tick of the sample scene at 1920 x 1080: sprite updates, dirty rectangles,
// recomposition, and (with the headless backend) the copy into a window's pixels.

#include "compositor/SceneWnd.h"
#include "scene/AppendedScene.h"
#include "scene/KvsaveDoc.h"
#include "platform/rand15.h"

#include <benchmark/benchmark.h>

#ifdef KVSAVE_BENCH_HEADLESS
#include "platform/headless.h"
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Times animation ticks of a scene found inside a sample saver file: composed alone, composed with
// a full-size headless window attached, and composed at 640 x 480 for a 320 x 240 window. Each
// benchmark loads the document, seeds the random generator with the same value, sets up the scene
// and passes it to one shared loop, so loading and setup stay outside the timing.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The sample saver's scene: the slot behind its marker says where it starts.
std::unique_ptr<kvsave::CKvsaveDoc> LoadSample()
{
    const char* env = std::getenv("KVSAVE_SAMPLE");
    const std::string path = env ? env : KVSAVE_SAMPLE;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const char marker[] = "KvSaveSceneSlot";
    // The bound adds to i rather than subtracting from the size, so a file shorter than one slot,
    // or one that could not be opened and reads as empty, ends in nullptr without wrapping.
    for (size_t i = 0; i + sizeof(kvsave::AppendedSlot) <= bytes.size(); ++i) {
        // The array includes its terminating zero, so 16 bytes must match, not 15.
        if (std::memcmp(&bytes[i], marker, sizeof marker) != 0)
            continue;
        uint32_t offset;
        // A slot may start at any byte, so the offset is copied out instead of read through a
        // possibly misaligned pointer.
        std::memcpy(&offset, &bytes[i + kvsave::kSlotOffsetField], 4);
        if (offset == 0)
            continue;
        auto doc = std::make_unique<kvsave::CKvsaveDoc>();
        std::string error;
        // A failed load does not end the search, since the marker may occur again later in the
        // file.
        if (doc->LoadFromFile(path, offset, &error))
            return doc;
    }
    return nullptr;
}

void RunTicks(benchmark::State& state, kvsave::CSceneWnd& scene)
{
    int changed = 0;
    for (auto _ : state)
        changed += scene.Tick();
    // kAvgIterations divides the sum by the ticks run: 300 over 100 ticks shows as 3.
    state.counters["drawn"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
}

void BM_TickCompose(benchmark::State& state)
{
    auto doc = LoadSample();
    if (!doc) {
        state.SkipWithError("no sample saver (build kvsave-sample or set KVSAVE_SAMPLE)");
        return;
    }
    platform::srand15(1);
    kvsave::CSceneWnd scene;
    // The scene is given a raw pointer; doc is declared before it and so is destroyed after it.
    scene.SetScene(doc.get(), kWidth, kHeight);
    RunTicks(state, scene);
}
BENCHMARK(BM_TickCompose)->Unit(benchmark::kMicrosecond);

#ifdef KVSAVE_BENCH_HEADLESS
void BM_TickComposeAndCopy(benchmark::State& state)
{
    auto doc = LoadSample();
    if (!doc) {
        state.SkipWithError("no sample saver (build kvsave-sample or set KVSAVE_SAMPLE)");
        return;
    }
    platform::srand15(1);
    platform::HeadlessDisplay display({kWidth, kHeight});
    std::string error;
    platform::WindowSpec window_spec;
    auto window = display.create_window(window_spec, &error);
    kvsave::CSceneWnd scene;
    scene.Attach(window.get(), false);
    scene.SetScene(doc.get(), kWidth, kHeight);
    RunTicks(state, scene);
}
BENCHMARK(BM_TickComposeAndCopy)->Unit(benchmark::kMicrosecond);

// The preview: the 640 x 480 scene, stretched smoothly into a 320 x 240 host window.
void BM_PreviewTick(benchmark::State& state)
{
    auto doc = LoadSample();
    if (!doc) {
        state.SkipWithError("no sample saver (build kvsave-sample or set KVSAVE_SAMPLE)");
        return;
    }
    platform::srand15(1);
    platform::HeadlessDisplay display({320, 240});
    std::string error;
    platform::WindowSpec window_spec;
    auto window = display.create_window(window_spec, &error);
    kvsave::CSceneWnd scene;
    scene.Attach(window.get(), true);
    scene.SetScene(doc.get(), 640, 480);
    RunTicks(state, scene);
}
BENCHMARK(BM_PreviewTick)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
