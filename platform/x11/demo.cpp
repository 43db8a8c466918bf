// Tries the X11 backend by hand or from a script: a test picture (an 8-bit image
// stretched, a mirrored copy, a moving square), and every event printed on stdout.
//   platform_x11_demo [--root | --window-id ID | --window] [--seconds N] [--gl]
//                     [--capture OUT.png] [--claim NAME] [--warp X,Y] [--monitors]
#include "platform/host.h"
#include "platform/png.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The names are part of the printed output, so a script that reads it depends on them. A value
// outside the enum prints "?".
const char* name(EventType t)
{
    switch (t) {
    case EventType::MouseMove: return "MouseMove";
    case EventType::ButtonDown: return "ButtonDown";
    case EventType::ButtonUp: return "ButtonUp";
    case EventType::KeyDown: return "KeyDown";
    case EventType::KeyUp: return "KeyUp";
    case EventType::Deactivate: return "Deactivate";
    case EventType::Close: return "Close";
    case EventType::Expose: return "Expose";
    case EventType::Resize: return "Resize";
    case EventType::MonitorsChanged: return "MonitorsChanged";
    }
    return "?";
}

// Builds a 64 by 48 picture whose colours show palette errors and whose arrow shows direction. The
// arrow starts at column 8; its right edge moves from column 39 in row 16 to column 53 in rows 23
// and 24, then back.
Image test_picture()
{
    Image img(64, 48, PixelFormat::Indexed8);
    // Red rises, green falls and blue runs through its range four times: entry 64 is 0x40BF00.
    for (int i = 0; i < 256; ++i)
        img.palette()[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t((i * 4) & 0xff);
    // The index wraps at 256: the last pixel, 63,47, gives 252 + 80 = 332, stored as 76.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.row(y)[x] = uint8_t(x * 4 + (y / 8) * 16);
    // An arrow pointing right, to see mirroring.
    for (int y = 16; y < 32; ++y)
        for (int x = 8; x < 40 + (y < 24 ? y - 16 : 31 - y) * 2; ++x)
            img.row(y)[x] = 255;
    return img;
}

} // namespace

