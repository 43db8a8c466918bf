// Display::open on Linux: the window system is chosen when the program starts.
#include "platform/backend.h"
#include "platform/window.h"

#include "../wayland/wayland.h"
#include "../x11/x11.h"

#include <cstdlib>

namespace platform {

std::unique_ptr<Display> Display::open(std::string* error)
{
    return open(HostOptions(), error);
}

std::unique_ptr<Display> Display::open(const HostOptions& options, std::string* error)
{
    std::string reasons;
    std::vector<Backend> order = choose_backends(options, std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), &reasons);
    for (Backend backend : order) {
        std::string reason;
        std::unique_ptr<Display> display;
        if (backend == Backend::Wayland)
            display = wayland::WaylandDisplay::open(&reason);
        else
            display = x11::X11Display::open(&reason);
        if (display)
            return display;
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    if (error)
        *error = reasons;
    return nullptr;
}

} // namespace platform
