// The Windows build carries no GIF codec: rlx reads and writes no GIF files there.
#include "rlx/ImageFiles.h"

namespace rlx {

namespace {
bool NoCodec(const char* what, std::string& error)
{
    error = std::string(what) + " files are not read or written on Windows";
    return false;
}
} // namespace

bool DecodeGif(const uint8_t*, size_t, std::vector<Image>&, std::string& error, uint64_t) { return NoCodec("GIF", error); }
bool WriteGif(std::vector<uint8_t>&, int, int, const uint8_t*, const std::vector<uint32_t>&, std::string& error)
{
    return NoCodec("GIF", error);
}

} // namespace rlx
