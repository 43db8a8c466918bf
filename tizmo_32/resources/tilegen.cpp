// Makes the six pattern tiles (100 x 100, 8 bits, RLE8, 256 colours each) and writes
// them as a C++ source of resources. Deterministic: the same tiles on every build.
#include "render/Tile.h"

#include "platform/rand15.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using tizmo::IndexedImage;

namespace {

// The tile side, and also the period of the waves, the noise and the pebble distances.
constexpr int N = 100;
constexpr double kTau = 6.283185307179586;

// Each channel is clamped, then rounded by adding 0.5 before the cast, and packed as 0x00RRGGBB.
uint32_t rgb(double r, double g, double b)
{
    auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

// Linear ramps through the given stops, over `count` entries from `first`.
void ramp(IndexedImage& tile, int first, int count, const std::vector<std::array<double, 3>>& stops)
{
    for (int i = 0; i < count; ++i) {
        double t = count == 1 ? 0 : static_cast<double>(i) / (count - 1) * (stops.size() - 1);
        // Needs at least two stops. With 256 entries and 4 stops, t runs from 0 to 3: entry 85
        // lands on the second stop, and entry 255 has t = 3, where k is held at 2 and f = 1 gives
        // exactly the last stop.
        size_t k = std::min(static_cast<size_t>(t), stops.size() - 2);
        double f = t - k;
        const auto& a = stops[k];
        const auto& b = stops[k + 1];
        tile.palette[first + i] = rgb(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f);
    }
}

// Value noise on a grid that wraps every 100 pixels, so the tiles join without seams.
class PeriodicNoise {
public:
    PeriodicNoise(platform::Rand15& rng, int cells) : m_cells(cells), m_values(cells * cells)
    {
        for (double& v : m_values)
            v = rng.next() / 32767.0;
    }
    // Blends the four grid values around the point. With 4 cells, x = 30 gives gx = 1.2, so
    // columns 1 and 2 are mixed with weight smooth(0.2) = 0.104. At x = 99 the right-hand column
    // is 4, which wraps to 0, and that makes the edges meet.
    double at(double x, double y) const
    {
        double gx = x * m_cells / N, gy = y * m_cells / N;
        int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
        double fx = smooth(gx - x0), fy = smooth(gy - y0);
        auto v = [&](int i, int j) { return m_values[wrap(j) * m_cells + wrap(i)]; };
        double top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * fx;
        double bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }

private:
    // The slope is zero at 0 and 1, so no creases show along the grid lines.
    static double smooth(double t) { return t * t * (3 - 2 * t); }
    // The second modulo brings negative indexes into range: with 4 cells, -1 becomes 3.
    int wrap(int i) const { return ((i % m_cells) + m_cells) % m_cells; }
    int m_cells;
    std::vector<double> m_values;
};

// Sums noise grids from coarse to fine, each weighted 0.55 times the one before. Dividing by the
// total weight keeps the result within the range of the grid values. Construction draws one random
// number per grid value, 1166 in all, so changing the list of grids shifts every later draw.
class Fbm {
public:
    explicit Fbm(platform::Rand15& rng)
    {
        for (int cells : {4, 5, 10, 20, 25})
            m_octaves.emplace_back(rng, cells);
    }
    double at(double x, double y) const // about 0..1
    {
        double sum = 0, weight = 1, total = 0;
        for (const auto& o : m_octaves) {
            sum += o.at(x, y) * weight;
            total += weight;
            weight *= 0.55;
        }
        return sum / total;
    }

private:
    std::vector<PeriodicNoise> m_octaves;
};

// Maps 0..1 to palette indexes 0..255. Values outside are clamped, so the formulas passed in may
// overshoot.
void fill(IndexedImage& tile, const std::function<double(int, int)>& value)
{
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            tile.row(y)[x] = static_cast<uint8_t>(std::clamp(value(x, y), 0.0, 1.0) * 255.0 + 0.5);
}

// kx and ky count cycles per tile across and down. They must be whole numbers, or the wave breaks
// at the tile's edge.
double wave(double kx, double ky, int x, int y) { return std::sin(kTau * (kx * x + ky * y) / N); }

// 1001: fine multicoloured noise.
IndexedImage noise_tile(platform::Rand15& rng)
{
    IndexedImage tile(N, N);
    for (int i = 0; i < 256; ++i) {
        // Hue is divided by 32768, not 32767, so that a 15-bit draw stays below 6 and k is a valid
        // index into the six-entry arrays: 32767 gives 5.9998, hence k = 5.
        double h = rng.next() / 32768.0 * 6, s = 0.55 + 0.45 * rng.next() / 32767.0, v = 0.45 + 0.55 * rng.next() / 32767.0;
        int k = static_cast<int>(h);
        double f = h - k, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        double r[] = {v, q, p, p, t, v}, g[] = {t, v, v, q, p, p}, b[] = {p, p, t, v, v, q};
        tile.palette[i] = rgb(r[k] * 255, g[k] * 255, b[k] * 255);
    }
    for (auto& px : tile.pixels)
        px = static_cast<uint8_t>(rng.next() & 0xff);
    return tile;
}

// 1002: grey marbling on a grey ramp.
IndexedImage marble_tile(platform::Rand15& rng)
{
    IndexedImage tile(N, N);
    for (int i = 0; i < 256; ++i)
        tile.palette[i] = static_cast<uint32_t>(i) << 16 | i << 8 | i;
    Fbm fbm(rng);
    fill(tile, [&](int x, int y) {
        // Whole cycles plus periodic noise keep the phase seamless; the noise bends the stripes by
        // up to 9 radians.
        double veins = std::sin(kTau * (2.0 * x + 1.0 * y) / N + 9.0 * fbm.at(x, y));
        return 0.15 + 0.8 * std::pow(0.5 + 0.5 * veins, 0.6);
    });
    return tile;
}

// 1003: light-blue ripple highlights on dark blue.
IndexedImage ripple_tile(platform::Rand15& rng)
{
    IndexedImage tile(N, N);
    ramp(tile, 0, 256, {{5, 15, 70}, {20, 60, 150}, {120, 190, 245}, {225, 245, 255}});
    Fbm fbm(rng);
    fill(tile, [&](int x, int y) {
        double w = wave(3, 2, x, y) + wave(-2, 4, x, y) + 0.8 * wave(5, -1, x, y) + 2.5 * (fbm.at(x, y) - 0.5);
        // Negative sums are cut to 0 because pow with a fractional exponent gives NaN for a
        // negative base. Those areas become the flat background at 0.12, index 31.
        double h = std::max(0.0, w / 2.8);
        return 0.12 + 0.88 * std::pow(h, 2.2);
    });
    return tile;
}

// 1004: red and orange ornament, mirror-symmetric about both centre lines.
IndexedImage ornament_tile(platform::Rand15&)
{
    IndexedImage tile(N, N);
    ramp(tile, 0, 256, {{70, 0, 5}, {190, 20, 15}, {245, 110, 20}, {255, 200, 90}});
    fill(tile, [&](int x, int y) {
        // 49.5 lies midway between pixels 49 and 50, so columns 0 and 99 both get u = 0.99 and the
        // halves mirror exactly.
        double u = std::fabs(x - 49.5) / 50.0, v = std::fabs(y - 49.5) / 50.0; // 0..1
        double rings = std::cos(kTau * 2.5 * std::sqrt(u * u + v * v));
        double lattice = std::cos(kTau * 2 * u) * std::cos(kTau * 2 * v);
        double diamonds = std::cos(kTau * 3 * (u + v));
        double o = (rings + lattice + 0.6 * diamonds) / 2.6;
        return std::round((0.5 + 0.5 * o) * 5) / 5; // a few flat bands, like a printed ornament
    });
    return tile;
}

// 1005: beige pebbles with dark-brown joints and blue flecks.
IndexedImage pebble_tile(platform::Rand15& rng)
{
    IndexedImage tile(N, N);
    // Entries 0..199 colour stones and joints, 200..255 the flecks; the index arithmetic below
    // relies on this split.
    ramp(tile, 0, 200, {{55, 30, 15}, {120, 85, 55}, {205, 180, 140}, {235, 220, 190}});
    ramp(tile, 200, 56, {{30, 60, 170}, {110, 160, 250}});
    std::vector<std::pair<double, double>> seeds;
    for (int i = 0; i < 16; ++i)
        seeds.emplace_back(rng.next() % N + 0.5, rng.next() % N + 0.5);
    Fbm fbm(rng);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            // f1 and f2 become the distances to the nearest and second nearest seeds.
            double f1 = 1e9, f2 = 1e9;
            for (auto [sx, sy] : seeds) {
                double dx = std::fabs(x - sx), dy = std::fabs(y - sy);
                // Takes the shorter way round the tile: a distance of 95 counts as 5, so pebbles
                // continue across the edges.
                dx = std::min(dx, N - dx);
                dy = std::min(dy, N - dy);
                double d = std::sqrt(dx * dx + dy * dy);
                if (d < f1) {
                    f2 = f1;
                    f1 = d;
                } else if (d < f2) {
                    f2 = d;
                }
            }
            // Both distances are equal on the border between two pebbles, so edge is 0 there and
            // makes the dark joint. It reaches 1 once they differ by 5: distances of 8 and 10 give
            // 0.4.
            double edge = std::clamp((f2 - f1) / 5.0, 0.0, 1.0);
            double body = std::clamp(1.0 - f1 / 25.0, 0.0, 1.0) * 0.35 + 0.65 * fbm.at(x, y);
            int index = static_cast<int>(std::clamp(edge * (0.35 + 0.65 * body), 0.0, 1.0) * 199 + 0.5);
            // The random draw happens only where edge exceeds 0.5, so changing that limit or the
            // seeds also changes the plasma tile, which is drawn later.
            if (edge > 0.5 && rng.next() % 100 < 3)
                index = 200 + rng.next() % 56;
            tile.row(y)[x] = static_cast<uint8_t>(index);
        }
    }
    return tile;
}

