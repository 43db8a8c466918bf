/*
 * Turns the monitor rectangles a display reports into a tidy layout, and opens child windows over
 * the monitors of a full-screen window. Reports are clipped to the screen, overlapping ones merge
 * into their bounding box, and the result is sorted by x, then y. monitor_layout arranges two
 * reported lists and picks one by covered area, while create_monitor_views takes its rectangles
 * from the display.
 */
#include "platform/monitors.h"

#include "platform/process.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// Edges that merely touch do not overlap: monitors at x 0 and x 1920, both 1920 wide, stay
// separate.
bool overlap(const Rect& a, const Rect& b)
{
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

Rect bounding(const Rect& a, const Rect& b)
{
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

// The part on the screen; servers report positions that fit in 16 bits, but nothing
// here trusts that.
Rect on_screen(const Rect& r, Size screen)
{
    // Computed in 64 bits so that x + width cannot overflow. With x -100 and width 500 on a wide
    // enough screen, the result starts at 0 and is 400 wide.
    long long x0 = std::max<long long>(r.x, 0), y0 = std::max<long long>(r.y, 0);
    long long x1 = std::min<long long>((long long)r.x + std::max(r.width, 0), screen.width);
    long long y1 = std::min<long long>((long long)r.y + std::max(r.height, 0), screen.height);
    if (x0 >= x1 || y0 >= y1)
        return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

// The sum equals the real area only for lists without overlap, which arrange_monitors ensures.
long long covered(const std::vector<Rect>& monitors)
{
    long long area = 0;
    for (const Rect& r : monitors)
        area += (long long)r.width * r.height;
    return area;
}

} // namespace

std::vector<Rect> arrange_monitors(const std::vector<Rect>& reported, Size screen)
{
    std::vector<Rect> out;
    for (const Rect& r : reported) {
        Rect m = on_screen(r, screen);
        if (m.empty())
            continue;
        // Joining two may make the result overlap a third one kept before: join until
        // nothing overlaps.
        for (bool joined = true; joined;) {
            joined = false;
            for (auto it = out.begin(); it != out.end(); ++it) {
                if (overlap(*it, m)) {
                    m = bounding(*it, m);
                    // The erase invalidates the iterator and m has grown, so the scan restarts.
                    // Each join shortens the list, so this ends.
                    out.erase(it);
                    joined = true;
                    break;
                }
            }
        }
        out.push_back(m);
    }
    if (out.empty() && screen.width > 0 && screen.height > 0)
        out.push_back({0, 0, screen.width, screen.height});
    std::sort(out.begin(), out.end(), [](const Rect& a, const Rect& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    return out;
}

std::vector<Rect> monitor_layout(const std::vector<Rect>& randr, const std::vector<Rect>& xinerama, Size screen)
{
    std::vector<Rect> from_randr = randr.empty() ? std::vector<Rect>() : arrange_monitors(randr, screen);
    std::vector<Rect> from_xinerama = xinerama.empty() ? std::vector<Rect>() : arrange_monitors(xinerama, screen);
    // A tie goes to RandR. If it gives one 1920x1080 monitor and Xinerama two side by side, the
    // larger Xinerama area wins.
    if (!from_xinerama.empty() && covered(from_xinerama) > covered(from_randr))
        return from_xinerama;
    if (!from_randr.empty())
        return from_randr;
    return arrange_monitors({}, screen);
}

std::vector<std::unique_ptr<Window>> create_monitor_views(Display& display, const Window& window, bool opengl)
{
    std::vector<std::unique_ptr<Window>> views;
    if (window.kind() != WindowKind::FullScreen)
        return views;
    const std::vector<Rect> monitors = display.monitors();
    if (monitors.size() < 2)
        return views;
    for (const Rect& monitor : monitors) {
        WindowSpec view_spec;
        view_spec.kind = WindowKind::Child;
        view_spec.parent = window.native_id();
        view_spec.area = monitor; // the full-screen window starts at the screen's origin
        view_spec.opengl = opengl;
        std::string error;
        std::unique_ptr<Window> view = display.create_window(view_spec, &error);
        if (!view) {
            std::fprintf(stderr, "%s: cannot make a view for the monitor at %d,%d (%s); drawing across the screen\n",
                         program_name().c_str(), monitor.x, monitor.y, error.c_str());
            // All or none: the views already made are destroyed with the vector.
            return {};
        }
        views.push_back(std::move(view));
    }
    return views;
}

} // namespace platform
