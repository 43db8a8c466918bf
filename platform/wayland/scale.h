#pragma once

// How a surface's logical size becomes the pixels it is drawn at: the output's integer
// scale (wl_output), or the compositor's preferred scale in 120ths (wp_fractional_scale_v1)
// once one is known, which then wins. No Wayland types, so the arithmetic is tested alone.

#include "platform/geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace platform::wayland {

struct SurfaceScale {
    static constexpr uint32_t kDenominator = 120;
    // Beyond any real output; a bigger value would ask for buffers no one can allocate.
    static constexpr uint32_t kLargest = 16 * kDenominator;

    int integer = 1;         // wl_output.scale
    uint32_t fractional = 0; // the last preferred scale, 0 while none came

    // A preferred scale from the compositor; 0 or an absurd value is ignored. True when
    // the scale in effect changed.
    bool prefer(uint32_t scale)
    {
        if (scale == 0 || scale > kLargest || scale == fractional)
            return false;
        const uint32_t before = in_120ths();
        fractional = scale;
        return in_120ths() != before;
    }

    uint32_t in_120ths() const
    {
        if (fractional)
            return fractional;
        return uint32_t(std::clamp(integer, 1, int(kLargest / kDenominator))) * kDenominator;
    }

    // Whole pixels for a logical length, rounded half away from zero as the fractional
    // scale protocol rounds a toplevel's buffer.
    int pixels(int logical) const
    {
        const long long scaled = (std::llabs(logical) * (long long)in_120ths() + kDenominator / 2) / kDenominator;
        const long long whole = std::min<long long>(scaled, INT_MAX);
        return logical < 0 ? int(-whole) : int(whole);
    }
    Size pixels(Size logical) const { return {pixels(logical.width), pixels(logical.height)}; }

    // A surface-local (logical) point to the pixel under it, kept inside `buffer`: a
    // pointer at the last logical column may round to one past the last pixel.
    Point to_pixels(double x, double y, Size buffer) const
    {
        auto one = [&](double v, int extent) {
            const double p = std::floor(v * in_120ths() / kDenominator);
            return int(std::clamp(p, 0.0, double(std::max(extent - 1, 0))));
        };
        return {one(x, buffer.width), one(y, buffer.height)};
    }

    // The whole factor that spaces outputs in screen coordinates: no output drawn at its
    // own scale reaches past the place of its neighbour.
    int whole() const { return int((in_120ths() + kDenominator - 1) / kDenominator); }
};

// An output's place in screen coordinates: its logical offset from the layout's corner
// times `factor` (the largest whole() of all outputs), its size its own pixels.
inline Rect place_output(Rect logical, Point corner, int factor, const SurfaceScale& scale)
{
    auto at = [&](int v, int from) {
        return int(std::clamp((long long)v - from, 0LL, (long long)INT_MAX / std::max(factor, 1)) * std::max(factor, 1));
    };
    const Size size = scale.pixels(Size {logical.width, logical.height});
    return {at(logical.x, corner.x), at(logical.y, corner.y), size.width, size.height};
}

} // namespace platform::wayland
