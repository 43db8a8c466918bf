#pragma once

#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/window.h"

#include <memory>
#include <string>

namespace platform {

// An OpenGL 1.1 context (Mesa): GLX on a window made with WindowSpec::opengl, or EGL
// rendering off-screen for tests, thumbnails and --render.
class GlContext {
public:
    // Null, with the reason in *error, on failure. The new context is current on the
    // calling thread. A window's context must not outlive the Window.
    static std::unique_ptr<GlContext> for_window(Display& display, Window& window, std::string* error);
    static std::unique_ptr<GlContext> headless(Size size, std::string* error);
    virtual ~GlContext() = default;

    virtual bool make_current() = 0;
    virtual void release_current() = 0;
    virtual void swap_buffers() = 0;
    virtual Size size() const = 0;
    virtual int depth_bits() const = 0;
    virtual bool double_buffered() const = 0;
    // The colour buffer last drawn to, as an Xrgb32 image with rows top-down.
    virtual Image read_pixels() = 0;
};

} // namespace platform
