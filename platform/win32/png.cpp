// PNG through the Windows Imaging Component (its PNG decoder and encoder), on bytes in
// memory. Pictures come back as the libpng build gives them: 0xAARRGGBB, straight alpha,
// 16-bit channels scaled to 8 bits the way libpng scales them.
#include "platform/png.h"

#include "../src/png_common.h"
#include "wide.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

using Microsoft::WRL::ComPtr;

void set_error(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Groups the codec's many codes into a few sentences a user can read; the rest get the system's
// text and the code in hex.
std::string hresult_text(HRESULT hr)
{
    switch (hr) {
    case E_OUTOFMEMORY:
        return "out of memory";
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_BADHEADER:
    case WINCODEC_ERR_BADSTREAMDATA:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
    case WINCODEC_ERR_STREAMREAD:
    case WINCODEC_ERR_STREAMNOTAVAILABLE:
    case HRESULT(0x80070026): // the end of the stream (ERROR_HANDLE_EOF)
        return "not a readable PNG file: its data is damaged or cut short";
    case WINCODEC_ERR_COMPONENTNOTFOUND:
    case REGDB_E_CLASSNOTREG:
        return "this Windows has no PNG codec";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT:
        return "a pixel format the PNG codec does not convert";
    default:
        break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
    std::string text = win32::error_text(DWORD(hr));
    // Text that starts with "error " is replaced by the hex form; any other text is kept, with the
    // code after it in brackets.
    return text.rfind("error ", 0) == 0 ? "error 0x" + std::string(code) : text + " (0x" + code + ")";
}

// A failed call says why, and while writing what it was doing (a reader's codec may do
// all its work in its first call, so there the step says nothing).
struct Failure {
    // Borrowed from the caller and written without a check, so it must not be null.
    std::string* why;
    bool reading;
    // Returns true on failure, so calls can be chained with || and stop at the first that fails.
    // Later calls in a chain use objects the earlier ones made, so their order matters.
    bool operator()(HRESULT hr, const char* doing) const
    {
        if (SUCCEEDED(hr))
            return false;
        *why = reading ? hresult_text(hr) : hresult_text(hr) + " (" + doing + ")";
        return true;
    }
};

// COM once per thread, in the apartment a window's thread wants; a thread whose apartment
// someone else chose keeps it. It stays for the thread's life: ending it during thread exit
// would run under the loader lock.
bool start_com(std::string* why)
{
    // The result is kept for the thread: a failed start is not tried again, and each later call
    // reports the same reason.
    thread_local const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (SUCCEEDED(started) || started == RPC_E_CHANGED_MODE)
        return true;
    *why = "COM does not start: " + hresult_text(started);
    return false;
}

// GetAddressOf does not release what the pointer already holds, so factory must come in empty.
bool make_factory(ComPtr<IWICImagingFactory>* factory, std::string* why)
{
    if (!start_com(why))
        return false;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory->GetAddressOf()));
    if (FAILED(hr)) {
        *why = "the Windows Imaging Component does not start: " + hresult_text(hr);
        return false;
    }
    return true;
}

// Rows are copied in bands of this many, so no buffer besides the picture grows with its height.
constexpr UINT kBand = 64;

// libpng's png_set_scale_16: the nearest 8-bit value, computed as libpng computes it.
inline uint32_t scale_16(uint16_t v)
{
    // The high byte moves by one at most, to the nearer value: 0x00FF gives 383 * 65535 >> 24 = 1,
    // so 0 becomes 1, while 0xFF00 gives -127 * 65535 >> 24 = -1, so 255 becomes 254. The shift
    // must keep the sign for the second case.
    int high = v >> 8, low = v & 0xFF;
    return uint32_t(high + (((low - high + 128) * 65535) >> 24));
}

// A band of rows is measured in 32 bits, as the codec's calls take it.
bool fits_bands(uint64_t width, uint64_t bytes_per_pixel) { return width * bytes_per_pixel * kBand <= UINT32_MAX; }

// copy_16_bit takes whatever is neither the grey nor the RGB format as four channels, so a format
// added here needs its channel count there too.
bool is_16_bit(const WICPixelFormatGUID& format)
{
    return format == GUID_WICPixelFormat16bppGray || format == GUID_WICPixelFormat48bppRGB ||
           format == GUID_WICPixelFormat64bppRGBA;
}

