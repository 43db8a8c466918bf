// OpenGL on a window of the Win32 backend through WGL: the pixel format closest to a
// double-buffered RGBA one with 24 colour and 32 depth bits, a context for the window's
// own device context (kept for the window's life), SwapBuffers at each frame.
#include "platform/gl.h"

#include "../gl/gl_pixels.h"
#include "wide.h"

#include <windows.h>

#include <GL/gl.h>

namespace platform {

using win32::error_text;

namespace {

// A wish, not a promise: ChoosePixelFormat takes the nearest format the device has, so
// make_context reads back what was really granted.
PIXELFORMATDESCRIPTOR wanted_format()
{
    PIXELFORMATDESCRIPTOR pfd {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// Owns the rendering context and the device context. The window is destroyed with it just when
// m_ownsWindow is set, as headless() asks; otherwise the window has to outlive this object.
class WglContext final : public GlContext {
public:
    WglContext(HWND hwnd, HDC dc, HGLRC context, bool owns_window, const PIXELFORMATDESCRIPTOR& format)
        : m_hwnd(hwnd), m_dc(dc), m_context(context), m_ownsWindow(owns_window), m_format(format)
    {
    }
    ~WglContext() override
    {
        // The context is unbound before it is deleted, and the device context is released while
        // its window still exists.
        if (wglGetCurrentContext() == m_context)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_context);
        ReleaseDC(m_hwnd, m_dc);
        if (m_ownsWindow)
            DestroyWindow(m_hwnd);
    }

    bool make_current() override { return wglMakeCurrent(m_dc, m_context); }
    void release_current() override { wglMakeCurrent(nullptr, nullptr); }
    void swap_buffers() override
    {
        // A single-buffered format has nothing to swap; glFlush sends the queued drawing to the
        // window instead.
        if (double_buffered())
            SwapBuffers(m_dc);
        else
            glFlush();
    }
    Size size() const override
    {
        // A client rectangle starts at 0,0, so right and bottom are the width and height.
        RECT r {};
        GetClientRect(m_hwnd, &r);
        return {int(r.right), int(r.bottom)};
    }
    int depth_bits() const override { return m_format.cDepthBits; }
    bool double_buffered() const override { return (m_format.dwFlags & PFD_DOUBLEBUFFER) != 0; }
    Image read_pixels() override
    {
        // Needs this context current. With two buffers, read before swap_buffers(): a swap may
        // leave the back buffer's content undefined.
        glReadBuffer(double_buffered() ? GL_BACK : GL_FRONT);
        return read_gl_pixels(size());
    }

private:
    HWND m_hwnd;
    HDC m_dc;
    HGLRC m_context;
    bool m_ownsWindow;
    PIXELFORMATDESCRIPTOR m_format;
};

// Takes over the window when owns_window is set, on failure too: give_up then destroys it. On
// success the new context is already current on the calling thread.
std::unique_ptr<GlContext> make_context(HWND hwnd, bool owns_window, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::unique_ptr<GlContext> {
        if (error)
            *error = "OpenGL on the window: " + why;
        return nullptr;
    };
    HDC dc = GetDC(hwnd);
    if (!dc)
        return fail("no device context: " + error_text(GetLastError()));
    auto give_up = [&](const std::string& why) {
        // The error code is read first, as the clean-up calls below may overwrite it.
        DWORD code = GetLastError();
        ReleaseDC(hwnd, dc);
        if (owns_window)
            DestroyWindow(hwnd);
        return fail(why + ": " + error_text(code));
    };
    PIXELFORMATDESCRIPTOR pfd = wanted_format();
    // A window has one pixel format for life; a second context on it keeps the first's.
    int format = GetPixelFormat(dc);
    // Zero means no format was set yet. SetPixelFormat works once per window, so an existing
    // format is used as it is.
    if (format == 0) {
        format = ChoosePixelFormat(dc, &pfd);
        if (format == 0)
            return give_up("no pixel format near double-buffered RGBA");
        if (!SetPixelFormat(dc, format, &pfd))
            return give_up("cannot set the pixel format");
    }
    PIXELFORMATDESCRIPTOR got {};
    // swap_buffers(), read_pixels() and depth_bits() go by this granted format, not by the wanted
    // one.
    DescribePixelFormat(dc, format, sizeof got, &got);
    HGLRC context = wglCreateContext(dc);
    if (!context)
        return give_up("cannot create a rendering context");
    if (!wglMakeCurrent(dc, context)) {
        wglDeleteContext(context);
        return give_up("cannot make the rendering context current");
    }
    return std::make_unique<WglContext>(hwnd, dc, context, owns_window, got);
}

} // namespace

// The window stays the caller's; the context borrows its handle and must be destroyed before it.
std::unique_ptr<GlContext> GlContext::for_window(Display& display, Window& window, std::string* error)
{
    HWND hwnd = reinterpret_cast<HWND>(window.native_id());
    if (!hwnd || !IsWindow(hwnd)) {
        if (error)
            *error = "OpenGL on the window: not a Win32 window";
        return nullptr;
    }
    return make_context(hwnd, false, error);
}

std::unique_ptr<GlContext> GlContext::headless(Size size, std::string* error)
{
    // A window never shown: its back buffer is drawn and read like any other.
    static const wchar_t* kClass = [] {
        // Runs once per process, since a class name can be registered once. The returned pointer
        // is to a string literal, so it outlives wc.
        WNDCLASSW wc {};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SaversOffscreenGl";
        RegisterClassW(&wc);
        return wc.lpszClassName;
    }();
    // A popup has no frame, so the client area, and with it size(), matches the requested size.
    HWND hwnd = CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, size.width, size.height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) {
        if (error)
            *error = "cannot create a window for OpenGL: " + error_text(GetLastError());
        return nullptr;
    }
    return make_context(hwnd, true, error);
}

} // namespace platform
