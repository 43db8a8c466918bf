#pragma once
// Writes ".rlx" files: an RLXF chunk with header and LZW frame records, then RATE and PALE.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace reelix {

struct CAnimationContent {
    std::string strName;                 // up to 12 characters are kept
    int nWidth = 0, nHeight = 0;         // pixels
    int nBitsPerPixel = 8;               // 1, 2, 4, 8, 16 or 32
    bool bDoubleWidth = false, bDoubleHeight = false, bPingPong = false;
    uint32_t nRateKind = 0, nRateP = 10, nRateQ = 0;
    // Colour words (blue 24-31, green 16-23, red 8-15): 2 for 1 bit, 4 for 2 bits,
    // 16 for 4 bits, 256 for 8 bits and above.
    std::vector<uint32_t> palette;
    // Per frame one value per pixel, rows top first: a palette index up to 8 bits, the raw
    // 16-bit (red 0-4, green 5-9, blue 10-14) or 32-bit (0x00BBGGRR) pixel above.
    std::vector<std::vector<uint32_t>> frames;
};

// The stream bytes of one frame: rows top first, leftmost pixel in the low bits.
std::vector<uint8_t> PackFrame(const uint32_t* pPixels, int nWidth, int nHeight, int nBitsPerPixel);

// `onFrame`, when given, hears after each frame is coded: frames done, frames in all.
std::vector<uint8_t> WriteAnimation(const CAnimationContent& content,
                                    const std::function<void(size_t, size_t)>& onFrame = {});

} // namespace reelix
