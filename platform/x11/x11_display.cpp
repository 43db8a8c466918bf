/*
 * Opens the X connection, checks that the screen takes 0x00RRGGBB pixels and passes the server's
 * events to the windows on it. open() registers the display as a source of its own loop, for
 * has_pending() and dispatch() to be called from there. dispatch() finds a window by its id in
 * m_windows, and gives a followed parent's structure events to the child windows too. RandR events
 * are taken out first and lead to a comparison of monitor layouts. ErrorTrap and on_x_error()
 * share two globals, through which a request's failure becomes an answer.
 */
#include "x11.h"

#include "open_display.h"

#include "platform/monitors.h"
#include "platform/process.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace x11 {

namespace {

// Xlib calls its error handler with no context, so the trap that is active lives here.
int g_trap_depth = 0;
int g_trap_code = 0;

// With a trap set, only the first error code is kept, since later errors often follow from the
// first. Without one, the first five errors are printed and the rest pass in silence, so a request
// failing on every frame can't flood stderr.
int on_x_error(::Display* display, XErrorEvent* event)
{
    if (g_trap_depth > 0) {
        if (!g_trap_code)
            g_trap_code = event->error_code;
        return 0;
    }
    // Xlib's own handler would end the program; an unexpected error is reported and
    // the saver goes on.
    static int reported = 0;
    if (reported++ < 5) {
        char text[256];
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "%s: X error: %s (request %d.%d)\n", program_name().c_str(), text, event->request_code,
                     event->minor_code);
    }
    return 0;
}

} // namespace

// The sync sends errors of earlier requests to the handler they belong to. Only the outermost trap
// clears the code: going from depth 0 to 1 resets it, from 1 to 2 keeps it. An inner trap
// therefore also reports an error the outer one has already caught.
ErrorTrap::ErrorTrap(::Display* display)
    : m_display(display)
{
    XSync(m_display, False);
    // Another library in the process (FLTK) may have put in its own handler.
    m_saved = XSetErrorHandler(on_x_error);
    if (g_trap_depth++ == 0)
        g_trap_code = 0;
}

ErrorTrap::~ErrorTrap()
{
    // Late errors must come in while the depth still counts this trap; after the decrement they
    // would be printed as unexpected. Traps must end in the reverse order of their making, as each
    // puts back the handler it found.
    XSync(m_display, False);
    --g_trap_depth;
    XSetErrorHandler(m_saved);
}

bool ErrorTrap::failed()
{
    XSync(m_display, False);
    return g_trap_code != 0;
}

int ErrorTrap::error_code() const
{
    return g_trap_code;
}

std::unique_ptr<X11Display> X11Display::open(std::string* error)
{
    ::Display* display = open_display_in_time(error);
    if (!display)
        return nullptr;
    // Stays in place after open(), so errors outside a trap are reported instead of ending the
    // program.
    XSetErrorHandler(on_x_error);

    int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    // Blits write 0x00RRGGBB words straight into the image the server reads.
    if (visual->c_class != TrueColor || (depth != 24 && depth != 32) || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
        if (error)
            *error = "the X screen is not 24-bit true colour (depth " + std::to_string(depth) +
                "); these savers need a TrueColor visual of depth 24 or 32";
        XCloseDisplay(display);
        return nullptr;
    }
    auto d = std::unique_ptr<X11Display>(new X11Display(display));
    // The loop gets a plain pointer to the object that contains it; the destructor takes it out
    // again.
    d->m_loop.add_source(d.get());
    return d;
}