// 16-bit pixels in WIC's order (little-endian words; grey, RGB or RGBA) to 0xAARRGGBB.
bool copy_16_bit(IWICBitmapSource* frame, const WICPixelFormatGUID& format, Image& out, const Failure& failed)
{
    UINT channels = format == GUID_WICPixelFormat16bppGray ? 1 : format == GUID_WICPixelFormat48bppRGB ? 3 : 4;
    // Two bytes a channel. The product fits 32 bits because decode has already checked the width
    // with fits_bands.
    UINT width = UINT(out.width()), stride = width * channels * 2;
    std::vector<uint16_t> band(size_t(width) * channels * kBand);
    for (UINT y = 0; y < UINT(out.height()); y += kBand) {
        // The last band may be shorter: a height of 100 is read as 64 rows and then 36.
        UINT rows = std::min(kBand, UINT(out.height()) - y);
        WICRect rect{0, INT(y), INT(width), INT(rows)};
        if (failed(frame->CopyPixels(&rect, stride, stride * rows, reinterpret_cast<BYTE*>(band.data())),
                   "reading the pixels"))
            return false;
        for (UINT r = 0; r < rows; ++r) {
            const uint16_t* p = band.data() + size_t(r) * width * channels;
            uint32_t* to = out.row32(int(y + r));
            for (UINT x = 0; x < width; ++x, p += channels) {
                uint32_t red = scale_16(p[0]);
                // Grey has one word a pixel, so its value serves all three colours; without an
                // alpha channel the pixel is opaque.
                uint32_t green = channels == 1 ? red : scale_16(p[1]);
                uint32_t blue = channels == 1 ? red : scale_16(p[2]);
                uint32_t alpha = channels == 4 ? scale_16(p[3]) : 0xFF;
                to[x] = alpha << 24 | red << 16 | green << 8 | blue;
            }
        }
    }
    return true;
}

// Any other format through the converter to straight BGRA, which is 0xAARRGGBB in memory.
bool copy_8_bit(IWICImagingFactory* factory, IWICBitmapSource* frame, Image& out, const Failure& failed)
{
    ComPtr<IWICFormatConverter> converter;
    if (failed(factory->CreateFormatConverter(&converter), "making the converter") ||
        failed(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom),
               "converting the pixels"))
        return false;
    UINT width = UINT(out.width()), stride = width * 4;
    for (UINT y = 0; y < UINT(out.height()); y += kBand) {
        UINT rows = std::min(kBand, UINT(out.height()) - y);
        WICRect rect{0, INT(y), INT(width), INT(rows)};
        // Copies straight into the picture with one stride for up to 64 rows, which relies on the
        // rows of out lying width * 4 bytes apart.
        if (failed(converter->CopyPixels(&rect, stride, stride * rows, out.row(int(y))), "reading the pixels"))
            return false;
    }
    return true;
}

// Checks the bytes, the header and the limits first, and only then starts the codec, so a refused
// picture costs no COM work and no pixel memory.
std::optional<Image> decode(const uint8_t* data, size_t size, const PngLimits& limits, std::string* why)
{
    if (!png_common::check_chunks(data, size, why, true))
        return std::nullopt;
    // The header is the first chunk: its size is refused here, before any codec reserves pixels.
    if (size < 33 || png_common::be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        *why = "the file does not start with a PNG header";
        return std::nullopt;
    }
    // The 33 bytes required above are the 8-byte signature and the whole IHDR chunk: length 4,
    // type 4, data 13 and CRC 4. The data therefore starts at 16, with the width there and the
    // height at 20.
    uint32_t width = png_common::be32(data + 16), height = png_common::be32(data + 20);
    *why = png_common::size_refusal(width, height, limits);
    // Empty text means the size is accepted.
    if (!why->empty())
        return std::nullopt;
    // The stream takes its length as a 32-bit DWORD. Eight bytes is the widest pixel read below
    // (16-bit RGBA), so 8388607 is the largest width that passes.
    if (size > UINT32_MAX || !fits_bands(width, 8)) {
        *why = size > UINT32_MAX ? "the file is larger than 4 GB" : "the picture is too wide to decode";
        return std::nullopt;
    }

    ComPtr<IWICImagingFactory> factory;
    if (!make_factory(&factory, why))
        return std::nullopt;
    Failure failed{why, true};
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    // The stream reads the caller's bytes in place without copying them, so data must stay valid
    // until the pixels are copied; the stream, decoder and frame are all released when this
    // returns.
    if (failed(factory->CreateStream(&stream), "making a stream") ||
        failed(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size)), "reading the bytes") ||
        failed(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder), "finding the PNG decoder") ||
        failed(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), "reading the header") ||
        failed(decoder->GetFrame(0, &frame), "reading the picture"))
        return std::nullopt;
    UINT w = 0, h = 0;
    WICPixelFormatGUID format{};
    if (failed(frame->GetSize(&w, &h), "reading the size") || failed(frame->GetPixelFormat(&format), "reading the format"))
        return std::nullopt;
    // The limits were checked against the header's numbers but the image is sized from the
    // decoder's, so the two must agree before any pixels are allocated.
    if (w != width || h != height) {
        *why = "the decoder reads " + std::to_string(w) + " x " + std::to_string(h) + " pixels from a header of " +
               std::to_string(width) + " x " + std::to_string(height);
        return std::nullopt;
    }
    Image image(int(w), int(h), PixelFormat::Argb32);
    // 16-bit pictures bypass the converter so that scale_16 decides the rounding.
    bool ok = is_16_bit(format) ? copy_16_bit(frame.Get(), format, image, failed)
                                : copy_8_bit(factory.Get(), frame.Get(), image, failed);
    if (!ok)
        return std::nullopt;
    return image;
}

