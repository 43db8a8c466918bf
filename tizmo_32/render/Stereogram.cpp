#include "render/Stereogram.h"

#include "figures/FigureRows.h"
#include "figures/TizmoMath.h"

#include "platform/rand15.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tizmo {

const char* const kCaptionSuffix = ", TIZMO Stereograms (C) 1995 M. Tizmo";
const char* const kWaitingText = "Loading pattern.  Please wait...";

int BandHeight(int bits_per_pixel, int bytes_per_row, int rows)
{
    if (bits_per_pixel != 8)
        return 1;
    int lines = rows;
    while (static_cast<long long>(lines) * bytes_per_row > kBandBudget && lines > 1)
        lines = lines / 2 + lines % 2;
    return lines;
}

static long long ShiftWide(int z, const Depth& depth, int pattern_width)
{
    long long span = static_cast<long long>(depth.Zmax) - depth.Zmin;
    if (span == 0)
        return 0; // a flat depth range: every pixel keeps the full pattern width
    return (static_cast<long long>(z) - depth.Zmin) * (pattern_width / 2) / span;
}

int Shift(int z, const Depth& depth)
{
    long long s = ShiftWide(z, depth, kPatternWidth);
    return static_cast<int>(std::clamp<long long>(s, INT32_MIN, INT32_MAX));
}

// The partner's offset -P + s(z) for every level in [lowest, lowest + count): the levels
// of a picture span a small range, so one division per level rather than one per pixel.
class PartnerOffsets {
public:
    static constexpr int kMost = 2048;
    PartnerOffsets(int lowest, int count, int pattern_width, const Depth& depth)
        : m_depth(depth), m_pattern_width(pattern_width), m_lowest(lowest), m_count(std::clamp(count, 0, kMost))
    {
        for (int k = 0; k < m_count; ++k)
            m_offset[k] = Plain(m_lowest + k);
    }
    // For the levels of one row.
    static PartnerOffsets ForRow(const int* depth_row, int width, int pattern_width, const Depth& depth)
    {
        int lo = width > 0 ? depth_row[0] : 0, hi = lo;
        for (int i = 1; i < width; ++i) {
            lo = std::min(lo, depth_row[i]);
            hi = std::max(hi, depth_row[i]);
        }
        if (static_cast<long long>(hi) - lo >= kMost)
            return PartnerOffsets(0, 0, pattern_width, depth);
        return PartnerOffsets(lo, hi - lo + 1, pattern_width, depth);
    }
    long long operator()(int z) const
    {
        const unsigned k = static_cast<unsigned>(z) - static_cast<unsigned>(m_lowest);
        return k < static_cast<unsigned>(m_count) ? m_offset[k] : Plain(z);
    }
    // Every level in [lo, hi] is in the table.
    bool covers(int lo, int hi) const
    {
        return lo >= m_lowest && static_cast<long long>(hi) < static_cast<long long>(m_lowest) + m_count;
    }
    // The offset of level z at [z - lowest()], for the levels the table covers.
    const long long* table() const { return m_offset; }
    int lowest() const { return m_lowest; }

private:
    long long Plain(int z) const { return ShiftWide(z, m_depth, m_pattern_width) - m_pattern_width; }
    const Depth& m_depth;
    int m_pattern_width;
    int m_lowest, m_count;
    long long m_offset[kMost];
};

// LinkRow for a row whose partners all lie `repeat` pixels to the left (repeat >= 1):
// the links below, done a repeat distance at a time.
static void LinkRowEvenly(uint8_t* row, int width, long long repeat)
{
    const long long half = width / 2;
    // Left half: row[j] = row[j + repeat] for j from half - 1 - repeat down to 0, so the
    // repeat distance left of the middle is copied leftwards.
    for (long long end = half - repeat; end > 0;) {
        const long long n = std::min(repeat, end);
        std::memcpy(row + end - n, row + end - n + repeat, static_cast<size_t>(n));
        end -= n;
    }
    // Right half: row[i] = row[i - repeat] from the first pixel whose partner is in the
    // row, except that a partner at 0 is not right of the last one used (0 at the start).
    long long i = std::max(half, repeat);
    if (i == repeat && i < width) {
        row[i] = row[i - 1];
        ++i;
    }
    while (i < width) {
        const long long n = std::min(repeat, width - i);
        std::memcpy(row + i, row + i - repeat, static_cast<size_t>(n));
        i += n;
    }
}

// The links of LinkRow, with partner(i) the partner of pixel i.
template <typename Partner>
static void LinkHalves(uint8_t* row, int width, const Partner& partner);

