#include "Instance.h"

#include "resources.h"

#include <X11/Xlib.h>

#include <cstring>
#include <string>

SaverInstance::~SaverInstance()
{
    if (m_display)
        XCloseDisplay(static_cast<::Display*>(m_display));
}

bool SaverInstance::Acquire(bool claim)
{
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return true; // the saver itself will report the missing display
    std::string name = std::string("_SAVER_") + res::kSaverClass;
    Atom selection = XInternAtom(dpy, name.c_str(), False);
    // the server serialises this: between two savers starting together one wins
    XGrabServer(dpy);
    bool free = XGetSelectionOwner(dpy, selection) == None;
    if (free && claim) {
        ::Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(dpy, selection, w, CurrentTime);
        free = XGetSelectionOwner(dpy, selection) == w;
        m_window = w;
    }
    XUngrabServer(dpy);
    XSync(dpy, False);
    if (claim && free) {
        m_display = dpy;
        return true;
    }
    XCloseDisplay(dpy);
    return free;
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

