// fullscreen_wm: the least of a window manager, for the window tests under Xvfb: it maps
// and configures windows as asked and carries out _NET_WM_STATE_FULLSCREEN (the screen's
// size, then the size before), as desktop window managers do. It writes "ready" on
// standard output once it manages the screen, and runs until it is killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <map>

namespace {

struct Saved {
    int x, y;
    unsigned width, height;
};

bool wants_fullscreen(Display* display, Window window, Atom state, Atom fullscreen) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, state, 0, 32, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == fullscreen;
    }
    if (data != nullptr) XFree(data);
    return found;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    const auto screen_w = static_cast<unsigned>(DisplayWidth(display, screen));
    const auto screen_h = static_cast<unsigned>(DisplayHeight(display, screen));
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);

    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    const Window self = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    for (Window w : {root, self}) {
        XChangeProperty(display, w, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&self), 1);
    }
    const Atom features[] = {state, fullscreen};
    XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(features), 2);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);

    std::map<Window, Saved> saved;  // the windows made fullscreen, with their size before
    auto set_fullscreen = [&](Window w, bool on) {
        if (on && !saved.contains(w)) {
            Window ignored_root;
            int x = 0, y = 0;
            unsigned width = 0, height = 0, border = 0, depth = 0;
            XGetGeometry(display, w, &ignored_root, &x, &y, &width, &height, &border, &depth);
            saved[w] = {x, y, width, height};
            XMoveResizeWindow(display, w, 0, 0, screen_w, screen_h);
            XChangeProperty(display, w, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&fullscreen), 1);
        } else if (!on && saved.contains(w)) {
            const Saved s = saved[w];
            saved.erase(w);
            XMoveResizeWindow(display, w, s.x, s.y, s.width, s.height);
            XChangeProperty(display, w, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
        }
    };
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            const Window w = event.xmaprequest.window;
            XMapWindow(display, w);
            if (wants_fullscreen(display, w, state, fullscreen)) set_fullscreen(w, true);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& r = event.xconfigurerequest;
            if (saved.contains(r.window)) continue;  // a fullscreen window keeps its size
            XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
            XConfigureWindow(display, r.window, static_cast<unsigned>(r.value_mask), &changes);
        } else if (event.type == ClientMessage && event.xclient.message_type == state) {
            const long* data = event.xclient.data.l;
            if (static_cast<Atom>(data[1]) != fullscreen &&
                static_cast<Atom>(data[2]) != fullscreen)
                continue;
            const Window w = event.xclient.window;
            const bool on = data[0] == 1 || (data[0] == 2 && !saved.contains(w));
            set_fullscreen(w, on);
        }
        XFlush(display);
    }
}