static void LinkRowWith(uint8_t* row, const int* depth_row, int width, const PartnerOffsets& offset)
{
    if (width <= 0)
        return;
    int lo = depth_row[0], hi = lo;
    for (int i = 1; i < width; ++i) {
        lo = std::min(lo, depth_row[i]);
        hi = std::max(hi, depth_row[i]);
    }
    if (lo == hi && offset(lo) < 0) {
        LinkRowEvenly(row, width, -offset(lo));
        return;
    }
    if (offset.covers(lo, hi)) {
        // The usual case: every level in the table, looked up without a check.
        const long long* table = offset.table();
        const int lowest = offset.lowest();
        LinkHalves(row, width, [&](int i) { return static_cast<long long>(i) + table[depth_row[i] - lowest]; });
    } else {
        LinkHalves(row, width, [&](int i) { return static_cast<long long>(i) + offset(depth_row[i]); });
    }
}

template <typename Partner>
static void LinkHalves(uint8_t* row, int width, const Partner& partner)
{
    const int half = width / 2;

    // Left half: the colour travels from pixel i to its partner on the left. Until the
    // first link `last` is the row's width and there is no gap to fill; after it, the
    // gap runs up to the previous target.
    long long last = width;
    int i = half - 1;
    for (; i >= 0; --i) {
        long long j = partner(i);
        if (j >= 0 && j < last) {
            row[j] = row[i];
            last = j;
            --i;
            break;
        }
    }
    for (; i >= 0; --i) {
        long long j = partner(i);
        if (j < 0 || j >= last)
            continue;
        const uint8_t colour = row[i];
        row[j] = colour;
        for (long long k = j + 1; k < last; ++k)
            row[k] = colour;
        last = j;
    }

    // Right half: the colour travels to pixel i from its partner on the left.
    last = 0;
    for (int i = half; i < width; ++i) {
        long long j = partner(i);
        if (j < 0)
            continue;
        if (last < j && j < width) {
            row[i] = row[j];
            last = j;
        } else if (i > 0) { // a one-pixel row has no left neighbour to repeat
            row[i] = row[i - 1];
        }
    }
}

void LinkRow(uint8_t* row, const int* depth_row, int pattern_width, int width, const Depth& depth)
{
    LinkRowWith(row, depth_row, width, PartnerOffsets::ForRow(depth_row, width, pattern_width, depth));
}

IndexedImage TileBackground(const IndexedImage& tile, int width, int height)
{
    IndexedImage canvas(std::max(width, 0), std::max(height, 0));
    canvas.palette = tile.palette;
    const int W = canvas.width;
    // The first pattern's rows, each widened by doubling (the copied part always ends on
    // a whole pattern width); every row below repeats the one a pattern width above it.
    for (int y = 0; y < std::min(canvas.height, kPatternWidth); ++y) {
        if (y >= tile.height)
            continue; // below a short tile the canvas stays 0
        uint8_t* out = canvas.row(y);
        const uint8_t* in = tile.row(y);
        const int period = std::min(W, kPatternWidth);
        for (int x = 0; x < period; ++x)
            out[x] = x < tile.width ? in[x] : 0;
        for (int filled = period; filled < W;) {
            const int n = std::min(filled, W - filled);
            std::memcpy(out + filled, out, static_cast<size_t>(n));
            filled += n;
        }
    }
    for (int y = kPatternWidth; y < canvas.height; ++y)
        std::memcpy(canvas.row(y), canvas.row(y - kPatternWidth), static_cast<size_t>(W));
    return canvas;
}

int PickTile(platform::Rand15& rng) { return kFirstTile + rng.next() % kTileCount; }
int PickFigure(platform::Rand15& rng) { return rng.next() % kFigureCountDrawn; }

namespace {

// Links scan lines ahead of the band in progress on helper threads, each into its slot in a
// ring a few bands deep; the band loop hands out the lines below its window's end and
// takes a band's lines into the canvas once every one of them is done.
class LinesAhead {
public:
    static constexpr int kBands = 4;

    LinesAhead(int helpers, int lines, int band, std::function<void(int, uint8_t*, int*)> link, int width,
               int stride)
        : m_link(std::move(link))
        , m_lines(lines)
        , m_band(band)
        , m_depth(std::min(lines, kBands * band))
        , m_width(width)
        , m_stride(stride)
        , m_ring(static_cast<size_t>(m_depth) * stride)
        , m_done((lines + band - 1) / band, 0)
        , m_window(m_depth)
    {
        for (int i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] {
                std::vector<int> levels(static_cast<size_t>(m_width));
                while (work(levels.data(), -1)) {
                }
            });
    }

