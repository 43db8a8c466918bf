/*
 * Writes images as 8-bit RGB PNG, to a file or a byte vector, and reads PNG files into 32-bit ARGB
 * images. Both writers check the image and then share write_rgb, handing it a small setup function
 * that tells libpng where the output goes. Errors while encoding come back by longjmp, with the
 * text left in the string registered as libpng's error pointer. Reading uses libpng's simplified
 * API, which reports through its own message field and needs no jump.
 */
#include "platform/png.h"

#include "platform/file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

void set_error(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// libpng does not allow an error handler to return, so this ends in a jump to the setjmp in
// write_rgb. The text is copied out first.
void on_png_error(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message;
    png_longjmp(png, 1);
}

// Given so that libpng does not fall back on its default handler, which prints warnings to stderr.
void on_png_warning(png_structp, png_const_charp) { }

} // namespace

namespace {

// Encodes the image as 8-bit RGB through `png`, whose output `setup` points somewhere.
bool write_rgb(const ImageView& image, void (*setup)(png_structp, void*), void* target, std::string* message)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failed allocations, since the destroy call accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *message = "out of memory";
        return false;
    }
    // Built before setjmp: a jump back then finds the vector alive, and the return frees it as
    // usual.
    std::vector<uint8_t> row(size_t(image.width) * 3);
    // Gives 0 when first called and 1 when on_png_error jumps here, from any libpng call below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    setup(png, target);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.rgb(x, y);
            // A pixel 0x112233 becomes the bytes 11 22 33, in the order PNG wants on any machine.
            row[3 * x] = uint8_t(c >> 16);
            row[3 * x + 1] = uint8_t(c >> 8);
            row[3 * x + 2] = uint8_t(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void to_file(png_structp png, void* file) { png_init_io(png, static_cast<FILE*>(file)); }

void append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void to_memory(png_structp png, void* bytes) { png_set_write_fn(png, bytes, append, nullptr); }

} // namespace

bool write_png(const std::string& path, const ImageView& image, std::string* error)
{
    // Checked before the open, because "wb" would already have emptied an existing file.
    if (image.width <= 0 || image.height <= 0 || !image.pixels) {
        set_error(error, "cannot write " + path + ": the image is empty");
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        set_error(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    std::string message;
    if (!write_rgb(image, to_file, file, &message)) {
        std::fclose(file);
        set_error(error, "cannot write " + path + ": " + message);
        return false;
    }
    bool ok = std::fflush(file) == 0;
    // The file is closed even when the flush failed, hence the close stands first in the
    // condition. Buffered data may only be written at this point, so a full disk can show up here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        set_error(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool encode_png(const ImageView& image, std::vector<uint8_t>* bytes, std::string* error)
{
    bytes->clear();
    if (image.width <= 0 || image.height <= 0 || !image.pixels) {
        set_error(error, "the image is empty");
        return false;
    }
    std::string message;
    if (!write_rgb(image, to_memory, bytes, &message)) {
        // Drops the part encoded before the failure.
        bytes->clear();
        set_error(error, message);
        return false;
    }
    return true;
}

std::optional<Image> read_png(const std::string& path, std::string* error)
{
    std::vector<uint8_t> file;
    std::string why;
    if (read_file(path, kPictureFileLimit, &file, &why) != ReadResult::Ok) {
        set_error(error, "cannot read " + path + ": " + why);
        return std::nullopt;
    }
    png_image png;
    // The simplified API requires a zeroed struct with its version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
        set_error(error, "cannot read " + path + ": " + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine; ask for the word order.
    png.format = PNG_FORMAT_BGRA;
    // A header can claim any size: refuse what no saver needs before allocating it.
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384 ||
        uint64_t(png.width) * png.height > (uint64_t(1) << 26)) {
        // The side limits alone would admit 16384 x 16384, or 2^28 pixels; the product limit stops
        // at 2^26, so 8192 x 8192 still passes and takes 256 MiB at 4 bytes a pixel.
        set_error(error, "cannot read " + path + ": unsupported size");
        png_image_free(&png);
        return std::nullopt;
    }
    Image out(int(png.width), int(png.height), PixelFormat::Argb32);
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows without padding, which the width * 4 step in the copy below
    // relies on.
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        set_error(error, "cannot read " + path + ": " + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    for (int y = 0; y < out.height(); ++y) {
        const uint8_t* s = bytes.data() + size_t(y) * png.width * 4;
        uint32_t* d = out.row32(y);
        for (int x = 0; x < out.width(); ++x, s += 4)
            d[x] = uint32_t(s[3]) << 24 | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
    }
    return out;
}

} // namespace platform
