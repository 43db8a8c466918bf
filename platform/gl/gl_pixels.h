#pragma once

#include "platform/gl.h"
#include "platform/image.h"

#include <memory>
#include <string>

namespace platform {

// The current context's read buffer as a top-down Xrgb32 image.
Image read_gl_pixels(Size size);

// EGL on the Wayland surface of `window` (egl_wayland.cpp); current when made.
class Window;
std::unique_ptr<GlContext> wayland_gl_context(void* wl_display, void* wl_surface, Window& window, std::string* error);

} // namespace platform
