// The Windows build carries no PNG codec, and reads GIF with its own decoder.
#include "rlx/GifDecode.h"
#include "rlx/ImageFiles.h"

namespace rlx {

namespace {
bool NoCodec(const char* what, std::string& error)
{
    error = std::string(what) + " files are not read or written on Windows";
    return false;
}
} // namespace

bool DecodePng(const uint8_t*, size_t, Image&, std::string& error) { return NoCodec("PNG", error); }
bool ReadPng(const std::string&, Image&, std::string& error) { return NoCodec("PNG", error); }
bool WritePngRgb(const std::string&, int, int, const uint32_t*, std::string& error) { return NoCodec("PNG", error); }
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
