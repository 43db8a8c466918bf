/*
 * Runs the scene tests' GL context without a window. The constructor creates it and makes it
 * current, Read() turns the frame into plain colours, and Dump() writes those to a file.
 */
#include "GlHost.h"

#include "platform/gl.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Defined here so that the header needs no GL include; the destructor must stay in this file too,
// where the type is complete.
struct GlHost::Egl {
    std::unique_ptr<platform::GlContext> context;
};

GlHost::GlHost(int width, int height)
    : m_egl(std::make_unique<Egl>())
    , m_width(width)
    , m_height(height)
{
    std::string error;
    m_egl->context = platform::GlContext::headless({width, height}, &error);
    m_ok = m_egl->context && m_egl->context->make_current();
}

GlHost::~GlHost()
{
    if (m_egl->context)
        m_egl->context->release_current();
}

// Needs a context, so ok() must hold first. Pixels outside the image that was read stay 0, and the
// mask drops the top byte.
std::vector<uint32_t> GlHost::Read()
{
    platform::Image image = m_egl->context->read_pixels();
    std::vector<uint32_t> out(size_t(m_width) * m_height);
    for (int y = 0; y < m_height && y < image.height(); ++y)
        for (int x = 0; x < m_width && x < image.width(); ++x)
            out[size_t(y) * m_width + x] = image.row32(y)[x] & 0xFFFFFF;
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
