/*
 * Makes full-screen, normal and child windows, draws into them and turns X events into the
 * program's own. make() creates and registers the window, after which handle() gets its events
 * from X11Display::dispatch(). Pixels go from blit() into m_image, which ensure_buffer() puts in
 * shared memory when the server can attach it, and put() sends the covered part; fill() draws on
 * the server directly. A ConfigureNotify changes m_size, and the next blit() replaces the buffer
 * to match. Once X has taken the window away, m_destroyed stops blit() and fill().
 */
#include "x11.h"

#include "../src/blit_target.h"
#include "platform/process.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform::x11 {

namespace {

std::string hex_id(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

void set_error(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// The deepest depth buffer the server offers on a double-buffered RGBA visual.
XVisualInfo* choose_gl_visual(::Display* display, int screen)
{
    // GLX_DEPTH_SIZE is a minimum, so the sizes are tried from the top: where 24 bits is the most
    // on offer, the 32 fails and the 24 succeeds. The caller frees the result with XFree.
    for (int depth : {32, 24, 16}) {
        int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                       GLX_DEPTH_SIZE, depth, None};
        if (XVisualInfo* info = glXChooseVisual(display, screen, attrs))
            return info;
    }
    return nullptr;
}

} // namespace

X11Window::X11Window(X11Display& display, const WindowSpec& window_spec)
    : m_display(display)
    , m_spec(window_spec)
{
}

// Construction only stores the spec; make() does what can fail. When it does, the destructor runs
// on a half-made window, so it tests each resource before freeing it.
std::unique_ptr<X11Window> X11Window::create(X11Display& display, const WindowSpec& window_spec, std::string* error)
{
    auto window = std::unique_ptr<X11Window>(new X11Window(display, window_spec));
    if (!window->make(error))
        return nullptr;
    return window;
}

bool X11Window::make(std::string* error)
{
    ::Display* dpy = m_display.xdisplay();
    ::Window root = m_display.root();
    ::Window parent = root;
    Visual* visual = DefaultVisual(dpy, m_display.screen());
    int depth = DefaultDepth(dpy, m_display.screen());
    XSetWindowAttributes attrs {};
    // The border pixel is set even though the border has no width: left out, it would be copied
    // from the parent, and X refuses that when the depths differ.
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
    attrs.background_pixel = 0;
    attrs.border_pixel = 0;
    Point position;
    Visual* parent_visual = nullptr;
    const long input = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

    switch (m_spec.kind) {
    case WindowKind::FullScreen:
        // The size is that of the whole X screen, across all monitors. override_redirect keeps the
        // window manager from placing or framing the window.
        m_size = m_display.screen_size();
        attrs.override_redirect = True;
        attrs.event_mask = input | ExposureMask | StructureNotifyMask | FocusChangeMask | VisibilityChangeMask;
        mask |= CWOverrideRedirect;
        break;
    case WindowKind::Normal:
        // X refuses a window with a width or height of 0, hence the least size of 1.
        m_size = {std::max(m_spec.size.width, 1), std::max(m_spec.size.height, 1)};
        attrs.event_mask = input | ExposureMask | StructureNotifyMask | FocusChangeMask;
        break;
    case WindowKind::Child: {
        // The host keeps its input: the child asks only for what drawing needs.
        parent = m_spec.parent;
        XWindowAttributes pa {};
        Status ok;
        bool failed;
        {
            ErrorTrap trap(dpy);
            // A parent of 0 is never asked about; it goes straight to the error below. The trap
            // turns an id that no longer exists into the same answer.
            ok = parent ? XGetWindowAttributes(dpy, parent, &pa) : 0;
            failed = trap.failed();
        }
        if (!ok || failed) {
            set_error(error, "window " + hex_id(parent) + " does not exist on this display");
            return false;
        }
        // X allows no drawable window inside an input-only one, so this is told in words before
        // the creation would fail.
        if (pa.c_class == InputOnly) {
            set_error(error, "window " + hex_id(parent) + " cannot be drawn in (it is input-only)");
            return false;
        }
        m_size = {std::max(pa.width, 1), std::max(pa.height, 1)};
        parent_visual = pa.visual;
        // An empty area means the child fills its parent and follows its size, as handle() does on
        // the parent's ConfigureNotify. With an area given, place and size stay fixed.
        if (!m_spec.area.empty()) {
            position = {m_spec.area.x, m_spec.area.y};
            m_size = {m_spec.area.width, m_spec.area.height};
        }
        attrs.event_mask = ExposureMask | StructureNotifyMask;
        if (parent == root) {
            // A child of the root is a top-level window: keep a window manager out of it.
            attrs.override_redirect = True;
            mask |= CWOverrideRedirect;
        }
        {
            ErrorTrap trap(dpy);
            // XSelectInput replaces this program's whole mask on the window, so what it had
            // already selected there is added back. StructureNotifyMask brings the parent's
            // resizes and its end to dispatch(). The parent may vanish just now, hence the trap.
            XSelectInput(dpy, parent, pa.your_event_mask | StructureNotifyMask);
        }
        break;
    }
    }

    if (m_spec.kind == WindowKind::Child && !m_spec.opengl && parent_visual && parent_visual != visual) {
        // A host's window of another visual (an ARGB preview pane, say): a child of our own
        // visual needs its own colormap, then X takes it at any depth inside the host's.
        m_colormap = XCreateColormap(dpy, root, visual, AllocNone);
        attrs.colormap = m_colormap;
        mask |= CWColormap;
    }

    if (m_spec.opengl) {
        XVisualInfo* info = choose_gl_visual(dpy, m_display.screen());
        if (!info) {
            set_error(error, "the X server offers no double-buffered RGBA visual for OpenGL");
            return false;
        }
        // Visual, depth and colormap must agree, or X refuses the window, so all three come from
        // the chosen GLX visual.
        visual = info->visual;
        depth = info->depth;
        XFree(info);
        m_colormap = XCreateColormap(dpy, root, visual, AllocNone);
        attrs.colormap = m_colormap;
        mask |= CWColormap;
    }

    {
        ErrorTrap trap(dpy);
        m_window = XCreateWindow(dpy, parent, position.x, position.y, unsigned(m_size.width), unsigned(m_size.height), 0, depth,
                                 InputOutput, visual, mask, &attrs);
        // Xlib gives out the id before the server has answered, so only the sync in failed() tells
        // whether the window exists.
        if (trap.failed()) {
            set_error(error, "cannot create a window in " + hex_id(parent) + " (X error " +
                          std::to_string(trap.error_code()) + ")");
            // m_window holds an id even now; the flag keeps the destructor from destroying a
            // window that was never made.
            m_destroyed = true;
            return false;
        }
    }
    // Registered before it is mapped, so the first events already find their window.
    m_display.add(m_window, this);
    m_gc = XCreateGC(dpy, m_window, 0, nullptr);

    if (m_spec.kind != WindowKind::Child) {
        // Title and class name stand in for each other when one is empty.
        std::string title = m_spec.title.empty() ? m_spec.class_name : m_spec.title;
        XStoreName(dpy, m_window, title.c_str());
        XChangeProperty(dpy, m_window, m_display.atom("_NET_WM_NAME"), m_display.atom("UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
        std::string cls = m_spec.class_name.empty() ? title : m_spec.class_name;
        XClassHint hint {cls.data(), cls.data()};
        XSetClassHint(dpy, m_window, &hint);
        // Announcing WM_DELETE_WINDOW makes the window manager ask by a ClientMessage when the
        // user closes the window, instead of cutting the connection.
        Atom del = m_display.atom("WM_DELETE_WINDOW");
        XSetWMProtocols(dpy, m_window, &del, 1);
    }

    if (m_spec.kind == WindowKind::FullScreen) {
        m_display.watch_monitors();
        XDefineCursor(dpy, m_window, m_display.invisible_cursor());
        XMapRaised(dpy, m_window);
        // X grants a grab only on a window that is viewable, so the mapping has to reach the
        // server before grab() runs.
        XSync(dpy, False);
        grab();
    } else {
        XMapWindow(dpy, m_window);
        XFlush(dpy);
    }
    return true;
}

void X11Window::grab()
{
    ::Display* dpy = m_display.xdisplay();
    // Another client (a menu, a window manager) may hold a grab for a moment.
    bool keyboard = false, pointer = false;
    // Retries only the grab that is still missing. With 20 attempts and no wait before the first,
    // this blocks for 19 × 50 = 950 ms of sleep at the most, then goes on without.
    for (int attempt = 0; attempt < 20 && !(keyboard && pointer); ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!keyboard)
            keyboard = XGrabKeyboard(dpy, m_window, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!pointer)
            pointer = XGrabPointer(dpy, m_window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, m_display.invisible_cursor(),
                                   CurrentTime) == GrabSuccess;
    }
    if (!keyboard)
        std::fprintf(stderr, "%s: cannot grab the keyboard; going on without\n", program_name().c_str());
    if (!pointer)
        std::fprintf(stderr, "%s: cannot grab the pointer; going on without\n", program_name().c_str());
    {
        // X reports an error when the window is not viewable at that moment; the focus is then
        // simply not taken.
        ErrorTrap trap(dpy);
        XSetInputFocus(dpy, m_window, RevertToPointerRoot, CurrentTime);
    }
}

// Clears m_alive first, which tells a close still waiting from request_close() that the window is
// gone, and leaves the display's map so no event comes here any more. The buffer, GC, window and
// colormap follow, with the window skipped when X has already destroyed it or never made it.
X11Window::~X11Window()
{
    *m_alive = false;
    m_display.remove(this);
    ::Display* dpy = m_display.xdisplay();
    if (m_spec.kind == WindowKind::FullScreen) {
        XUngrabKeyboard(dpy, CurrentTime);
        XUngrabPointer(dpy, CurrentTime);
    }
    free_buffer();
    if (m_gc)
        XFreeGC(dpy, m_gc);
    if (!m_destroyed && m_window) {
        ErrorTrap trap(dpy);
        XDestroyWindow(dpy, m_window);
    }
    if (m_colormap)
        XFreeColormap(dpy, m_colormap);
    XFlush(dpy);
}

void X11Window::free_buffer()
{
    if (!m_image)
        return;
    ::Display* dpy = m_display.xdisplay();
    // The order matters: the server finishes reading, then lets go of the segment, then the image
    // header is freed while m_shm is still valid, and last our own mapping goes. Destroying a
    // shared image leaves its pixels alone, so shmdt has to do that.
    if (m_using_shm) {
        XSync(dpy, False); // the server may still read the segment
        XShmDetach(dpy, &m_shm);
        XDestroyImage(m_image);
        shmdt(m_shm.shmaddr);
    } else {
        XDestroyImage(m_image); // frees the pixels too
    }
    m_image = nullptr;
    m_using_shm = false;
    m_put_pending = false;
}

// Leaves m_image in the window's current size, or null when no usable image can be made. An image
// that already fits is kept; after a resize the old one is freed and the new one doesn't carry
// over its pixels.
void X11Window::ensure_buffer()
{
    if (m_image && m_image->width == m_size.width && m_image->height == m_size.height)
        return;
    free_buffer();
    ::Display* dpy = m_display.xdisplay();
    XWindowAttributes wa {};
    // Visual and depth are asked of the window itself, as an OpenGL window may have others than
    // the screen's default.
    XGetWindowAttributes(dpy, m_window, &wa);
    unsigned w = unsigned(m_size.width), h = unsigned(m_size.height);

    if (m_display.has_shm()) {
        std::memset(&m_shm, 0, sizeof m_shm);
        XImage* image = XShmCreateImage(dpy, wa.visual, unsigned(wa.depth), ZPixmap, nullptr, &m_shm, w, h);
        // The blits write 32-bit words, so an image with any other pixel size is of no use.
        if (image && image->bits_per_pixel == 32) {
            m_shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * h, IPC_CREAT | 0600);
            if (m_shm.shmid >= 0) {
                m_shm.shmaddr = image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
                m_shm.readOnly = False;
                bool attached = false;
                if (m_shm.shmaddr != reinterpret_cast<char*>(-1)) {
                    // A remote server refuses the attach only by a later X error. failed() waits
                    // for it, which also makes sure the server has attached before the segment is
                    // marked for removal.
                    ErrorTrap trap(dpy);
                    attached = XShmAttach(dpy, &m_shm) && !trap.failed();
                }
                shmctl(m_shm.shmid, IPC_RMID, nullptr); // gone once both sides detach
                if (attached) {
                    m_image = image;
                    m_using_shm = true;
                    return;
                }
                if (m_shm.shmaddr != reinterpret_cast<char*>(-1))
                    shmdt(m_shm.shmaddr);
            }
        }
        if (image) {
            // XDestroyImage would pass data to free(), but the address came from shmat, so it is
            // cleared first.
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
    // No shared memory (a remote server): plain XPutImage from our own pixels.
    char* pixels = static_cast<char*>(std::calloc(size_t(w) * h, 4));
    // The pixels come from calloc because XDestroyImage releases them with free(). A 100 × 50
    // window takes 20000 bytes, 400 to a row.
    m_image = XCreateImage(dpy, wa.visual, unsigned(wa.depth), ZPixmap, 0, pixels, w, h, 32, int(w * 4));
    if (!m_image)
        std::free(pixels);
    else if (m_image->bits_per_pixel != 32) {
        XDestroyImage(m_image);
        m_image = nullptr;
    }
}

// Converts and scales src into the window's buffer, then sends only the part of dst that lies
// inside the window. Does nothing once the window is destroyed or when there is no buffer.
void X11Window::blit(const ImageView& image, Rect src, Rect dst, bool smooth)
{
    if (m_destroyed)
        return;
    ensure_buffer();
    if (!m_image)
        return;
    if (m_put_pending) {
        // The server reads the shared segment after the request: wait before rewriting it.
        XSync(m_display.xdisplay(), False);
        m_put_pending = false;
    }
    BlitTarget target {reinterpret_cast<uint32_t*>(m_image->data), m_image->width, m_image->height,
                       m_image->bytes_per_line};
    blit_to(image, src, target, dst, smooth);

    Rect covered = blit_covers(dst, {m_image->width, m_image->height});
    if (!covered.empty())
        put(covered.x, covered.y, covered.width, covered.height);
}

void X11Window::put(int x, int y, int w, int h)
{
    ::Display* dpy = m_display.xdisplay();
    if (m_using_shm) {
        // Source and target positions are the same because the buffer mirrors the window pixel for
        // pixel. The False asks for no completion event, so m_put_pending makes the next blit()
        // wait instead.
        XShmPutImage(dpy, m_window, m_gc, m_image, x, y, x, y, unsigned(w), unsigned(h), False);
        m_put_pending = true;
    } else {
        XPutImage(dpy, m_window, m_gc, m_image, x, y, x, y, unsigned(w), unsigned(h));
    }
    XFlush(dpy);
}

// Paints on the server without touching m_image. The area is clipped first, in long long so that x
// + width can't overflow: x = -5 and width 20 leave columns 0 to 14. Nothing is flushed here, so
// flush() or a later request that flushes sends it.
void X11Window::fill(Rect area, uint32_t rgb)
{
    if (m_destroyed || area.empty())
        return;
    ::Display* dpy = m_display.xdisplay();
    long long x0 = std::max<long long>(area.x, 0), y0 = std::max<long long>(area.y, 0);
    long long x1 = std::min<long long>((long long)area.x + area.width, m_size.width);
    long long y1 = std::min<long long>((long long)area.y + area.height, m_size.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    XSetForeground(dpy, m_gc, rgb & 0xffffff);
    XFillRectangle(dpy, m_window, m_gc, int(x0), int(y0), unsigned(x1 - x0), unsigned(y1 - y0));
}

void X11Window::flush()
{
    XFlush(m_display.xdisplay());
}

Point X11Window::pointer_position() const
{
    return m_display.pointer_position();
}

Point X11Window::screen_origin() const
{
    ::Window child = 0;
    int x = 0, y = 0;
    ErrorTrap trap(m_display.xdisplay());
    // The window may be gone by now; the caller then gets the origin of the screen.
    if (!XTranslateCoordinates(m_display.xdisplay(), m_window, m_display.root(), 0, 0, &x, &y, &child) || trap.failed())
        return {0, 0};
    return {x, y};
}

void X11Window::set_pointer_position(Point screen)
{
    ::Display* dpy = m_display.xdisplay();
    XWarpPointer(dpy, None, m_display.root(), 0, 0, 0, 0, screen.x, screen.y);
    XFlush(dpy);
}

// Queues the Close on the loop rather than delivering it inside the caller. m_alive goes along
// because the window may be destroyed before its turn comes.
void X11Window::request_close()
{
    Event close;
    close.type = EventType::Close;
    deliver_later(m_display.loop(), m_alive, close);
}

void X11Window::monitors_changed()
{
    Event e;
    e.type = EventType::MonitorsChanged;
    deliver(e);
}

// The flag is set before the delivery, so a second DestroyNotify, or one handled while the program
// reacts to the first, brings no second Close.
void X11Window::close_once()
{
    if (m_closed)
        return;
    m_closed = true;
    Event close;
    close.type = EventType::Close;
    deliver(close);
}

// Takes the window's own events and, for a child, the structure events of its parent, so
// ConfigureNotify and DestroyNotify first look at which window is meant.
void X11Window::handle(const XEvent& ev)
{
    Event e;
    switch (ev.type) {
    case Expose:
        e.type = kExposeEvent;
        e.area = {ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height};
        deliver(e);
        break;
    case ConfigureNotify:
        if (ev.xconfigure.window == m_window) {
            Size size {ev.xconfigure.width, ev.xconfigure.height};
            // A move also brings a ConfigureNotify; only a new size counts. m_size is stored
            // before the delivery, so a handler that draws at once gets a buffer of the new size.
            if (size != m_size) {
                m_size = size;
                e.type = EventType::Resize;
                e.size = size;
                deliver(e);
            }
        } else if (m_spec.kind == WindowKind::Child && m_spec.area.empty() && ev.xconfigure.window == m_spec.parent) {
            // Follow the host's window; our own ConfigureNotify then reports the size.
            XResizeWindow(m_display.xdisplay(), m_window, unsigned(std::max(ev.xconfigure.width, 1)),
                          unsigned(std::max(ev.xconfigure.height, 1)));
        }
        break;
    case DestroyNotify:
        if (ev.xdestroywindow.window == m_window || ev.xdestroywindow.window == m_spec.parent) {
            // Our window goes with its parent.
            m_destroyed = true;
            m_display.remove(this);
            close_once();
        }
        break;
    case VisibilityNotify:
        // Another window has come to lie over the saver, so it goes back on top.
        if (m_spec.kind == WindowKind::FullScreen && ev.xvisibility.state != VisibilityUnobscured)
            XRaiseWindow(m_display.xdisplay(), m_window);
        break;
    case MotionNotify:
        e.type = EventType::MouseMove;
        e.position = {ev.xmotion.x, ev.xmotion.y};
        e.screen_position = {ev.xmotion.x_root, ev.xmotion.y_root};
        deliver(e);
        break;
    case ButtonPress:
    case ButtonRelease:
        if (ev.xbutton.button < 1 || ev.xbutton.button > 3)
            break; // the wheel and extra buttons are no buttons here
        // X numbers the left, middle and right buttons 1, 2 and 3, and the number is passed on as
        // it is.
        e.type = ev.type == ButtonPress ? EventType::ButtonDown : EventType::ButtonUp;
        e.button = int(ev.xbutton.button);
        e.position = {ev.xbutton.x, ev.xbutton.y};
        e.screen_position = {ev.xbutton.x_root, ev.xbutton.y_root};
        deliver(e);
        break;
    case KeyPress:
    case KeyRelease: {
        // Works on a copy because XLookupKeysym wants a pointer it could write through. Index 0 is
        // the key without modifiers, so Shift+A arrives as the keysym of "a".
        XKeyEvent key = ev.xkey;
        e.type = ev.type == KeyPress ? EventType::KeyDown : EventType::KeyUp;
        e.key = uint32_t(XLookupKeysym(&key, 0));
        // The state is from before the event: Alt's own press counts as held, as the
        // system key it is.
        e.alt = (ev.xkey.state & Mod1Mask) != 0 ||
            (ev.type == KeyPress && (e.key == XK_Alt_L || e.key == XK_Alt_R || e.key == XK_Meta_L ||
                                     e.key == XK_Meta_R));
        e.position = {ev.xkey.x, ev.xkey.y};
        e.screen_position = {ev.xkey.x_root, ev.xkey.y_root};
        deliver(e);
        break;
    }
    case FocusOut:
        // Grabs move the focus for a moment (ours included): only a real change counts.
        if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab)
            break;
        // With NotifyInferior the focus went to a window inside this one; the other details
        // concern the pointer or the root, not a move to another window.
        if (ev.xfocus.detail == NotifyInferior || ev.xfocus.detail == NotifyPointer ||
            ev.xfocus.detail == NotifyPointerRoot || ev.xfocus.detail == NotifyDetailNone)
            break;
        e.type = EventType::Deactivate;
        deliver(e);
        break;
    case ClientMessage:
        // The window manager's request to close, as announced in make(). It goes out directly and
        // leaves m_closed alone, so a later DestroyNotify still brings its own Close.
        if (ev.xclient.message_type == m_display.atom("WM_PROTOCOLS") &&
            Atom(ev.xclient.data.l[0]) == m_display.atom("WM_DELETE_WINDOW")) {
            e.type = EventType::Close;
            deliver(e);
        }
        break;
    default:
        break;
    }
}

} // namespace platform::x11
