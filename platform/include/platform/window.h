#pragma once

#include "platform/event.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/loop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct HostOptions;

enum class WindowKind {
    FullScreen, // covers the screen, stays on top, pointer hidden, keyboard and pointer grabbed
    Child,      // fills a host's window (XScreenSaver, a preview area); the host owns input
    Normal,     // an ordinary window for trying a saver; Escape or closing it ends the saver
};

struct WindowSpec {
    WindowKind kind = WindowKind::FullScreen;
    uintptr_t parent = 0;      // Child: the host's window (an X window id, an HWND)
    Size size {640, 480};      // Normal: the client size
    Rect area;                 // Child: where in the parent; empty: all of it, following its size
    std::string title;
    std::string class_name;    // WM_CLASS
    bool opengl = false;       // choose a visual for a GLX context (double-buffered RGBA, deepest depth buffer)
};

class Window {
public:
    using EventHandler = std::function<void(const Event&)>;

    virtual ~Window() = default;

    virtual Size size() const = 0;
    virtual WindowKind kind() const = 0;
    void set_event_handler(EventHandler handler) { m_handler = std::move(handler); }

    // Copies `src` of `image` onto `dst` of the window, converting through the palette,
    // stretching when the sizes differ (smooth: a box filter, as HALFTONE stretching),
    // mirroring when dst.width is negative. Drawn at once (MIT-SHM when the server has it).
    virtual void blit(const ImageView& image, Rect src, Rect dst, bool smooth = false) = 0;
    virtual void fill(Rect area, uint32_t rgb) = 0;
    // Sends what was drawn to the server.
    virtual void flush() = 0;

    // Pointer in screen coordinates; moving it is for savers that park the pointer.
    virtual Point pointer_position() const = 0;
    virtual void set_pointer_position(Point screen) = 0;

    // Asks for a Close event, delivered by the loop (a posted WM_CLOSE).
    virtual void request_close() = 0;

    // The X window id or the HWND; 0 for a headless window.
    virtual uintptr_t native_id() const = 0;

    // The Wayland wl_surface it draws on, for an EGL context; null on the other backends.
    virtual void* native_surface() const { return nullptr; }

    // Where the window's top-left corner lies on the screen.
    virtual Point screen_origin() const { return {0, 0}; }

protected:
    void deliver(const Event& event)
    {
        if (m_handler)
            m_handler(event);
    }
    // Delivers `event` from the loop, unless the window is gone by then (*alive false).
    void deliver_later(Loop& loop, const std::shared_ptr<bool>& alive, Event event)
    {
        std::weak_ptr<bool> weak = alive;
        loop.post([this, weak, event] {
            auto a = weak.lock();
            if (a && *a)
                deliver(event);
        });
    }

private:
    EventHandler m_handler;
};

// A connection to a screen with its loop: X11 or Wayland for real windows, headless for
// tests and rendering to files.
class Display {
public:
    // The system's own screen: the X server on Linux, the desktop on Windows. Null, with
    // the reason in *error, when it cannot be reached.
    static std::unique_ptr<Display> open(std::string* error);
    // On Linux, X11 or Wayland as choose_backends (platform/backend.h) says for these
    // options, trying the next one when one cannot be reached; the reasons of all in one
    // line when none can. open(error) is open(HostOptions(), error).
    static std::unique_ptr<Display> open(const HostOptions& options, std::string* error);
    static std::unique_ptr<Display> open_headless(Size screen = {1920, 1080});

    virtual ~Display() = default;

    virtual Loop& loop() = 0;
    // The name programs on this screen share (the X display, without its screen number);
    // empty when headless.
    virtual std::string name() const { return {}; }
    virtual Size screen_size() const = 0;
    // The monitors as a full-screen saver lays its views out (arrange_monitors in
    // platform/monitors.h): at least one, the whole screen when the server tells nothing.
    virtual std::vector<Rect> monitors() const { return {{0, 0, screen_size().width, screen_size().height}}; }
    virtual Point pointer_position() const = 0;

    // Null, with the reason in *error, when the window cannot be made (a parent id that
    // is not a window, say).
    virtual std::unique_ptr<Window> create_window(const WindowSpec& window_spec, std::string* error) = 0;

    // The given part of the screen as it is now (before the saver's own window appears);
    // parts beyond the screen are black. An empty image when the screen cannot be read.
    virtual Image capture_screen(Rect area) = 0;

    // One running instance per name on this display (an X selection): true when this
    // process holds it now, false when another one does.
    virtual bool claim_instance(const std::string& name) = 0;

    // Backend handles for the GL binding: the Xlib Display*, or null when headless.
    virtual void* native_display() const = 0;

    // The root window's X id, where host_window_spec puts a --root saver when
    // $XSCREENSAVER_WINDOW is unset; 0 when headless.
    virtual uintptr_t root_window() const { return 0; }

    // Whether some process holds the instance `name` now, without claiming it.
    virtual bool instance_claimed(const std::string& name) { return false; }

    // The top-level window that has the focus when its title is `title`, else 0.
    virtual uintptr_t focused_window_titled(const std::string& title) { return 0; }

    // The desktop as a host saw it before it blanked the screen (XScreenSaver keeps a
    // screenshot on the window it gives its hack): the top-left `size` of it, black where
    // it is smaller. An empty image when the host keeps none.
    virtual Image host_screenshot(uintptr_t window, Size size) { return {}; }
};

} // namespace platform
