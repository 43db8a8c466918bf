/* A plain window standing in for a host (a preview area, XScreenSaver's window) that a
 * saver is told to draw into. Usage: hostwin WIDTH HEIGHT. Runs until killed. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    int width = argc > 1 ? atoi(argv[1]) : 320, height = argc > 2 ? atoi(argv[2]) : 240;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "hostwin: cannot open the display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                        WhitePixel(display, screen), 0x404040);
    XStoreName(display, window, "e2e host window");
    XMapWindow(display, window);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
