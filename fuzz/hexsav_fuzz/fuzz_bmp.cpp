// The texture bitmap decoder on any bytes, and the texture made from what it accepts.
#include "BmpFile.h"
#include "Scene.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedBitmap bitmap;
    std::string error;
    if (!DecodeBmp(data, size, bitmap, &error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (bitmap.keptWidth <= 0 || bitmap.keptHeight <= 0 || bitmap.keptWidth > 256 || bitmap.keptHeight > 256)
        std::abort();
    TextureImage t = TextureFromBitmap(bitmap);
    if (t.size() != size_t(kTextureSize) * kTextureSize * 3)
        std::abort();
    return 0;
}
