#pragma once

// How a surface's logical size becomes the pixels it is drawn at: the output's integer
// scale (wl_output), or the compositor's preferred scale in 120ths (wp_fractional_scale_v1)
// once one is known, which then wins. No Wayland types, so the arithmetic is tested alone.

#include "platform/geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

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

struct OutputArea {
    Rect logical; // in the compositor's layout
    SurfaceScale scale;
};

// The outputs' places in screen coordinates, which are pixels: each one's logical offset
// from the layout's corner times the largest whole() of them all, its size its own pixels.
inline std::vector<Rect> place_outputs(const std::vector<OutputArea>& outputs)
{
    int factor = 1, x0 = INT_MAX, y0 = INT_MAX;
    for (const OutputArea& o : outputs) {
        factor = std::max(factor, o.scale.whole());
        x0 = std::min(x0, o.logical.x);
        y0 = std::min(y0, o.logical.y);
    }
    // Kept where its far edge is still an int.
    auto at = [&](int v, int from, int extent) {
        return int(std::min(((long long)v - from) * factor, (long long)INT_MAX - std::max(extent, 0)));
    };
    std::vector<Rect> placed;
    for (const OutputArea& o : outputs) {
        const Size size = o.scale.pixels(Size {o.logical.width, o.logical.height});
        placed.push_back({at(o.logical.x, x0, size.width), at(o.logical.y, y0, size.height), size.width, size.height});
    }
    return placed;
}

} // namespace platform::wayland
