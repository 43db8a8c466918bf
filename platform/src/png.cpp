/*
 * Encodes images as 8-bit RGB PNG and decodes PNG data into 32-bit pixels, both through libpng. A
 * libpng failure stores its text in a string of the caller and then jumps back to the latest
 * setjmp, whose function returns false. Encoded bytes leave through a callback, into a file or a
 * vector. Input is checked chunk by chunk first, then read from memory while libpng allocates from
 * a fixed budget.
 */
#include "platform/png.h"

#include "platform/file.h"
#include "png_common.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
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

void on_png_error(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message;
    // libpng requires that its error handler never return, so control leaves by the jump; the text
    // has to be stored before it.
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) { }

} // namespace

namespace {

// Encodes the image as 8-bit RGB through `png`, whose output `setup` points somewhere.
bool write_rgb(const ImageView& image, void (*setup)(png_structp, void*), void* target, std::string* message)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *message = "out of memory";
        return false;
    }
    // Built before setjmp, so a jump back lands while the row is alive and the normal return frees
    // it.
    std::vector<uint8_t> row(size_t(image.width) * 3);
    // Gives 0 when first called; a later libpng error arrives here a second time with a nonzero
    // value.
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
            // The colour is 0xRRGGBB: 0x336699 is stored as the bytes 33, 66, 99.
            uint32_t c = image.rgb(x, y);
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

// Where the bytes go in a file: a failed write keeps the writer's own message (a full
// disk, say) rather than libpng's "Write Error".
struct FileSink {
    AtomicFileWriter* file;
    std::string error;
};

void write_to_file(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<FileSink*>(png_get_io_ptr(png));
    // png_error does not return, so encoding stops at the first failed write, with the cause left
    // in the sink.
    if (!sink->file->write(data, length, &sink->error))
        png_error(png, "write failed");
}

void to_file(png_structp png, void* sink) { png_set_write_fn(png, sink, write_to_file, nullptr); }

void append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void to_memory(png_structp png, void* bytes) { png_set_write_fn(png, bytes, append, nullptr); }

} // namespace

// On success the file is left uncommitted: the caller has to call commit. If encoding fails, the
// file is abandoned here.
bool write_png(AtomicFileWriter& file, const ImageView& image, std::string* error)
{
    std::string message;
    if (image.width <= 0 || image.height <= 0 || !image.pixels) {
        set_error(error, file.failure("the image is empty"));
        return false;
    }
    if (!file.open(error))
        return false;
    FileSink sink{&file, {}};
    if (write_rgb(image, to_file, &sink, &message))
        return true;
    file.abandon();
    set_error(error, sink.error.empty() ? file.failure(message) : sink.error);
    return false;
}

// The vector is emptied at the start and again on failure, so a partial encoding is never handed
// back.
bool encode_png(const ImageView& image, std::vector<uint8_t>* bytes, std::string* error)
{
    bytes->clear();
    if (image.width <= 0 || image.height <= 0 || !image.pixels) {
        set_error(error, "the image is empty");
        return false;
    }
    std::string message;
    if (!write_rgb(image, to_memory, bytes, &message)) {
        bytes->clear();
        set_error(error, message);
        return false;
    }
    return true;
}

namespace {

// A refusal of the header comes as a warning that says why, then an error that does not.
void on_read_warning(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    // Only the first warning is kept; a later error is appended to it after the semicolon.
    if (text && text->empty())
        *text = std::string(message) + ";";
}

void on_read_error(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = text->empty() ? std::string(message) : *text + " " + message;
    png_longjmp(png, 1);
}

struct MemoryInput {
    const uint8_t* data;
    size_t size, at;
};

void read_memory(png_structp png, png_bytep to, png_size_t n)
{
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // Since at never exceeds size, the subtraction cannot wrap, whereas at + n could for a huge n.
    if (n > in->size - in->at)
        png_error(png, "the file ends inside a chunk");
    std::memcpy(to, in->data + in->at, n);
    in->at += n;
}

// libpng's own memory (rows, inflate state, chunk buffers) comes out of a fixed budget,
// so no length in the file can make it reserve more.
struct Budget {
    // Bytes still available; each live block costs its own size plus kHeader.
    size_t left;
};

// Room before each block for its size. Using the strictest alignment keeps the pointer given to
// libpng as well aligned as malloc's own.
constexpr size_t kHeader = alignof(std::max_align_t);

png_voidp budget_malloc(png_structp png, png_alloc_size_t n)
{
    auto* budget = static_cast<Budget*>(png_get_mem_ptr(png));
    // n is compared first so that the subtraction cannot wrap. With 100 bytes left and a 16-byte
    // header, a request for 90 is refused because only 10 would remain.
    if (n > budget->left || budget->left - n < kHeader)
        return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(n + kHeader));
    if (!block)
        return nullptr;
    budget->left -= n + kHeader;
    std::memcpy(block, &n, sizeof n);
    return block + kHeader;
}

