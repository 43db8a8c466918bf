// The Windows build's GIF decoder and the Linux build's (giflib) on the same bytes: the
// same frames, or both refuse the file. Either one crashing or reading out of bounds is a
// finding too.
#include "rlx/GifDecode.h"
#include "rlx/ImageFiles.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limits of reelix_gif_fuzz: a few bytes may claim the largest canvas.
    const uint64_t limit = uint64_t(1) << 22;
    std::vector<rlx::Image> ours, theirs;
    std::string ourError, theirError;
    bool ok = rlx::DecodeGifPortable(data, size, ours, ourError, limit);
    bool giflibOk = rlx::DecodeGif(data, size, theirs, theirError, limit);
    // giflib decodes a code past the next free one as if it were that one, with index 2
    // (the low byte of its marker for "no code") for its last index, and shows the
    // result; ours refuses such a frame, whatever giflib makes of it.
    if (!ok && ourError.find("code not yet defined") != std::string::npos)
        return 0;
    // giflib also takes the code sizes 0 and 1, which have no clear rule for when codes
    // widen; ours takes the 2 to 8 the format allows (an encoder writes 2 for two colours).
    if (!ok && ourError.find("code size below 2") != std::string::npos)
        return 0;
    if (ok != giflibOk) {
        std::fprintf(stderr, "ours: %s, giflib: %s\n", ok ? "ok" : ourError.c_str(),
                     giflibOk ? "ok" : theirError.c_str());
        __builtin_trap();
    }
    if (!ok) {
        if (ourError.empty())
            __builtin_trap();
        return 0;
    }
    if (ours.size() != theirs.size()) {
        std::fprintf(stderr, "ours: %zu frames, giflib: %zu\n", ours.size(), theirs.size());
        __builtin_trap();
    }
    for (size_t i = 0; i < ours.size(); ++i) {
        const rlx::Image &a = ours[i], &b = theirs[i];
        if (a.width != b.width || a.height != b.height || a.delayMs != b.delayMs || a.pixels != b.pixels) {
            std::fprintf(stderr, "frame %zu differs: %dx%d %d ms / %dx%d %d ms\n", i, a.width, a.height,
                         a.delayMs, b.width, b.height, b.delayMs);
            for (size_t p = 0; p < a.pixels.size() && p < b.pixels.size(); ++p)
                if (a.pixels[p] != b.pixels[p]) {
                    std::fprintf(stderr, "first at pixel %zu: %08x / %08x\n", p, a.pixels[p], b.pixels[p]);
                    break;
                }
            __builtin_trap();
        }
    }
    return 0;
}
