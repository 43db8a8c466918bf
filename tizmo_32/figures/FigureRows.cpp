#include "figures/FigureRows.h"

#include "figures/Figures.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tizmo {

namespace {
constexpr int kSane = 1 << 28; // beyond this, coordinates may wrap; use the plain formula
}

FigureRows::FigureRows(int width, int height, int cx, int cy, int rotation, int figure)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_cx(cx)
    , m_cy(cy)
    , m_rotation(rotation)
    , m_figure(figure_of(figure))
{
    m_fast = m_width < kSane && m_height < kSane && std::abs(static_cast<long long>(cx)) < kSane
        && std::abs(static_cast<long long>(cy)) < kSane;
    m_r0 = static_cast<double>(std::min(std::abs(static_cast<long long>(cx)), std::abs(static_cast<long long>(cy))));
    if (!m_fast)
        return;
    if (m_figure == 12 || m_figure == 13) {
        const double k = m_figure == 12 ? 0.0175 : 0.035;
        m_sin_x.resize(m_width);
        for (int x = 0; x < m_width; ++x)
            m_sin_x[x] = std::sin(k * x);
    }
    if (m_figure == 2) {
        m_q_levels.resize(65536);
        for (int q = 0; q < 65536; ++q)
            m_q_levels[q] = star_crater_1(static_cast<uint16_t>(q));
    }
}

bool FigureRows::mirrored(int y, int* mirror_y) const
{
    if (!m_fast || y == m_cy)
        return false;
    if (!is_symmetric(m_figure) && !(is_angular(m_figure) && m_rotation == 0))
        return false;
    long long other = 2LL * m_cy - y;
    if (other < 0 || other >= m_height)
        return false;
    *mirror_y = static_cast<int>(other);
    return true;
}

void FigureRows::row(int y, int* out)
{
    int other = 0;
    bool keep_mirror = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_ready.find(y);
        if (it != m_ready.end()) {
            std::copy(it->second.begin(), it->second.end(), out);
            m_ready.erase(it);
            return;
        }
        if (mirrored(y, &other) && !m_busy.count(other) && !m_ready.count(other)) {
            keep_mirror = true;
            m_busy.insert(y);
        }
    }
    if (!keep_mirror) {
        compute(y, out, nullptr);
        return;
    }
    std::vector<int> mirror(m_width);
    compute(y, out, mirror.data());
    std::lock_guard<std::mutex> lock(m_lock);
    m_ready.emplace(other, std::move(mirror));
    m_busy.erase(y);
}

void FigureRows::compute(int y, int* out, int* mirror)
{
    if (!m_fast) {
        plain_row(y, out);
        return;
    }
    const int dy = y - m_cy;
    if (is_symmetric(m_figure)) {
        symmetric_row(dy, out, mirror);
    } else if (is_angular(m_figure)) {
        if (m_rotation == 0)
            angular_row(dy, out, mirror);
        else
            plain_row(y, out);
    } else if (m_figure == 2) {
        for (int x = 0; x < m_width; ++x)
            out[x] = m_q_levels[star_crater_1_q(x - m_cx, dy)];
    } else if (m_figure == 11) {
        for (int x = 0; x < m_width; ++x)
            out[x] = pyramids(x, y);
    } else if (m_figure == 12) {
        const double sy = std::sin(0.0175 * y);
        for (int x = 0; x < m_width; ++x)
            out[x] = sinusoidal_pyramids(m_sin_x[x], sy, pyramids(x, y));
    } else if (m_figure == 13) {
        const double sy = std::sin(0.035 * y);
        for (int x = 0; x < m_width; ++x)
            out[x] = sinusoidal_hills(m_sin_x[x], sy);
    } else {
        std::fill(out, out + m_width, 0);
    }
}

void FigureRows::plain_row(int y, int* out)
{
    for (int x = 0; x < m_width; ++x)
        out[x] = figure_level(x, y, m_cx, m_cy, m_rotation, m_figure);
}

// Both sides of the centre column share each |dx|.
void FigureRows::symmetric_row(int dy, int* out, int* mirror)
{
    const long long ady = std::abs(static_cast<long long>(dy));
    const int lo = std::max(0, std::min(m_cx, m_width - 1));
    // Left of lo the |dx| values repeat those right of it, up to the shorter side.
    for (int x = lo; x < m_width; ++x)
        out[x] = symmetric_level(m_figure, x - m_cx < 0 ? m_cx - x : x - m_cx, ady);
    for (int x = lo - 1; x >= 0; --x) {
        int adx = m_cx - x;
        int twin = m_cx + adx;
        out[x] = twin >= lo && twin < m_width && twin - m_cx == adx ? out[twin] : symmetric_level(m_figure, adx, ady);
    }
    if (mirror)
        std::copy(out, out + m_width, mirror);
}

// The angle is computed once for (dx, |dy|): the mirror row has its negative.
void FigureRows::angular_row(int dy, int* out, int* mirror)
{
    const int f = m_figure;
    const long long ady = std::abs(static_cast<long long>(dy));
    const bool discs = f == 16 || f == 17 || f >= 20;
    const bool lobes = f == 18 || f == 19;
    const bool radial = f == 15 || f == 17 || f == 19;
    // The distance and its radial part, by |dx|.
    const int span = std::max(std::abs(m_cx), std::abs(m_width - 1 - m_cx)) + 1;
    std::vector<double> radius(span, -1.0), radial_part(radial ? span : 0);
    for (int x = 0; x < m_width; ++x) {
        const int dx = x - m_cx;
        const int adx = std::abs(dx);
        if (radius[adx] < 0) {
            radius[adx] = radius_of(adx, ady);
            if (radial)
                radial_part[adx] = angular_radial_part(f, radius[adx]);
        }
        AngularInput in;
        in.adx = adx;
        in.ady = ady;
        in.r = radius[adx];
        in.r0 = m_r0;
        if (discs) {
            // Outside the disc the level is 0 without the angle.
            double rho = f == 16 || f == 17 || f == 20 ? in.r
                : f == 21                               ? static_cast<double>(std::max<long long>(adx, ady))
                : f == 22                               ? static_cast<double>(std::min<long long>(adx, ady))
                                                        : 0.5 * static_cast<double>(std::max<long long>(adx, ady))
                        + static_cast<double>(std::min<long long>(adx, ady));
            if (rho > m_r0) {
                out[x] = 0;
                if (mirror)
                    mirror[x] = 0;
                continue;
            }
        }
        const double rp = radial ? radial_part[adx] : 0.0;
        in.theta = dx == 0 && dy == 0 ? 0.0 : angle_of(dy, dx);
        const double sine = lobes ? six_lobes(in.theta, 0.0) : 0.0;
        out[x] = angular_level(f, in, rp, sine);
        if (mirror) {
            in.theta = -in.theta;
            mirror[x] = angular_level(f, in, rp, -sine);
        }
    }
}

} // namespace tizmo
