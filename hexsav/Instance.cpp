/*
 * Asks the X server about things outside the process: whether a named selection has an owner,
 * whether a window with a given title holds the focus, and which pixmap a window's screenshot
 * property names. Each function opens its own connection to the default display and closes it
 * before returning, so none depends on another having run. A display that cannot be opened gives
 * the same answer as nothing found. The screenshot reader also swaps the process-wide X error
 * handler and puts the old one back.
 */
#include "Instance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <string>

bool SaverInstanceRunning(const std::string& name)
{
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false; // the saver itself will report the missing display
    Atom selection = XInternAtom(dpy, ("_SAVERS_INSTANCE_" + name).c_str(), False);
    // The server drops a selection when its owner's connection ends, so a saver that crashed does
    // not count as running.
    bool running = XGetSelectionOwner(dpy, selection) != None;
    XCloseDisplay(dpy);
    return running;
}

// The host's display settings dialog, when it is the window in front: the options
// dialog then stays above it.
unsigned long DisplayPropertiesParent()
{
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 0;
    ::Window focus = 0;
    int revert = 0;
    // The focus can come back as None or PointerRoot, which are not windows; the loop condition
    // skips both.
    XGetInputFocus(dpy, &focus, &revert);
    unsigned long found = 0;
    // walk up from the focus to the top-level window and look at its title
    for (::Window w = focus; w > PointerRoot && !found;) {
        char* name = nullptr;
        if (XFetchName(dpy, w, &name) && name) {
            if (std::strcmp(name, "Display Properties") == 0)
                found = w;
            XFree(name);
        }
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        w = parent;
    }
    XCloseDisplay(dpy);
    return found;
}


namespace {

bool g_xError = false;
// Xlib's default handler ends the process on an error such as a bad window; this one only leaves a
// mark for HostScreenshot to test.
int NoteXError(::Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

} // namespace

std::vector<uint32_t> HostScreenshot(unsigned long window, int size)
{
    std::vector<uint32_t> pixels;
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return pixels;
    // the window or the pixmap may be gone by now: an error here only means "none"
    XSync(dpy, False);
    g_xError = false;
    auto oldHandler = XSetErrorHandler(NoteXError);
    Atom property = XInternAtom(dpy, "_SCREENSAVER_SCREENSHOT", True);
    Pixmap shot = None;
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Xlib hands over format 32 items as unsigned long even where that is 64 bits wide, hence
        // the cast below.
        if (XGetWindowProperty(dpy, window, property, 0, 1, False, XA_PIXMAP, &type, &format, &count, &after, &data)
                == Success
            && type == XA_PIXMAP && format == 32 && count == 1)
            shot = static_cast<Pixmap>(reinterpret_cast<unsigned long*>(data)[0]);
        if (data)
            XFree(data);
    }
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (shot != None && XGetGeometry(dpy, shot, &root, &x, &y, &w, &h, &border, &depth) && !g_xError && depth >= 24) {
        unsigned cw = std::min<unsigned>(w, unsigned(size)), ch = std::min<unsigned>(h, unsigned(size));
        XImage* image = XGetImage(dpy, shot, 0, 0, cw, ch, AllPlanes, ZPixmap);
        // Errors arrive asynchronously; the sync brings them in before the flag is tested.
        XSync(dpy, False);
        if (image && !g_xError) {
            pixels.assign(size_t(size) * size, 0);
            for (unsigned row = 0; row < ch; ++row)
                for (unsigned col = 0; col < cw; ++col)
                    pixels[size_t(row) * size + col] = uint32_t(XGetPixel(image, int(col), int(row))) & 0xFFFFFF;
        }
        if (image)
            XDestroyImage(image);
    }
    // Late errors must still reach NoteXError, so the queue is emptied before the old handler
    // returns.
    XSync(dpy, False);
    XSetErrorHandler(oldHandler);
    XCloseDisplay(dpy);
    return pixels;
}