X11Display::X11Display(::Display* display)
    : m_display(display)
    , m_screen(DefaultScreen(display))
    , m_root(RootWindow(display, m_screen))
{
    int major, minor;
    Bool pixmaps;
    // Setting SAVERS_NO_SHM to anything, even to nothing, turns shared memory off, as only its
    // presence is tested. A yes here is not final: ensure_buffer() still has to get the server to
    // attach a segment.
    m_shm = XShmQueryVersion(m_display, &major, &minor, &pixmaps) && !std::getenv("SAVERS_NO_SHM");
    int error_base = 0;
    major = minor = 0;
    // Monitors came with RandR 1.5, so 1.4 counts as no RandR, while 1.5 and 2.0 pass.
    m_randr = XRRQueryExtension(m_display, &m_randr_event_base, &error_base) &&
        XRRQueryVersion(m_display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
}

// Windows keep a reference to this display and use its connection in their own destructors, so
// they must be gone before it. The source leaves the loop first, because fd() and has_pending()
// need an open connection.
X11Display::~X11Display()
{
    m_loop.remove_source(this);
    if (m_invisible)
        XFreeCursor(m_display, m_invisible);
    if (m_claim_owner)
        XDestroyWindow(m_display, m_claim_owner);
    XCloseDisplay(m_display);
}

std::string X11Display::name() const
{
    // ":0" and ":0.0" are one screen to the programs on it.
    std::string name = DisplayString(m_display);
    // Only a dot after the last colon starts a screen number: "a.b:0.0" becomes "a.b:0", while
    // "a.b:0" keeps its dot.
    size_t colon = name.rfind(':');
    size_t dot = name.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon)
        name.erase(dot);
    return name;
}

