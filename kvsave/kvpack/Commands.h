#pragma once
// kvpack's commands, given their parsed command line (main.cpp). Each returns the exit
// status: 0 done, 1 failed (one line on stderr said why).

#include "kvpack/SaverFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kvsave {
class CKvsaveDoc;
}

namespace kvpack {

struct BuildOptions {
    std::string description, output, player;
};
struct PackOptions {
    std::string scene, output, player;
    std::optional<std::string> title;
    std::string notice;
};
struct ExtractOptions {
    std::string saver, output;
};
struct InfoOptions {
    std::string file;
};
struct RenderOptions {
    std::string file, size, output;
    uint64_t ticks = 0, seed = 1;
};

int RunBuild(const BuildOptions& options);
int RunPack(const PackOptions& options);
int RunExtract(const ExtractOptions& options);
int RunInfo(const InfoOptions& options);
int RunRender(const RenderOptions& options);

// "WxH" with both sides 1 to kMaxRenderSide and no more than kMaxRenderPixels in all.
constexpr int kMaxRenderSide = 16384;
constexpr int64_t kMaxRenderPixels = int64_t(1) << 27; // 512 MB of window pixels
constexpr uint64_t kMaxRenderTicks = 10'000'000;
bool ParseSize(const std::string& text, int* width, int* height);

// "kvpack: " + message on stderr; returns 1.
int Fail(const std::string& message);

// The line build and pack print once the saver is written; title: the one it is listed by.
void PrintSummary(const std::string& output, const kvsave::CKvsaveDoc& doc, const std::string& title, size_t sceneBytes,
                  size_t saverBytes);

} // namespace kvpack
