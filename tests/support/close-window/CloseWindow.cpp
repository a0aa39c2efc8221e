// Asks an X window to close as a window manager's close button does: a WM_DELETE_WINDOW message under
// WM_PROTOCOLS, which the program answers as the person clicking it. The real-display scenarios run with
// no window manager, and xdotool can only destroy a window, which no program gets to answer.
// Usage: quorvelle-close-window WINDOW (the id xdotool prints)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
    if (argc != 2 || !*argv[1] || *end || window == 0) {
        std::fputs("usage: quorvelle-close-window WINDOW\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("quorvelle-close-window: no X display (DISPLAY is not set or not reachable)\n", stderr);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
