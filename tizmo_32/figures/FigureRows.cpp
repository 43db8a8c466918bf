#include "figures/FigureRows.h"

#include "figures/Figures.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <complex>
#include <cstring>
#include <memory>

namespace tizmo {

namespace {
constexpr int kSane = 1 << 28; // beyond this, coordinates may wrap; use the plain formula

constexpr double kPi = 3.141592653589793;

// atan(c + h) = atan(c) + sum over n >= 0 of (-1)^n Im((c - i)^-(n + 1)) h^(n + 1) / (n + 1),
// the series of 1 / (1 + x^2) about c, for c = k / 256: the six terms up to h^5.
constexpr int kAtanSteps = 256;
constexpr int kAtanTerms = 6;
struct AtanSeries {
    double terms[kAtanSteps + 1][kAtanTerms];
    AtanSeries()
    {
        for (int k = 0; k <= kAtanSteps; ++k) {
            const double c = static_cast<double>(k) / kAtanSteps;
            terms[k][0] = std::atan(c);
            const std::complex<double> w = 1.0 / std::complex<double>(c, -1.0);
            std::complex<double> power = w;
            for (int n = 0; n + 1 < kAtanTerms; ++n, power *= w)
                terms[k][n + 1] = (n % 2 ? -1.0 : 1.0) * power.imag() / (n + 1);
        }
    }
};
const AtanSeries kAtanSeries;

// atan2(ay, ax) for ax, ay >= 0, not both 0, to within 1e-15, given 1 / ax and 1 / ay
// (either may be anything where its side is 0): octant reduction, then the series of
// atan about the nearest multiple of 1/256, |h| <= 1/512, where the terms past h^5 are
// under 1e-16. No division.
inline double first_quadrant_angle(double ay, double ax, double inverse_ay, double inverse_ax)
{
    const bool swap = ay > ax;
    const double t = swap ? ax * inverse_ay : ay * inverse_ax;
    const int k = static_cast<int>(t * kAtanSteps + 0.5);
    const double h = t - static_cast<double>(k) / kAtanSteps;
    const double* a = kAtanSeries.terms[k];
    double v = a[kAtanTerms - 1];
    for (int i = kAtanTerms - 2; i >= 0; --i)
        v = v * h + a[i];
    return swap ? kPi / 2 - v : v;
}

// sin(6 * angle of (dx, dy)) from the sixth power of dx + i dy, to within about 1e-15.
double approx_six_lobes(double dx, double dy)
{
    double re3 = dx * dx * dx - 3.0 * dx * dy * dy;
    double im3 = 3.0 * dx * dx * dy - dy * dy * dy;
    double d2 = dx * dx + dy * dy;
    return 2.0 * re3 * im3 / (d2 * d2 * d2);
}

// sin(x) for 0 <= x <= 1e5 to within about 1e-11: x less the nearest multiple of pi
// (in two parts, so the product stays exact), then the Taylor series up to y^15 on
// |y| <= pi/2, whose next term is under 1e-11. No branches and no calls, so that a loop
// of them runs several at once.
inline double approx_sin_in_range(double x)
{
    constexpr double kPiHi = 3.14159265346825122833;     // the first 33 bits of pi
    constexpr double kPiLo = 1.21542010130123844986e-10; // pi - kPiHi
    constexpr double kRound = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const double k = (x * 0.31830988618379067154 + kRound) - kRound;
    const double y = (x - k * kPiHi) - k * kPiLo;
    const double u = -(y * y);
    double s = 1.0 / 1307674368000.0; // 1 / 15!
    s = s * u + 1.0 / 6227020800.0;
    s = s * u + 1.0 / 39916800.0;
    s = s * u + 1.0 / 362880.0;
    s = s * u + 1.0 / 5040.0;
    s = s * u + 1.0 / 120.0;
    s = s * u + 1.0 / 6.0;
    s = s * u + 1.0;
    // Minus for odd k: k mod 2 (exactly, k being under 2^16), kept in floating point.
    const double odd = k - 2.0 * static_cast<double>(static_cast<int32_t>(k * 0.5));
    return (1.0 - 2.0 * odd) * (s * y);
}

double approx_sin(double x)
{
    return x >= 0 && x <= 1e5 ? approx_sin_in_range(x) : std::sin(x);
}

// out[i] = scale * sin(factor * in[i]) for n values, each factor * in[i] in [0, 1e5].
void scaled_sines(const double* in, double factor, double scale, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = scale * approx_sin_in_range(factor * in[i]);
}

// Bounds on how far the approximations can be from what figure_level computes,
// with a wide margin. Only values this close to an integer need the exact formula.
constexpr double kAngleError = 1e-8;
constexpr double kSineError = 1e-8;

// T(v) when every value within eps of v truncates alike. The values met here come from
// coordinates under kSane, so they are finite and far inside the range of int64_t.
inline bool sure_trunc(double v, double eps, int64_t* out)
{
    const int64_t lo = static_cast<int64_t>(v - eps), hi = static_cast<int64_t>(v + eps);
    *out = lo;
    return lo == hi;
}

// The level from the approximations; false when it is too close to call.
template <int F>
inline bool approx_level(double theta, double radial, double sine, double rho, int* level, int64_t* sector = nullptr)
{
    int64_t t = 0;
    bool sure = true;
    if constexpr (F == 14) {
        sure = sure_trunc(8.0 * theta, 8 * kAngleError, &t);
    } else if constexpr (F == 15) {
        sure = sure_trunc(radial + 4.0 * theta, 4 * kAngleError + 6 * kSineError, &t);
    } else if constexpr (F == 16 || F == 17) {
        sure = sure_trunc(12.0 * (theta + kTwentyTwoSevenths), 12 * kAngleError, &t);
        int64_t s = t < 0 ? -t : t;
        if (sector)
            *sector = s;
        if constexpr (F == 16)
            t = s % 6;
        else
            sure = sure_trunc(radial + static_cast<double>(s % 12), 5 * kSineError, &t) && sure;
    } else if constexpr (F == 18) {
        sure = sure_trunc(6.0 * sine, 6 * kSineError, &t);
    } else if constexpr (F == 19) {
        sure = sure_trunc(radial + 3.0 * sine, 3 * kSineError + 5 * kSineError, &t);
    } else {
        int64_t n = trunc64(rho) / 50;
        double sigma = n % 2 == 0 ? 1.0 : -1.0;
        sure = sure_trunc((theta + static_cast<double>(n) - 1.0) * 3.0 * sigma, 3 * kAngleError, &t);
    }
    *level = clamp_int(t);
    return sure;
}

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
    if (m_figure == 11 || m_figure == 12) {
        // pyramids(x, y) by its parts in x: the distance from the cell's middle, and which
        // half of the 240-pixel period x is in.
        m_cell_x.resize(m_width);
        m_low_x.resize(m_width);
        for (int x = 0; x < m_width; ++x) {
            m_cell_x[x] = std::abs(x % 120 - 60);
            m_low_x[x] = x % 240 < 120;
        }
    }
    if (m_figure == 12 || m_figure == 13) {
        const double k = m_figure == 12 ? 0.0175 : 0.035;
        m_sin_x.resize(m_width);
        for (int x = 0; x < m_width; ++x)
            m_sin_x[x] = std::sin(k * x);
    }
    if (m_figure == 3 || m_figure == 5 || m_figure == 7 || m_figure == 8 || m_figure == 9) {
        // These depend on M and one integer key k = a M + 2 m: the sine argument is k / 2 exactly.
        long long most = std::max({std::abs(static_cast<long long>(cx)), std::abs(static_cast<long long>(width) - 1 - cx),
                                   std::abs(static_cast<long long>(cy)), std::abs(static_cast<long long>(height) - 1 - cy)});
        m_wave_m.resize(most + 1);
        for (long long M = 0; M <= most; ++M)
            m_wave_m[M] = std::sin(0.07 * static_cast<double>(M));
        m_wave_k.resize(7 * most + 1);
        const double k_factor = m_figure == 7 ? 0.0263 : 0.07;
        for (size_t k = 0; k < m_wave_k.size(); ++k)
            m_wave_k[k] = std::sin(k_factor * (static_cast<double>(k) * 0.5));
    }
    if (is_angular(m_figure)) {
        // 1 / |dx| for every |dx| a row reaches, for the angles.
        const long long most = std::max(std::abs(static_cast<long long>(cx)), std::abs(static_cast<long long>(width) - 1 - cx));
        m_inverse.resize(most + 1);
        m_inverse[0] = 0.0;
        for (long long d = 1; d <= most; ++d)
            m_inverse[d] = 1.0 / static_cast<double>(d);
    }
    if (m_figure == 14 || m_figure >= 20) {
        // The level steps where 8 t (figure 14) or 3 t (the rings) crosses an integer, t
        // being the angle; in the first quadrant's terms that is where its angle is j s
        // or pi - j s.
        const double s = m_figure == 14 ? 1.0 / 8 : 1.0 / 3;
        for (int j = 1; j * s < kPi; ++j)
            for (double a : {j * s, kPi - j * s})
                if (a > 0 && a < kPi / 2)
                    m_cots.push_back(1.0 / std::tan(a));
    }
    if (m_figure == 16) {
        // The sector steps where 12 (t + 22/7) crosses an integer.
        for (int j = -200; j <= 200; ++j) {
            const double t = j / 12.0 - kTwentyTwoSevenths;
            for (double a : {t, -t, kPi - t, kPi + t})
                if (a > 0 && a < kPi / 2)
                    m_cots.push_back(1.0 / std::tan(a));
        }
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
    std::unique_ptr<int[]> ready;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_ready.find(y);
        if (it != m_ready.end()) {
            ready = std::move(it->second);
            m_ready.erase(it);
        } else if (mirrored(y, &other) && !m_busy.count(other) && !m_ready.count(other)) {
            keep_mirror = true;
            m_busy.insert(y);
        }
    }
    // The copy is made outside the lock, so that other threads go on meanwhile.
    if (ready) {
        std::copy(ready.get(), ready.get() + m_width, out);
        return;
    }
    if (!keep_mirror) {
        compute(y, out, nullptr);
        return;
    }
    std::unique_ptr<int[]> mirror(new int[static_cast<size_t>(m_width)]);
    compute(y, out, mirror.get());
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
    } else if (m_figure == 11 || m_figure == 12) {
        // As pyramids() and sinusoidal_pyramids(), in loops without branches (the
        // truncated values are small: trunc_level is a plain conversion).
        const int cell_y = std::abs(y % 120 - 60);
        const int low_y = y % 240 < 120;
        for (int x = 0; x < m_width; ++x) {
            const int p = (60 - std::max(m_cell_x[x], cell_y)) >> 1;
            out[x] = m_low_x[x] == low_y ? -p : p;
        }
        if (m_figure == 12) {
            const double sy = std::sin(0.0175 * y);
            for (int x = 0; x < m_width; ++x)
                out[x] = static_cast<int>(egg_crate(m_sin_x[x], sy) + out[x]) >> 1;
        }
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

// The levels are small here, so trunc_level is a plain conversion.
template <int F>
int FigureRows::symmetric_fast(long long adx, long long ady) const
{
    const long long M = std::max(adx, ady), m = std::min(adx, ady);
    if constexpr (F == 3)
        return static_cast<int>(10.0 * m_wave_k[M + 2 * m]);
    else if constexpr (F == 5)
        return static_cast<int>(10.0 * m_wave_m[M]);
    else if constexpr (F == 7)
        return static_cast<int>(10.0 * m_wave_k[5 * M + 2 * m]);
    else if constexpr (F == 8)
        return static_cast<int>(5.0 * (m_wave_m[M] + m_wave_k[3 * M + 2 * m]));
    else if constexpr (F == 9)
        return static_cast<int>(5.0 * (m_wave_k[M + 2 * m] + m_wave_m[M]));
    else if constexpr (F == 10) {
        const double r = radius_of(adx, ady);
        return r >= 200.0 ? 100 : static_cast<int>(r) / 2;
    } else {
        const double r = radius_of(adx, ady);
        const double arg = F == 1 ? 0.07 * r
            : F == 4              ? 0.035 * (r + 0.5 * static_cast<double>(M) + static_cast<double>(m))
                                  : 0.035 * (r + static_cast<double>(M));
        int64_t t;
        if (sure_trunc(10.0 * approx_sin(arg), 10 * kSineError, &t))
            return clamp_int(t);
        return symmetric_level(F, adx, ady);
    }
}

template <int F>
void FigureRows::symmetric_halves(long long ady, int lo, int* out)
{
    if constexpr (F != 1 && F != 4 && F != 6) {
        for (int x = lo; x < m_width; ++x)
            out[x] = symmetric_fast<F>(x - m_cx < 0 ? m_cx - x : x - m_cx, ady);
    }
    for (int x = lo - 1; x >= 0; --x) {
        int adx = m_cx - x;
        int twin = m_cx + adx;
        out[x] = twin >= lo && twin < m_width && twin - m_cx == adx ? out[twin] : symmetric_fast<F>(adx, ady);
    }
}

// Both sides of the centre column share each |dx|.
void FigureRows::symmetric_row(int dy, int* out, int* mirror)
{
    const long long ady = std::abs(static_cast<long long>(dy));
    const int lo = std::max(0, std::min(m_cx, m_width - 1));
    // Left of lo the |dx| values repeat those right of it, up to the shorter side.
    if (m_figure == 1 || m_figure == 4 || m_figure == 6) {
        // The sines of the row in one loop without branches, then their levels.
        const int count = m_width - lo;
        thread_local std::vector<double> args_row, sines_row;
        args_row.resize(static_cast<size_t>(count));
        sines_row.resize(static_cast<size_t>(count));
        double* const args = args_row.data();
        double* const sines = sines_row.data();
        const double ddy = static_cast<double>(ady);
        const double ddy2 = ddy * ddy;
        auto fill = [&](auto arg) {
            for (int i = 0; i < count; ++i) {
                const double dx = std::abs(lo + i - m_cx); // under kSane: no overflow
                arg(i, std::sqrt(dx * dx + ddy2), std::max(dx, ddy), std::min(dx, ddy));
            }
        };
        if (m_figure == 1)
            fill([&](int i, double r, double, double) { args[i] = 0.07 * r; });
        else if (m_figure == 4)
            fill([&](int i, double r, double big, double small) { args[i] = 0.035 * (r + 0.5 * big + small); });
        else
            fill([&](int i, double r, double big, double) { args[i] = 0.035 * (r + big); });
        // The arguments grow with |dx|, so the row's ends bound them.
        if (count > 0 && std::max(args[0], args[count - 1]) <= 1e5)
            scaled_sines(args, 1.0, 10.0, sines, count);
        else
            for (int i = 0; i < count; ++i)
                sines[i] = 10.0 * approx_sin(args[i]);
        int unsure = 0;
        for (int i = 0; i < count; ++i) {
            const int low = static_cast<int>(sines[i] - 10 * kSineError), high = static_cast<int>(sines[i] + 10 * kSineError);
            out[lo + i] = low;
            unsure += low != high;
        }
        for (int i = 0; unsure > 0 && i < count; ++i) {
            const int low = static_cast<int>(sines[i] - 10 * kSineError), high = static_cast<int>(sines[i] + 10 * kSineError);
            if (low != high) {
                out[lo + i] = symmetric_level(m_figure, std::abs(static_cast<long long>(lo) + i - m_cx), ady);
                --unsure;
            }
        }
    }
    switch (m_figure) {
    case 1: symmetric_halves<1>(ady, lo, out); break;
    case 3: symmetric_halves<3>(ady, lo, out); break;
    case 4: symmetric_halves<4>(ady, lo, out); break;
    case 5: symmetric_halves<5>(ady, lo, out); break;
    case 6: symmetric_halves<6>(ady, lo, out); break;
    case 7: symmetric_halves<7>(ady, lo, out); break;
    case 8: symmetric_halves<8>(ady, lo, out); break;
    case 9: symmetric_halves<9>(ady, lo, out); break;
    default: symmetric_halves<10>(ady, lo, out); break;
    }
    if (mirror)
        std::copy(out, out + m_width, mirror);
}


void FigureRows::angular_row(int dy, int* out, int* mirror)
{
    switch (m_figure) {
    case 14: return angular_row_for<14>(dy, out, mirror);
    case 15: return angular_row_for<15>(dy, out, mirror);
    case 16: return angular_row_for<16>(dy, out, mirror);
    case 17: return angular_row_for<17>(dy, out, mirror);
    case 18: return angular_row_for<18>(dy, out, mirror);
    case 19: return angular_row_for<19>(dy, out, mirror);
    case 20: return angular_row_for<20>(dy, out, mirror);
    case 21: return angular_row_for<21>(dy, out, mirror);
    case 22: return angular_row_for<22>(dy, out, mirror);
    default: return angular_row_for<23>(dy, out, mirror);
    }
}

// The angle's parts come from cheap approximations, checked against their error bound
// (the exact formula decides the rare values too close to an integer). One approximation
// serves the four pixels (+-dx, +-dy): this row on both sides of the centre column, and
// the mirror row about the centre row, which the exact formula makes antisymmetric.
// Each part is worked out for the whole row in a loop of its own without branches, so
// that the iterations overlap.
template <int F>
void FigureRows::angular_row_for(int dy, int* out, int* mirror)
{
    constexpr bool discs = F == 16 || F == 17 || F >= 20;
    constexpr bool lobes = F == 18 || F == 19;
    constexpr bool radial = F == 15 || F == 17 || F == 19;
    constexpr bool needs_r = radial || F == 16 || F == 17 || F == 20;
    const long long ady = std::abs(static_cast<long long>(dy));
    const double ddy = static_cast<double>(ady);
    const double sign = dy < 0 ? -1.0 : 1.0;
    const int y = m_cy + dy;
    const int mirror_y = m_cy - dy;
    const int span = std::max(std::abs(m_cx), std::abs(m_width - 1 - m_cx)) + 1;
    const size_t n = static_cast<size_t>(span);
    const double inverse_dy = ady > 0 ? 1.0 / ddy : 0.0;
    // Scratch rows, one set per thread, taken by pointer so that the loops do not reach
    // for the thread's storage on every pixel.
    thread_local std::vector<double> radii_row, radials_row, parts_row;
    thread_local std::vector<int> levels_row;
    thread_local std::vector<uint8_t> sure_row;
    radii_row.resize(needs_r ? n : 0);
    radials_row.resize(radial ? n : 0);
    parts_row.resize(n);
    levels_row.resize(n);
    sure_row.resize(n);
    double* const radii = radii_row.data();
    double* const radials = radials_row.data();
    double* const parts = parts_row.data();
    int* const levels = levels_row.data();
    uint8_t* const sure = sure_row.data();

    // The distance measure of the disc figures, for dx >= 0 and dy >= 0.
    auto rho_at = [&](int adx) {
        const double big = static_cast<double>(std::max<long long>(adx, ady));
        const double small = static_cast<double>(std::min<long long>(adx, ady));
        return F == 21 ? big : F == 22 ? small : F == 23 ? 0.5 * big + small : radius_of(adx, ady);
    };
    // For dx >= 0 and dy >= 0 the angle, or for figures 18 and 19 sin(6 angle); the
    // other quadrants follow by symmetry. At the centre both are 0.
    auto part_at = [&](int adx) {
        if (adx == 0 && ady == 0)
            return 0.0;
        return lobes ? approx_six_lobes(adx, ddy) : first_quadrant_angle(ddy, adx, inverse_dy, m_inverse[adx]);
    };
    // One of the four pixels of |dx|: left of the centre column the angle is pi - t and
    // sin(6 (pi - t)) = -sin(6 t); below it, both change sign. False when too close to call.
    auto level_at = [&](double part, double radial_part, double rho, double below, bool left, int* level,
                        int64_t* sector = nullptr) {
        const double theta = below * (left ? kPi - part : part);
        const double sine = below * (left ? -part : part);
        bool ok = approx_level<F>(theta, radial_part, sine, rho, level, sector);
        if constexpr (discs) {
            // Outside the disc the level is 0 without the angle.
            const bool outside = rho > m_r0;
            *level = outside ? 0 : *level;
            ok = ok || outside;
        }
        return ok;
    };
    auto exact = [&](int* dst, int step, int adx, int yy) {
        dst[m_cx + step * adx] = figure_level(m_cx + step * adx, yy, m_cx, m_cy, 0, F);
    };

    // x = cx + adx on the right, x = cx - adx (adx >= 1) on the left, inside the row.
    auto four = [&](auto&& quarter) {
        const int right_first = std::max(0, -m_cx), right_last = std::min(span, m_width - m_cx);
        const int left_first = std::max(1, m_cx - m_width + 1), left_last = std::min(span, m_cx + 1);
        quarter(out, 1, right_first, right_last, sign, false, y);
        quarter(out, -1, left_first, left_last, sign, true, y);
        if (mirror) {
            quarter(mirror, 1, right_first, right_last, -sign, false, mirror_y);
            quarter(mirror, -1, left_first, left_last, -sign, true, mirror_y);
        }
    };

    if constexpr (F == 14 || F == 16 || F >= 20) {
        // Along a row the angle runs one way, and so does the distance that picks the
        // ring and the disc's edge: the exact level (figure 16: its sector) is a staircase.
        // Where both ends of a run are sure of one level, in one ring and on one side of
        // the edge, every pixel between them has that level, since the exact value lies
        // between the ends'.
        // The runs start at the pixels just past where the level may step, worked out
        // once for the four quarters; each run is then checked at its ends.
        thread_local std::vector<int> cuts_row;
        std::vector<int>& cuts = cuts_row;
        cuts.clear();
        auto cut_at = [&](double p) {
            if (p > 0 && p < span)
                cuts.push_back(static_cast<int>(std::ceil(p)));
        };
        for (double c : m_cots)
            cut_at(ddy * c);
        if constexpr (discs) {
            // Where rho reaches each ring's start and passes the disc's edge.
            auto reach = [&](double v) {
                if constexpr (F == 16 || F == 20)
                    cut_at(v > ddy ? std::sqrt(v * v - ddy * ddy) : -1.0);
                else if constexpr (F == 21)
                    cut_at(v);
                else if constexpr (F == 22)
                    cut_at(v);
                else {
                    cut_at(v - 0.5 * ddy);
                    cut_at(2.0 * (v - ddy));
                }
            };
            for (double v = 50; F != 16 && v <= m_r0; v += 50)
                reach(v);
            reach(m_r0);
            reach(m_r0 + 0.5);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back(span);
        auto ring = [&](double rho) { return discs ? (rho > m_r0 ? -1 : F == 16 ? 0 : trunc64(rho) / 50) : 0; };
        auto one_by_one = [&](int* dst, int step, int a, int b, double below, bool left, int yy) {
            for (int adx = a; adx <= b; ++adx) {
                int level;
                if (level_at(part_at(adx), 0.0, discs ? rho_at(adx) : 0.0, below, left, &level))
                    dst[m_cx + step * adx] = level;
                else
                    exact(dst, step, adx, yy);
            }
        };
        four([&](int* dst, int step, int first, int last, double below, bool left, int yy) {
            int a = first;
            for (int cut : cuts) {
                const int b = std::min(cut, last) - 1;
                if (b < a)
                    continue;
                const double rho_a = discs ? rho_at(a) : 0.0, rho_b = discs ? rho_at(b) : 0.0;
                int level_a = 0, level_b = 0;
                int64_t sector_a = 0, sector_b = 0;
                const bool sure_a = level_at(part_at(a), 0.0, rho_a, below, left, &level_a, &sector_a);
                const bool sure_b = level_at(part_at(b), 0.0, rho_b, below, left, &level_b, &sector_b);
                if (sure_a && sure_b && level_a == level_b && ring(rho_a) == ring(rho_b) &&
                    (sector_a == sector_b || ring(rho_a) < 0)) {
                    int* p = dst + m_cx + step * a;
                    for (int adx = a; adx <= b; ++adx, p += step)
                        *p = level_a;
                } else {
                    one_by_one(dst, step, a, b, below, left, yy);
                }
                a = b + 1;
                if (a >= last)
                    break;
            }
        });
    } else {
        // What depends on the distance alone, then the angle's part, for the whole row
        // first: these loops have no branches, so their iterations overlap. Past the
        // disc's edge (figure 17) every level is 0 and nothing else is needed.
        int inside = span;
        if constexpr (discs) {
            // The first |dx| past the edge, from a guess put right by the test itself.
            const double guess = m_r0 * m_r0 - ddy * ddy;
            inside = guess > 0 ? static_cast<int>(std::min<double>(std::sqrt(guess), span)) : 0;
            while (inside > 0 && radius_of(inside - 1, ady) > m_r0)
                --inside;
            while (inside < span && radius_of(inside, ady) <= m_r0)
                ++inside;
        }
        const int m = inside;
        if constexpr (needs_r) {
            for (int adx = 0; adx < m; ++adx)
                radii[adx] = radius_of(adx, ady);
        }
        if constexpr (radial) {
            const double scale = F == 15 ? 6.0 : 5.0;
            if (m > 0 && 0.07 * radii[m - 1] <= 1e5)
                scaled_sines(radii, 0.07, scale, radials, m);
            else
                for (int adx = 0; adx < m; ++adx)
                    radials[adx] = scale * approx_sin(0.07 * radii[adx]);
        }
        if (m > 0)
            parts[0] = 0.0;
        for (int adx = ady == 0 ? 1 : 0; adx < m; ++adx)
            parts[adx] = lobes ? approx_six_lobes(adx, ddy) : first_quadrant_angle(ddy, adx, inverse_dy, m_inverse[adx]);
        auto quarter = [&](int* dst, int step, int first, int last, double below, bool left, int yy) {
            const int end = std::min(last, m);
            if constexpr (F == 15 || F == 18 || F == 19) {
                // approx_level without its branches, the values being small.
                const double turn = left ? kPi : 0.0, flip = left ? -1.0 : 1.0;
                for (int adx = first; adx < end; ++adx) {
                    const double sine = below * flip * parts[adx];
                    const double theta = below * (turn + flip * parts[adx]);
                    const double v = F == 15 ? radials[adx] + 4.0 * theta
                        : F == 18            ? 6.0 * sine
                                             : radials[adx] + 3.0 * sine;
                    constexpr double eps = F == 15 ? 4 * kAngleError + 6 * kSineError
                        : F == 18                  ? 6 * kSineError
                                                   : 3 * kSineError + 5 * kSineError;
                    const int lo = static_cast<int>(v - eps), hi = static_cast<int>(v + eps);
                    levels[adx] = lo;
                    sure[adx] = lo == hi;
                }
            } else if constexpr (F == 17) {
                // The same for figure 17: its sector, then the level.
                const double turn = left ? kPi : 0.0, flip = left ? -1.0 : 1.0;
                for (int adx = first; adx < end; ++adx) {
                    const double theta = below * (turn + flip * parts[adx]);
                    const double w = 12.0 * (theta + kTwentyTwoSevenths);
                    const int t_lo = static_cast<int>(w - 12 * kAngleError), t_hi = static_cast<int>(w + 12 * kAngleError);
                    const int sector = t_lo < 0 ? -t_lo : t_lo;
                    const double v = radials[adx] + static_cast<double>(sector % 12);
                    const int lo = static_cast<int>(v - 5 * kSineError), hi = static_cast<int>(v + 5 * kSineError);
                    levels[adx] = lo;
                    sure[adx] = (lo == hi) & (t_lo == t_hi);
                }
            } else {
                for (int adx = first; adx < end; ++adx)
                    sure[adx] = level_at(parts[adx], radial ? radials[adx] : 0.0, discs ? radii[adx] : 0.0, below,
                                         left, &levels[adx]);
            }
            for (int adx = std::max(first, m); adx < last; ++adx) {
                levels[adx] = 0;
                sure[adx] = 1;
            }
            int* p = dst + m_cx + step * first;
            for (int adx = first; adx < last; ++adx, p += step)
                *p = levels[adx];
            for (int adx = first; adx < last; ++adx)
                if (!sure[adx])
                    exact(dst, step, adx, yy);
        };
        if constexpr (F == 15 || F == 19) {
            // Where both sides of the centre column are in the row, the four pixels of each
            // |dx| in one pass; a pixel too close to call sends the row the long way.
            const int right_last = std::min(span, m_width - m_cx), left_last = std::min(span, m_cx + 1);
            const int common = std::min(right_last, left_last);
            if (mirror && m_cx >= 0 && m_cx < m_width && common > 1) {
                constexpr double eps = F == 15 ? 4 * kAngleError + 6 * kSineError : 3 * kSineError + 5 * kSineError;
                const double s4 = sign * (F == 15 ? 4.0 : 3.0);
                int* const out_c = out + m_cx;
                int* const mirror_c = mirror + m_cx;
                int unsure = 0;
                for (int adx = 1; adx < common; ++adx) {
                    // Figure 15 goes by the angle (pi - t on the left), 19 by its sine
                    // (-s on the left); the mirror row takes the opposite sign.
                    const double base = radials[adx];
                    const double right = s4 * parts[adx];
                    const double left = F == 15 ? s4 * (kPi - parts[adx]) : -right;
                    const double values[4] = {base + right, base + left, base - right, base - left};
                    int lows[4];
                    for (int q = 0; q < 4; ++q) {
                        lows[q] = static_cast<int>(values[q] - eps);
                        unsure += lows[q] != static_cast<int>(values[q] + eps);
                    }
                    out_c[adx] = lows[0];
                    out_c[-adx] = lows[1];
                    mirror_c[adx] = lows[2];
                    mirror_c[-adx] = lows[3];
                }
                if (unsure == 0) {
                    quarter(out, 1, 0, 1, sign, false, y);
                    quarter(mirror, 1, 0, 1, -sign, false, mirror_y);
                    quarter(out, 1, common, right_last, sign, false, y);
                    quarter(mirror, 1, common, right_last, -sign, false, mirror_y);
                    quarter(out, -1, common, left_last, sign, true, y);
                    quarter(mirror, -1, common, left_last, -sign, true, mirror_y);
                    return;
                }
            }
        }
        four(quarter);
    }
}

} // namespace tizmo