void budget_free(png_structp png, png_voidp p)
{
    if (!p)
        return;
    uint8_t* block = static_cast<uint8_t*>(p) - kHeader;
    png_alloc_size_t n;
    std::memcpy(&n, block, sizeof n);
    // The stored size tells how much to give back, so the budget limits memory in use at one time,
    // not the total ever requested.
    static_cast<Budget*>(png_get_mem_ptr(png))->left += n + kHeader;
    std::free(block);
}

// Ancillary chunks that carry no pixels are skipped unread.
const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0";

bool read_header(png_structp png, png_infop info, MemoryInput* input, const PngLimits& limits, uint32_t* width,
                 uint32_t* height)
{
    // A jump target is valid only while its function is running, so read_rows sets its own instead
    // of relying on this one.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, input, read_memory);
    png_set_user_limits(png, limits.side, limits.side);
    png_set_chunk_cache_max(png, 64);
    png_set_chunk_malloc_max(png, kPngChunkLimit);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    // Each name takes 5 bytes with its zero. The literal adds one more zero, so 31 / 5 rounds down
    // to the 6 names.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, int(sizeof kSkipped / 5));
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return true;
}

// 0xAARRGGBB words, which are BGRA bytes on a little-endian machine.
bool read_rows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // These steps bring every colour type to four 8-bit channels: palettes and low depths are
    // expanded, 16-bit samples scaled down, grey tripled, and alpha set to 0xFF where the picture
    // has none. An opaque grey 0x80 becomes 80 80 80 FF.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows point straight into an image with 4 bytes per pixel, so a longer row would write
    // past its end.
    if (png_get_rowbytes(png, info) != size_t(png_get_image_width(png, info)) * 4)
        png_error(png, "unexpected row layout");
    png_read_image(png, rows);
    return true;
}

} // namespace

std::optional<Image> decode_png(const uint8_t* data, size_t size, const PngLimits& limits, std::string* error)
{
    std::string why;
    if (!png_common::check_chunks(data, size, &why)) {
        set_error(error, why);
        return std::nullopt;
    }
    // For a side limit of 16384 the last two terms are 1 MiB each, on top of twice the chunk
    // limit. The budget must outlive png, whose blocks are returned to it on destruction. The
    // picture's own pixels are not charged to it.
    Budget budget{kPngChunkLimit * 2 + size_t(limits.side) * 64 + (size_t(1) << 20)};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &why, on_read_error, on_read_warning, &budget,
                                               budget_malloc, budget_free);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        set_error(error, "out of memory");
        return std::nullopt;
    }
    MemoryInput input{data, size, 0};
    uint32_t width = 0, height = 0;
    std::optional<Image> out;
    if (read_header(png, info, &input, limits, &width, &height)) {
        // A header can claim any size: refuse what the caller does not take before allocating it.
        why = png_common::size_refusal(width, height, limits);
        // The assignment above also discards header warnings, so an empty text here means that the
        // size is accepted.
        if (why.empty()) {
            out.emplace(int(width), int(height), PixelFormat::Argb32);
            // The image and row table belong to this function, not to the ones libpng jumps out
            // of, so their destructors still run after an error.
            std::vector<png_bytep> rows(height);
            for (uint32_t y = 0; y < height; ++y)
                rows[y] = reinterpret_cast<png_bytep>(out->row32(int(y)));
            if (!read_rows(png, info, rows.data()))
                out.reset();
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!out)
        set_error(error, why.empty() ? "not a readable PNG file" : why);
    return out;
}

} // namespace platform
