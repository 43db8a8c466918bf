#pragma once

// The X11 backend: one Xlib connection, its windows, MIT-SHM blits.

#include "platform/window.h"

namespace platform::x11 {
// X.h defines Expose as a macro: name the event before it does.
inline constexpr EventType kExposeEvent = EventType::Expose;
}

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::x11 {

// Catches the X errors of the requests made while it lives (XSync included), so a bad
// window id gives an answer instead of ending the program.
class ErrorTrap {
public:
    explicit ErrorTrap(::Display* display);
    ~ErrorTrap();
    // Syncs and tells whether any request since the trap was set failed.
    bool failed();
    int error_code() const;

private:
    ::Display* m_display;
    XErrorHandler m_saved = nullptr;
};

class X11Window;

class X11Display final : public platform::Display, public Loop::Source {
public:
    static std::unique_ptr<X11Display> open(std::string* error);
    ~X11Display() override;

    // Display
    Loop& loop() override { return m_loop; }
    std::string name() const override;
    Size screen_size() const override;
    std::vector<Rect> monitors() const override;
    Point pointer_position() const override;
    std::unique_ptr<platform::Window> create_window(const WindowSpec& window_spec, std::string* error) override;
    Image capture_screen(Rect area) override;
    bool claim_instance(const std::string& name) override;
    void* native_display() const override { return m_display; }
    uintptr_t root_window() const override { return m_root; }
    bool instance_claimed(const std::string& name) override;
    uintptr_t focused_window_titled(const std::string& title) override;
    Image host_screenshot(uintptr_t window, Size size) override;

    // Loop::Source
    int fd() const override { return ConnectionNumber(m_display); }
    bool has_pending() override;
    void dispatch() override;

    ::Display* xdisplay() const { return m_display; }
    ::Window root() const { return m_root; }
    int screen() const { return m_screen; }
    bool has_shm() const { return m_shm; }
    Cursor invisible_cursor();
    Atom atom(const char* name);

    void add(::Window id, X11Window* window) { m_windows[id] = window; }
    void remove(X11Window* window);
    // From now on a change of the monitors is told to the full-screen windows.
    void watch_monitors();

private:
    explicit X11Display(::Display* display);
    X11Window* find(::Window id) const;
    bool is_randr_event(const XEvent& event) const;
    void on_randr_event(XEvent& event);

    ::Display* m_display;
    int m_screen = 0;
    ::Window m_root = 0;
    bool m_shm = false;
    bool m_randr = false;       // RandR 1.5, with its monitors
    int m_randr_event_base = 0;
    bool m_watching_monitors = false;
    std::vector<Rect> m_watched_monitors;
    Cursor m_invisible = 0;
    ::Window m_claim_owner = 0; // a small unmapped window that owns the instance selections
    std::map<::Window, X11Window*> m_windows; // our windows and the parents we follow
    Loop m_loop;
};

class X11Window final : public platform::Window {
public:
    // Null, with the reason, when the window cannot be made.
    static std::unique_ptr<X11Window> create(X11Display& display, const WindowSpec& window_spec, std::string* error);
    ~X11Window() override;

    Size size() const override { return m_size; }
    WindowKind kind() const override { return m_spec.kind; }
    void blit(const ImageView& image, Rect src, Rect dst, bool smooth = false) override;
    void fill(Rect area, uint32_t rgb) override;
    void flush() override;
    Point pointer_position() const override;
    void set_pointer_position(Point screen) override;
    void request_close() override;
    uintptr_t native_id() const override { return m_window; }
    Point screen_origin() const override;

    void handle(const XEvent& event);
    void monitors_changed();
    ::Window parent() const { return m_spec.kind == WindowKind::Child ? m_spec.parent : 0; }

private:
    X11Window(X11Display& display, const WindowSpec& window_spec);
    bool make(std::string* error);
    void grab();
    void ensure_buffer();
    void free_buffer();
    void put(int x, int y, int w, int h);
    void close_once();

    X11Display& m_display;
    WindowSpec m_spec;
    ::Window m_window = 0;
    Colormap m_colormap = 0;
    GC m_gc = nullptr;
    Size m_size;
    bool m_closed = false;
    bool m_destroyed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // The window's pixels as last converted, in shared memory when the server has it.
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm {};
    bool m_using_shm = false;
    bool m_put_pending = false; // a shared-memory put the server may not have read yet
};

} // namespace platform::x11
