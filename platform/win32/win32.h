#pragma once
// The Win32 backend: the desktop, GDI windows drawn with StretchDIBits, the thread's
// message queue as the loop's event source.

#include "platform/window.h"

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::win32 {

// The desktop across every monitor, in Windows' coordinates, where the main monitor starts
// at 0,0 and the others may lie left of or above it. The platform's screen coordinates
// start at this rectangle's top-left corner.
Rect virtual_screen();
// A point in Windows' screen coordinates as the platform's.
Point platform_screen_point(POINT p);

class Win32Display final : public platform::Display, public Loop::Source {
public:
    Win32Display();
    ~Win32Display() override;

    // Display
    Loop& loop() override { return m_loop; }
    Size screen_size() const override;
    std::vector<Rect> monitors() const override;
    Point pointer_position() const override;
    std::unique_ptr<platform::Window> create_window(const WindowSpec& window_spec, std::string* error) override;
    Image capture_screen(Rect area) override;
    bool claim_instance(const std::string& name) override;
    bool instance_claimed(const std::string& name) override;
    uintptr_t focused_window_titled(const std::string& title) override;
    void* native_display() const override { return nullptr; }

    // Loop::Source: the thread's message queue (no descriptor).
    int fd() const override { return -1; }
    bool has_pending() override;
    void dispatch() override;

    // The window class of that name, registered on first use; an OpenGL one keeps its own
    // device context (CS_OWNDC).
    const wchar_t* window_class(const std::string& name, bool opengl = false);

private:
    Loop m_loop;
    std::set<std::wstring> m_classes;
    std::vector<HANDLE> m_claims;
    std::set<std::string> m_claimed;
};

class Win32Window final : public platform::Window {
public:
    static std::unique_ptr<Win32Window> create(Win32Display& display, const WindowSpec& window_spec,
                                               std::string* error);
    ~Win32Window() override;

    Size size() const override { return m_size; }
    WindowKind kind() const override { return m_spec.kind; }
    void blit(const ImageView& image, Rect src, Rect dst, bool smooth = false) override;
    void fill(Rect area, uint32_t rgb) override;
    void flush() override;
    Point pointer_position() const override;
    void set_pointer_position(Point screen) override;
    void request_close() override;
    uintptr_t native_id() const override { return reinterpret_cast<uintptr_t>(m_hwnd); }

    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
    Win32Window(Win32Display& display, const WindowSpec& window_spec);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void close_once();

    Win32Display& m_display;
    WindowSpec m_spec;
    HWND m_hwnd = nullptr;
    Size m_size;
    std::vector<Rect> m_monitors; // full screen: the layout it was made for
    bool m_passes_input = false;  // a view: the pointer's messages go to its parent
    bool m_cursor_hidden = false;
    bool m_active = false;
    bool m_closed = false;
    bool m_destroying = false;
};

// A virtual key as a code of platform::key.
uint32_t key_code(WPARAM virtual_key, LPARAM flags);

} // namespace platform::win32
