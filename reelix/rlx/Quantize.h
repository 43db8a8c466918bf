#pragma once
// Colour reduction for pictures with more colours than the depth holds.

#include <cstddef>
#include <cstdint>
#include <utility>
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

// A palette of at most nColours 0x00RRGGBB entries, all different: every colour of the
// frames when they have no more, commonest first; otherwise the commonest colour exactly
// (the background, usually) and nColours - 1 more by median cut at full precision, refined
// by k-means, for the least squared error.
std::vector<uint32_t> ReducedPalette(const std::vector<const std::vector<uint32_t>*>& frames, int nColours);

// The palette entry nearest a 0x00RRGGBB colour (squared distance in RGB; the lowest index
// of equals), with a cache of recent answers.
class NearestColour {
public:
    explicit NearestColour(const std::vector<uint32_t>& palette);
    uint32_t operator()(uint32_t rgb);
    // hint: an entry likely near (or out of range for none).
    uint32_t Search(uint32_t rgb, uint32_t hint = UINT32_MAX) const;
    const std::vector<uint32_t>& Palette() const { return m_palette; }

private:
    static int Sum(uint32_t rgb);
    static constexpr int kCacheBits = 16;
    static constexpr size_t kCacheSize = size_t(1) << kCacheBits;
    std::vector<uint32_t> m_palette;
    std::vector<std::pair<int, uint32_t>> m_order; // (r + g + b, index)
    std::vector<std::pair<uint32_t, uint32_t>> m_cache;
};

// Palette indices for the pixels; Floyd-Steinberg error diffusion when bDither.
std::vector<uint32_t> MapToPalette(const std::vector<uint32_t>& pixels, int width, int height,
                                   const std::vector<uint32_t>& palette, bool bDither);

} // namespace rlx
