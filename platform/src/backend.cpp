#include "platform/backend.h"

namespace platform {

std::optional<Backend> parse_backend(const std::string& name)
{
    if (name == "x11")
        return Backend::X11;
    if (name == "wayland")
        return Backend::Wayland;
    return std::nullopt;
}

const char* backend_name(Backend backend)
{
    return backend == Backend::Wayland ? "wayland" : "x11";
}

std::vector<Backend> choose_backends(const HostOptions& options, const char* wayland_display, const char* display,
                                     std::string* error)
{
    auto set = [&](const std::string& text) {
        if (error)
            *error = text;
        return std::vector<Backend>();
    };
    const bool host_window = options.target == HostOptions::Target::Root ||
        options.target == HostOptions::Target::WindowId;
    std::optional<Backend> asked;
    if (!options.backend.empty()) {
        asked = parse_backend(options.backend);
        if (!asked)
            return set("--backend: \"" + options.backend + "\" is neither x11 nor wayland");
    }
    if (asked == Backend::Wayland && host_window)
        return set("--root and --window-id draw into an X window: they need --backend x11");
    if (asked)
        return {*asked}; // its own open says what is missing
    const bool has_wayland = wayland_display && *wayland_display;
    const bool has_x11 = display && *display;
    if (host_window)
        return {Backend::X11};
    if (has_wayland && has_x11)
        return {Backend::Wayland, Backend::X11}; // XWayland when the compositor refuses us
    if (has_wayland)
        return {Backend::Wayland};
    if (has_x11)
        return {Backend::X11};
    return set("neither WAYLAND_DISPLAY nor DISPLAY is set");
}

} // namespace platform
