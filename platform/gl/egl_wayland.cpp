// OpenGL on a Wayland surface: EGL on a wl_egl_window, sized to the window's pixels.
#include "platform/gl.h"

#include "gl_pixels.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <wayland-egl.h>

namespace platform {

namespace {

// Ties a desktop OpenGL context to a Wayland surface through EGL. The constructor only stores the
// window; start does the work that can fail and leaves the context current, so it has to succeed
// before the other methods are of use. Whatever start made before a failure stays in the members
// for the destructor to free. The window is held by reference and must outlive this object.
class WaylandEglContext final : public GlContext {
public:
    WaylandEglContext(Window& window)
        : m_window(window)
    {
    }
    ~WaylandEglContext() override
    {
        if (m_display == EGL_NO_DISPLAY)
            return;
        // A context that is still current would only be marked for deletion by EGL, so it is let
        // go first. The EGL surface then goes before the wl_egl_window it was made on.
        if (eglGetCurrentContext() == m_context)
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context != EGL_NO_CONTEXT)
            eglDestroyContext(m_display, m_context);
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, m_surface);
        if (m_egl_window)
            wl_egl_window_destroy(m_egl_window);
    }

    bool start(void* display_handle, void* surface_handle, std::string* why)
    {
        auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        m_display = get_display ? get_display(EGL_PLATFORM_WAYLAND_EXT, display_handle, nullptr) : EGL_NO_DISPLAY;
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr)) {
            // Tells the destructor that there is nothing to destroy.
            m_display = EGL_NO_DISPLAY;
            *why = "EGL offers no Wayland display";
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_API)) {
            *why = "EGL offers no desktop OpenGL";
            return false;
        }
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 16,
                                     EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // The colour and depth sizes are minimums, so m_depth may end up above 16. The call can
        // succeed with no match at all, hence the test of count.
        if (!eglChooseConfig(m_display, attributes, &config, 1, &count) || count == 0) {
            *why = "no RGB window config with a depth buffer";
            return false;
        }
        eglGetConfigAttrib(m_display, config, EGL_DEPTH_SIZE, &m_depth);
        m_size = m_window.size();
        m_egl_window = wl_egl_window_create(static_cast<wl_surface*>(surface_handle), m_size.width, m_size.height);
        m_surface = eglCreateWindowSurface(m_display, config, reinterpret_cast<EGLNativeWindowType>(m_egl_window), nullptr);
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, nullptr);
        if (!m_egl_window || m_surface == EGL_NO_SURFACE || m_context == EGL_NO_CONTEXT) {
            *why = "cannot create the EGL surface or context";
            return false;
        }
        if (!make_current()) {
            *why = "cannot make the context current";
            return false;
        }
        // The saver's own timers pace it, not the compositor's frames.
        eglSwapInterval(m_display, 0);
        glViewport(0, 0, m_size.width, m_size.height);
        return true;
    }

    bool make_current() override
    {
        // The bound API is state of the thread, and other code may have changed it since start.
        return eglBindAPI(EGL_OPENGL_API) && eglMakeCurrent(m_display, m_surface, m_surface, m_context);
    }
    void release_current() override { eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    void swap_buffers() override
    {
        // An ordinary window the compositor resized: the next buffer has the new size.
        Size now = m_window.size();
        // m_size is the size last given to the wl_egl_window. Going from 800 x 600 to 1024 x 768
        // resizes it once, and later swaps skip this. The viewport is not touched here, only in
        // start.
        if (now != m_size) {
            m_size = now;
            wl_egl_window_resize(m_egl_window, m_size.width, m_size.height, 0, 0);
        }
        eglSwapBuffers(m_display, m_surface);
    }
    Size size() const override { return m_window.size(); }
    int depth_bits() const override { return m_depth; }
    bool double_buffered() const override { return true; }
    // Reads at the size of the last start or swap, which can differ from size() while a resize
    // waits for the next swap.
    Image read_pixels() override { return read_gl_pixels(m_size); }

private:
    Window& m_window;
    Size m_size;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
    wl_egl_window* m_egl_window = nullptr;
    EGLint m_depth = 0;
};

} // namespace

std::unique_ptr<GlContext> wayland_gl_context(void* display_handle, void* surface_handle, Window& window, std::string* error)
{
    auto gl = std::make_unique<WaylandEglContext>(window);
    std::string why;
    // On failure gl goes out of scope, and its destructor frees what start had made.
    if (!gl->start(display_handle, surface_handle, &why)) {
        if (error)
            *error = "OpenGL on the Wayland surface: " + why;
        return nullptr;
    }
    return gl;
}

} // namespace platform
