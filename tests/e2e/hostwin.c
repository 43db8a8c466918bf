/* A plain window standing in for a host (a preview area, XScreenSaver's window) that a
 * saver is told to draw into. Usage: hostwin WIDTH HEIGHT [argb]. With argb the window has
 * a 32-bit visual with alpha, not the screen's default (as a toolkit's preview pane may).
 * Runs until killed. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    int width = argc > 1 ? atoi(argv[1]) : 320, height = argc > 2 ? atoi(argv[2]) : 240;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "hostwin: cannot open the display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    Window window;
    if (argc > 3 && strcmp(argv[3], "argb") == 0) {
        XVisualInfo info;
        if (!XMatchVisualInfo(display, screen, 32, TrueColor, &info)) {
            fprintf(stderr, "hostwin: the server has no 32-bit TrueColor visual\n");
            return 1;
        }
        XSetWindowAttributes attrs;
        attrs.colormap = XCreateColormap(display, RootWindow(display, screen), info.visual, AllocNone);
        attrs.border_pixel = 0;
        attrs.background_pixel = 0xff404040;
        window = XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 32, InputOutput,
                               info.visual, CWColormap | CWBorderPixel | CWBackPixel, &attrs);
    } else {
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                     WhitePixel(display, screen), 0x404040);
    }
    XStoreName(display, window, "e2e host window");
    XMapWindow(display, window);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
