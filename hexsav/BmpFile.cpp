/*
 * Turns a bitmap file into 32-bit pixels for the texture. ReadBmpFile loads the bytes, up to a
 * size limit, and passes them to DecodeBmp, which reads the layout first and converts pixels once
 * that is accepted. Both give false with a reason on failure.
 */
#include "BmpFile.h"

#include "platform/dib.h"
#include "platform/file.h"

#include <algorithm>

namespace {

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedBitmap& out, std::string* error, int keep)
{
    platform::DibReadOptions accept;
    accept.rle8 = accept.rle4 = accept.bitfields = accept.alpha_bitfields = accept.top_down = true;
    platform::DibLayout dib;
    if (!platform::parse_bmp_file({data, size}, accept, dib, error))
        return false;
    out.width = dib.width;
    out.height = dib.height;
    // With keep at 256, a 1000 x 100 picture keeps 256 x 100. Pixel() steps from row to row by
    // keptWidth, so it has to match the rows dib_to_bgrx writes.
    out.keptWidth = std::min(dib.width, keep);
    out.keptHeight = std::min(dib.height, keep);
    return platform::dib_to_bgrx(dib, keep, keep, out.bgrx, error);
}

bool ReadBmpFile(const std::string& path, DecodedBitmap& out, std::string* error, int keep)
{
    std::vector<uint8_t> bytes;
    std::string why;
    // the path is UTF-8 text (on Windows a plain string would be taken in the ANSI code page)
    switch (platform::read_file(platform::utf8_path(path), platform::kPictureFileLimit, &bytes, &why)) {
    case platform::ReadResult::Ok:
        break;
    case platform::ReadResult::Missing:
        return Fail(error, "the bitmap path names no file");
    case platform::ReadResult::Failed:
        return Fail(error, "cannot read the bitmap file: " + why);
    }
    return DecodeBmp(bytes.data(), bytes.size(), out, error, keep);
}
