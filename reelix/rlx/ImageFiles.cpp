/*
 * Reads a picture file or standard input whole and turns it into frames. ReadFrames gets the bytes
 * from ReadPicture, picks the GIF or PNG decoder by their first bytes and puts the input's name
 * before a decoder's error. XrgbView stands apart: it wraps pixels in memory for the platform's
 * image code.
 */
#include "rlx/ImageFiles.h"

#include "platform/file.h"
#include "platform/png.h"
#include "platform/tool.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace rlx {

// Copies nothing: the pixels must outlive the view. The stride is in bytes, so a width of 640
// gives 2560.
platform::ImageView XrgbView(int width, int height, const uint32_t* pixels)
{
    platform::ImageView view;
    view.format = platform::PixelFormat::Xrgb32;
    view.width = width;
    view.height = height;
    view.pixels = reinterpret_cast<const uint8_t*>(pixels);
    view.stride = std::ptrdiff_t(width) * 4;
    return view;
}

bool ReadPicture(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // An error from standard input is passed on as it comes, while the errors for a file below get
    // the path in front.
    if (platform::tool::is_standard_stream(path))
        return platform::tool::read_standard_input(platform::kPictureFileLimit, &bytes, &error);
    switch (platform::read_file(platform::utf8_path(path), platform::kPictureFileLimit, &bytes, &error)) {
    case platform::ReadResult::Ok:
        return true;
    case platform::ReadResult::Missing:
        error = path + ": " + std::strerror(ENOENT);
        return false;
    case platform::ReadResult::Failed:
        break;
    }
    error = path + ": " + error;
    return false;
}

std::string PictureName(const std::string& path)
{
    return platform::tool::is_standard_stream(path) ? "standard input" : path;
}

// Decoders append to frames, so a GIF that fails part way may leave its earlier frames there.
bool ReadFrames(const std::string& path, std::vector<Image>& frames, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadPicture(path, bytes, error))
        return false;
    bool ok = false;
    try {
        // The size is checked first so that memcmp stays inside a short or empty input.
        if (bytes.size() >= 3 && std::memcmp(bytes.data(), "GIF", 3) == 0) {
            ok = DecodeGif(bytes.data(), bytes.size(), frames, error);
        } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0) {
            Image image;
            ok = DecodePng(bytes.data(), bytes.size(), image, error);
            if (ok)
                frames.push_back(std::move(image));
        } else {
            error = "neither a PNG nor a GIF file";
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory while decoding becomes an ordinary failure of this input.
        error = "not enough memory for its pictures";
        ok = false;
    }
    if (!ok)
        error = PictureName(path) + ": " + error;
    return ok;
}

} // namespace rlx