// Exits with 2 for bad arguments, 1 when the display, capture or window fails, 3 when the claim is
// taken, and otherwise with the loop's result.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    // What is left in args goes to the loop below, which refuses words it does not know.
    auto host = take_host_options(args, &error);
    if (!host) {
        std::fprintf(stderr, "platform_x11_demo: %s\n", error.c_str());
        return 2;
    }
    int seconds = 0;
    std::string capture, claim;
    bool gl = false;
    bool list_monitors = false;
    // A negative x means no warp was asked for.
    int warp_x = -1, warp_y = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that needs a value but stands last fails the size test and ends up as an
        // unknown argument.
        if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = std::atoi(args[++i].c_str());
        else if (args[i] == "--capture" && i + 1 < args.size())
            capture = args[++i];
        else if (args[i] == "--claim" && i + 1 < args.size())
            claim = args[++i];
        else if (args[i] == "--warp" && i + 1 < args.size())
            std::sscanf(args[++i].c_str(), "%d,%d", &warp_x, &warp_y);
        else if (args[i] == "--gl")
            gl = true;
        else if (args[i] == "--monitors")
            list_monitors = true;
        else {
            std::fprintf(stderr, "platform_x11_demo: unknown argument %s\n", args[i].c_str());
            return 2;
        }
    }

    auto display = Display::open(&error);
    if (!display) {
        std::fprintf(stderr, "platform_x11_demo: %s\n", error.c_str());
        return 1;
    }
    if (list_monitors) {
        for (const Rect& m : display->monitors())
            std::printf("monitor %d,%d %dx%d\n", m.x, m.y, m.width, m.height);
        return 0;
    }
    // Taken before the demo's own window exists, so that window is not in the shot.
    if (!capture.empty()) {
        Image shot = display->capture_screen({0, 0, 256, 256});
        if (!write_png(capture, shot.view(), &error)) {
            std::fprintf(stderr, "platform_x11_demo: %s\n", error.c_str());
            return 1;
        }
    }

    if (!claim.empty()) {
        bool mine = display->claim_instance(claim);
        std::printf("claim %s %s\n", claim.c_str(), mine ? "held" : "taken");
        // Flushed at once, because stdout into a pipe is buffered and a waiting script would not
        // see the line yet.
        std::fflush(stdout);
        if (!mine)
            return 3;
    }
    WindowSpec window_spec;
    window_spec.kind = WindowKind::FullScreen;
    window_spec.title = "platform demo";
    window_spec.class_name = "platform_x11_demo";
    window_spec.opengl = gl;
    // Full screen is the starting choice; host_window_spec returns the spec that is really used.
    window_spec = host_window_spec(*host, *display, window_spec);
    auto window = display->create_window(window_spec, &error);
    if (!window) {
        std::fprintf(stderr, "platform_x11_demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("window 0x%lx %dx%d\n", window->native_id(), window->size().width, window->size().height);
    std::fflush(stdout);

    Loop& loop = display->loop();
    Image picture = test_picture();
    int frame = 0;
    // The plain picture goes top left and the mirrored one bottom right; the square comes last, on
    // top of both. The size is read on each call, so a resize needs no other handling.
    auto draw = [&] {
        Size s = window->size();
        // Black only where no picture goes, so a screenshot never catches a half-drawn frame.
        int hw = s.width / 2, hh = s.height / 2;
        // Three rectangles cover the rest, odd sizes included. At 101 by 75, hw is 50 and hh 37:
        // the top right is 51 wide, the bottom left 51 wide, and the third fills row 74.
        window->fill({hw, 0, s.width - hw, hh}, 0x000000);
        window->fill({0, hh, s.width - hw, s.height - hh}, 0x000000);
        window->fill({0, 2 * hh, s.width, s.height - 2 * hh}, 0x000000);
        window->blit(picture.view(), {0, 0, 64, 48}, {0, 0, s.width / 2, s.height / 2});
        // The negative width draws leftwards from the last column. At 100 wide it starts at 99 and
        // covers 50 to 99.
        window->blit(picture.view(), {0, 0, 64, 48}, {s.width - 1, s.height / 2, -s.width / 2, s.height / 2}, true);
        // The square moves 8 pixels a frame and starts over at the right edge. The maximum of 1
        // avoids a division by zero when the width is 0.
        int x = (frame * 8) % std::max(s.width, 1);
        window->fill({x, s.height / 2 - 10, 20, 20}, 0xffff00);
        window->flush();
    };
    // The handler and the timers capture main's locals by reference, which holds because
    // loop.run() returns before those locals go.
    window->set_event_handler([&](const Event& e) {
        std::printf("%s", name(e.type));
        switch (e.type) {
        case EventType::MouseMove:
        case EventType::ButtonDown:
        case EventType::ButtonUp:
            std::printf(" %d,%d screen %d,%d button %d", e.position.x, e.position.y, e.screen_position.x,
                        e.screen_position.y, e.button);
            break;
        case EventType::KeyDown:
        case EventType::KeyUp:
            std::printf(" keysym 0x%x alt %d", e.key, e.alt ? 1 : 0);
            break;
        case EventType::Expose:
            std::printf(" %d,%d %dx%d", e.area.x, e.area.y, e.area.width, e.area.height);
            break;
        case EventType::Resize:
            std::printf(" %dx%d", e.size.width, e.size.height);
            break;
        default:
            break;
        }
        std::printf("\n");
        std::fflush(stdout);
        // The whole frame is redrawn, whatever area the event names.
        if (e.type == EventType::Expose || e.type == EventType::Resize)
            draw();
        if (e.type == EventType::Close || (e.type == EventType::KeyDown && e.key == key::Escape))
            loop.quit();
    });
    // The first frame is not left to an Expose event, which may have passed before the handler was
    // set.
    draw();
    loop.start_timer(std::chrono::milliseconds(100), [&] {
        ++frame;
        draw();
    });
    // The position is read back from the window, so the output shows where the pointer really
    // went.
    if (warp_x >= 0) {
        window->set_pointer_position({warp_x, warp_y});
        Point p = window->pointer_position();
        std::printf("pointer %d,%d\n", p.x, p.y);
        std::fflush(stdout);
    }
    // Ends through the Close event, the same path as a user closing the window, rather than by
    // quitting the loop directly.
    if (seconds > 0)
        loop.start_timer(std::chrono::seconds(seconds), [&] { window->request_close(); });
    return loop.run();
}
