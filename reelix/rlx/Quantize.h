#pragma once
// Colour reduction for pictures with more colours than the depth holds.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rlx {

// Counts of 0x00RRGGBB colours.
struct Histogram {
    std::vector<uint32_t> colours;
    std::vector<uint64_t> counts;
};

// Distinct colours of the pixels (alpha ignored), or an empty histogram once more than
// nLimit are seen.
Histogram CountColours(const std::vector<const std::vector<uint32_t>*>& frames, size_t nLimit);

// A palette of at most nColours 0x00RRGGBB entries: the most frequent colour exactly (the
// background, usually), the rest by median cut over 5-bit-per-channel boxes.
std::vector<uint32_t> MedianCutPalette(const std::vector<const std::vector<uint32_t>*>& frames, int nColours);

// Palette indices for the pixels; Floyd-Steinberg error diffusion when bDither.
std::vector<uint32_t> MapToPalette(const std::vector<uint32_t>& pixels, int width, int height,
                                   const std::vector<uint32_t>& palette, bool bDither);

} // namespace rlx
