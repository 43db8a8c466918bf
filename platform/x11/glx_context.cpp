// OpenGL on an X window through GLX. The window was made with WindowSpec::opengl, so its
// visual is a GLX one (double-buffered RGBA, deepest depth buffer); the context is made
// for exactly that visual.
#include "platform/gl.h"
#include "../gl/gl_pixels.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__.
// Either one selects the real keep_gl_driver_loaded() below.
#define PLATFORM_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_LEAK_CHECKED 1
#endif
#ifdef PLATFORM_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#include <string_view>
#endif

namespace platform {

namespace {

#ifdef PLATFORM_LEAK_CHECKED
// Mesa unloads its DRI driver when the display closes; the leak checker then cannot name
// the driver's own leaks, and so cannot suppress them. Leak-checked builds keep it loaded.
void keep_gl_driver_loaded()
{
    // Walks the loaded libraries; returning 0 from the callback goes on to the next. RTLD_NOLOAD
    // loads nothing new, it only reaches a driver already in memory, and RTLD_NODELETE pins that
    // one.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void keep_gl_driver_loaded() {}
#endif

// Catches the X errors of a few requests about a window id from outside (it may be gone)
// without ending the process, as Xlib's default handler would.
class ErrorTrap {
public:
    // Xlib has one error handler for the whole process, so the mutex is held for the trap's whole
    // life. It isn't recursive: a second trap on the same thread would wait for itself. The first
    // XSync lets errors of earlier requests reach the earlier handler.
    explicit ErrorTrap(::Display* display)
        : m_display(display)
        , m_lock(s_mutex)
    {
        XSync(m_display, False);
        s_failed = false;
        m_previous = XSetErrorHandler(handler);
    }
    ~ErrorTrap()
    {
        // Errors arrive late, so the sync brings them in while this handler is still set. The lock
        // is released only after the old handler is back.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    bool failed()
    {
        XSync(m_display, False);
        return s_failed;
    }

private:
    static int handler(::Display*, XErrorEvent*)
    {
        s_failed = true;
        return 0;
    }
    ::Display* m_display;
    std::lock_guard<std::mutex> m_lock;
    int (*m_previous)(::Display*, XErrorEvent*) = nullptr;
    static inline std::mutex s_mutex;
    static inline bool s_failed = false;
};

// Owns the GLX context but only refers to the window and the display connection, so both must
// outlive it: size() asks the window, and the destructor still talks to the display.
class GlxContext final : public GlContext {
public:
    GlxContext(::Display* display, Window& window, GLXContext context, bool double_buffered, int depth)
        : m_display(display)
        , m_window(window)
        , m_xid(window.native_id())
        , m_context(context)
        , m_double(double_buffered)
        , m_depth(depth)
    {
    }
    ~GlxContext() override
    {
        // GLX puts off destroying a context that is current, so it is released first if this
        // thread has it.
        if (glXGetCurrentContext() == m_context)
            glXMakeCurrent(m_display, None, nullptr);
        glXDestroyContext(m_display, m_context);
    }

    bool make_current() override { return glXMakeCurrent(m_display, m_xid, m_context); }
    void release_current() override { glXMakeCurrent(m_display, None, nullptr); }
    void swap_buffers() override
    {
        if (m_double)
            glXSwapBuffers(m_display, m_xid);
        else
            glFlush();
    }
    Size size() const override { return m_window.size(); }
    int depth_bits() const override { return m_depth; }
    bool double_buffered() const override { return m_double; }
    Image read_pixels() override
    {
        // Reads from the buffer that drawing goes to, so a frame can be read before it is swapped.
        // The context must be current.
        GLint draw_buffer = GL_BACK;
        glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
        glReadBuffer(GLenum(draw_buffer));
        return read_gl_pixels(size());
    }

private:
    ::Display* m_display;
    Window& m_window;
    ::Window m_xid;
    GLXContext m_context;
    bool m_double;
    int m_depth;
};

} // namespace

// Sends a Wayland window to its own maker, otherwise looks up the X window's visual, checks it and
// makes a context for it. The context comes back already current on the calling thread; on failure
// the result is null and *error, if given, says why.
std::unique_ptr<GlContext> GlContext::for_window(Display& display, Window& window, std::string* error)
{
    auto fail = [&](std::string why) -> std::unique_ptr<GlContext> {
        if (error)
            *error = "OpenGL on the window: " + why;
        return nullptr;
    };
    if (void* surface = window.native_surface())
        return wayland_gl_context(display.native_display(), surface, window, error);
    auto* x = static_cast<::Display*>(display.native_display());
    ::Window xid = window.native_id();
    if (!x || !xid)
        return fail("not an X window (headless windows use GlContext::headless)");

    XVisualInfo* visual = nullptr;
    {
        // The trap covers only the requests about the window id and ends with this block, before
        // any GLX call.
        ErrorTrap trap(x);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x, xid, &attributes) || trap.failed())
            return fail("the window is gone");
        XVisualInfo wanted {};
        // The attributes give only a Visual, while GLX wants an XVisualInfo, so it is looked up by
        // visual id and screen. The list is Xlib's and needs XFree on each way out.
        wanted.visualid = XVisualIDFromVisual(attributes.visual);
        wanted.screen = XScreenNumberOfScreen(attributes.screen);
        int count = 0;
        visual = XGetVisualInfo(x, VisualIDMask | VisualScreenMask, &wanted, &count);
    }
    if (!visual)
        return fail("the window's visual is unknown");
    // A failing glXGetConfig leaves its value at 0, so a server without GLX ends in the refusal
    // below.
    int use_gl = 0, rgba = 0, double_buffered = 0, depth = 0;
    glXGetConfig(x, visual, GLX_USE_GL, &use_gl);
    glXGetConfig(x, visual, GLX_RGBA, &rgba);
    glXGetConfig(x, visual, GLX_DOUBLEBUFFER, &double_buffered);
    glXGetConfig(x, visual, GLX_DEPTH_SIZE, &depth);
    if (!use_gl || !rgba) {
        XFree(visual);
        return fail("the window's visual has no RGBA OpenGL (make it with WindowSpec::opengl)");
    }
    // Direct rendering is tried first, then a context that goes through the X server.
    GLXContext context = glXCreateContext(x, visual, nullptr, True);
    if (!context)
        context = glXCreateContext(x, visual, nullptr, False);
    XFree(visual);
    if (!context)
        return fail("glXCreateContext failed");
    // From here the object owns the context, so a failing make_current() destroys it on return.
    auto gl = std::make_unique<GlxContext>(x, window, context, double_buffered != 0, depth);
    if (!gl->make_current())
        return fail("glXMakeCurrent failed");
    // Done after make_current(), when the driver has been loaded and can be found.
    keep_gl_driver_loaded();
    glViewport(0, 0, gl->size().width, gl->size().height);
    return gl;
}

} // namespace platform
