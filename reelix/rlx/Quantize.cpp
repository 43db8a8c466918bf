/*
 * Counts the colours of frames, reduces them to a small palette and maps pixels to its entries.
 * ReducedPalette keeps the commonest colour, cuts the rest into boxes by squared error, refines
 * the boxes' means by k-means and finally replaces entries that came out equal. Moments carries
 * the sums that make an error computable without revisiting the colours. NearestColour does the
 * lookups for both the refinement and MapToPalette, and its ties go to the lower index, so results
 * do not depend on the order of the search.
 */
#include "rlx/Quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace rlx {

// Gives up as soon as a colour beyond nLimit turns up, so a photo costs little. An empty result
// therefore means either too many colours or no pixels.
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
    // The map's order is arbitrary; sorting makes the same pictures give the same palette. counts
    // is then filled in step with colours.
    std::sort(h.colours.begin(), h.colours.end());
    for (uint32_t c : h.colours)
        h.counts.push_back(counts[c]);
    return h;
}

namespace {

// Axis 0 is red, 1 green, 2 blue.
int Channel(uint32_t c, int axis) { return int(c >> (16 - 8 * axis) & 255); }

// Squared distance over the three channels, at most 3 * 255 * 255 = 195075.
int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int axis = 0; axis < 3; ++axis) {
        int e = Channel(a, axis) - Channel(b, axis);
        d += e * e;
    }
    return d;
}

// Every distinct colour of the frames with its count, sorted by colour.
Histogram AllColours(const std::vector<const std::vector<uint32_t>*>& frames)
{
    size_t n = 0;
    for (const auto* f : frames)
        n += f->size();
    std::vector<uint32_t> pixels;
    pixels.reserve(n);
    for (const auto* f : frames)
        for (uint32_t p : *f)
            pixels.push_back(p & 0xFFFFFF);
    // Sorting puts equal colours side by side, so each run's length is its count; no hash table
    // has to grow with the number of colours.
    std::sort(pixels.begin(), pixels.end());
    Histogram h;
    for (size_t i = 0; i < pixels.size();) {
        size_t j = i;
        while (j < pixels.size() && pixels[j] == pixels[i])
            ++j;
        h.colours.push_back(pixels[i]);
        h.counts.push_back(j - i);
        i = j;
    }
    return h;
}

// Sums over a set of weighted colours, enough for its mean and its squared error.
struct Moments {
    double n = 0, sum[3] = {0, 0, 0}, squares = 0;

    void Add(uint32_t c, double weight)
    {
        n += weight;
        for (int a = 0; a < 3; ++a) {
            double v = Channel(c, a);
            sum[a] += weight * v;
            squares += weight * v * v;
        }
    }
    Moments operator-(const Moments& o) const
    {
        Moments m;
        m.n = n - o.n;
        for (int a = 0; a < 3; ++a)
            m.sum[a] = sum[a] - o.sum[a];
        m.squares = squares - o.squares;
        return m;
    }
    // The squared distance of the colours from their mean, as the sum of squares minus sum * sum /
    // n per channel. Red values 10 and 20, weight 1 each, give 500 - 30 * 30 / 2 = 50, which is 5
    // * 5 twice. Rounding can bring the result just below zero, hence the max.
    double Error() const
    {
        if (n <= 0)
            return 0;
        double e = squares;
        for (double s : sum)
            e -= s * s / n;
        return std::max(e, 0.0);
    }
};

struct Colour {
    uint32_t rgb;
    uint64_t count;
};

// Median cut at full precision: the box with the largest squared error is cut across its
// widest channel where the two halves' errors add up to the least.
struct Box {
    size_t begin, end;
    double error;
};

// A box of one colour gets exactly 0, so rounding in Error cannot make it look worth cutting.
Box MakeBox(const std::vector<Colour>& colours, size_t begin, size_t end)
{
    Moments m;
    for (size_t i = begin; i < end; ++i)
        m.Add(colours[i].rgb, double(colours[i].count));
    return {begin, end, end - begin > 1 ? m.Error() : 0};
}