    ~LinesAhead()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_more.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

    // Links lines alongside the helpers until every line of band b is done; answers
    // where they are in the ring, line i of the band at slot (y0 + i) % depth().
    const uint8_t* finish(int b, int* levels)
    {
        while (work(levels, b)) {
        }
        return m_ring.data();
    }
    int depth() const { return m_depth; }

    // Band b is in the canvas: its slots may take the lines one window further on.
    void release(int b)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_window = std::min(m_lines, (b + 1) * m_band + m_depth);
        }
        m_more.notify_all();
    }

private:
    // One line, or a wait for one. For the band loop (b >= 0), false once band b is
    // done; for a helper, false once there is nothing left to do.
    bool work(int* levels, int b)
    {
        int s;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            const int count = b >= 0 ? std::min(m_band, m_lines - b * m_band) : 0;
            for (;;) {
                if (b >= 0 && m_done[b] == count)
                    return false;
                if (m_stop || (b < 0 && m_next >= m_lines))
                    return false;
                if (m_next < m_window)
                    break;
                (b >= 0 ? m_finished : m_more).wait(lock);
            }
            s = m_next++;
        }
        m_link(s, m_ring.data() + static_cast<size_t>(s % m_depth) * m_stride, levels);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_done[s / m_band];
        }
        m_finished.notify_all();
        return true;
    }

    std::function<void(int, uint8_t*, int*)> m_link;
    const int m_lines, m_band, m_depth, m_width, m_stride;
    std::vector<uint8_t> m_ring;
    std::mutex m_lock;
    std::condition_variable m_more, m_finished;
    std::vector<int> m_done; // lines done, by band
    int m_next = 0, m_window;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace

int PictureThreads(int width, int height, int cores)
{
    if (static_cast<long long>(width) * height <= 2560LL * 1600)
        return 1;
    return std::clamp(cores, 1, 4);
}

bool RenderBands(IndexedImage& canvas, int figure, const Depth& depth, const BandHooks& hooks)
{
    const int W = canvas.width, H = canvas.height;
    if (W <= 0 || H <= 0)
        return true;
    const int stride = DibStride(W);
    const int L = BandHeight(8, stride, H);
    FigureRows figure_rows(W, H, FigureCentreX(W), FigureCentreY(H), 0, figure);
    // The figures' levels lie well inside this range; others take their own division.
    const auto offsets = std::make_unique<PartnerOffsets>(-PartnerOffsets::kMost / 2, PartnerOffsets::kMost,
                                                          kPatternWidth, depth);
    // Scan line s is screen row H - 1 - s.
    auto link = [&](int s, uint8_t* row, int* levels) {
        std::memcpy(row, canvas.row(H - 1 - s), W);
        figure_rows.row(s, levels);
        LinkRowWith(row, levels, W, *offsets);
    };
    std::vector<int> levels(static_cast<size_t>(W));
    const int bands = (H + L - 1) / L;
    const int helpers = std::min(std::max(hooks.threads, 1) - 1, bands - 1);
    std::unique_ptr<LinesAhead> ahead;
    std::vector<uint8_t> rows;
    if (helpers > 0)
        ahead = std::make_unique<LinesAhead>(helpers, H, L, link, W, stride);
    else
        rows.resize(static_cast<size_t>(L) * stride);

    for (int b = 0, y0 = 0; y0 < H; ++b, y0 += L) {
        if (hooks.progress)
            hooks.progress(y0, L);
        const int n = std::min(L, H - y0);
        if (ahead) {
            const uint8_t* ring = ahead->finish(b, levels.data());
            for (int i = 0; i < n; ++i)
                std::memcpy(canvas.row(H - 1 - (y0 + i)), ring + static_cast<size_t>((y0 + i) % ahead->depth()) * stride, W);
            ahead->release(b);
        } else {
            for (int i = 0; i < n; ++i)
                link(y0 + i, rows.data() + static_cast<size_t>(i) * stride, levels.data());
            for (int i = 0; i < n; ++i)
                std::memcpy(canvas.row(H - 1 - (y0 + i)), rows.data() + static_cast<size_t>(i) * stride, W);
        }
        if (hooks.pump && !hooks.pump())
            return false;
    }
    return true;
}

std::string CaptionText(int figure)
{
    char title[64];
    _InitFigureTitles();
    _GetFigureTitle(figure - 1, title, sizeof title);
    _UnloadFigureTitles();
    title[sizeof title - 1] = '\0';
    return std::string(title) + kCaptionSuffix;
}

} // namespace tizmo
