#pragma once
// A rectangle with exclusive right and bottom edges, as the sprite and compositor code
// pass them about.

#include <algorithm>

namespace kvsave {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

// The common part of a and b; false (and an empty *out) when they do not overlap.
// Rectangles that only touch do not overlap.
inline bool IntersectRect(Rect* out, const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) {
        *out = Rect{};
        return false;
    }
    *out = r;
    return true;
}

inline bool Overlaps(const Rect& a, const Rect& b)
{
    Rect r;
    return IntersectRect(&r, a, b);
}

// The smallest rectangle holding both; an empty one adds nothing.
inline Rect UnionRect(const Rect& a, const Rect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace kvsave