Size X11Display::screen_size() const
{
    return {DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
}

// Asks RandR and Xinerama separately and leaves the choice to monitor_layout(). A list stays empty
// when its extension is missing or gives no answer, and the screen size goes along as the third
// source.
std::vector<Rect> X11Display::monitors() const
{
    std::vector<Rect> randr, xinerama;
    if (m_randr) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(m_display, m_root, True, &count)) {
            for (int i = 0; i < count; ++i)
                randr.push_back({list[i].x, list[i].y, list[i].width, list[i].height});
            XRRFreeMonitors(list);
        }
    }
    int event_base = 0, error_base = 0;
    if (XineramaQueryExtension(m_display, &event_base, &error_base) && XineramaIsActive(m_display)) {
        int count = 0;
        if (XineramaScreenInfo* heads = XineramaQueryScreens(m_display, &count)) {
            for (int i = 0; i < count; ++i)
                xinerama.push_back({heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
            XFree(heads);
        }
    }
    return monitor_layout(randr, xinerama, screen_size());
}

void X11Display::watch_monitors()
{
    // Each full-screen window calls this, but only the first call does anything. The layout is
    // stored before the notices are selected, so the notice that comes at once finds nothing
    // changed.
    if (m_watching_monitors)
        return;
    m_watching_monitors = true;
    m_watched_monitors = monitors();
    if (m_randr)
        XRRSelectInput(m_display, m_root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

bool X11Display::is_randr_event(const XEvent& event) const
{
    // The server assigns extension events their numbers at run time, hence the base. RRNotify
    // carries both the CRTC and the output changes.
    return m_randr && (event.type == m_randr_event_base + RRScreenChangeNotify ||
                       event.type == m_randr_event_base + RRNotify);
}

void X11Display::on_randr_event(XEvent&)
{
    // Xlib's idea of the screen size stays as it was (no XRRUpdateConfiguration): RandR
    // on a Xinerama server speaks of its first screen only, and would shrink it.
    if (!m_watching_monitors)
        return;
    // Selecting the notices brings one at once, and a mode set several: only a different
    // layout counts.
    std::vector<Rect> now = monitors();
    if (now == m_watched_monitors)
        return;
    m_watched_monitors = now;
    std::vector<X11Window*> full_screen;
    for (auto& [id, window] : m_windows)
        if (window->kind() == WindowKind::FullScreen)
            full_screen.push_back(window);
    for (X11Window* window : full_screen)
        if (find(window->native_id()) == window)
            window->monitors_changed();
}

Point X11Display::pointer_position() const
{
    ::Window root, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    XQueryPointer(m_display, m_root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

std::unique_ptr<platform::Window> X11Display::create_window(const WindowSpec& window_spec, std::string* error)
{
    return X11Window::create(*this, window_spec, error);
}

// Copies the part of the area that lies on the screen and keeps its place in the result. For x =
// -10 and width 100, x0 is 0 and x1 is 90, and the pixels land from column 10 on. An area wholly
// off the screen gives an image of full size with nothing copied in; a failed read gives an empty
// one.
Image X11Display::capture_screen(Rect area)
{
    Image out(area.width, area.height, PixelFormat::Xrgb32);
    if (out.empty())
        return out;
    Size screen = screen_size();
    int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
    // The sum is made in long long, as x + width may not fit an int.
    int x1 = int(std::min<long long>((long long)area.x + area.width, screen.width));
    int y1 = int(std::min<long long>((long long)area.y + area.height, screen.height));
    if (x0 >= x1 || y0 >= y1)
        return out;
    ErrorTrap trap(m_display);
    XImage* shot = XGetImage(m_display, m_root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!shot || trap.failed()) {
        if (shot)
            XDestroyImage(shot);
        return Image(); // unreadable: let the caller fall back rather than show black
    }
    for (int y = 0; y < y1 - y0; ++y) {
        uint32_t* row = out.row32(y0 - area.y + y) + (x0 - area.x);
        if (shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(shot->data + y * shot->bytes_per_line);
            for (int x = 0; x < x1 - x0; ++x)
                row[x] = src[x] & 0xffffff;
        } else {
            // XGetPixel is slower but copes with any pixel size and byte order. The mask clears
            // the top byte, which carries no colour.
            for (int x = 0; x < x1 - x0; ++x)
                row[x] = uint32_t(XGetPixel(shot, x, y)) & 0xffffff;
        }
    }
    XDestroyImage(shot);
    return out;
}

// Uses ownership of an X selection as a lock between programs on one display. The server drops it
// when the owning window goes, so a program that crashes leaves no stale claim. Claiming a name
// this display already holds gives true again.
bool X11Display::claim_instance(const std::string& name)
{
    Atom selection = atom(("_SAVERS_INSTANCE_" + name).c_str());
    if (!m_claim_owner) {
        XSetWindowAttributes attrs {};
        attrs.override_redirect = True;
        m_claim_owner = XCreateWindow(m_display, m_root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                      CopyFromParent, CWOverrideRedirect, &attrs);
    }
    ::Window owner = XGetSelectionOwner(m_display, selection);
    if (owner == m_claim_owner)
        return true;
    if (owner != None)
        return false;
    XSetSelectionOwner(m_display, selection, m_claim_owner, CurrentTime);
    // Two starting at once: only one of them ends up the owner.
    return XGetSelectionOwner(m_display, selection) == m_claim_owner;
}

Cursor X11Display::invisible_cursor()
{
    // The same all-zero bitmap serves as shape and mask, and a zero mask bit draws nothing. The
    // cursor doesn't need the pixmap once it is made. It is kept for later calls and freed with
    // the display.
    if (!m_invisible) {
        char bits = 0;
        Pixmap blank = XCreateBitmapFromData(m_display, m_root, &bits, 1, 1);
        XColor black {};
        m_invisible = XCreatePixmapCursor(m_display, blank, blank, &black, &black, 0, 0);
        XFreePixmap(m_display, blank);
    }
    return m_invisible;
}

Atom X11Display::atom(const char* name)
{
    // False makes the atom when no program has yet, so a name always gives the same atom to
    // everyone on the server.
    return XInternAtom(m_display, name, False);
}

bool X11Display::has_pending()
{
    return XPending(m_display) > 0;
}

void X11Display::dispatch()
{
    // Only what is queued now, and never a blocking read: a handler that pumps may
    // take the rest of the queue meanwhile.
    int budget = XPending(m_display);
    // The budget is fixed at the start, so events that arrive during the handling wait for the
    // next turn and other sources get theirs. With 5 queued and a handler that takes 3 itself, the
    // QueuedAlready test ends the loop before XNextEvent could block.
    while (budget-- > 0 && !m_loop.quitting() && XEventsQueued(m_display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (is_randr_event(event)) {
            on_randr_event(event);
            continue;
        }
        if (X11Window* w = find(event.xany.window))
            w->handle(event);
        if (event.type != ConfigureNotify && event.type != DestroyNotify)
            continue;
        // A parent we follow (a host's window, or one of ours): its own structure
        // events name it in xany.window.
        std::vector<X11Window*> children;
        for (auto& [id, window] : m_windows)
            if (window->parent() == event.xany.window)
                children.push_back(window);
        for (X11Window* child : children)
            if (find(child->native_id()) == child)
                child->handle(event);
    }
}

X11Window* X11Display::find(::Window id) const
{
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second;
}

void X11Display::remove(X11Window* window)
{
    std::erase_if(m_windows, [window](const auto& entry) { return entry.second == window; });
}

} // namespace x11
} // namespace platform
