#pragma once

#include "platform/geometry.h"

#include <cstdint>

namespace platform {

// One key code on every backend: the X keysym numbering, which the Win32 backend
// translates its virtual keys to. Letters and digits are their lower-case ASCII code.
namespace key {
constexpr uint32_t Backspace = 0xff08;
constexpr uint32_t Tab = 0xff09;
constexpr uint32_t Return = 0xff0d;
constexpr uint32_t Escape = 0xff1b;
constexpr uint32_t Left = 0xff51;
constexpr uint32_t Up = 0xff52;
constexpr uint32_t Right = 0xff53;
constexpr uint32_t Down = 0xff54;
constexpr uint32_t F1 = 0xffbe; // F2 to F12 follow
constexpr uint32_t ShiftLeft = 0xffe1;
constexpr uint32_t ShiftRight = 0xffe2;
constexpr uint32_t ControlLeft = 0xffe3;
constexpr uint32_t ControlRight = 0xffe4;
constexpr uint32_t AltLeft = 0xffe9;
constexpr uint32_t AltRight = 0xffea;
} // namespace key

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
    MonitorsChanged, // full-screen windows: a monitor was added, removed or moved
};

struct Event {
    EventType type = EventType::MouseMove;
    Point position;          // MouseMove, ButtonDown, ButtonUp
    Point screen_position;   // MouseMove, ButtonDown, ButtonUp
    int button = 0;          // ButtonDown, ButtonUp
    uint32_t key = 0;        // KeyDown, KeyUp: a code of platform::key
    bool alt = false;        // KeyDown, KeyUp: Alt was held
    Rect area;               // Expose
    Size size;               // Resize
};

} // namespace platform
