// Loads an ".rlx" file image and decodes every frame, as the player and `rlx extract` do.

#include <cstdint>
#include <cstring>
#include <vector>

#include "anim/Animation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reelix::CLocalMemBlock file;
    file.Alloc(size);
    if (size)
        std::memcpy(file.Lock(), data, size);
    file.Unlock();
    reelix::CAnimation anim;
    if (!anim.Load(&file))
        return 0;
    // Huge frames are valid but only slow the search down.
    if (int64_t(anim.Width()) * anim.Height() > (int64_t(1) << 20))
        return 0;
    std::vector<uint32_t> pixels(size_t(anim.Width()) * anim.Height());
    for (int i = 0; i < anim.FrameCount() && i < 256; ++i) {
        const reelix::CFrameBitmap* bitmap = anim.GetFrame(i);
        if (bitmap)
            bitmap->ToXrgb(pixels.data(), size_t(anim.Width()) * 4);
    }
    if (anim.FrameCount() > 1)
        anim.GetFrame(0);
    return 0;
}
