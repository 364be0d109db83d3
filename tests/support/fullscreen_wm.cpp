// fullscreen_wm: the least of a window manager, for the window tests under Xvfb: it maps
// and configures windows as asked and carries out _NET_WM_STATE_FULLSCREEN (the screen's
// size, then the size before), as desktop window managers do. It minimises a window on
// WM_CHANGE_STATE to IconicState (xdotool windowminimize): unmapped, WM_STATE Iconic and
// _NET_WM_STATE_HIDDEN; and gives it back on a MapRequest or _NET_ACTIVE_WINDOW (xdotool
// windowmap, windowactivate): mapped, WM_STATE Normal, without _NET_WM_STATE_HIDDEN. It
// writes "ready" on standard output once it manages the screen, and runs until it is
// killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Saved {
    int x, y;
    unsigned width, height;
};

// The atoms of a window's _NET_WM_STATE.
std::vector<Atom> net_state(Display* display, Window window, Atom state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display, window, state, 0, 32, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        const auto* list = reinterpret_cast<const Atom*>(data);
        atoms.assign(list, list + count);
    }
    if (data != nullptr) XFree(data);
    return atoms;
}

bool has_state(Display* display, Window window, Atom state, Atom which) {
    for (Atom atom : net_state(display, window, state))
        if (atom == which) return true;
    return false;
}

// Puts which into the window's _NET_WM_STATE, or takes it out.
void set_state(Display* display, Window window, Atom state, Atom which, bool on) {
    std::vector<Atom> atoms;
    for (Atom atom : net_state(display, window, state))
        if (atom != which) atoms.push_back(atom);
    if (on) atoms.push_back(which);
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

// WM_STATE, as ICCCM has it: the state and no icon window.
void set_wm_state(Display* display, Window window, Atom wm_state, long value) {
    const long data[2] = {value, None};
    XChangeProperty(display, window, wm_state, wm_state, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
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
    const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    const Atom change_state = XInternAtom(display, "WM_CHANGE_STATE", False);

    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    const Window self = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    for (Window w : {root, self}) {
        XChangeProperty(display, w, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&self), 1);
    }
    const Atom features[] = {state, fullscreen, hidden, active};
    XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(features), 4);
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
            set_state(display, w, state, fullscreen, true);
        } else if (!on && saved.contains(w)) {
            const Saved s = saved[w];
            saved.erase(w);
            XMoveResizeWindow(display, w, s.x, s.y, s.width, s.height);
            set_state(display, w, state, fullscreen, false);
        }
    };
    // Shown (mapped, WM_STATE Normal, not hidden), or minimised (the opposite, Iconic).
    auto show = [&](Window w) {
        set_state(display, w, state, hidden, false);
        set_wm_state(display, w, wm_state, NormalState);
        XMapWindow(display, w);
    };
    auto minimise = [&](Window w) {
        set_state(display, w, state, hidden, true);
        set_wm_state(display, w, wm_state, IconicState);
        XUnmapWindow(display, w);
    };
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            const Window w = event.xmaprequest.window;
            show(w);
            if (has_state(display, w, state, fullscreen)) set_fullscreen(w, true);
        } else if (event.type == ClientMessage && event.xclient.message_type == change_state) {
            if (event.xclient.data.l[0] == IconicState) minimise(event.xclient.window);
        } else if (event.type == ClientMessage && event.xclient.message_type == active) {
            const Window w = event.xclient.window;
            show(w);
            XChangeProperty(display, root, active, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&w), 1);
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
