#pragma once
// Which window system a saver run uses on Linux, chosen when it starts: one binary has
// both backends linked.

#include "platform/host.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Backend { X11, Wayland };

// "x11" or "wayland"; nullopt for anything else.
std::optional<Backend> parse_backend(const std::string& name);
const char* backend_name(Backend backend);

// The backends to try, in order, for a run with these host options, given the values of
// $WAYLAND_DISPLAY and $DISPLAY (null when unset). Full-screen and window modes prefer
// Wayland when WAYLAND_DISPLAY is set and fall back to X11 (XWayland); a host's window
// (--root, --window-id, /p ID) is an X window, so those runs use X11 only. --backend names
// one backend and no other is tried. Empty, with the reason in *error, when none can be:
// --backend wayland with a host's window, or no display named at all.
std::vector<Backend> choose_backends(const HostOptions& options, const char* wayland_display, const char* display,
                                     std::string* error);

} // namespace platform
