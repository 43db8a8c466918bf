/*
 * Checks by round trip that pictures survive packing: Picture makes a frame from a colour formula,
 * Packed takes it through PackFrames, WriteAnimation and the player's loader, and the tests
 * compare the decoded pixels with the input. GIF input is made with giflib's encoder, in memory or
 * on disk, and read back through DecodeGif or the create command. The quantizer is also called
 * directly, and Psnr judges pictures that cannot be kept exactly. The command tests run the tool's
 * entry points on files in a directory from TempDir and look at exit codes, printed text and
 * extracted frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gif_lib.h>

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"
#include "anim/ChunkReader.h"
#include "rlx/Commands.h"
#include "rlx/ImageFiles.h"
#include "rlx/Pack.h"
#include "rlx/Quantize.h"

using namespace rlx;

namespace {

// Pixels are stored row by row and made opaque. The colour formula is a plain function pointer, so
// a lambda passed here must capture nothing.
Image Picture(int w, int h, uint32_t (*f)(int x, int y))
{
    Image image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels.push_back(0xFF000000 | f(x, y));
    return image;
}

// Packs, writes and loads; returns the frames as the player decodes them (0x00RRGGBB).
struct Packed {
    // Kept beside the decoded frames so that a test can look at the palette as the packer made it.
    reelix::CAnimationContent content;
    std::vector<std::string> notes;
    reelix::CLocalMemBlock file;
    reelix::CAnimation anim;
    std::vector<std::vector<uint32_t>> decoded;

    // A constructor cannot use gtest's ASSERT macros, which return from the function, so a failure
    // here is recorded and the steps after it still run. Tests that index decoded rely on the load
    // having worked.
    Packed(const std::vector<Image>& frames, PackOptions options = {})
    {
        std::string error;
        EXPECT_TRUE(PackFrames(frames, options, content, notes, error)) << error;
        std::vector<uint8_t> bytes = reelix::WriteAnimation(content);
        file.Alloc(bytes.size());
        std::copy(bytes.begin(), bytes.end(), file.Lock());
        file.Unlock();
        EXPECT_TRUE(anim.Load(&file)) << anim.Error();
        for (int i = 0; i < anim.FrameCount(); ++i) {
            std::vector<uint32_t> pixels(size_t(anim.Width()) * anim.Height());
            // The second argument is the length of a row in bytes, hence four times the width.
            anim.GetFrame(i)->ToXrgb(pixels.data(), size_t(anim.Width()) * 4);
            decoded.push_back(pixels);
        }
    }
};

// Drops the alpha that Picture sets, since the player's decoded pixels have a zero top byte and
// would otherwise never compare equal.
std::vector<uint32_t> Rgb(const Image& image)
{
    std::vector<uint32_t> out;
    for (uint32_t p : image.pixels)
        out.push_back(p & 0xFFFFFF);
    return out;
}

std::string TempDir()
{
    // mkdtemp replaces the six X's in the string itself, so pattern holds the finished path
    // afterwards. Each call makes a new directory, which keeps one test's files out of another's
    // way.
    std::string pattern = ::testing::TempDir() + "rlxtestXXXXXX";
    char* dir = mkdtemp(pattern.data());
    EXPECT_NE(dir, nullptr);
    return pattern;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// An animated GIF of 4 x 2: the second frame is transparent on its left half.
void WriteTwoFrameGif(const std::string& path)
{
    int err;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
    ASSERT_NE(gif, nullptr);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 4, 2, 2, 0, map);
    // Index 0 is the transparent one in the second frame. Over the first frame's rows 1 1 2 2 and
    // 3 3 1 1 it gives 1 1 3 3 and 3 3 2 2, which is red, red, blue, blue, then blue, blue, green,
    // green.
    GifPixelType first[8] = {1, 1, 2, 2, 3, 3, 1, 1}, second[8] = {0, 0, 3, 3, 0, 0, 2, 2};
    for (int f = 0; f < 2; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        // GIF delays count hundredths of a second, so 7 is 70 ms.
        gcb.DelayTime = 7;
        gcb.TransparentColor = f == 1 ? 0 : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // A graphic control block applies to the image that follows it, so it has to be written
        // before the image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
        GifPixelType* rows = f == 0 ? first : second;
        // Both rows of four go in one call; the encoder counts pixels, not rows.
        EGifPutLine(gif, rows, 8);
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &err);
}

// A GIF in memory: a canvas of w x h and one frame at (left, top), its rows stored in the
// file's order (interlaced when asked).
std::vector<uint8_t> OneFrameGif(int w, int h, int left, int top, int fw, int fh, bool interlaced,
                                 const std::vector<GifPixelType>& pixels)
{
    std::vector<uint8_t> out;
    int err;
    // giflib hands the first argument back as UserData, which is how the callback finds the
    // vector. It must return the number of bytes taken, as any other number counts as a failed
    // write.
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* d, int n) {
        auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
        v->insert(v->end(), d, d + n);
        return n;
    }, &err);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, w, h, 2, 0, map);
    EGifPutImageDesc(gif, left, top, fw, fh, interlaced, nullptr);
    std::vector<int> order;
    if (interlaced) {
        // The four interlace passes. For ten rows they give 0 8, then 4, then 2 6, then 1 3 5 7 9,
        // so each row is written exactly once.
        for (int pass = 0, start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2}; pass < 4; ++pass)
            for (int y = start[pass]; y < fh; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < fh; ++y)
            order.push_back(y);
    }
    // The rows in pixels are in display order; only the order of writing changes. The cast is
    // there because EGifPutLine takes a pointer to non-const.
    for (int y : order)
        EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data()) + size_t(y) * fw, fw);
    // The screen descriptor took its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    EGifCloseFile(gif, &err);
    return out;
}

} // namespace

TEST(Gif, InterlacedRowsAndFramesOffTheCanvas)
{
    // Row y of a 2 x 10 frame has colour y % 4; interlaced, the file holds them out of order.
    std::vector<GifPixelType> rows;
    for (int y = 0; y < 10; ++y)
        rows.insert(rows.end(), {GifPixelType(y % 4), GifPixelType(y % 4)});
    const uint32_t colour[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (bool interlaced : {false, true}) {
        // The same rows are encoded both ways, so a decoder that skipped the reordering would pass
        // the first round and fail the second.
        std::vector<uint8_t> gif = OneFrameGif(2, 10, 0, 0, 2, 10, interlaced, rows);
        std::vector<Image> frames;
        std::string error;
        ASSERT_TRUE(DecodeGif(gif.data(), gif.size(), frames, error)) << error;
        ASSERT_EQ(frames.size(), 1u);
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(frames[0].pixels[size_t(y) * 2], colour[y % 4]) << "row " << y << (interlaced ? " interlaced" : "");
    }
    // A frame that hangs over the canvas edge keeps only what lands on it.
    std::vector<uint8_t> gif = OneFrameGif(3, 2, 2, 1, 2, 2, false, {1, 2, 3, 1});
    std::vector<Image> frames;
    std::string error;
    ASSERT_TRUE(DecodeGif(gif.data(), gif.size(), frames, error)) << error;
    EXPECT_EQ(frames[0].pixels, (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                                       0xFFFF0000}));
    // A canvas past the pixel limit is refused before anything is allocated for it.
    gif = OneFrameGif(32768, 32768, 0, 0, 1, 1, false, {1});
    EXPECT_FALSE(DecodeGif(gif.data(), gif.size(), frames, error));
    EXPECT_EQ(error, "no usable pictures");
    // So is a canvas past a smaller budget, and a frame that would take the frames past it.
    gif = OneFrameGif(3, 2, 0, 0, 1, 1, false, {1});
    EXPECT_FALSE(DecodeGif(gif.data(), gif.size(), frames, error, 5));
    EXPECT_EQ(error, "no usable pictures");
    frames.clear();
    EXPECT_TRUE(DecodeGif(gif.data(), gif.size(), frames, error, 6)) << error;
    // The same frame twice (its image block repeated before the trailer): 12 pixels in all.
    const size_t image = 6 + 7 + 4 * 3; // header, screen descriptor, four colours
    // 0x2C starts an image block. Checking it proves that the offset of 25 bytes is right before
    // the file is cut there.
    ASSERT_EQ(gif[image], 0x2C);
    // Leaves out the trailer byte, since a reader would stop at it; the copied tail brings its
    // own.
    std::vector<uint8_t> twice(gif.begin(), gif.end() - 1);
    twice.insert(twice.end(), gif.begin() + image, gif.end());
    // Starts from an empty vector, so the count below covers this decode alone.
    frames.clear();
    EXPECT_TRUE(DecodeGif(twice.data(), twice.size(), frames, error, 12)) << error;
    EXPECT_EQ(frames.size(), 2u);
    frames.clear();
    // Each frame counts as a whole canvas of 6 pixels, so the second brings the total to 12, one
    // more than allowed.
    EXPECT_FALSE(DecodeGif(twice.data(), twice.size(), frames, error, 11));
    EXPECT_EQ(error, "more than 11 pixels in all");
}

TEST(Pack, DepthFromColours)
{
    // The pairs sit on both sides of each limit. Three colours go straight to 4 bits: depth 2 is
    // not chosen here and has to be asked for.
    struct Case {
        size_t colours;
        int depth;
    } cases[] = {{1, 1}, {2, 1}, {3, 4}, {16, 4}, {17, 8}, {256, 8}, {257, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(DepthForColours(c.colours), c.depth) << c.colours;
}

// Pictures with few colours keep them exactly, at the smallest depth that holds them.
TEST(Pack, ExactColoursAtTheChosenDepth)
{
    struct Case {
        int colours, depth;
    } cases[] = {{2, 1}, {11, 4}, {16, 4}, {200, 8}, {256, 8}};
    for (const auto& c : cases) {
        // Static because the lambdas must stay free of captures to convert to Picture's function
        // pointer, and a static can be read without one.
        static int n;
        n = c.colours;
        Image a = Picture(13, 7, [](int x, int y) { return uint32_t((x * 7 + y * 3) % n) * 0x010203u; });
        Image b = Picture(13, 7, [](int x, int y) { return uint32_t((x + y * 5) % n) * 0x010203u; });
        Packed p({a, b});
        // One palette serves both frames, so the depth follows from the colours of the two
        // together.
        EXPECT_EQ(p.anim.BitsPerPixel(), c.depth) << c.colours;
        ASSERT_EQ(p.decoded.size(), 2u);
        EXPECT_EQ(p.decoded[0], Rgb(a)) << c.colours;
        EXPECT_EQ(p.decoded[1], Rgb(b)) << c.colours;
        // A note would mean that some colour had been changed.
        EXPECT_TRUE(p.notes.empty());
    }
}

// Colours whose bytes all end in a zero nibble would be widened by the player; the packer
// keeps them out of its reach.
TEST(Pack, NibbleRuleCannotChangeColours)
{
    // Black and 0x800000 have only zero low nibbles, and together they fill the two entries of a
    // 1-bit palette.
    Image twoOfTwo = Picture(8, 1, [](int x, int) { return x & 1 ? 0x800000u : 0x000000u; });
    Packed full({twoOfTwo});
    EXPECT_EQ(full.anim.BitsPerPixel(), 1);
    EXPECT_FALSE(full.notes.empty()); // no spare entry: one colour moved by one step
    for (size_t i = 0; i < 8; ++i) {
        uint32_t got = full.decoded[0][i], want = twoOfTwo.pixels[i] & 0xFFFFFF;
        // Red may rise by one step, as from 0x80 to 0x81, while green and blue must come back
        // unchanged.
        EXPECT_LE(int(got >> 16) - int(want >> 16), 1);
        EXPECT_EQ(got & 0xFFFF, want & 0xFFFF);
    }

    // 0x000000, 0x404040 and 0x808080 also end in zero nibbles, but three colours get a 4-bit
    // palette. Its 13 unused entries leave room to satisfy the rule without touching a colour in
    // use.
    Image three = Picture(8, 1, [](int x, int) { return uint32_t(x % 3) * 0x404040u; });
    Packed spare({three});
    EXPECT_EQ(spare.anim.BitsPerPixel(), 4);
    EXPECT_EQ(spare.decoded[0], Rgb(three));
}

TEST(Pack, ManyColoursAreDitheredToEightBits)
{
    // A black background with a smooth gradient disc.
    Image image = Picture(64, 48, [](int x, int y) {
        int dx = x - 32, dy = y - 24;
        // The disc has a radius of 20 around (32, 24). Inside it x is at least 12, so red is never
        // zero and a black pixel below surely belongs to the background. The products also stay
        // under 256 and cannot spill into the next channel.
        if (dx * dx + dy * dy > 400)
            return 0u;
        return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x + y) * 2);
    });
    Packed p({image});
    EXPECT_EQ(p.anim.BitsPerPixel(), 8);
    EXPECT_EQ(p.notes.size(), 1u);
    double error = 0;
    int inside = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t want = image.pixels[i] & 0xFFFFFF, got = p.decoded[0][i];
        if (want == 0) {
            EXPECT_EQ(got, 0u) << "the background stays black";
            continue;
        }
        ++inside;
        for (int s = 0; s < 24; s += 8)
            error += std::abs(int(want >> s & 255) - int(got >> s & 255));
    }
    // The mean difference per channel, over the disc only; counting the exact background would
    // hide a poor gradient.
    EXPECT_LT(error / inside / 3, 8.0);
}

TEST(Pack, TrueColourAndGrey)
{
    // The 27 pixels would fit a palette, so the depths below are reached only by asking for them.
    Image image = Picture(9, 3, [](int x, int y) { return uint32_t(x * 28) << 16 | uint32_t(y * 90) << 8 | uint32_t(255 - x * 20); });
    PackOptions o32;
    o32.depth = 32;
    Packed p32({image}, o32);
    EXPECT_EQ(p32.anim.BitsPerPixel(), 32);
    EXPECT_EQ(p32.decoded[0], Rgb(image));

    PackOptions o16;
    o16.depth = 16;
    Packed p16({image}, o16);
    EXPECT_EQ(p16.anim.BitsPerPixel(), 16);
    // Sixteen bits cannot hold three full bytes, so each channel may be off by up to 4 levels.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        for (int s = 0; s < 24; s += 8)
            EXPECT_LE(std::abs(int(image.pixels[i] >> s & 255) - int(p16.decoded[0][i] >> s & 255)), 4);

    // The greys 0x00, 0x55, 0xAA and 0xFF fill a 2-bit palette completely.
    Image grey = Picture(7, 2, [](int x, int) { return uint32_t(x % 4) * 0x555555u; });
    PackOptions o2;
    o2.depth = 2;
    Packed p2({grey}, o2);
    EXPECT_EQ(p2.anim.BitsPerPixel(), 2);
    EXPECT_EQ(p2.decoded[0], Rgb(grey));
}

TEST(Pack, TimingAndLayoutOptions)
{
    Image image = Picture(4, 4, [](int x, int) { return uint32_t(x) * 0x111111u; });
    // An option wins over the frame's own delay, and 100 ms is used when neither is given. The
    // case of 3 fps with a delay of 80 shows both that and the rounding: 1000 / 3 gives 333.
    struct Case {
        int fps, intervalMs, delayMs, interval;
    } cases[] = {{25, 0, 0, 40}, {0, 70, 0, 70}, {0, 33, 0, 33}, {0, 0, 0, 100}, {0, 0, 80, 80}, {3, 0, 80, 333},
                 // p / q * 1000 in doubles lands just below these for q = 1000
                 {0, 1001, 0, 1001}, {0, 2049, 0, 2049}, {0, 3599999, 0, 3599999}};
    for (const auto& c : cases) {
        PackOptions o;
        o.fps = c.fps;
        o.intervalMs = c.intervalMs;
        Image frame = image;
        frame.delayMs = c.delayMs;
        Packed p({frame}, o);
        EXPECT_EQ(p.anim.Interval(), c.interval) << c.intervalMs;
    }
    PackOptions o;
    o.pingPong = o.doubleWidth = o.doubleHeight = true;
    o.name = "a very long name";
    Packed p({image, image}, o);
    EXPECT_TRUE(p.anim.PingPong());
    EXPECT_EQ(p.anim.DisplayWidth(), 8);
    EXPECT_EQ(p.anim.DisplayHeight(), 8);
    // Only the first 12 bytes of the name fit the header, and the twelfth is the space after
    // "long".
    EXPECT_EQ(p.anim.Name(), "a very long ");
}

TEST(Pack, RefusesMismatchedFrames)
{
    std::vector<std::string> notes;
    std::string error;
    reelix::CAnimationContent content;
    // Only the heights differ, so the size check alone can refuse the pair.
    Image a = Picture(4, 4, [](int, int) { return 0u; }), b = Picture(4, 5, [](int, int) { return 0u; });
    EXPECT_FALSE(PackFrames({a, b}, {}, content, notes, error));
    // Frames are counted from 0 in messages, so the second picture is frame 1.
    EXPECT_NE(error.find("frame 1 is 4 x 5"), std::string::npos) << error;
    EXPECT_FALSE(PackFrames({}, {}, content, notes, error));
    PackOptions bad;
    bad.depth = 3;
    EXPECT_FALSE(PackFrames({a}, bad, content, notes, error));
}

TEST(Quantize, PaletteKeepsTheCommonestColourAndStaysInSize)
{
    // A fixed seed gives the same picture on each run. The 5000 equal pixels and 3000 random ones
    // make the 80 x 100 mapped below.
    std::mt19937 rng(5);
    std::vector<uint32_t> pixels(5000, 0x102030);
    for (int i = 0; i < 3000; ++i)
        pixels.push_back(rng() & 0xFFFFFF);
    std::vector<uint32_t> palette = ReducedPalette({&pixels}, 16);
    ASSERT_EQ(palette.size(), 16u);
    EXPECT_EQ(palette[0], 0x102030u);
    // With dithering on, the colour looked up is the pixel plus error carried from its neighbours,
    // and the index must still be inside the palette.
    std::vector<uint32_t> indices = MapToPalette(pixels, 80, 100, palette, true);
    for (uint32_t i : indices)
        ASSERT_LT(i, 16u);

    // No more colours than entries: each of them, commonest first.
    std::vector<uint32_t> few = {7, 5, 5, 9, 5, 9};
    // 5 occurs three times, 9 twice and 7 once, which fixes the order; the palette is not padded
    // to 16.
    EXPECT_EQ(ReducedPalette({&few}, 16), (std::vector<uint32_t>{5, 9, 7}));
}

namespace {

// Peak signal-to-noise ratio in dB over all three channels; higher is closer. One level off
// everywhere is a mean square of 1, or about 48.1 dB. Equal pictures would divide by zero, so they
// get 99, above every floor used below.
double Psnr(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got)
{
    double squares = 0;
    for (size_t i = 0; i < want.size(); ++i)
        for (int s = 0; s < 24; s += 8) {
            double d = double(want[i] >> s & 255) - double(got[i] >> s & 255);
            squares += d * d;
        }
    double mse = squares / double(want.size() * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

// Pictures of more than 256 colours use every entry of the palette, all different. The
// floors sit above what ImageMagick's -colors 256 reaches on the same pictures (40.0, 42.5
// and 25.6 dB) and above a palette of 5-bit boxes (64 entries for the red-blue gradient).
TEST(Pack, ManyColoursUseEveryEntryWell)
{
    // In the red-blue case 274 columns share 256 levels, so neighbours can have equal red and
    // blue; the green bit from x % 2 keeps them distinct. A floor of 60 dB allows a mean square
    // error of only about 0.065.
    struct Case {
        const char* what;
        int width, height;
        uint32_t (*colour)(int x, int y);
        double floor;
    } cases[] = {
        {"a red-blue gradient of 274 colours", 274, 32,
         [](int x, int) { return uint32_t(255 - x * 255 / 273) << 16 | uint32_t(x % 2) << 8 | uint32_t(x * 255 / 273); },
         60},
        {"a radial gradient of 478 colours", 160, 160,
         [](int x, int y) {
             // The corners are about 113 away, which gives 520 and is cut to 511. There blue would
             // be 512 / 2 = 256 and run into green, hence its own limit of 255.
             int d = std::min(511, int(std::hypot(x - 80, y - 80) * 4.6));
             return uint32_t(255 - d / 2) << 16 | uint32_t(165 - d * 165 / 1022) << 8 | uint32_t(std::min(255, (d + 1) / 2));
         },
         52},
        {"a smooth field of thousands of colours, like a photograph", 160, 120,
         [](int x, int y) {
             // Maps a sine from -1..1 onto 0..255, so the value is never negative when it becomes
             // unsigned.
             auto wave = [](double t) { return uint32_t(std::lround(127.5 + 127.5 * std::sin(t))); };
             return wave(x / 23.0 + y / 41.0) << 16 | wave(y / 19.0) << 8 | wave((x - y) / 31.0 + 1);
         },
         26.5},
    };
    for (const Case& c : cases) {
        Image image = Picture(c.width, c.height, c.colour);
        Packed p({image});
        EXPECT_EQ(p.anim.BitsPerPixel(), 8) << c.what;
        // A set drops repeats, so a size of 256 means that no entry was wasted on a duplicate.
        std::set<uint32_t> entries(p.content.palette.begin(), p.content.palette.end());
        EXPECT_EQ(entries.size(), 256u) << c.what;
        EXPECT_GE(Psnr(Rgb(image), p.decoded[0]), c.floor) << c.what;
    }
}

// The tool end to end: PNG frames and an animated GIF in, PNG frames out.
TEST(Commands, CreateInfoExtract)
{
    std::string dir = TempDir();
    // The two pictures use orange, blue and green between them. Three colours lead to the 4 bits
    // and 16 palette entries expected in the text below.
    Image a = Picture(6, 3, [](int x, int y) { return x == y ? 0xFF8000u : 0x0000FFu; });
    Image b = Picture(6, 3, [](int x, int) { return x < 3 ? 0x00FF00u : 0x0000FFu; });
    std::string error;
    ASSERT_TRUE(WritePngRgb(dir + "/a.png", 6, 3, a.pixels.data(), error)) << error;
    ASSERT_TRUE(WritePngRgb(dir + "/b.png", 6, 3, b.pixels.data(), error)) << error;
    ASSERT_EQ(Main({"create", "-o", dir + "/out.rlx", "--fps", "10", "--ping-pong", dir + "/a.png", dir + "/b.png"}), 0);
    // No temporary file may be left beside the output after success.
    EXPECT_FALSE(Exists(dir + "/out.rlx.tmp"));

    reelix::CLocalMemBlock file;
    ASSERT_TRUE(reelix::ReadAnimationFile(file, dir + "/out.rlx"));
    bool ok;
    std::string text = Describe(file, ok);
    EXPECT_TRUE(ok);
    // No name was given, so "out" comes from the output file's name, and 10 fps appears as 100 ms.
    for (const char* want : {"\"RLXF\"", "\"RATE\"", "\"PALE\"", "6 x 3 pixels, shown at 6 x 3", "4 bits per pixel", "frames: 2",
                             "interval: 100 ms", "ping-pong", "palette: 16 colours", "name: \"out\""})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("warning"), std::string::npos) << text;

    ASSERT_EQ(Extract(dir + "/out.rlx", dir + "/frames"), 0);
    Image back;
    // Extracted frames are numbered from 0, so 0001 is the second input, b.png.
    ASSERT_TRUE(ReadPng(dir + "/frames/frame-0001.png", back, error)) << error;
    EXPECT_EQ(Rgb(back), Rgb(b));

    WriteTwoFrameGif(dir + "/two.gif");
    ASSERT_EQ(Main({"create", "-o", dir + "/gif.rlx", dir + "/two.gif"}), 0);
    ASSERT_EQ(Extract(dir + "/gif.rlx", dir + "/gif"), 0);
    ASSERT_TRUE(ReadPng(dir + "/gif/frame-0001.png", back, error)) << error;
    // Transparent pixels of the second frame keep the first frame's colours.
    std::vector<uint32_t> want = {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00};
    EXPECT_EQ(Rgb(back), want);
    reelix::CLocalMemBlock gif;
    ASSERT_TRUE(reelix::ReadAnimationFile(gif, dir + "/gif.rlx"));
    reelix::CAnimation anim;
    ASSERT_TRUE(anim.Load(&gif));
    EXPECT_EQ(anim.Interval(), 70); // the GIF's delay
}

TEST(Commands, BadInput)
{
    std::string dir = TempDir();
    // Exit code 2 stands for a command line that makes no sense: no input, no output, a rate of
    // zero, two timings at once or an unknown option. Code 1 is for files that cannot be used.
    EXPECT_EQ(Main({"create", "-o", dir + "/x.rlx"}), 2);
    EXPECT_EQ(Main({"create", dir + "/in.png"}), 2);
    EXPECT_EQ(Main({"create", "-o", dir + "/x.rlx", "--fps", "0", "in.png"}), 2);
    EXPECT_EQ(Main({"create", "-o", dir + "/x.rlx", "--fps", "5", "--interval", "10", "in.png"}), 2);
    EXPECT_EQ(Main({"create", "-o", dir + "/x.rlx", "--bogus", "in.png"}), 2);
    EXPECT_EQ(Main({"create", "-o", dir + "/x.rlx", dir + "/missing.png"}), 1);
    std::ofstream(dir + "/text.png") << "not a picture";
    EXPECT_EQ(Main({"create", "-o", dir + "/x.rlx", dir + "/text.png"}), 1);
    // The octal escape is a single byte, so the file has 7 bytes where a GIF needs 13 before its
    // first block.
    std::ofstream(dir + "/short.gif") << "GIF89a\251"; // ends inside its header
    EXPECT_EQ(Main({"create", "-o", dir + "/x.rlx", dir + "/short.gif"}), 1);
    // Covers all the runs above: a failed create leaves no output behind.
    EXPECT_FALSE(Exists(dir + "/x.rlx"));

    std::ofstream(dir + "/bad.rlx") << "RLXF\x10\0\0\0garbage!";
    EXPECT_EQ(Info(dir + "/bad.rlx"), 1);
    EXPECT_EQ(Extract(dir + "/bad.rlx", dir + "/out"), 1);
    EXPECT_EQ(Info(dir + "/missing.rlx"), 1);
    // A directory exists but cannot be read as an animation, and must fail like a missing file.
    EXPECT_EQ(Info(dir), 1);
}
