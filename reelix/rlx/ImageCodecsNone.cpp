// The Windows build has no giflib: it reads GIF with its own decoder and writes none.
#include "rlx/GifDecode.h"
#include "rlx/ImageFiles.h"

namespace rlx {

bool DecodeGif(const uint8_t* data, size_t size, std::vector<Image>& frames, std::string& error, uint64_t maxPixels)
{
    return DecodeGifPortable(data, size, frames, error, maxPixels);
}
bool WriteGif(std::vector<uint8_t>&, int, int, const uint8_t*, const std::vector<uint32_t>&, std::string& error)
{
    error = "GIF files are not written on Windows";
    return false;
}

} // namespace rlx