// Reorders the colours inside the box and describes the two parts. The box must hold at least two
// colours, so that neither part is empty.
void Split(std::vector<Colour>& colours, const Box& box, Box* low, Box* high)
{
    // The moments of each value of each channel: enough to choose the channel and the cut
    // without sorting.
    std::vector<std::array<Moments, 256>> values(3);
    for (size_t i = box.begin; i < box.end; ++i)
        for (int a = 0; a < 3; ++a)
            values[size_t(a)][size_t(Channel(colours[i].rgb, a))].Add(colours[i].rgb, double(colours[i].count));
    int axis = 0;
    double widest = -1;
    for (int a = 0; a < 3; ++a) {
        double n = 0, s = 0, s2 = 0;
        for (int v = 0; v < 256; ++v) {
            double w = values[size_t(a)][size_t(v)].n;
            n += w;
            s += w * v;
            s2 += w * v * v;
        }
        // The weighted squared spread of this channel alone; the cut is made on the channel where
        // it is largest.
        double spread = s2 - s * s / n;
        if (spread > widest) {
            widest = spread;
            axis = a;
        }
    }
    const auto& bins = values[size_t(axis)];
    Moments total;
    for (const Moments& m : bins) {
        total.n += m.n;
        for (int a = 0; a < 3; ++a)
            total.sum[a] += m.sum[a];
        total.squares += m.squares;
    }
    Moments below;
    int cutValue = -1; // the low box takes the values up to this one
    double best = -1;
    for (int v = 0; v < 255; ++v) {
        // A value without colours would give the same two halves as the value before it.
        if (bins[size_t(v)].n == 0)
            continue;
        below.n += bins[size_t(v)].n;
        for (int a = 0; a < 3; ++a)
            below.sum[a] += bins[size_t(v)].sum[a];
        below.squares += bins[size_t(v)].squares;
        // From here on the upper half would be empty, so a chosen cut leaves colours on both
        // sides.
        if (below.n >= total.n)
            break;
        // The upper half's moments come from subtraction, so one pass over the 256 values tries
        // each cut.
        double e = below.Error() + (total - below).Error();
        if (best < 0 || e < best) {
            best = e;
            cutValue = v;
        }
    }
    // The partition stays within this box's range, so the begin and end of the other boxes remain
    // valid.
    auto first = colours.begin() + ptrdiff_t(box.begin), last = colours.begin() + ptrdiff_t(box.end);
    size_t cut = box.begin + (box.end - box.begin) / 2; // one value on every channel: halve
    if (cutValue >= 0)
        cut = size_t(std::partition(first, last, [&](const Colour& c) { return Channel(c.rgb, axis) <= cutValue; }) -
                     colours.begin());
    *low = MakeBox(colours, box.begin, cut);
    *high = MakeBox(colours, cut, box.end);
}

} // namespace

// m_order pairs each entry's channel sum with its index, sorted for the search outward from a
// colour's own sum. The cache starts with a key that no 24-bit colour equals.
NearestColour::NearestColour(const std::vector<uint32_t>& palette) : m_palette(palette)
{
    for (uint32_t i = 0; i < palette.size(); ++i)
        m_order.push_back({Sum(palette[i]), i});
    std::sort(m_order.begin(), m_order.end());
    m_cache.assign(kCacheSize, {0xFFFFFFFF, 0});
}

int NearestColour::Sum(uint32_t c) { return Channel(c, 0) + Channel(c, 1) + Channel(c, 2); }

uint32_t NearestColour::Search(uint32_t c, uint32_t hint) const
{
    // The palette sorted by r + g + b: an entry whose sum differs by d is at least d / sqrt(3)
    // away, so the search stops where d * d exceeds three times the best distance.
    const int s = Sum(c);
    // The first entry whose sum is at least s; the search goes up from it and down from the one
    // before.
    auto start = std::lower_bound(m_order.begin(), m_order.end(), std::pair<int, uint32_t>{s, 0});
    int best = 1 << 28; // beyond any distance, and 3 * best still an int
    uint32_t index = 0;
    auto visit = [&](const std::pair<int, uint32_t>& e) {
        int d = Distance(c, m_palette[e.second]);
        // Equal distances go to the lower index, so neither the hint nor the order of visits
        // affects the answer.
        if (d < best || (d == best && e.second < index)) {
            best = d;
            index = e.second;
        }
    };
    if (hint < m_palette.size())
        visit({0, hint}); // a close guess narrows the search from the start
    auto up = start, down = start;
    bool goUp = up != m_order.end(), goDown = down != m_order.begin();
    while (goUp || goDown) {
        if (goUp) {
            int d = up->first - s;
            // With a best distance of 12 the bound is 36: a sum difference of 6 is still visited,
            // as it may tie, and 7 ends this direction. Sums only move further away, so the
            // direction need not be tried again.
            if (d * d > 3 * best)
                goUp = false;
            else {
                visit(*up);
                goUp = ++up != m_order.end();
            }
        }
        if (goDown) {
            int d = s - std::prev(down)->first;
            if (d * d > 3 * best)
                goDown = false;
            else {
                visit(*--down);
                goDown = down != m_order.begin();
            }
        }
    }
    return index;
}

