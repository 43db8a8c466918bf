// What a saver asks about the host around it: another saver's instance claim, the host's
// settings dialog, the screenshot XScreenSaver keeps for its hack.
#include "x11.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

namespace platform::x11 {

bool X11Display::instance_claimed(const std::string& name)
{
    return XGetSelectionOwner(m_display, atom(("_SAVERS_INSTANCE_" + name).c_str())) != None;
}

uintptr_t X11Display::focused_window_titled(const std::string& title)
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    ErrorTrap trap(m_display);
    uintptr_t found = 0;
    // From the focus up to the top-level window, looking at each title.
    for (::Window w = focus; w > PointerRoot && !found;) {
        char* name = nullptr;
        if (XFetchName(m_display, w, &name) && name) {
            if (title == name)
                found = w;
            XFree(name);
        }
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(m_display, w, &root, &parent, &children, &n))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        w = parent;
    }
    return trap.failed() ? 0 : found;
}

Image X11Display::host_screenshot(uintptr_t window, Size size)
{
    // The window or the pixmap may be gone by now: an error here only means "none".
    ErrorTrap trap(m_display);
    Atom property = XInternAtom(m_display, "_SCREENSAVER_SCREENSHOT", True);
    Pixmap shot = None;
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, ::Window(window), property, 0, 1, False, XA_PIXMAP, &type, &format, &count,
                               &after, &data) == Success
            && type == XA_PIXMAP && format == 32 && count == 1)
            shot = static_cast<Pixmap>(reinterpret_cast<unsigned long*>(data)[0]);
        if (data)
            XFree(data);
    }
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (shot == None || !XGetGeometry(m_display, shot, &root, &x, &y, &w, &h, &border, &depth) || trap.failed()
        || depth < 24)
        return {};
    unsigned cw = std::min<unsigned>(w, unsigned(size.width)), ch = std::min<unsigned>(h, unsigned(size.height));
    XImage* image = XGetImage(m_display, shot, 0, 0, cw, ch, AllPlanes, ZPixmap);
    Image out;
    if (image && !trap.failed()) {
        out = Image(size.width, size.height, PixelFormat::Xrgb32);
        for (unsigned row = 0; row < ch; ++row)
            for (unsigned col = 0; col < cw; ++col)
                out.row32(int(row))[col] = uint32_t(XGetPixel(image, int(col), int(row))) & 0xFFFFFF;
    }
    if (image)
        XDestroyImage(image);
    return out;
}

} // namespace platform::x11
