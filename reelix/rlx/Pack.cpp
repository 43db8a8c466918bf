/*
 * Turns decoded pictures into the animation content the player uses. PackFrames checks the frames,
 * drops their alpha, sets the rate and counts colours to settle the depth. From there it either
 * packs each pixel's colour directly (16 and 32 bits) or maps pixels to indices into a palette.
 * Both ways end with the palette turned into colour words by ColourWord and adjusted by
 * GuardPalette.
 */
#include "rlx/Pack.h"

#include <algorithm>

#include "gfx/ColourPalette.h"
#include "rlx/Quantize.h"

namespace rlx {

// 2 colours give 1 bit, 3 to 16 give 4, and more give 8, including the 257 that PackFrames uses
// for too many. Depths 2, 16 and 32 come only from the options.
int DepthForColours(size_t nColours)
{
    return nColours <= 2 ? 1 : nColours <= 16 ? 4 : 8;
}

// Turns 0x00RRGGBB into 0xBBGGRR00: 0x123456 becomes 0x56341200.
uint32_t ColourWord(uint32_t c)
{
    return (c & 0xFF) << 24 | (c >> 8 & 0xFF) << 16 | (c >> 16 & 0xFF) << 8;
}

// Pads the palette to nSize, which must not be 0, and breaks the nibble rule if it applies. False
// means that a colour in use was changed.
bool GuardPalette(std::vector<uint32_t>& words, size_t nUsed, size_t nSize)
{
    words.resize(nSize, 0);
    if (!reelix::CColourPalette::NibbleRuleApplies(words.data(), unsigned(nSize)))
        return true;
    if (nUsed < nSize) {
        words[nSize - 1] = 0x01010100; // an unused entry with low nibbles set
        return true;
    }
    // With no spare entry, the lowest bit of the last colour's red is flipped: 0xF0 becomes 0xF1.
    words[nSize - 1] ^= 0x00000100;
    return false;
}

namespace {

// Alpha below 128 counts as transparent: 0x7FFFFFFF gives 0, 0x80FFFFFF gives 0xFFFFFF.
uint32_t Opaque(uint32_t p)
{
    // Transparent parts show the black screen.
    return (p >> 24) < 128 ? 0 : p & 0xFFFFFF;
}

// Scales 0..255 to 0..31, rounding to the nearest: 4 gives 0, 5 gives 1, 128 gives 16, 255 gives
// 31.
int Expand5(uint32_t v) { return int((v * 31 + 127) / 255); }

} // namespace

// The checks come before content is replaced, so a refused input leaves it as it was. Notes are
// appended for the user and do not mean failure.
bool PackFrames(const std::vector<Image>& frames, const PackOptions& o, reelix::CAnimationContent& content,
                std::vector<std::string>& notes, std::string& error, const StepProgress& progress)
{
    auto step = [&](const std::string& name, uint64_t done, uint64_t total) {
        if (progress)
            progress(name, done, total);
    };
    if (frames.empty()) {
        error = "no frames";
        return false;
    }
    int w = frames[0].width, h = frames[0].height;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].width != w || frames[i].height != h) {
            error = "frame " + std::to_string(i) + " is " + std::to_string(frames[i].width) + " x " +
                    std::to_string(frames[i].height) + ", the first is " + std::to_string(w) + " x " + std::to_string(h);
            return false;
        }
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "frame size " + std::to_string(w) + " x " + std::to_string(h) + " is not usable";
        return false;
    }
    if (o.depth && o.depth != 1 && o.depth != 2 && o.depth != 4 && o.depth != 8 && o.depth != 16 && o.depth != 32) {
        error = "depth must be 1, 2, 4, 8, 16 or 32";
        return false;
    }

    std::vector<std::vector<uint32_t>> pixels;
    for (const auto& f : frames) {
        std::vector<uint32_t> p(f.pixels.size());
        std::transform(f.pixels.begin(), f.pixels.end(), p.begin(), Opaque);
        pixels.push_back(std::move(p));
    }
    // Holds pointers into pixels, so it is filled only once pixels has stopped growing.
    std::vector<const std::vector<uint32_t>*> all;
    for (const auto& p : pixels)
        all.push_back(&p);

    content = reelix::CAnimationContent{};
    content.strName = o.name.substr(0, kNameLength);
    content.nWidth = w;
    content.nHeight = h;
    content.bPingPong = o.pingPong;
    content.bDoubleWidth = o.doubleWidth;
    content.bDoubleHeight = o.doubleHeight;
    // A frame rate goes before an interval, then the first frame's delay, then 100 ms. Delays of
    // later frames are not used.
    if (o.fps > 0) {
        content.nRateKind = 1;
        content.nRateP = uint32_t(o.fps);
    } else {
        int ms = o.intervalMs > 0 ? o.intervalMs : frames[0].delayMs > 0 ? frames[0].delayMs : 100;
        if (ms % 10 == 0) {
            // Kind 0 counts hundredths of a second: 250 ms is stored as 25.
            content.nRateKind = 0;
            content.nRateP = uint32_t(ms / 10);
        } else {
            // (2 ms + 1) / 2000 s: half a millisecond over, so that the player's
            // truncation of p / q * 1000 gives ms even where ms / 1000 falls short.
            content.nRateKind = 2;
            // 33 ms gives 67 / 2000 s, which is 33.5 ms and truncates to 33.
            content.nRateP = uint32_t(2 * ms + 1);
            content.nRateQ = 2000;
        }
    }

    step("counting colours", 0, 1);
    Histogram histogram = CountColours(all, 256);
    // An empty histogram means more than 256 colours; 257 keeps that case out of the exact branch
    // at each palette depth.
    size_t nColours = histogram.colours.empty() ? 257 : histogram.colours.size();
    int depth = o.depth ? o.depth : DepthForColours(nColours);
    content.nBitsPerPixel = depth;

    if (depth >= 16) {
        for (const auto& p : pixels) {
            std::vector<uint32_t> out(p.size());
            for (size_t i = 0; i < p.size(); ++i) {
                uint32_t r = p[i] >> 16 & 255, g = p[i] >> 8 & 255, b = p[i] & 255;
                // Red goes in the lowest bits at both depths: pure red is 0x001F at 16 bits and
                // 0x0000FF at 32.
                out[i] = depth == 16 ? uint32_t(Expand5(r) | Expand5(g) << 5 | Expand5(b) << 10) : r | g << 8 | b << 16;
            }
            content.frames.push_back(std::move(out));
        }
        // For screens that need a palette.
        for (uint32_t c : ReducedPalette(all, 256))
            content.palette.push_back(ColourWord(c));
        // The result is not needed: these frames hold colours, not indices, so a changed entry
        // does not alter them.
        GuardPalette(content.palette, content.palette.size(), 256);
        return true;
    }

    size_t nSize = size_t(1) << depth;
    std::vector<uint32_t> palette; // 0x00RRGGBB
    bool bExact;
    if (depth == 2) {
        palette = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
        // all_of is true for an empty list, so the test for an empty histogram keeps too many
        // colours from passing as exact.
        bExact = std::all_of(histogram.colours.begin(), histogram.colours.end(), [&](uint32_t c) {
            return std::find(palette.begin(), palette.end(), c) != palette.end();
        }) && !histogram.colours.empty();
        notes.push_back("2 bits per pixel: the player shows 4 grey levels");
    } else if (nColours <= nSize) {
        palette = histogram.colours;
        bExact = true;
    } else {
        step("choosing " + std::to_string(nSize) + " colours", 0, 1);
        palette = ReducedPalette(all, int(nSize));
        bExact = false;
        notes.push_back(std::string(nColours > 256 ? "more than 256" : std::to_string(nColours)) + " colours: reduced to " +
                        std::to_string(palette.size()) + " with dithering");
    }
    for (const auto& p : pixels) {
        step("mapping frame " + std::to_string(content.frames.size() + 1) + " of " + std::to_string(pixels.size()),
             content.frames.size(), pixels.size());
        // Dithers only when the palette lacks some of the colours. The mapping compares 0x00RRGGBB
        // values, so the palette is turned into colour words afterwards.
        content.frames.push_back(MapToPalette(p, w, h, palette, !bExact));
    }
    for (uint32_t c : palette)
        content.palette.push_back(ColourWord(c));
    // 10 colours at depth 4 leave 6 spare entries, so no colour in use changes; 16 leave none.
    if (!GuardPalette(content.palette, palette.size(), depth == 2 ? 4 : depth == 8 ? 256 : nSize))
        notes.push_back("every colour byte ends in a zero nibble: one colour changed slightly so the player keeps them");
    return true;
}

} // namespace rlx