// Remembers answers in a table with one slot per hash value. Two colours that share a slot push
// each other out, which costs a new search but does not change the result.
uint32_t NearestColour::operator()(uint32_t c)
{
    // The stored key is compared with the masked colour, so the top byte must go, or the starting
    // key could match.
    c &= 0xFFFFFF;
    auto& slot = m_cache[(c * 2654435761u) >> (32 - kCacheBits)];
    if (slot.first != c)
        slot = {c, Search(c)};
    return slot.second;
}

// Returns at most nColours entries, fewer if the frames have fewer colours, and none for empty
// input or a count of zero or less.
std::vector<uint32_t> ReducedPalette(const std::vector<const std::vector<uint32_t>*>& frames, int nColours)
{
    Histogram h = AllColours(frames);
    std::vector<uint32_t> palette;
    if (h.colours.empty() || nColours <= 0)
        return palette;
    if (h.colours.size() <= size_t(nColours)) {
        // Commonest first, as below.
        std::vector<size_t> order(h.colours.size());
        std::iota(order.begin(), order.end(), 0);
        // The sort is stable, so colours with equal counts stay in ascending order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return h.counts[a] > h.counts[b]; });
        for (size_t i : order)
            palette.push_back(h.colours[i]);
        return palette;
    }

    // The commonest colour (the background, usually) stays exact and first.
    size_t top = size_t(std::max_element(h.counts.begin(), h.counts.end()) - h.counts.begin());
    palette.push_back(h.colours[top]);
    if (nColours == 1)
        return palette;
    std::vector<Colour> colours;
    colours.reserve(h.colours.size() - 1);
    for (size_t i = 0; i < h.colours.size(); ++i)
        if (i != top)
            colours.push_back({h.colours[i], h.counts[i]});

    std::vector<Box> boxes{MakeBox(colours, 0, colours.size())};
    // The fixed first colour takes one entry, so 256 colours need at most 255 boxes.
    while (boxes.size() + 1 < size_t(nColours)) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box& a, const Box& b) { return a.error < b.error; });
        // The worst box holds a single colour, so there is nothing left to gain by cutting.
        if (worst->end - worst->begin < 2)
            break;
        // Separate results, because Split still reads the box after it has written the low part.
        Box low, high;
        Split(colours, *worst, &low, &high);
        *worst = low;
        // This may move the vector's storage, so worst must not be used after it.
        boxes.push_back(high);
    }

    // Refined by k-means over the distinct colours (weighted by their counts) while that
    // still pays; the commonest colour stays put. The passes are bounded by the work.
    std::vector<std::array<double, 3>> centres;
    for (const Box& b : boxes) {
        Moments m;
        for (size_t i = b.begin; i < b.end; ++i)
            m.Add(colours[i].rgb, double(colours[i].count));
        // Boxes are never empty and counts are at least 1, so m.n is not zero.
        centres.push_back({m.sum[0] / m.n, m.sum[1] / m.n, m.sum[2] / m.n});
    }
    auto rounded = [&](const std::array<double, 3>& c) {
        uint32_t rgb = 0;
        for (int a = 0; a < 3; ++a)
            rgb = rgb << 8 | uint32_t(std::clamp(std::lround(c[size_t(a)]), 0L, 255L));
        return rgb;
    };
    // The palette as it would be returned now: entry 0 is the fixed colour, and centre i is entry
    // i + 1.
    auto current = [&] {
        std::vector<uint32_t> p{palette[0]};
        for (const auto& c : centres)
            p.push_back(rounded(c));
        return p;
    };
    // A million distinct colours get 8 passes, 100,000 would get 80 and are held to 12, and more
    // than 8 million still get one.
    const size_t passes = std::clamp<size_t>(size_t(8'000'000) / colours.size(), 1, 12);
    double lastError = -1;
    std::vector<uint32_t> assigned(colours.size(), UINT32_MAX); // the last pass's entries
    for (size_t pass = 0; pass < passes; ++pass) {
        NearestColour nearest(current());
        std::vector<Moments> members(centres.size());
        double error = 0;
        for (size_t k = 0; k < colours.size(); ++k) {
            const Colour& c = colours[k];
            // The entry from the last pass is a good hint, since centres move little between
            // passes. In the first pass UINT32_MAX lies beyond the palette and counts as no hint.
            uint32_t i = nearest.Search(c.rgb, assigned[k]);
            assigned[k] = i;
            error += double(c.count) * Distance(c.rgb, nearest.Palette()[i]);
            // Colours nearest to entry 0 move no centre, as that entry is fixed.
            if (i > 0)
                members[i - 1].Add(c.rgb, double(c.count));
        }
        // Stops when a pass gains less than a thousandth: after 1000, an error of 999.5 ends the
        // loop. The centres just measured are kept.
        if (lastError >= 0 && error > lastError * 0.999)
            break;
        lastError = error;
        // A centre that attracted no colours stays where it was, which also avoids dividing by
        // zero.
        for (size_t i = 0; i < centres.size(); ++i)
            if (members[i].n > 0)
                centres[i] = {members[i].sum[0] / members[i].n, members[i].sum[1] / members[i].n,
                              members[i].sum[2] / members[i].n};
    }

    // Every entry different: an entry that rounds like another (or like the commonest
    // colour) takes instead the colour that the palette serves worst.
    std::unordered_set<uint32_t> used{palette[0]};
    std::vector<size_t> clashes;
    for (size_t i = 0; i < centres.size(); ++i) {
        uint32_t rgb = rounded(centres[i]);
        palette.push_back(rgb);
        // The first entry with a given colour keeps it; later ones are noted for replacement.
        if (!used.insert(rgb).second)
            clashes.push_back(palette.size() - 1);
    }
    if (!clashes.empty()) {
        NearestColour nearest(palette);
        // The cost of a colour is its count times its distance to the nearest entry, sorted
        // largest first. Costs are not worked out again as entries are replaced.
        std::vector<std::pair<double, uint32_t>> served;
        for (const Colour& c : colours)
            served.push_back({double(c.count) * Distance(c.rgb, palette[nearest.Search(c.rgb)]), c.rgb});
        std::sort(served.begin(), served.end(), std::greater<>());
        size_t next = 0;
        for (size_t at : clashes) {
            // A colour already in the palette would only make another duplicate.
            while (next < served.size() && used.count(served[next].second))
                ++next;
            if (next == served.size())
                break;
            palette[at] = served[next].second;
            used.insert(served[next].second);
        }
    }
    return palette;
}

