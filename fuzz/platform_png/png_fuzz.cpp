// read_png on arbitrary bytes: an image or an error, nothing else; an image written back
// reads back the same. libpng is Debian's, built without the fuzzer's coverage, so the
// fuzzer sees only our thin wrapper (limits, errors, the write and read back) and cannot
// steer into libpng's own code; the sanitizers still catch what goes wrong around it.
#include "platform/png.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
    // A small file can decode to the largest picture read_png takes (256 MB); writing that
    // and reading it back would hold three such copies and pass the fuzzer's memory limit,
    // so the round trip is for pictures of up to 4 M pixels.
    if (int64_t(image->width()) * image->height() > (int64_t(1) << 22))
        return 0;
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
