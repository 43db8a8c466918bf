// rlx create's GIF reading on arbitrary bytes: frames of the canvas size or an error.
// giflib is not built with the fuzzer's coverage, so this explores our frame composition
// and the limits we put on what giflib is asked for, more than giflib itself.
#include "rlx/ImageFiles.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<rlx::Image> frames;
    std::string error;
    // A few bytes may claim the largest canvas rlx takes, which with its frames would pass
    // the fuzzer's memory limit: the same limits, on 4 M pixels.
    if (!rlx::DecodeGif(data, size, frames, error, uint64_t(1) << 22)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (frames.empty())
        __builtin_trap();
    for (const rlx::Image& f : frames)
        if (f.width != frames[0].width || f.height != frames[0].height ||
            f.pixels.size() != size_t(f.width) * size_t(f.height))
            __builtin_trap();
    return 0;
}
