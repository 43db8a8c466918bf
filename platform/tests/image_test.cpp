/*
 * Tests images, blitting and PNG. Most blits go onto target() images filled with a marker colour,
 * and row_string prints the result so that an untouched pixel shows as a dot. Two tests go further
 * than fixed tables and compare blit with slow models written here: reference_blit for nearest
 * sampling and a double-precision area average for smooth. After one PNG round trip, the remaining
 * tests build files byte by byte with png_file and chunk, so the decoder also meets bytes that the
 * project's own encoder had no part in.
 */
#include "platform/image.h"
#include "platform/png.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

// A w x h Xrgb32 image whose pixel (x, y) is x + 16 * y, easy to recognise after a blit.
Image numbered(int w, int h)
{
    // Values are unique up to 16 columns, as (3, 1) gives 19; at 23 columns (16, 0) and (0, 1) are
    // both 16.
    Image img(w, h, PixelFormat::Xrgb32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.row32(y)[x] = uint32_t(x + 16 * y);
    return img;
}

Image target(int w, int h, uint32_t fill = 0xdeadbe)
{
    Image img(w, h, PixelFormat::Xrgb32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.row32(y)[x] = fill;
    return img;
}

std::string row_string(const Image& img, int y)
{
    std::string s;
    for (int x = 0; x < img.width(); ++x) {
        uint32_t v = img.row32(y)[x];
        s += v == 0xdeadbe ? std::string(".") : std::to_string(v);
        s += ' ';
    }
    return s;
}

} // namespace

TEST(Blit, CopiesOneToOne)
{
    Image src = numbered(4, 3);
    Image dst = target(6, 4);
    blit(src.view(), {1, 1, 3, 2}, dst, {2, 1, 3, 2});
    EXPECT_EQ(row_string(dst, 0), ". . . . . . ");
    EXPECT_EQ(row_string(dst, 1), ". . 17 18 19 . ");
    EXPECT_EQ(row_string(dst, 2), ". . 33 34 35 . ");
    EXPECT_EQ(row_string(dst, 3), ". . . . . . ");
}

TEST(Blit, MirroredCoversTheSameColumns)
{
    // dst.x is the right-most column of a mirrored rectangle: x + w - 1 with -w covers
    // the columns the plain x, w covers.
    Image src = numbered(3, 1);
    Image plain = target(6, 1), mirrored = target(6, 1);
    blit(src.view(), {0, 0, 3, 1}, plain, {1, 0, 3, 1});
    blit(src.view(), {0, 0, 3, 1}, mirrored, {1 + 3 - 1, 0, -3, 1});
    EXPECT_EQ(row_string(plain, 0), ". 0 1 2 . . ");
    EXPECT_EQ(row_string(mirrored, 0), ". 2 1 0 . . ");
}

TEST(Blit, NearestStretchAndShrink)
{
    Image src = numbered(2, 2);
    Image big = target(4, 4);
    // Target column i takes source column i * 2 / 4 rounded down: 0, 0, 1, 1. Row 3 maps to source
    // row 1, hence 16 and 17.
    blit(src.view(), {0, 0, 2, 2}, big, {0, 0, 4, 4});
    EXPECT_EQ(row_string(big, 0), "0 0 1 1 ");
    EXPECT_EQ(row_string(big, 1), "0 0 1 1 ");
    EXPECT_EQ(row_string(big, 3), "16 16 17 17 ");

    Image wide = numbered(6, 1);
    Image small = target(3, 1);
    blit(wide.view(), {0, 0, 6, 1}, small, {0, 0, 3, 1});
    EXPECT_EQ(row_string(small, 0), "0 2 4 ");

    Image flipped = target(4, 4);
    blit(src.view(), {0, 0, 2, 2}, flipped, {3, 0, -4, 4});
    EXPECT_EQ(row_string(flipped, 0), "1 1 0 0 ");
}

TEST(Blit, ClipsToBothImages)
{
    struct Case {
        const char* what;
        Rect src, dst;
        // What row 0 holds afterwards. For a target at -2, columns 0 and 1 are the third and
        // fourth of the rectangle and take source 2 and 3. Where the source rectangle leaves the
        // image the target is left alone, not blackened. In the huge case column 0 is 2000000000
        // into the rectangle, and 2000000000 * 4 / 2100000000 is 3, with a product too large for
        // 32 bits.
        const char* row0;
    } cases[] = {
        {"left of the target", {0, 0, 4, 1}, {-2, 0, 4, 1}, "2 3 . . "},
        {"right of the target", {0, 0, 4, 1}, {2, 0, 4, 1}, ". . 0 1 "},
        {"source left of the image", {-2, 0, 4, 1}, {0, 0, 4, 1}, ". . 0 1 "},
        {"source right of the image", {2, 0, 4, 1}, {0, 0, 4, 1}, "2 3 . . "},
        {"mirrored, partly left", {0, 0, 4, 1}, {1, 0, -4, 1}, "1 0 . . "},
        {"all outside", {0, 0, 4, 1}, {10, 0, 4, 1}, ". . . . "},
        {"source all outside", {8, 0, 4, 1}, {0, 0, 4, 1}, ". . . . "},
        {"huge destination", {0, 0, 4, 1}, {-2000000000, 0, 2100000000, 1}, "3 3 3 3 "},
        {"empty source", {0, 0, 0, 1}, {0, 0, 4, 1}, ". . . . "},
        {"zero width", {0, 0, 4, 1}, {0, 0, 0, 1}, ". . . . "},
    };
    Image src = numbered(4, 1);
    for (const Case& c : cases) {
        for (bool smooth : {false, true}) {
            Image dst = target(4, 1);
            blit(src.view(), c.src, dst, c.dst, smooth);
            if (std::string(c.what) == "huge destination" && smooth)
                continue;
            EXPECT_EQ(row_string(dst, 0), c.row0) << c.what << (smooth ? " (smooth)" : "");
        }
    }
}

TEST(Blit, ConvertsThroughThePalette)
{
    Image src(3, 1, PixelFormat::Indexed8);
    src.row(0)[0] = 0;
    src.row(0)[1] = 1;
    src.row(0)[2] = 255;
    src.palette()[0] = 0x112233;
    src.palette()[1] = 0xff445566; // a stray high byte is dropped
    src.palette()[255] = 0xffffff;
    for (bool smooth : {false, true}) {
        Image dst = target(3, 1);
        blit(src.view(), {0, 0, 3, 1}, dst, {0, 0, 3, 1}, smooth);
        EXPECT_EQ(dst.row32(0)[0], 0x112233u);
        EXPECT_EQ(dst.row32(0)[1], 0x445566u);
        EXPECT_EQ(dst.row32(0)[2], 0xffffffu);
    }
    // A bottom-up view (negative stride), as DIBs keep them.
    Image two(1, 2, PixelFormat::Indexed8);
    two.row(0)[0] = 0;
    two.row(1)[0] = 255;
    ImageView up = two.view();
    up.palette = src.palette().data();
    // The pointer to the last row and the negated stride belong together: stepping down the view
    // then steps back in memory. Row 0 is the stored row 1 with index 255, and row 1 is the stored
    // row 0.
    up.pixels = two.row(1);
    up.stride = -up.stride;
    Image dst = target(1, 2);
    blit(up, {0, 0, 1, 2}, dst, {0, 0, 1, 2});
    EXPECT_EQ(dst.row32(0)[0], 0xffffffu);
    EXPECT_EQ(dst.row32(1)[0], 0x112233u);
}

TEST(Blit, SmoothAveragesBoxes)
{
    Image src(4, 2, PixelFormat::Xrgb32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src.row32(y)[x] = (x % 2) ? 0xffffff : 0x000000;
    Image half = target(2, 1);
    blit(src.view(), {0, 0, 4, 2}, half, {0, 0, 2, 1}, true);
    // Two black and two white pixels in a 2 x 2 box give 510 / 4 = 127.5, rounded up to 0x80.
    EXPECT_EQ(half.row32(0)[0], 0x808080u);
    EXPECT_EQ(half.row32(0)[1], 0x808080u);

    // Enlarging a flat colour keeps it exactly.
    Image flat = target(3, 3, 0x204060);
    Image big = target(7, 5);
    // 7 from 3 and 5 from 3 give uneven weights; if they did not add up to the whole, a channel
    // would drift off its value.
    blit(flat.view(), {0, 0, 3, 3}, big, {0, 0, 7, 5}, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(big.row32(y)[x], 0x204060u);

    // Mirrored smooth matches mirrored nearest at 1:1.
    Image a = target(4, 2), b = target(4, 2);
    Image n = numbered(4, 2);
    blit(n.view(), {0, 0, 4, 2}, a, {3, 0, -4, 2}, true);
    blit(n.view(), {0, 0, 4, 2}, b, {3, 0, -4, 2}, false);
    EXPECT_EQ(row_string(a, 1), row_string(b, 1));
}

TEST(ImageView, RgbOfEveryFormat)
{
    Image argb(1, 1, PixelFormat::Argb32);
    argb.row32(0)[0] = 0x80123456;
    EXPECT_EQ(argb.view().rgb(0, 0), 0x123456u);
    Image idx(1, 1, PixelFormat::Indexed8);
    idx.row(0)[0] = 7;
    idx.palette()[7] = 0xabcdef;
    EXPECT_EQ(idx.view().rgb(0, 0), 0xabcdefu);
    EXPECT_TRUE(Image(0, 5, PixelFormat::Xrgb32).empty());
    EXPECT_TRUE(Image(-3, 5, PixelFormat::Xrgb32).empty());
}

TEST(Png, WritesAndReadsBack)
{
    auto path = std::filesystem::temp_directory_path() / ("platform_png_" + std::to_string(getpid()) + ".png");
    Image img(3, 2, PixelFormat::Indexed8);
    img.palette()[1] = 0xff0000;
    img.palette()[2] = 0x00ff80;
    img.row(0)[1] = 1;
    img.row(1)[2] = 2;
    std::string error;
    ASSERT_TRUE(write_png(path.string(), img.view(), &error)) << error;
    auto back = read_png(path.string(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->format(), PixelFormat::Argb32);
    EXPECT_EQ(back->row32(0)[1], 0xffff0000u);
    EXPECT_EQ(back->row32(1)[2], 0xff00ff80u);
    // Nothing set this pixel or palette entry 0: a new image has to start at index 0, black, and
    // reads back opaque.
    EXPECT_EQ(back->row32(0)[0], 0xff000000u);
    std::filesystem::remove(path);
    // An 8-bit RGB file, from memory as from a file.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(encode_png(img.view(), &bytes, &error)) << error;
    ASSERT_GT(bytes.size(), 26u);
    // The 8-byte signature, the chunk's length and type and the two sides come first, 8 + 4 + 4 +
    // 4 + 4 = 24, so byte 24 is the depth and 25 the colour type, where 2 is RGB. The indexed
    // image is therefore written out as plain colour.
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 2);
    auto decoded = decode_png(bytes.data(), bytes.size(), PngLimits{64, 4096}, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->row32(1)[2], 0xff00ff80u);

    EXPECT_FALSE(read_png("/nonexistent/x.png", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(write_png("/nonexistent/dir/x.png", img.view(), &error));
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
}

namespace {

// The documented mapping, pixel by pixel: target column t of a rectangle covering
// first..first+n-1 takes source src + i * sn / n, i counted from the left (from the
// right when mirrored).
void reference_blit(const ImageView& image, Rect src, Image& target, Rect dst)
{
    // Turns a position and a signed extent into first column, length and direction: 3 with -4
    // gives first 3 - 4 + 1 = 0, length 4, flipped.
    auto axis = [](int pos, int extent, int& first, int& n, bool& flip) {
        flip = extent < 0;
        n = flip ? -extent : extent;
        first = flip ? pos + extent + 1 : pos;
    };
    int fx, nx, fy, ny;
    bool mx, my;
    axis(dst.x, dst.width, fx, nx, mx);
    axis(dst.y, dst.height, fy, ny, my);
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            // A zero extent covers no pixel, so this also keeps the divisions by nx and ny below
            // from running with 0.
            if (x < fx || x >= fx + nx || y < fy || y >= fy + ny)
                continue;
            // Counted from the far end when mirrored: with nx = 4 the column at fx gets 3 and the
            // last one 0.
            long long ix = mx ? nx - 1 - (x - fx) : x - fx;
            long long iy = my ? ny - 1 - (y - fy) : y - fy;
            long long sx = src.x + ix * src.width / nx, sy = src.y + iy * src.height / ny;
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height)
                continue;
            target.row32(y)[x] = image.rgb(int(sx), int(sy));
        }
}

} // namespace

TEST(Blit, NearestMatchesThePlainMappingOnRandomRectangles)
{
    uint32_t seed = 12345;
    auto next = [&](int lo, int hi) {
        // A fixed seed and unsigned wrap-around give the same rectangles on each run. The low 8
        // bits, the least random of such a generator, are shifted out; both lo and hi can come up.
        seed = seed * 1103515245u + 12345u;
        return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
    };
    Image indexed_src(23, 17, PixelFormat::Indexed8);
    for (int i = 0; i < 256; ++i)
        indexed_src.palette()[i] = uint32_t(i) * 0x010307u;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            indexed_src.row(y)[x] = uint8_t(x * 11 + y * 3);
    Image rgb_src = numbered(23, 17);
    for (int round = 0; round < 2000; ++round) {
        const Image& src = round % 2 ? indexed_src : rgb_src;
        // Source rectangles have at least one pixel but may hang over any edge of the 23 x 17
        // image: from -5, or up to 20 + 30 = 50. Target extents run through 0 to negative, so
        // empty and mirrored rectangles can come up too.
        Rect from {next(-5, 20), next(-5, 15), next(1, 30), next(1, 25)};
        Rect to {next(-10, 40), next(-10, 30), next(-45, 45), next(-35, 35)};
        Image got = target(31, 23), want = target(31, 23);
        blit(src.view(), from, got, to);
        reference_blit(src.view(), from, want, to);
        for (int y = 0; y < 23; ++y)
            ASSERT_EQ(row_string(got, y), row_string(want, y))
                << "round " << round << " row " << y << " src " << from.x << "," << from.y << " " << from.width
                << "x" << from.height << " dst " << to.x << "," << to.y << " " << to.width << "x" << to.height;
    }
}

TEST(Blit, SmoothMatchesAnAreaAverage)
{
    // Random colours, stretched by uneven factors both ways; each target pixel is the
    // area-weighted mean of the source pixels under it, within rounding.
    uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    Image src(13, 9, PixelFormat::Xrgb32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            src.row32(y)[x] = next() & 0xffffff;
    for (Size to : {Size {5, 4}, Size {29, 20}, Size {13, 3}, Size {7, 17}}) {
        for (bool mirrored : {false, true}) {
            Image got = target(to.width, to.height);
            Rect dst = mirrored ? Rect {to.width - 1, 0, -to.width, to.height} : Rect {0, 0, to.width, to.height};
            blit(src.view(), {0, 0, 13, 9}, got, dst, true);
            for (int y = 0; y < to.height; ++y)
                for (int x = 0; x < to.width; ++x) {
                    int lx = mirrored ? to.width - 1 - x : x;
                    // The target pixel's span in source units: at 5 columns, column 1 covers 2.6
                    // to 5.2.
                    double x0 = lx * 13.0 / to.width, x1 = (lx + 1) * 13.0 / to.width;
                    double y0 = y * 9.0 / to.height, y1 = (y + 1) * 9.0 / to.height;
                    double sum[3] = {0, 0, 0}, area = 0;
                    for (int sy = 0; sy < 9; ++sy)
                        for (int sx = 0; sx < 13; ++sx) {
                            // Overlap of that span with one source pixel, 0 when they do not meet.
                            // For 2.6 to 5.2, columns 2 to 5 weigh 0.4, 1, 1 and 0.2, which adds
                            // up to 2.6.
                            double w = std::max(0.0, std::min(x1, sx + 1.0) - std::max(x0, double(sx))) *
                                std::max(0.0, std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
                            uint32_t p = src.row32(sy)[sx];
                            sum[0] += w * (p >> 16 & 0xff);
                            sum[1] += w * (p >> 8 & 0xff);
                            sum[2] += w * (p & 0xff);
                            area += w;
                        }
                    uint32_t p = got.row32(y)[x];
                    int channels[3] = {int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
                    for (int c = 0; c < 3; ++c)
                        ASSERT_NEAR(channels[c], sum[c] / area, 2.0)
                            << to.width << "x" << to.height << (mirrored ? " mirrored" : "") << " at " << x << "," << y;
                }
        }
    }
}

namespace {

uint32_t crc32(const std::string& bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    // Unsigned bytes matter: a signed char above 0x7f would spread its sign over the upper 24 bits
    // of c.
    for (unsigned char b : bytes) {
        c ^= b;
        // 0u - (c & 1) is all ones for a set low bit and 0 otherwise, so the polynomial is xored
        // in or left out without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string chunk(const std::string& type, const std::string& data)
{
    return be32(uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

// A PNG whose image data is `scanlines` (filter bytes included) in one stored deflate block.
std::string png_file(uint32_t w, uint32_t h, int depth, int colour, int interlace, const std::string& scanlines,
                     const std::string& extra = "")
{
    // The Adler-32 sum that ends a zlib stream: a starts at 1 and adds the bytes, b adds up the
    // values of a. For the bytes 00 10 f0, a goes 1, 17, 257 and b 1, 18, 275.
    uint32_t a = 1, b = 0;
    for (unsigned char c : scanlines) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so scanlines must stay below 65536 bytes.
    uint16_t n = uint16_t(scanlines.size());
    // Two bytes of zlib header, then 01 for a last, stored block, then the length and its
    // complement, low byte first: 3 bytes give 03 00 fc ff.
    std::string z = std::string("\x78\x01\x01", 3) + char(n) + char(n >> 8) + char(~n) + char(~n >> 8) + scanlines +
                    be32(b << 16 | a);
    // extra sits between IHDR and IDAT, where PLTE and tRNS have to be.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(w) + be32(h) + char(depth) + char(colour) + '\0' + '\0' + char(interlace)) + extra +
           chunk("IDAT", z) + chunk("IEND", "");
}

std::optional<Image> decode(const std::string& file, std::string* error, PngLimits limits = {64, 4096})
{
    return decode_png(reinterpret_cast<const uint8_t*>(file.data()), file.size(), limits, error);
}

} // namespace

// Every colour type and depth comes back as the same 0xAARRGGBB words.
TEST(Png, DecodesEveryKind)
{
    using S = std::string;
    struct Case {
        const char* what;
        // Scanlines start with filter byte 0, and lengths are given outright because a literal
        // with a zero byte inside would be cut there. The interlaced file has two scanlines, as
        // its two pixels fall into different passes.
        S file;
        // Alpha, red, green, blue. 16-bit channels come back divided by 257 and rounded, so 0x12ff
        // is 4863 / 257 = 18.9, or 0x13. The 2-bit palette byte 0x40 starts 01 00: entry 1 on the
        // left and, on the right, entry 0, which tRNS makes transparent.
        uint32_t left, right;
    } cases[] = {
        {"grey, 8 bits", png_file(2, 1, 8, 0, 0, S("\0\x10\xf0", 3)), 0xff101010, 0xfff0f0f0},
        {"grey, 1 bit", png_file(2, 1, 1, 0, 0, S("\0\x80", 2)), 0xffffffff, 0xff000000},
        {"grey, 16 bits", png_file(2, 1, 16, 0, 0, S("\0\xff\xff\0\0", 5)), 0xffffffff, 0xff000000},
        {"grey and alpha", png_file(2, 1, 8, 4, 0, S("\0\x20\x80\x40\xff", 5)), 0x80202020, 0xff404040},
        {"RGB, 16 bits", png_file(2, 1, 16, 2, 0, S("\0\xff\xff\0\0\0\0\0\0\0\0\xff\xff", 13)), 0xffff0000,
         0xff0000ff},
        {"RGBA", png_file(2, 1, 8, 6, 0, S("\0\x01\x02\x03\x04\x05\x06\x07\x08", 9)), 0x04010203, 0x08050607},
        {"palette, 2 bits, transparent entry",
         png_file(2, 1, 2, 3, 0, S("\0\x40", 2), chunk("PLTE", S("\x11\x22\x33\x44\x55\x66", 6)) + chunk("tRNS", S("\x00", 1))),
         0xff445566, 0x00112233},
        // 16-bit channels of different bytes show the byte order and the rounding to 8 bits.
        {"grey, 16 bits, between levels", png_file(2, 1, 16, 0, 0, S("\0\x12\xff\x80\x7f", 5)), 0xff131313, 0xff808080},
        {"RGBA, 16 bits", png_file(2, 1, 16, 6, 0, S("\0\x12\x34\x56\x78\x9a\xbc\xde\xf0\x00\xff\xff\x00\x7f\x80\x80\x00", 17)),
         0xde12569a, 0x8001fe7f},
        {"grey and alpha, 16 bits", png_file(2, 1, 16, 4, 0, S("\0\x40\x80\xc0\x01\xff\xff\x00\x00", 9)), 0xbf404040,
         0x00ffffff},
        {"grey, transparent level", png_file(2, 1, 8, 0, 0, S("\0\x10\xf0", 3), chunk("tRNS", S("\0\x10", 2))),
         0x00101010, 0xfff0f0f0},
        {"RGB, transparent colour", png_file(2, 1, 8, 2, 0, S("\0\x0a\x0b\x0c\x0d\x0e\x0f", 7), chunk("tRNS", S("\0\x0d\0\x0e\0\x0f", 6))),
         0xff0a0b0c, 0x000d0e0f},
        {"interlaced RGB", png_file(2, 1, 8, 2, 1, S("\0\x0a\x0b\x0c\0\x0d\x0e\x0f", 8)), 0xff0a0b0c, 0xff0d0e0f},
        {"a text chunk is skipped", png_file(2, 1, 8, 0, 0, S("\0\x10\xf0", 3), chunk("tEXt", S("Title\0x", 7))),
         0xff101010, 0xfff0f0f0},
    };
    for (const Case& c : cases) {
        std::string error;
        auto image = decode(c.file, &error);
        ASSERT_TRUE(image) << c.what << ": " << error;
        ASSERT_EQ(image->width(), 2) << c.what;
        EXPECT_EQ(image->row32(0)[0], c.left) << c.what;
        EXPECT_EQ(image->row32(0)[1], c.right) << c.what;
    }
}

// A chunk that claims more than the file holds is refused before libpng reserves it
// (libpng would take the 2 GB a 43-byte file claims); so is a picture over the limits.
TEST(Png, RefusesWhatTheFileCannotHold)
{
    std::string good = png_file(2, 1, 8, 0, 0, std::string("\0\x10\xf0", 3));
    // Signature 8 and IHDR 4 + 4 + 13 + 4 make the first 33 bytes. After them comes a length of
    // 2147483647 with just "ab" behind the chunk's type.
    std::string huge_text = good.substr(0, 33) + be32(0x7FFFFFFF) + "tEXtab";
    // 3.6 GB of pixels claimed by a few bytes: refused from the header, nothing reserved.
    std::string huge_picture = png_file(30000, 30000, 8, 6, 0, std::string("\0\0\0\0\0", 5));
    std::string bad_data = good.substr(0, 33) + chunk("IDAT", "no deflate stream") + chunk("IEND", "");
    std::string bad_crc = good;
    // 29 is 8 + 4 + 4 + 13, the first CRC byte; flipping one bit makes it wrong whatever it was.
    bad_crc[29] = char(bad_crc[29] ^ 1); // the header's CRC
#ifdef _WIN32
    const char* too_wide = "at most 1 on a side";
#else
    const char* too_wide = "exceeds user limit"; // libpng's own check
#endif
    struct Case {
        const char* what;
        // Cutting 16 bytes takes the 12 of IEND and the 4 of IDAT's CRC, so IDAT needs more than
        // is left.
        std::string file;
        // Longest side and pixel count: 30000 passes a side of 32768, but 900000000 pixels are
        // more than 1 << 28 = 268435456.
        PngLimits limits;
        const char* says;
    } cases[] = {
        {"a 43-byte file with a 2 GB text chunk", huge_text, {64, 4096}, "tEXt chunk at byte 33 claims 2147483647 bytes"},
        {"image data cut short", good.substr(0, good.size() - 16), {64, 4096}, "IDAT chunk"},
        {"wider than the limit", good, {1, 4096}, too_wide},
        {"a header of 30000 x 30000", huge_picture, {32768, uint64_t(1) << 28}, "268435456 in all"},
        {"image data that is no deflate stream", bad_data, {64, 4096}, ""},
        {"a header whose CRC is wrong", bad_crc, {64, 4096}, "CRC"},
        {"more pixels than the limit", good, {64, 1}, "1 in all"},
        {"not a PNG", "GIF89a", {64, 4096}, "not a PNG file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(decode(c.file, &error, c.limits)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(huge_text.size(), 43u);
}
