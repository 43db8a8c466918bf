#pragma once

#include "platform/geometry.h"

#include <cstdint>

namespace platform {

enum class EventType {
    MouseMove,   // position: window coordinates; screen_position: screen coordinates
    ButtonDown,  // button: 1 left, 2 middle, 3 right
    ButtonUp,
    KeyDown,     // every key, Alt and other system keys included
    KeyUp,
    Deactivate,  // the window lost the focus or the activation
    Close,       // the window manager or request_close() asked the window to close
    Expose,      // part of the window must be drawn again
    Resize,      // size: the new client size
};

struct Event {
    EventType type = EventType::MouseMove;
    Point position;          // MouseMove, ButtonDown, ButtonUp
    Point screen_position;   // MouseMove, ButtonDown, ButtonUp
    int button = 0;          // ButtonDown, ButtonUp
    uint32_t keysym = 0;     // KeyDown, KeyUp: the X keysym (XK_Escape is 0xff1b)
    bool alt = false;        // KeyDown, KeyUp: Alt was held
    Rect area;               // Expose
    Size size;               // Resize
};

} // namespace platform
