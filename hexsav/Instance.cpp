#include "Instance.h"

#include <X11/Xlib.h>

#include <cstring>
#include <string>

bool SaverInstanceRunning(const std::string& name)
{
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false; // the saver itself will report the missing display
    Atom selection = XInternAtom(dpy, ("_SAVERS_INSTANCE_" + name).c_str(), False);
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

