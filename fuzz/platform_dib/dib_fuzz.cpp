// The bitmap codec on any bytes, as a file and as a packed DIB, with what each saver
// accepts; every accepted picture is expanded, and run-length data of 8-bit pictures
// are encoded again and must decode to the same pixels.
#include "platform/dib.h"

#include <cstdlib>

namespace {

platform::DibReadOptions Everything()
{
    platform::DibReadOptions o;
    o.rle8 = o.rle4 = o.bitfields = o.alpha_bitfields = o.top_down = true;
    return o;
}

platform::DibReadOptions Strict()
{
    platform::DibReadOptions o;
    o.depths = platform::dib_depth(8);
    o.rle8 = o.top_down = true;
    o.max_side = 4096;
    o.clamp_table = false;
    return o;
}

platform::DibReadOptions Lenient()
{
    platform::DibReadOptions o;
    o.rle8 = o.bitfields = o.top_down = true;
    o.check_planes = false;
    o.max_side = 16384;
    o.max_pixels = int64_t(1) << 25;
    o.clamp_table = false;
    o.table_above_8_bits = true;
    return o;
}

void Check(const platform::DibLayout& dib)
{
    if (dib.width <= 0 || dib.height <= 0 || dib.table.size() != size_t(dib.table_count) * 4)
        std::abort();
    std::vector<uint8_t> bgrx;
    std::string error;
    if (platform::dib_to_bgrx(dib, 64, 64, bgrx, &error)) {
        if (bgrx.size() != size_t(std::min(dib.width, 64)) * std::min(dib.height, 64) * 4)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    if (dib.header.biCompression != platform::BI_RLE8 || int64_t(dib.width) * dib.height > 1 << 16)
        return;
    std::vector<uint8_t> pixels(size_t(dib.width) * dib.height, 0);
    platform::expand_rle(dib.bits, false, pixels.data(), dib.width, dib.width, dib.height, false);
    std::vector<uint8_t> again(pixels.size(), 0);
    std::vector<uint8_t> code = platform::encode_rle8(pixels.data(), dib.width, dib.width, dib.height);
    if (platform::expand_rle(code, false, again.data(), dib.width, dib.width, dib.height, false) !=
            platform::RleEnd::EndMark ||
        again != pixels)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const platform::DibReadOptions kinds[] = {Everything(), Strict(), Lenient()};
    std::span<const uint8_t> bytes(data, size);
    for (const platform::DibReadOptions& o : kinds) {
        platform::DibLayout dib;
        std::string error;
        if (platform::parse_bmp_file(bytes, o, dib, &error))
            Check(dib);
        else if (error.empty())
            std::abort();
        if (platform::parse_packed_dib(bytes, o, dib, &error))
            Check(dib);
        else if (error.empty())
            std::abort();
    }
    return 0;
}
