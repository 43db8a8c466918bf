/*
 * Turns a pixel into an integer depth level. figure_level() normalises the figure number, takes
 * the offset from the centre and dispatches: some figures need only the distances |dx| and |dy|,
 * some the raw picture coordinates, and the rest an angle plus radial and sine parts worked out
 * beforehand. Those parts are passed in so that a row sampler can tabulate them and still match
 * bit for bit, which makes the order of the floating-point operations part of the contract.
 */
#include "figures/Figures.h"

#include <algorithm>

namespace tizmo {

int symmetric_level(int figure, int64_t adx, int64_t ady)
{
    // Sorting the distances makes the level the same when |dx| and |dy| are swapped, so these
    // figures also mirror across the diagonals.
    const double big = static_cast<double>(std::max(adx, ady));   // M
    const double small = static_cast<double>(std::min(adx, ady)); // m
    switch (figure) {
    case 1:
        return trunc_level(10.0 * std::sin(0.07 * radius_of(adx, ady)));
    case 3:
        return trunc_level(10.0 * std::sin(0.07 * (0.5 * big + small)));
    case 4:
        return trunc_level(10.0 * std::sin(0.035 * (radius_of(adx, ady) + 0.5 * big + small)));
    case 5:
        return trunc_level(10.0 * std::sin(0.07 * big));
    case 6:
        return trunc_level(10.0 * std::sin(0.035 * (radius_of(adx, ady) + big)));
    case 7:
        return trunc_level(10.0 * std::sin(0.0263 * (1.5 * big + big + small)));
    case 8:
        return trunc_level(5.0 * (std::sin(0.07 * big) + std::sin(0.07 * (1.5 * big + small))));
    case 9:
        return trunc_level(5.0 * (std::sin(0.07 * (0.5 * big + small)) + std::sin(0.07 * big)));
    case 10: {
        double r = radius_of(adx, ady);
        // Radius 199.9 gives 199 / 2 = 99, so the cap of 100 joins on without a jump.
        return r >= 200.0 ? 100 : static_cast<int>(r) / 2;
    }
    default:
        return 0;
    }
}

// Cells of 120 pixels, raised and sunk in a checkerboard: (180, 60) gives 30 and (60, 60) gives
// -30. Negative coordinates keep their sign in the remainder, so k can pass 60 and p drop below
// zero.
int pyramids(int x, int y)
{
    int rx = x % 120;
    int ry = y % 120;
    int k = std::max(std::abs(rx - 60), std::abs(ry - 60));
    int p = (60 - k) >> 1;
    int sx = x % 240;
    int sy = y % 240;
    bool sunk = (sx < 120 && sy < 120) || (sx >= 120 && sy >= 120);
    return sunk ? -p : p;
}

double angular_radial_part(int figure, double r)
{
    switch (figure) {
    case 15:
        return 6.0 * std::sin(0.07 * r);
    case 17:
    case 19:
        return 5.0 * std::sin(0.07 * r);
    default:
        return 0.0;
    }
}

static double ring_measure(int figure, const AngularInput& in)
{
    const double big = static_cast<double>(std::max(in.adx, in.ady));
    const double small = static_cast<double>(std::min(in.adx, in.ady));
    switch (figure) {
    case 20:
        return in.r;
    case 21:
        return big;
    case 22:
        return small;
    default:
        return 0.5 * big + small;
    }
}

static int64_t mill_sector(const AngularInput& in)
{
    // With theta and a both 0 this is trunc(37.71) = 37, sector 1 for either modulus. A negative
    // rotation can make s negative, hence the absolute value; INT64_MIN has no positive
    // counterpart.
    int64_t s = trunc64(12.0 * (in.theta + kTwentyTwoSevenths + in.a));
    return s < 0 ? (s == INT64_MIN ? INT64_MAX : -s) : s;
}

int angular_level(int figure, const AngularInput& in, double radial_part, double sine_part)
{
    switch (figure) {
    case 14:
        return trunc_level(8.0 * (in.theta + in.a));
    case 15:
        return trunc_level(radial_part + 4.0 * in.theta);
    case 16:
        if (in.r > in.r0)
            return 0;
        return static_cast<int>(mill_sector(in) % 6);
    case 17:
        if (in.r > in.r0)
            return 0;
        return trunc_level(radial_part + static_cast<double>(mill_sector(in) % 12));
    case 18:
        return trunc_level(6.0 * sine_part);
    case 19:
        return trunc_level(radial_part + 3.0 * sine_part);
    case 20:
    case 21:
    case 22:
    case 23: {
        double rho = ring_measure(figure, in);
        // The cutoff uses the figure's own measure, not the radius, so figure 22 runs on along
        // both axes.
        if (rho > in.r0)
            return 0;
        // Rings are 50 wide and alternate in sign. With theta + a = 0.5, rho 120 gives n = 2 and
        // level 4, while rho 70 gives n = 1 and level -1.
        int64_t n = trunc64(rho) / 50;
        double sigma = n % 2 == 0 ? 1.0 : -1.0;
        return trunc_level((in.theta + in.a + static_cast<double>(n) - 1.0) * 3.0 * sigma);
    }
    default:
        return 0;
    }
}

int figure_level(int x, int y, int cx, int cy, int rotation, int figure)
{
    const int f = figure_of(figure);
    if (f == 0)
        return 0;
    const int32_t dx = wrap_sub(x, cx);
    const int32_t dy = wrap_sub(y, cy);
    // Widened before negating, because the wrapped difference can be INT32_MIN.
    const int64_t adx = dx < 0 ? -static_cast<int64_t>(dx) : dx;
    const int64_t ady = dy < 0 ? -static_cast<int64_t>(dy) : dy;
    if (is_symmetric(f))
        return symmetric_level(f, adx, ady);
    switch (f) {
    case 2:
        return star_crater_1(star_crater_1_q(dx, dy));
    case 11:
        return pyramids(x, y);
    case 12:
        return sinusoidal_pyramids(std::sin(0.0175 * x), std::sin(0.0175 * y), pyramids(x, y));
    case 13:
        return sinusoidal_hills(std::sin(0.035 * x), std::sin(0.035 * y));
    default:
        break;
    }
    AngularInput in;
    in.adx = adx;
    in.ady = ady;
    in.r = radius_of(adx, ady);
    in.a = rotation * kDegree;
    in.theta = dx == 0 && dy == 0 ? 0.0 : angle_of(dy, dx);
    in.r0 = static_cast<double>(std::min(std::abs(static_cast<int64_t>(cx)), std::abs(static_cast<int64_t>(cy))));
    double sine = f == 18 || f == 19 ? six_lobes(in.theta, in.a) : 0.0;
    return angular_level(f, in, angular_radial_part(f, in.r), sine);
}

} // namespace tizmo
