#pragma once

#include "platform/geometry.h"
#include "platform/window.h"

#include <memory>
#include <string>

#include <vector>

namespace platform {

// The monitors a full-screen saver draws one view on each of, in screen coordinates.
//
// Monitors that share any pixel (mirrored ones, or one that overlaps another) count as one
// monitor: the smallest rectangle holding them all. Parts beyond the screen are cut off,
// and what is left empty is dropped. The result runs left to right by x, then top to
// bottom by y; an empty list becomes the whole screen.
std::vector<Rect> arrange_monitors(const std::vector<Rect>& reported, Size screen);

// The layout from what the server reports: its RandR 1.5 monitors, or its Xinerama heads
// when those cover more of the screen (a server that joins several X screens with Xinerama
// tells RandR about the first one only). The whole screen when neither reports any.
std::vector<Rect> monitor_layout(const std::vector<Rect>& randr, const std::vector<Rect>& xinerama, Size screen);

// The views of a full-screen window, one per monitor of the display: children of the
// window, each covering its monitor, black, taking no input of their own (it reaches the
// window). None with one monitor, where the window is its own view, and none for the
// other kinds of window (their host chose where they draw). When a child cannot be made,
// none either, with a line on stderr: the window is then the one view, across the screen.
std::vector<std::unique_ptr<Window>> create_monitor_views(Display& display, const Window& window, bool opengl);

} // namespace platform