// The image as an 8-bit RGB PNG (24-bit BGR pixels to the encoder) in memory.
bool encode(const ImageView& image, std::vector<uint8_t>* bytes, std::string* why)
{
    // Three bytes a pixel here, so widths up to 22369621 pass and the stride and band sizes below
    // fit 32 bits.
    if (!fits_bands(uint64_t(image.width), 3)) {
        *why = "the picture is too wide to encode";
        return false;
    }
    ComPtr<IWICImagingFactory> factory;
    if (!make_factory(&factory, why))
        return false;
    Failure failed{why, false};
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    // TRUE ties the stream's memory to the stream, so it is freed on every way out. The encoder
    // must be initialized before it makes a frame, and the frame before its size and format are
    // set.
    if (failed(CreateStreamOnHGlobal(nullptr, TRUE, &stream), "making a stream") ||
        failed(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), "finding the PNG encoder") ||
        failed(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "starting the encoder") ||
        failed(encoder->CreateNewFrame(&frame, &options), "making the picture") ||
        failed(frame->Initialize(options.Get()), "starting the picture") ||
        failed(frame->SetSize(UINT(image.width), UINT(image.height)), "setting the size"))
        return false;
    // SetPixelFormat may succeed and put another format in this variable, which is why it is
    // compared again below; the rows are packed as BGR only.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (failed(frame->SetPixelFormat(&format), "setting the format"))
        return false;
    if (format != GUID_WICPixelFormat24bppBGR) {
        *why = "the PNG encoder takes no 24-bit pixels";
        return false;
    }
    UINT stride = UINT(image.width) * 3;
    std::vector<uint8_t> band(size_t(stride) * kBand);
    for (int y = 0; y < image.height; y += int(kBand)) {
        UINT rows = std::min(kBand, UINT(image.height - y));
        for (UINT r = 0; r < rows; ++r) {
            uint8_t* to = band.data() + size_t(r) * stride;
            for (int x = 0; x < image.width; ++x, to += 3) {
                // Blue goes first: 0x112233 is stored as 33 22 11. There is no alpha in the
                // output.
                uint32_t c = image.rgb(x, y + int(r));
                to[0] = uint8_t(c);
                to[1] = uint8_t(c >> 8);
                to[2] = uint8_t(c >> 16);
            }
        }
        if (failed(frame->WritePixels(rows, stride, stride * rows, band.data()), "writing the pixels"))
            return false;
    }
    STATSTG stat{};
    LARGE_INTEGER start{};
    // The frame is committed before the encoder that owns it, and only then is the size final.
    // Writing leaves the stream's position at the end, so it is moved back before the read.
    if (failed(frame->Commit(), "finishing the picture") || failed(encoder->Commit(), "finishing the file") ||
        failed(stream->Stat(&stat, STATFLAG_NONAME), "measuring the file") ||
        failed(stream->Seek(start, STREAM_SEEK_SET, nullptr), "rewinding the file"))
        return false;
    bytes->resize(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (failed(stream->Read(bytes->data(), ULONG(bytes->size()), &read), "taking the file"))
        return false;
    // Read can succeed with fewer bytes than asked for, so the count is checked as well.
    if (read != bytes->size()) {
        *why = "the encoder's stream ended early";
        return false;
    }
    return true;
}

// Also keeps negative sizes from encode, which casts them to unsigned.
bool empty(const ImageView& image) { return image.width <= 0 || image.height <= 0 || !image.pixels; }

} // namespace

// The whole PNG is made in memory before the file is opened, so a failed encoding never reaches
// the file. open and write put their own message in error.
bool write_png(AtomicFileWriter& file, const ImageView& image, std::string* error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    if (empty(image) || !encode(image, &bytes, &why)) {
        set_error(error, file.failure(empty(image) ? "the image is empty" : why));
        return false;
    }
    if (!file.open(error))
        return false;
    if (file.write(bytes.data(), bytes.size(), error))
        return true;
    file.abandon();
    return false;
}

bool encode_png(const ImageView& image, std::vector<uint8_t>* bytes, std::string* error)
{
    // Cleared here and again on failure, so a caller never sees an old or partial file in bytes.
    bytes->clear();
    // Holds for the empty image, where encode is not called; encode replaces it whenever it fails.
    std::string why = "the image is empty";
    if (empty(image) || !encode(image, bytes, &why)) {
        bytes->clear();
        set_error(error, why);
        return false;
    }
    return true;
}

std::optional<Image> decode_png(const uint8_t* data, size_t size, const PngLimits& limits, std::string* error)
{
    std::string why;
    auto image = decode(data, size, limits, &why);
    // The general message covers a refusal that left no reason.
    if (!image)
        set_error(error, why.empty() ? "not a readable PNG file" : why);
    return image;
}

} // namespace platform
