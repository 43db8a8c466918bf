// The parts of png.h that are the same on every system, around each system's codec.
#include "png_common.h"

#include "platform/file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

namespace platform {

namespace png_common {

namespace {

uint32_t crc32(const uint8_t* data, size_t size)
{
    // Built once, on first use: entry n is the CRC step for the byte n, which spares the loop
    // below eight shifts per byte.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

} // namespace

// Walks from chunk to chunk without decoding. It stops at IEND or when fewer than 8 bytes remain,
// so a file that merely lacks its end passes here.
bool check_chunks(const uint8_t* data, size_t size, std::string* why, bool critical_crcs)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        *why = "not a PNG file";
        return false;
    }
    size_t at = 8;
    while (size - at >= 8) {
        const uint8_t* c = data + at;
        uint32_t length = be32(c);
        bool letters = std::all_of(c + 4, c + 8, [](uint8_t b) { return std::isalpha(b); });
        std::string name = letters ? "the " + std::string(c + 4, c + 8) + " chunk" : "a chunk";
        // The 12 bytes are the length, name and CRC fields, added in 64 bits so that the sum
        // cannot wrap. With 92 bytes left, a chunk may claim at most 80. This check also keeps the
        // CRC reads below within the data.
        if (length > 0x7FFFFFFFu || length + uint64_t(12) > size - at) {
            *why = name + " at byte " + std::to_string(at) + " claims " + std::to_string(length) +
                   " bytes, but the file ends after " + std::to_string(size - at - 8);
            return false;
        }
        // A critical chunk's name starts with a capital letter; libpng never reads the end's.
        bool end = letters && std::memcmp(c + 4, "IEND", 4) == 0;
        // Bit 0x20 marks a lower-case letter, so its absence means critical. The CRC covers the
        // name and the data but not the length.
        if (critical_crcs && !end && !(c[4] & 0x20) && crc32(c + 4, 4 + size_t(length)) != be32(c + 8 + length)) {
            *why = name + " at byte " + std::to_string(at) + " is damaged: its CRC does not match";
            return false;
        }
        if (end)
            break;
        at += 12 + size_t(length);
    }
    return true;
}

std::string size_refusal(uint32_t width, uint32_t height, const PngLimits& limits)
{
    // The product needs 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass the pixel limit.
    if (width == 0 || height == 0 || width > limits.side || height > limits.side ||
        uint64_t(width) * height > limits.pixels)
        return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
               std::to_string(limits.side) + " on a side and " + std::to_string(limits.pixels) + " in all are read";
    return {};
}

} // namespace png_common

bool write_png(const std::string& path, const ImageView& image, std::string* error)
{
    // Paths are UTF-8; Windows would read a plain string in its ANSI code page.
    AtomicFileWriter file(utf8_path(path));
    // The commit runs only after the whole image was written.
    return write_png(file, image, error) && file.commit(error);
}

std::optional<Image> read_png(const std::string& path, std::string* error)
{
    std::vector<uint8_t> file;
    std::string why;
    if (read_file(utf8_path(path), kPictureFileLimit, &file, &why) != ReadResult::Ok) {
        if (error)
            *error = "cannot read " + path + ": " + why;
        return std::nullopt;
    }
    // 2^26 pixels admit 8192 x 8192 or 16384 x 4096, but not 16384 on both sides.
    auto image = decode_png(file.data(), file.size(), PngLimits{16384, uint64_t(1) << 26}, &why);
    if (!image && error)
        *error = "cannot read " + path + ": " + why;
    return image;
}

} // namespace platform