// Gives one palette index per pixel, row by row. With bDither the rounding error of each pixel is
// passed to neighbours not yet visited (Floyd-Steinberg), so rows must be handled top down and
// left to right. pixels must hold width * height entries.
std::vector<uint32_t> MapToPalette(const std::vector<uint32_t>& pixels, int width, int height,
                                   const std::vector<uint32_t>& palette, bool bDither)
{
    std::vector<uint32_t> out(pixels.size());
    NearestColour nearest(palette);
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
            uint32_t i = nearest(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]));
            out[size_t(y) * width + x] = i;
            if (!bDither)
                continue;
            int q[3] = {int(palette[i] >> 16 & 255), int(palette[i] >> 8 & 255), int(palette[i] & 255)};
            for (int a = 0; a < 3; ++a) {
                // If 100 maps to an entry of 84, the error is 16. The right neighbour gets 16 * 7
                // = 112, which is 112 / 16 = 7 steps when read; the row below gets 3, 5 and 1
                // sixteenths, and the shares add up to 16.
                int e = c[a] - q[a];
                err[size_t(x) + 2][size_t(a)] += e * 7;
                next[size_t(x)][size_t(a)] += e * 3;
                next[size_t(x) + 1][size_t(a)] += e * 5;
                next[size_t(x) + 2][size_t(a)] += e;
            }
        }
        // The errors gathered for the row below become current; the old row is cleared at the
        // start of the next turn.
        std::swap(err, next);
    }
    return out;
}

} // namespace rlx
