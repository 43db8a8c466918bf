#pragma once

#include "platform/window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The XScreenSaver host conventions every saver understands besides its own switches:
//   --root / -root          draw into $XSCREENSAVER_WINDOW when set, else the root window
//   --window-id ID / -window-id ID   draw into window ID (decimal or 0x-hex)
//   --window                an ordinary window for trying the saver out
//   --backend x11|wayland   the window system on Linux (platform/backend.h), else chosen
struct HostOptions {
    enum class Target { None, Root, WindowId, Windowed };
    Target target = Target::None;
    uintptr_t window_id = 0; // Root (resolved) and WindowId
    std::string backend;     // "x11", "wayland", or empty: chosen from the environment
};

// Removes the host switches from `args` and returns what they asked. nullopt, with the
// reason in *error, for a malformed one (a missing or unreadable window id).
std::optional<HostOptions> take_host_options(std::vector<std::string>& args, std::string* error);

// True when XScreenSaver runs the saver: --root, or $XSCREENSAVER_WINDOW set (its
// preview passes --window-id as well). Its settings then come from the command line and
// the built-in defaults only (Profile::read_no_stored_settings).
bool hosted_by_xscreensaver(const HostOptions& options);

// "123", "0x7b" or "0X7B"; nullopt for anything else, zero and overflow included.
std::optional<uintptr_t> parse_window_id(const std::string& text);

// The screen-saver switches of the Windows host, which every saver takes on both systems:
//   /s          full screen
//   /p ID, /l ID   a preview drawn into window ID (an HWND, or an X window id), until it goes
//   /c, /c:ID   the settings dialog, owned by window ID when given; nothing at all: the dialog
//   /a          the password change
// "-" works for "/", case does not matter, and an id may follow with a colon, a blank or nothing.
struct SaverSwitches {
    enum class Mode { Configure, FullScreen, Preview, Password };
    Mode mode = Mode::Configure;
    uintptr_t window = 0; // Preview: the window to draw into; Configure: the owner, or 0
};

// What `args` (the host switches already taken) ask; nullopt, with the reason in *error,
// for an unknown switch or a preview without a usable window id.
std::optional<SaverSwitches> parse_saver_switches(const std::vector<std::string>& args, std::string* error);

// The window a saver should make for these options, or `fallback` (normally its
// full-screen window) when the options name no target. Root needs the display to find
// the root window when $XSCREENSAVER_WINDOW is unset.
WindowSpec host_window_spec(const HostOptions& options, const Display& display, WindowSpec fallback);

} // namespace platform
