// Off-screen OpenGL with EGL over Mesa's software renderer, needing no X server: the
// software device when Mesa lists it, else the surfaceless platform, else the default
// display. A pbuffer of the requested size, or a framebuffer object where pbuffers are
// not offered. Desktop OpenGL, so the fixed-function pipeline of 1.1 is there.
#include "platform/gl.h"
#include "gl_pixels.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Matches whole names in a space-separated list, since strstr alone would also find a name inside
// a longer one. Looking for "EGL_EXT_platform" in "EGL_EXT_platform_device" hits at the start, but
// the character after the match is '_', so the search goes on past it.
bool has_extension(const char* list, const char* name)
{
    // eglQueryString gives null when a query is not supported, so a null list counts as offering
    // nothing and callers can pass its result straight in.
    if (!list)
        return false;
    size_t n = strlen(name);
    for (const char* p = list; (p = strstr(p, name)); p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

// The EGL display is initialised once and kept for the life of the process: displays are
// shared by everyone in the process who asks for the same one, setting up the software
// renderer again costs a tenth of a second, and terminating it unloads the driver.
std::mutex g_display_mutex;
// Guarded by g_display_mutex. EGL_NO_DISPLAY means no attempt has succeeded yet; a failure is not
// remembered, so the next call tries again.
EGLDisplay g_display = EGL_NO_DISPLAY;

// Returns a display that is not yet initialised, or EGL_NO_DISPLAY if an extension, an entry point
// or the software device is absent. shared_display() then moves on to its next choice.
EGLDisplay software_device_display(const char* client_extensions)
{
    if (!has_extension(client_extensions, "EGL_EXT_device_enumeration")
        || !has_extension(client_extensions, "EGL_EXT_platform_device"))
        return EGL_NO_DISPLAY;
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto query_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    auto platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!query_devices || !query_string || !platform_display)
        return EGL_NO_DISPLAY;
    // At most 16 devices are looked at; count comes back as the number actually written.
    EGLDeviceEXT devices[16];
    EGLint count = 0;
    if (!query_devices(16, devices, &count))
        return EGL_NO_DISPLAY;
    for (EGLint i = 0; i < count; ++i) {
        if (has_extension(query_string(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software"))
            return platform_display(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
    }
    return EGL_NO_DISPLAY;
}

EGLDisplay surfaceless_display(const char* client_extensions)
{
    if (!has_extension(client_extensions, "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    auto platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    return platform_display ? platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                            : EGL_NO_DISPLAY;
}

// The config with the deepest depth buffer among those with 8-bit red, green and blue.
EGLConfig choose_config(EGLDisplay display, EGLint surface_type, int* depth)
{
    // Sizes are minimums, so deeper colour can come back too, and the excess computed below is
    // never negative. EGL_SURFACE_TYPE is a mask of required bits: passing 0 requires none and
    // admits configs without pbuffer support.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, surface_type, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 16,
                                 EGL_NONE};
    EGLConfig configs[256];
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, configs, 256, &count) || count == 0)
        return nullptr;
    EGLConfig best = nullptr;
    // Starting at -1 lets the first config win even with a depth of 0, so best_excess is always
    // set from a real config before it is compared.
    int best_depth = -1, best_excess = 0;
    for (EGLint i = 0; i < count; ++i) {
        EGLint d = 0, r = 0, g = 0, b = 0, stencil = 0;
        eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &d);
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(display, configs[i], EGL_STENCIL_SIZE, &stencil);
        // At equal depth the smaller excess wins: 10-10-10 with 8 stencil bits scores 2+2+2+8 = 14
        // and loses to 8-8-8 without stencil, which scores 0. Alpha is not counted.
        int excess = (r - 8) + (g - 8) + (b - 8) + stencil; // prefer plain 8-8-8
        if (d > best_depth || (d == best_depth && excess < best_excess)) {
            best = configs[i];
            best_depth = d;
            best_excess = excess;
        }
    }
    *depth = best_depth;
    return best;
}

// The lock is held through initialisation, so threads arriving together wait and then share one
// display.
EGLDisplay shared_display()
{
    std::lock_guard lock(g_display_mutex);
    if (g_display != EGL_NO_DISPLAY)
        return g_display;
    // Asking without a display yields the client extensions. Where that is unsupported the result
    // is null, the first two attempts drop out and the default display is tried.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    for (int attempt = 0; attempt < 3 && g_display == EGL_NO_DISPLAY; ++attempt) {
        EGLDisplay display = attempt == 0 ? software_device_display(client)
            : attempt == 1                ? surfaceless_display(client)
                                          : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        // A display counts only once eglInitialize succeeds; one that is found but fails to
        // initialise leaves g_display unset and the loop continues.
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            g_display = display;
    }
    return g_display;
}

// Owns one context and its drawing target: either m_surface is a pbuffer and m_fbo is 0, or
// m_surface is EGL_NO_SURFACE and m_fbo holds the image. The display is borrowed from
// shared_display() and is never terminated here.
class EglContext final : public GlContext {
public:
    // Also runs on half-built objects when create() fails, so each handle is checked before it is
    // released.
    ~EglContext() override
    {
        if (m_context != EGL_NO_CONTEXT) {
            // GL objects can only be deleted with their context current. A nonzero m_fbo implies
            // the delete functions were found, because make_framebuffer() checks them all before
            // generating anything.
            if (m_fbo && make_current()) {
                m_delete_framebuffers(1, &m_fbo);
                m_delete_renderbuffers(2, m_renderbuffers);
            }
            // EGL puts off destroying a context that is still current, so it is unbound from this
            // thread first.
            if (eglGetCurrentContext() == m_context)
                eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
        }
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, m_surface);
    }

    static std::unique_ptr<GlContext> create(Size size, std::string* error)
    {
        auto fail = [&](std::string why) -> std::unique_ptr<GlContext> {
            if (error)
                *error = "headless OpenGL: " + why;
            return nullptr;
        };
        if (size.width <= 0 || size.height <= 0 || size.width > 16384 || size.height > 16384)
            return fail("size " + std::to_string(size.width) + "x" + std::to_string(size.height) + " is out of range");

        // From here on, every early return destroys gl, and its destructor releases whatever was
        // made so far.
        std::unique_ptr<EglContext> gl(new EglContext(size));
        gl->m_display = shared_display();
        if (gl->m_display == EGL_NO_DISPLAY)
            return fail("no EGL display can be initialised");
        // The thread's bound API decides what eglCreateContext makes, and EGL's default is OpenGL
        // ES, so this has to come first.
        if (!eglBindAPI(EGL_OPENGL_API))
            return fail("EGL offers no desktop OpenGL");

        EGLConfig config = choose_config(gl->m_display, EGL_PBUFFER_BIT, &gl->m_depth);
        if (config) {
            const EGLint pbuffer[] = {EGL_WIDTH, size.width, EGL_HEIGHT, size.height, EGL_NONE};
            gl->m_surface = eglCreatePbufferSurface(gl->m_display, config, pbuffer);
        }
        // Reached both when no config supports pbuffers and when creating the pbuffer failed.
        // Without a surface, make_current() binds the context to EGL_NO_SURFACE, which needs the
        // extension checked here.
        if (gl->m_surface == EGL_NO_SURFACE) {
            if (!has_extension(eglQueryString(gl->m_display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
                return fail("neither pbuffers nor surfaceless contexts are offered");
            config = choose_config(gl->m_display, 0, &gl->m_depth);
            if (!config)
                return fail("no RGB config with a depth buffer");
        }
        // No attributes means no version or core profile is requested, which keeps the
        // fixed-function pipeline available.
        gl->m_context = eglCreateContext(gl->m_display, config, EGL_NO_CONTEXT, nullptr);
        if (gl->m_context == EGL_NO_CONTEXT)
            return fail("cannot create a context");
        // make_framebuffer() and glViewport need a current context. On success it stays current on
        // the calling thread.
        if (!gl->make_current())
            return fail("cannot make the context current");
        if (gl->m_surface == EGL_NO_SURFACE && !gl->make_framebuffer())
            return fail("cannot make a framebuffer object");
        // GL takes its initial viewport from the first surface bound, and the framebuffer path has
        // none, so it is set explicitly.
        glViewport(0, 0, size.width, size.height);
        return gl;
    }

    bool make_current() override
    {
        // The bound API is per thread, and eglMakeCurrent goes by it.
        if (!eglBindAPI(EGL_OPENGL_API) || !eglMakeCurrent(m_display, m_surface, m_surface, m_context))
            return false;
        // Points drawing back at the off-screen image if the caller had bound another framebuffer.
        // During create() m_fbo is still 0 on the first call, so the unset function pointer is not
        // used.
        if (m_fbo)
            m_bind_framebuffer(GL_FRAMEBUFFER, m_fbo);
        return true;
    }
    // Acts on the calling thread only. A context can be current on just one thread at a time, so
    // release it here before making it current on another.
    void release_current() override { eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    void swap_buffers() override
    {
        // EGL can only swap a surface; with a framebuffer object there is nothing to swap, so
        // queued commands are just flushed.
        if (m_surface != EGL_NO_SURFACE)
            eglSwapBuffers(m_display, m_surface);
        else
            glFlush();
    }
    Size size() const override { return m_size; }
    int depth_bits() const override { return m_depth; }
    bool double_buffered() const override { return false; }
    Image read_pixels() override { return read_gl_pixels(m_size); }

private:
    explicit EglContext(Size size)
        : m_size(size)
    {
    }

    // Needs the context current, and leaves the new framebuffer bound. If it fails after
    // generating objects, m_fbo is already set and the destructor deletes them.
    bool make_framebuffer()
    {
        m_gen_framebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        m_bind_framebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        m_delete_framebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
        auto gen_renderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
        auto bind_renderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
        auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
        auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
        auto status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
        m_delete_renderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(eglGetProcAddress("glDeleteRenderbuffers"));
        if (!m_gen_framebuffers || !m_bind_framebuffer || !m_delete_framebuffers || !gen_renderbuffers
            || !bind_renderbuffer || !storage || !attach || !status || !m_delete_renderbuffers)
            return false;
        m_gen_framebuffers(1, &m_fbo);
        m_bind_framebuffer(GL_FRAMEBUFFER, m_fbo);
        gen_renderbuffers(2, m_renderbuffers);
        bind_renderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
        storage(GL_RENDERBUFFER, GL_RGBA8, m_size.width, m_size.height);
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
        bind_renderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
        storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_size.width, m_size.height);
        attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffers[1]);
        // Replaces the depth of the chosen config, which no longer matters: a config with 16 bits
        // still reports 24 here, since drawing goes to the renderbuffer.
        m_depth = 24;
        // Draw and read buffer choices are stored in the framebuffer object, so rebinding it in
        // make_current() brings them back.
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    Size m_size;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
    int m_depth = 0;
    GLuint m_fbo = 0;
    // Colour first, then depth.
    GLuint m_renderbuffers[2] = {};
    // These pointers are filled in only by make_framebuffer() and stay null when a pbuffer is
    // used, so calls through them must depend on m_fbo.
    PFNGLGENFRAMEBUFFERSPROC m_gen_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC m_bind_framebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC m_delete_framebuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC m_delete_renderbuffers = nullptr;
};

} // namespace

// Returns null on failure, with the reason in error if that is not null; on success error is left
// untouched.
std::unique_ptr<GlContext> GlContext::headless(Size size, std::string* error)
{
    return EglContext::create(size, error);
}

} // namespace platform
