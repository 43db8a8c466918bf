// The depth figures as C++: the level formulas, shared by the exported library
// functions and by the renderer's row sampler, which must agree to the last bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tizmo {

constexpr int kFigureCount = 23;
constexpr double kTwentyTwoSevenths = 22.0 / 7.0; // added to the angle in figures 16 and 17, in place of pi
constexpr double kDegree = 0.0175;                // radians per degree of rotation

// Truncation toward zero; saturates instead of overflowing for out-of-range values.
inline int64_t trunc64(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.0e18)
        return INT64_MAX;
    if (v <= -9.0e18)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

inline int clamp_int(int64_t v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

inline int trunc_level(double v) { return clamp_int(trunc64(v)); }

// 32-bit wrapping difference without overflow: far-apart coordinates wrap as the exported
// figure functions' 32-bit arithmetic makes them.
inline int32_t wrap_sub(int a, int b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// atan2 and sine with their odd symmetry made exact, so that a row and its mirror
// image about the centre row can share one evaluation.
inline double angle_of(double dy, double dx)
{
    return std::copysign(std::atan2(std::fabs(dy), dx), dy);
}
inline double odd_sin(double v) { return v < 0 ? -std::sin(-v) : std::sin(v); }

inline double radius_of(int64_t adx, int64_t ady)
{
    return std::sqrt(static_cast<double>(adx) * static_cast<double>(adx)
                     + static_cast<double>(ady) * static_cast<double>(ady));
}

// Figure 2 depends only on the unsigned 16-bit quotient q.
inline int star_crater_1(uint16_t q) { return trunc_level(10.0 * std::sin(0.21 * std::sqrt(static_cast<double>(q)))); }
inline uint16_t star_crater_1_q(int32_t dx, int32_t dy)
{
    int32_t product = static_cast<int32_t>(static_cast<uint32_t>(dx) * static_cast<uint32_t>(dy));
    return static_cast<uint16_t>(product / 100);
}

// Figures 1 and 3 to 10 depend only on |dx| and |dy|.
int symmetric_level(int figure, int64_t adx, int64_t ady);
inline bool is_symmetric(int figure) { return figure == 1 || (figure >= 3 && figure <= 10); }

// Figures 11 to 13 use the picture coordinates themselves.
int pyramids(int x, int y);
inline double egg_crate(double sx, double sy) { return 10.0 * sx * sy; }
inline int sinusoidal_pyramids(double sx, double sy, int pyramid) { return trunc_level(egg_crate(sx, sy) + pyramid) >> 1; }
inline int sinusoidal_hills(double sx, double sy) { return trunc_level(egg_crate(sx, sy)); }

// Figures 14 to 23, given the angle and the radial parts.
inline bool is_angular(int figure) { return figure >= 14 && figure <= 23; }
struct AngularInput {
    double theta = 0;  // angle of (dx, dy)
    double a = 0;      // rotation in radians
    double r = 0;
    int64_t adx = 0, ady = 0;
    double r0 = 0;     // radius of the disc of figures 16, 17, 20..23
};
// The parts that depend only on the distance from the centre.
double angular_radial_part(int figure, double r);
int angular_level(int figure, const AngularInput& in, double radial_part, double sine_part);
// sin(6 (theta + a)), figures 18 and 19.
inline double six_lobes(double theta, double a) { return odd_sin(6.0 * (theta + a)); }

// Normalised figure number: 1..23, or 0 for the flat plane.
inline int figure_of(int figure)
{
    int64_t f = figure < 0 ? -static_cast<int64_t>(figure) : figure;
    return f >= 1 && f <= kFigureCount ? static_cast<int>(f) : 0;
}

// The plain formula, one pixel.
int figure_level(int x, int y, int cx, int cy, int rotation, int figure);

} // namespace tizmo
