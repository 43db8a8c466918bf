// A GLX context on a window of the X11 backend: the visual is double-buffered with a
// depth buffer, drawing reads back, and the picture stays on screen for a screenshot
// until the given number of milliseconds (default 3000) has passed.
#include "platform/gl.h"
#include "platform/loop.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

int failed(const std::string& why)
{
    fprintf(stderr, "glx_check: %s\n", why.c_str());
    return 1;
}

void draw()
{
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(0, 1, 0);
    glEnd();
}

} // namespace

int main(int argc, char** argv)
{
    int linger_ms = argc > 1 ? atoi(argv[1]) : 3000;
    std::string error;
    auto display = Display::open(&error);
    if (!display)
        return failed(error);

    // A window without a GL visual is refused with a reason, not a crash.
    auto headless = Display::open_headless({320, 240});
    WindowSpec plain;
    plain.kind = WindowKind::Normal;
    auto memory_window = headless->create_window(plain, &error);
    if (!memory_window)
        return failed("headless window: " + error);
    if (GlContext::for_window(*headless, *memory_window, &error))
        return failed("a headless window got a GLX context");

    WindowSpec window_spec;
    window_spec.kind = WindowKind::Normal;
    window_spec.size = {160, 120};
    window_spec.title = "glx check";
    window_spec.class_name = "glx_check";
    window_spec.opengl = true;
    auto window = display->create_window(window_spec, &error);
    if (!window)
        return failed(error);
    auto gl = GlContext::for_window(*display, *window, &error);
    if (!gl)
        return failed(error);
    if (!gl->double_buffered())
        return failed("the visual is not double-buffered");
    if (gl->depth_bits() < 16)
        return failed("depth buffer of " + std::to_string(gl->depth_bits()) + " bits");
    if (gl->size() != Size {160, 120})
        return failed("context size differs from the window's");

    draw();
    Image back = gl->read_pixels();
    uint32_t centre = back.row32(60)[80], corner = back.row32(2)[2];
    if (centre != 0xff0000u || (corner & 0xf0f0f0u) != 0x4080b0u) {
        char text[80];
        snprintf(text, sizeof text, "read back centre %06x, corner %06x", centre, corner);
        return failed(text);
    }
    gl->swap_buffers();
    window->set_event_handler([&](const Event& event) {
        if (event.type == EventType::Expose) {
            draw();
            gl->swap_buffers();
        }
        if (event.type == EventType::Close)
            display->loop().quit(0);
    });
    display->loop().start_timer(std::chrono::milliseconds(linger_ms), [&] { display->loop().quit(0); });
    display->loop().run();
    printf("glx ok: depth %d bits\n", gl->depth_bits());
    return 0;
}