// 1006: pink plasma lines on dark violet.
IndexedImage plasma_tile(platform::Rand15& rng)
{
    IndexedImage tile(N, N);
    ramp(tile, 0, 256, {{30, 0, 45}, {90, 10, 100}, {220, 70, 170}, {255, 190, 230}});
    Fbm fbm(rng);
    fill(tile, [&](int x, int y) {
        double p = wave(1, 1, x, y) + wave(2, -1, x, y) + wave(0, 3, x, y) + 3.0 * fbm.at(x, y);
        // The fractional part turns the smooth field into repeating contours. A line peaks at f =
        // 0.5 and fades out 1/7 to either side, so f = 0.6 gives 0.3. The jump of f from 1 to 0
        // stays hidden because line is 0 at both ends.
        double f = p * 2.0 - std::floor(p * 2.0);
        double line = std::max(0.0, 1.0 - std::fabs(f - 0.5) * 7.0);
        return 0.05 + 0.95 * line;
    });
    return tile;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.cpp\n", argv[0]);
        return 2;
    }
    // One generator with a fixed seed feeds all the tiles in turn, so reordering the calls or
    // adding a draw changes the tiles after it. The order also sets the resource ids, from
    // kFirstTile up.
    platform::Rand15 rng(1995);
    std::vector<IndexedImage> tiles;
    tiles.push_back(noise_tile(rng));
    tiles.push_back(marble_tile(rng));
    tiles.push_back(ripple_tile(rng));
    tiles.push_back(ornament_tile(rng));
    tiles.push_back(pebble_tile(rng));
    tiles.push_back(plasma_tile(rng));

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by tilegen: the pattern tiles as packed RLE8 bitmaps.\n");
    std::fprintf(out, "#include \"render/Tile.h\"\n\nnamespace tizmo {\nnamespace {\n");
    for (size_t t = 0; t < tiles.size(); ++t) {
        std::vector<uint8_t> dib = tizmo::make_rle8_dib(tiles[t]);
        std::fprintf(out, "const uint8_t tile_%zu[%zu] = {", tizmo::kFirstTile + t, dib.size());
        for (size_t i = 0; i < dib.size(); ++i)
            std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n    " : "", dib[i]);
        std::fprintf(out, "\n};\n");
    }
    // Ids without a tile return an empty span, which load_tile reports as a missing resource.
    std::fprintf(out, "} // namespace\n\nstd::span<const uint8_t> tile_resource(int id)\n{\n    switch (id) {\n");
    for (size_t t = 0; t < tiles.size(); ++t)
        std::fprintf(out, "    case %zu: return tile_%zu;\n", tizmo::kFirstTile + t, tizmo::kFirstTile + t);
    std::fprintf(out, "    default: return {};\n    }\n}\n\n} // namespace tizmo\n");
    // Buffered output may fail only when it is flushed, so the result of closing decides the exit
    // code.
    return std::fclose(out) == 0 ? 0 : 1;
}
