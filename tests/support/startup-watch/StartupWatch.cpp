// Watches the root window as a launcher and a window manager do, for the real-display scenarios that
// have neither: prints each startup-notification message that arrives (joined from its 20-byte pieces)
// as "startup: MESSAGE", and each request to activate a window as "activate: WINDOW TIME", one a line,
// until it has watched for SECONDS. "watching" comes first, once the root window is selected.
// Usage: quorvelle-startup-watch SECONDS
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/select.h>

int main(int argc, char** argv) {
    const int seconds = argc == 2 ? std::atoi(argv[1]) : 0;
    if (seconds <= 0) {
        std::fputs("usage: quorvelle-startup-watch SECONDS\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("quorvelle-startup-watch: no X display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask | SubstructureNotifyMask);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    const Atom activate = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XSync(display, False);
    std::puts("watching");
    std::fflush(stdout);

    std::map<Window, std::string> pieces;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const int connection = ConnectionNumber(display);
    while (std::chrono::steady_clock::now() < end) {
        if (!XPending(display)) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(connection, &readable);
            timeval wait{0, 100000};
            select(connection + 1, &readable, nullptr, nullptr, &wait);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage)
            continue;
        const XClientMessageEvent& message = event.xclient;
        if (message.message_type == activate && message.format == 32) {
            std::printf("activate: 0x%lx %lu\n", message.window,
                        static_cast<unsigned long>(message.data.l[1]));
        } else if ((message.message_type == begin || message.message_type == more) && message.format == 8) {
            std::string& text = pieces[message.window];
            if (message.message_type == begin)
                text.clear();
            for (int index = 0; index < 20; ++index) {
                if (message.data.b[index] == '\0') {
                    std::printf("startup: %s\n", text.c_str());
                    text.clear();
                    break;
                }
                text += message.data.b[index];
            }
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
