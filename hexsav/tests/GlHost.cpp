#include "GlHost.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct GlHost::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

GlHost::GlHost(int width, int height)
    : m_egl(std::make_unique<Egl>())
    , m_width(width)
    , m_height(height)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return;
    Egl& e = *m_egl;
    e.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (e.display == EGL_NO_DISPLAY || !eglInitialize(e.display, nullptr, nullptr))
        return;
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                              EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                              EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    if (!eglChooseConfig(e.display, attribs, &config, 1, &n) || n < 1)
        return;
    eglBindAPI(EGL_OPENGL_API);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    e.surface = eglCreatePbufferSurface(e.display, config, size);
    e.context = eglCreateContext(e.display, config, EGL_NO_CONTEXT, nullptr);
    if (e.surface == EGL_NO_SURFACE || e.context == EGL_NO_CONTEXT)
        return;
    m_ok = eglMakeCurrent(e.display, e.surface, e.surface, e.context);
}

GlHost::~GlHost()
{
    Egl& e = *m_egl;
    if (e.display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (e.context != EGL_NO_CONTEXT)
        eglDestroyContext(e.display, e.context);
    if (e.surface != EGL_NO_SURFACE)
        eglDestroySurface(e.display, e.surface);
    eglTerminate(e.display);
}

std::vector<uint32_t> GlHost::Read()
{
    std::vector<uint8_t> rgba(size_t(m_width) * m_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> out(size_t(m_width) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const uint8_t* p = &rgba[(size_t(m_height - 1 - y) * m_width + x) * 4];
            out[size_t(y) * m_width + x] = uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
        }
    return out;
}

void GlHost::Dump(const char* name)
{
    const char* dir = std::getenv("HEXSAV_TEST_DUMP");
    if (!dir)
        return;
    std::vector<uint32_t> px = Read();
    std::string path = std::string(dir) + "/" + name + ".ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6 %d %d 255\n", m_width, m_height);
    for (uint32_t p : px) {
        unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}
