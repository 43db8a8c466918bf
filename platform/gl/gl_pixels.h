#pragma once

#include "platform/image.h"

namespace platform {

// The current context's read buffer as a top-down Xrgb32 image.
Image read_gl_pixels(Size size);

} // namespace platform
