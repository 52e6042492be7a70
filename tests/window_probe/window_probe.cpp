// A small X client for the window test: finds a top-level window by its name and either writes what
// it shows as a binary PPM picture or asks it to close, as a window manager's close button does.
//
//   window_probe shot NAME FILE     exit 0 when written, 2 when no such window is shown yet
//   window_probe close NAME         exit 0 when asked, 2 when no such window
//
// A NAME "pid:N" stands for the window of the program with process number N (its _NET_WM_PID), for
// tests that run several games on one server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The process number a window names as its owner's, 0 when it names none.
long WindowPid(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    long pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left,
                           &data) == Success &&
        data != nullptr) {
        if (items == 1 && format == 32) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

bool Matches(Display* display, Window window, const char* name) {
    if (std::strncmp(name, "pid:", 4) == 0) return WindowPid(display, window) == std::atol(name + 4);
    char* title = nullptr;
    if (!XFetchName(display, window, &title) || title == nullptr) return false;
    const bool match = std::strcmp(title, name) == 0;
    XFree(title);
    return match;
}

Window FindWindow(Display* display, Window window, const char* name) {
    if (Matches(display, window, name)) return window;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = FindWindow(display, children[i], name);
    if (children != nullptr) XFree(children);
    return found;
}

bool Shot(Display* display, Window window, const char* file) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    FILE* out = std::fopen(file, "wb");
    if (out == nullptr) {
        XDestroyImage(image);
        return false;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>((pixel & image->red_mask) >> 16),
                                          static_cast<unsigned char>((pixel & image->green_mask) >> 8),
                                          static_cast<unsigned char>(pixel & image->blue_mask)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    std::fclose(out);
    XDestroyImage(image);
    return true;
}

void Close(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 1;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const std::string command = argv[1];
    const Window window = FindWindow(display, DefaultRootWindow(display), argv[2]);
    int code = 2;
    if (window != 0 && command == "shot" && argc == 4) code = Shot(display, window, argv[3]) ? 0 : 2;
    if (window != 0 && command == "close") {
        Close(display, window);
        code = 0;
    }
    XCloseDisplay(display);
    return code;
}
