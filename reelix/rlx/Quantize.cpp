#include "rlx/Quantize.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace rlx {

Histogram CountColours(const std::vector<const std::vector<uint32_t>*>& frames, size_t nLimit)
{
    std::unordered_map<uint32_t, uint64_t> counts;
    for (const auto* f : frames)
        for (uint32_t p : *f) {
            ++counts[p & 0xFFFFFF];
            if (counts.size() > nLimit)
                return {};
        }
    Histogram h;
    for (const auto& [c, n] : counts)
        h.colours.push_back(c);
    std::sort(h.colours.begin(), h.colours.end());
    for (uint32_t c : h.colours)
        h.counts.push_back(counts[c]);
    return h;
}

namespace {

struct Bucket {
    uint64_t count = 0, r = 0, g = 0, b = 0; // sums of full 8-bit values
};

struct Box {
    std::vector<uint16_t> keys; // 15-bit bucket keys
    uint64_t count = 0;
    int lo[3], hi[3];
};

int Component(uint16_t key, int axis) { return (key >> (10 - 5 * axis)) & 31; }

void Measure(Box& box, const std::vector<Bucket>& buckets)
{
    box.count = 0;
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = 31;
        box.hi[a] = 0;
    }
    for (uint16_t k : box.keys) {
        box.count += buckets[k].count;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = std::min(box.lo[a], Component(k, a));
            box.hi[a] = std::max(box.hi[a], Component(k, a));
        }
    }
}

} // namespace

std::vector<uint32_t> MedianCutPalette(const std::vector<const std::vector<uint32_t>*>& frames, int nColours)
{
    std::unordered_map<uint32_t, uint64_t> exact;
    std::vector<Bucket> buckets(1 << 15);
    for (const auto* f : frames)
        for (uint32_t p : *f) {
            uint32_t c = p & 0xFFFFFF;
            ++exact[c];
        }
    std::vector<uint32_t> palette;
    if (exact.empty() || nColours <= 0)
        return palette;
    uint32_t top = 0;
    uint64_t topCount = 0;
    for (const auto& [c, n] : exact)
        if (n > topCount || (n == topCount && c < top)) {
            top = c;
            topCount = n;
        }
    palette.push_back(top);
    for (const auto& [c, n] : exact) {
        if (c == top)
            continue;
        uint16_t key = uint16_t((c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31));
        Bucket& b = buckets[key];
        b.count += n;
        b.r += uint64_t(c >> 16 & 255) * n;
        b.g += uint64_t(c >> 8 & 255) * n;
        b.b += uint64_t(c & 255) * n;
    }
    Box all;
    for (uint32_t k = 0; k < buckets.size(); ++k)
        if (buckets[k].count)
            all.keys.push_back(uint16_t(k));
    if (all.keys.empty())
        return palette;
    Measure(all, buckets);
    std::vector<Box> boxes{all};
    while (int(boxes.size()) < nColours - 1) {
        // Split the box with the most pixels times its widest side.
        int best = -1;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            if (b.keys.size() < 2)
                continue;
            int side = 0;
            for (int a = 0; a < 3; ++a)
                side = std::max(side, b.hi[a] - b.lo[a]);
            uint64_t score = b.count * uint64_t(side + 1);
            if (score > bestScore) {
                bestScore = score;
                best = int(i);
            }
        }
        if (best < 0)
            break;
        Box& b = boxes[size_t(best)];
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (b.hi[a] - b.lo[a] > b.hi[axis] - b.lo[axis])
                axis = a;
        std::sort(b.keys.begin(), b.keys.end(), [&](uint16_t x, uint16_t y) {
            int cx = Component(x, axis), cy = Component(y, axis);
            return cx != cy ? cx < cy : x < y;
        });
        uint64_t half = b.count / 2, sum = 0;
        size_t cut = 1;
        for (; cut < b.keys.size(); ++cut) {
            sum += buckets[b.keys[cut - 1]].count;
            if (sum >= half)
                break;
        }
        cut = std::clamp<size_t>(cut, 1, b.keys.size() - 1);
        Box other;
        other.keys.assign(b.keys.begin() + ptrdiff_t(cut), b.keys.end());
        b.keys.resize(cut);
        Measure(b, buckets);
        Measure(other, buckets);
        boxes.push_back(std::move(other));
    }
    for (const Box& b : boxes) {
        Bucket sum;
        for (uint16_t k : b.keys) {
            sum.count += buckets[k].count;
            sum.r += buckets[k].r;
            sum.g += buckets[k].g;
            sum.b += buckets[k].b;
        }
        uint32_t r = uint32_t((sum.r + sum.count / 2) / sum.count);
        uint32_t g = uint32_t((sum.g + sum.count / 2) / sum.count);
        uint32_t bl = uint32_t((sum.b + sum.count / 2) / sum.count);
        palette.push_back(r << 16 | g << 8 | bl);
    }
    return palette;
}

namespace {

class Nearest {
public:
    explicit Nearest(const std::vector<uint32_t>& palette) : m_palette(palette) {}
    uint32_t operator()(int r, int g, int b)
    {
        uint32_t c = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        auto it = m_cache.find(c);
        if (it != m_cache.end())
            return it->second;
        uint32_t best = 0;
        int bestDistance = 1 << 30;
        for (size_t i = 0; i < m_palette.size(); ++i) {
            int dr = r - int(m_palette[i] >> 16 & 255), dg = g - int(m_palette[i] >> 8 & 255),
                db = b - int(m_palette[i] & 255);
            int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = uint32_t(i);
            }
        }
        if (m_cache.size() < (1u << 20))
            m_cache.emplace(c, best);
        return best;
    }

private:
    const std::vector<uint32_t>& m_palette;
    std::unordered_map<uint32_t, uint32_t> m_cache;
};

} // namespace

std::vector<uint32_t> MapToPalette(const std::vector<uint32_t>& pixels, int width, int height,
                                   const std::vector<uint32_t>& palette, bool bDither)
{
    std::vector<uint32_t> out(pixels.size());
    Nearest nearest(palette);
    // Errors in 1/16 units for this row and the next.
    std::vector<std::array<int, 3>> err(size_t(width) + 2), next(size_t(width) + 2);
    for (int y = 0; y < height; ++y) {
        std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * width + x];
            int c[3] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
            if (bDither)
                for (int a = 0; a < 3; ++a)
                    c[a] = std::clamp(c[a] + err[size_t(x) + 1][size_t(a)] / 16, 0, 255);
            uint32_t i = nearest(c[0], c[1], c[2]);
            out[size_t(y) * width + x] = i;
            if (!bDither)
                continue;
            int q[3] = {int(palette[i] >> 16 & 255), int(palette[i] >> 8 & 255), int(palette[i] & 255)};
            for (int a = 0; a < 3; ++a) {
                int e = c[a] - q[a];
                err[size_t(x) + 2][size_t(a)] += e * 7;
                next[size_t(x)][size_t(a)] += e * 3;
                next[size_t(x) + 1][size_t(a)] += e * 5;
                next[size_t(x) + 2][size_t(a)] += e;
            }
        }
        std::swap(err, next);
    }
    return out;
}

} // namespace rlx
