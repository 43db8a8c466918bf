// read_png on arbitrary bytes: an image or an error, nothing else; an image written back
// reads back the same. libpng is Debian's, built without the fuzzer's coverage, so the
// fuzzer sees only our thin wrapper (limits, errors, the write and read back) and cannot
// steer into libpng's own code; the sanitizers still catch what goes wrong around it.
// The checks the Windows codec adds before its decoder (chunk CRCs) run on the same bytes.
#include "platform/png.h"

#include "../../platform/src/png_common.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// The pixels the header claims (IHDR must come first), or 0 when there is no header.
uint64_t claimed_pixels(const uint8_t* data, size_t size)
{
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return 0;
    auto word = [&](size_t at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    };
    return uint64_t(word(16)) * word(20);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A few bytes can claim the largest picture read_png takes (64 M pixels, 256 MB):
    // decoding it holds two copies, the round trip below more, and a few such inputs in a
    // row pass the fuzzer's memory limit under the sanitizers. So pictures are decoded up
    // to 4 M pixels; past that only the refusal of sizes beyond read_png's limit is tried.
    const uint64_t claimed = claimed_pixels(data, size);
    if (claimed > (uint64_t(1) << 22) && claimed <= (uint64_t(1) << 26))
        return 0;
    std::string why;
    if (!platform::png_common::check_chunks(data, size, &why, true) && why.empty())
        abort();
    static const std::string path = "/tmp/platform_png_fuzz." + std::to_string(getpid()) + ".png";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string error;
    auto image = platform::read_png(path, &error);
    if (!image) {
        if (error.empty())
            abort();
        return 0;
    }
    if (image->width() <= 0 || image->height() <= 0)
        abort();
    if (!platform::write_png(path, image->view(), &error))
        abort();
    auto back = platform::read_png(path, &error);
    if (!back || back->width() != image->width() || back->height() != image->height())
        abort();
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            if (back->view().rgb(x, y) != image->view().rgb(x, y))
                abort();
    return 0;
}
