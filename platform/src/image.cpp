#include "platform/image.h"
#include "blit_target.h"

#include <algorithm>
#include <cstring>

namespace platform {

uint32_t ImageView::rgb(int x, int y) const
{
    const uint8_t* r = row(y);
    switch (format) {
    case PixelFormat::Indexed8:
        return palette ? palette[r[x]] & 0xffffff : r[x] * 0x010101u;
    case PixelFormat::Xrgb32:
    case PixelFormat::Argb32:
        uint32_t v;
        std::memcpy(&v, r + 4 * x, 4);
        return v & 0xffffff;
    }
    return 0;
}

Image::Image(int width, int height, PixelFormat format)
    : m_format(format)
{
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    m_stride = std::ptrdiff_t(width) * (format == PixelFormat::Indexed8 ? 1 : 4);
    m_data.assign(size_t(m_stride) * size_t(height), 0);
}

ImageView Image::view() const
{
    ImageView v;
    v.format = m_format;
    v.width = m_width;
    v.height = m_height;
    v.pixels = m_data.data();
    v.stride = m_stride;
    v.palette = m_palette.data();
    return v;
}

namespace {

// One axis of a blit: destination pixels first..last-1 (in the target) take source
// pixel map(i). A negative destination extent mirrors: the rectangle then covers
// pos + extent + 1 .. pos, and the first source pixel lands on pos.
struct Axis {
    long long dst_first = 0; // leftmost (topmost) covered target pixel, unclipped
    long long dst_count = 0;
    bool mirrored = false;
    long long src_pos = 0;
    long long src_count = 0;

    Axis(long long pos, long long extent, int spos, int scount)
        : src_pos(spos), src_count(scount)
    {
        if (extent < 0) {
            mirrored = true;
            dst_count = -extent;
            dst_first = pos + extent + 1;
        } else {
            dst_count = extent;
            dst_first = pos;
        }
    }

    // Logical index (in source order) of target pixel `t`.
    long long logical(int t) const
    {
        long long i = t - dst_first;
        return mirrored ? dst_count - 1 - i : i;
    }
    long long nearest(int t) const { return src_pos + logical(t) * src_count / dst_count; }
};

// Target pixels [lo, hi) whose nearest source lies inside [0, limit).
void clip_nearest(const Axis& a, int target_limit, int source_limit, int& lo, int& hi)
{
    lo = int(std::max<long long>(a.dst_first, 0));
    hi = int(std::min<long long>(a.dst_first + a.dst_count, target_limit));
    if (lo >= hi)
        return;
    // map() is monotonic, so the valid pixels are one run: trim both ends.
    auto ok = [&](int t) {
        long long s = a.nearest(t);
        return s >= 0 && s < source_limit;
    };
    // Binary search would do; the ends are usually valid at once.
    while (lo < hi && !ok(lo))
        ++lo;
    while (hi > lo && !ok(hi - 1))
        --hi;
}

void row_to_rgb(const ImageView& image, int y, const int* xmap, int count, uint32_t* out,
                const uint32_t* palette)
{
    const uint8_t* src = image.row(y);
    if (image.format == PixelFormat::Indexed8) {
        for (int i = 0; i < count; ++i)
            out[i] = palette[src[xmap[i]]];
    } else {
        const uint32_t* s32 = reinterpret_cast<const uint32_t*>(src);
        if (image.format == PixelFormat::Xrgb32)
            for (int i = 0; i < count; ++i)
                out[i] = s32[xmap[i]];
        else
            for (int i = 0; i < count; ++i)
                out[i] = s32[xmap[i]] & 0xffffff;
    }
}

void indexed_to_rgb(const uint8_t* src, int count, uint32_t* out, const uint32_t* palette)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, src + i, 4);
        out[i] = palette[four & 0xff];
        out[i + 1] = palette[four >> 8 & 0xff];
        out[i + 2] = palette[four >> 16 & 0xff];
        out[i + 3] = palette[four >> 24];
    }
    for (; i < count; ++i)
        out[i] = palette[src[i]];
}

std::array<uint32_t, 256> make_palette(const ImageView& image)
{
    std::array<uint32_t, 256> p;
    for (int i = 0; i < 256; ++i)
        p[i] = image.palette ? image.palette[i] & 0xffffff : uint32_t(i) * 0x010101u;
    return p;
}

void blit_nearest(const ImageView& image, const Axis& ax, const Axis& ay, const BlitTarget& target)
{
    int x0, x1, y0, y1;
    clip_nearest(ax, target.width, image.width, x0, x1);
    clip_nearest(ay, target.height, image.height, y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    int count = x1 - x0;
    std::vector<int> xmap(count);
    for (int i = 0; i < count; ++i)
        xmap[i] = int(ax.nearest(x0 + i));
    std::array<uint32_t, 256> palette {};
    if (image.format == PixelFormat::Indexed8)
        palette = make_palette(image);
    const bool unscaled = !ax.mirrored && ax.src_count == ax.dst_count;
    bool straight = image.format == PixelFormat::Xrgb32 && unscaled;
    // Unscaled indices are looked up in order, without the column map.
    bool indexed = image.format == PixelFormat::Indexed8 && unscaled;

    int last_sy = -1;
    uint32_t* last_row = nullptr;
    for (int y = y0; y < y1; ++y) {
        int sy = int(ay.nearest(y));
        uint32_t* out = target.row32(y) + x0;
        if (sy == last_sy) {
            // Enlarging repeats source rows: copy the row already converted.
            std::memcpy(out, last_row, size_t(count) * 4);
            continue;
        }
        if (straight)
            std::memcpy(out, image.row(sy) + 4 * size_t(xmap[0]), size_t(count) * 4);
        else if (indexed)
            indexed_to_rgb(image.row(sy) + xmap[0], count, out, palette.data());
        else
            row_to_rgb(image, sy, xmap.data(), count, out, palette.data());
        last_sy = sy;
        last_row = out;
    }
}

// The source pixels under one target pixel and their weights (sum kOne).
constexpr uint32_t kOne = 1u << 12;
struct Taps {
    int first = 0;
    std::vector<uint32_t> weights;
};

// Box filter taps per covered target pixel; pixels whose box misses the source image
// entirely are left out (lo..hi is the run of pixels that have some).
std::vector<Taps> box_taps(const Axis& a, int target_limit, int source_limit, int& lo, int& hi)
{
    std::vector<Taps> taps;
    lo = int(std::max<long long>(a.dst_first, 0));
    hi = int(std::min<long long>(a.dst_first + a.dst_count, target_limit));
    if (lo >= hi)
        return taps;
    // Source space in units of 1 / dst_count of a source pixel, so every box edge is
    // an integer: target pixel i covers [i * src_count, (i + 1) * src_count).
    const long long n = a.dst_count;
    const long long sc = a.src_count;
    std::vector<Taps> all;
    int first_ok = -1, last_ok = -1;
    for (int t = lo; t < hi; ++t) {
        long long i = a.logical(t);
        long long b0 = i * sc, b1 = (i + 1) * sc;
        long long s0 = std::max<long long>(b0 / n, -a.src_pos);
        long long s1 = std::min<long long>((b1 + n - 1) / n, source_limit - a.src_pos);
        Taps tp;
        long long total = 0;
        std::vector<long long> raw;
        for (long long s = s0; s < s1; ++s) {
            long long o = std::min(b1, (s + 1) * n) - std::max(b0, s * n);
            if (o < 0)
                o = 0;
            raw.push_back(o);
            total += o;
        }
        if (total > 0) {
            tp.first = int(a.src_pos + s0);
            uint32_t sum = 0;
            for (long long o : raw) {
                uint32_t w = uint32_t((o * kOne) / total);
                tp.weights.push_back(w);
                sum += w;
            }
            tp.weights.back() += kOne - sum;
            if (first_ok < 0)
                first_ok = t;
            last_ok = t;
        }
        all.push_back(std::move(tp));
    }
    if (first_ok < 0) {
        hi = lo;
        return taps;
    }
    taps.assign(std::make_move_iterator(all.begin() + (first_ok - lo)),
                std::make_move_iterator(all.begin() + (last_ok - lo + 1)));
    lo = first_ok;
    hi = last_ok + 1;
    return taps;
}

void blit_smooth(const ImageView& image, const Axis& ax, const Axis& ay, const BlitTarget& target)
{
    int x0, x1, y0, y1;
    std::vector<Taps> xt = box_taps(ax, target.width, image.width, x0, x1);
    std::vector<Taps> yt = box_taps(ay, target.height, image.height, y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int count = x1 - x0;
    std::array<uint32_t, 256> palette {};
    if (image.format == PixelFormat::Indexed8)
        palette = make_palette(image);

    // Rows filtered across once each, kept while target rows still use them. The rows a
    // target row uses are a contiguous run of at most `ring` rows, so slots by row number
    // modulo `ring` never collide within a run.
    size_t ring = 1;
    for (const auto& t : yt)
        ring = std::max(ring, t.weights.size());
    std::vector<uint32_t> filtered(ring * count * 3);
    std::vector<int> slot_row(ring, -1);
    // Only the source columns that some tap reads are converted.
    int first_column = image.width, end_column = 0;
    for (const Taps& t : xt) {
        first_column = std::min(first_column, t.first);
        end_column = std::max(end_column, t.first + int(t.weights.size()));
    }
    std::vector<uint32_t> line(image.width);
    auto filtered_row = [&](int sy) -> const uint32_t* {
        size_t slot = size_t(sy) % ring;
        uint32_t* f = filtered.data() + slot * count * 3;
        if (slot_row[slot] == sy)
            return f;
        slot_row[slot] = sy;
        const uint8_t* src = image.row(sy);
        for (int x = first_column; x < end_column; ++x)
            line[x] = image.format == PixelFormat::Indexed8
                ? palette[src[x]]
                : reinterpret_cast<const uint32_t*>(src)[x] & 0xffffff;
        for (int i = 0; i < count; ++i) {
            const Taps& t = xt[i];
            uint32_t r = 0, g = 0, b = 0;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                uint32_t p = line[t.first + k];
                r += (p >> 16 & 0xff) * t.weights[k];
                g += (p >> 8 & 0xff) * t.weights[k];
                b += (p & 0xff) * t.weights[k];
            }
            // 8.4 fixed point per channel
            f[3 * i] = r >> 8;
            f[3 * i + 1] = g >> 8;
            f[3 * i + 2] = b >> 8;
        }
        return f;
    };

    std::vector<uint32_t> acc(size_t(count) * 3);
    for (int y = y0; y < y1; ++y) {
        const Taps& t = yt[y - y0];
        std::fill(acc.begin(), acc.end(), 0);
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const uint32_t* f = filtered_row(t.first + int(k));
            uint32_t w = t.weights[k];
            for (int i = 0; i < count * 3; ++i)
                acc[i] += f[i] * w;
        }
        uint32_t* out = target.row32(y) + x0;
        for (int i = 0; i < count; ++i) {
            // acc has 4 + 12 fraction bits: round to 8-bit channels
            auto ch = [&](int c) { return std::min<uint32_t>((acc[3 * i + c] + (1u << 15)) >> 16, 255); };
            out[i] = ch(0) << 16 | ch(1) << 8 | ch(2);
        }
    }
}

} // namespace

void blit_to(const ImageView& image, Rect src, const BlitTarget& target, Rect dst, bool smooth)
{
    if (!target.pixels || target.width <= 0 || target.height <= 0 || !image.pixels)
        return;
    if (image.width <= 0 || image.height <= 0 || src.width <= 0 || src.height <= 0)
        return;
    if (dst.width == 0 || dst.height == 0)
        return;
    Axis ax(dst.x, dst.width, src.x, src.width);
    Axis ay(dst.y, dst.height, src.y, src.height);
    if (smooth)
        blit_smooth(image, ax, ay, target);
    else
        blit_nearest(image, ax, ay, target);
}

void blit(const ImageView& image, Rect src, Image& target, Rect dst, bool smooth)
{
    if (target.format() == PixelFormat::Indexed8 || target.empty())
        return;
    BlitTarget t {target.row32(0), target.width(), target.height(), target.stride()};
    blit_to(image, src, t, dst, smooth);
}

} // namespace platform
