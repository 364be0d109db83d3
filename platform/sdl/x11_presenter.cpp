// The window's pixels through X11 shared memory (MIT-SHM), with completion events.
#include "platform/sdl/x11_presenter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

namespace host::sdl {

struct X11Presenter::Connection {
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completion_type = 0;
    XShmSegmentInfo shm{};
    XImage* image = nullptr;
    bool put_pending = false;  // the server has not yet said it has read the last frame

    ~Connection() {
        if (gc != nullptr) XFreeGC(display, gc);
        if (display != nullptr) XCloseDisplay(display);
    }
};

namespace {

// What the server answers to XShmAttach comes back as an error, not as a reply; the
// default handler would end the program.
bool attach_refused = false;
int note_attach_error(Display*, XErrorEvent*) {
    attach_refused = true;
    return 0;
}

// Pixels as the scaler writes them: 0x00RRGGBB in the machine's own byte order. SDL may
// give its window a DirectColor visual, with a colormap of its own that it keeps the identity.
bool takes_xrgb(const X11Presenter::Connection& x) {
    const Visual& v = *x.visual;
    if ((v.c_class != TrueColor && v.c_class != DirectColor) || (x.depth != 24 && x.depth != 32) ||
        v.red_mask != 0xff0000 || v.green_mask != 0x00ff00 || v.blue_mask != 0x0000ff) {
        return false;
    }
    XImage* probe = XShmCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap,
                                    nullptr, nullptr, 1, 1);
    if (probe == nullptr) return false;
    const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const bool fits = probe->bits_per_pixel == 32 && probe->byte_order == native;
    XDestroyImage(probe);
    return fits;
}

Bool is_completion(Display*, XEvent* event, XPointer connection) {
    return event->type == reinterpret_cast<X11Presenter::Connection*>(connection)->completion_type;
}

}  // namespace

std::unique_ptr<X11Presenter> X11Presenter::attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    // The window must have reached the server before another connection can draw on it.
    XSync(info.info.x11.display, False);
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (x->display == nullptr || !XShmQueryExtension(x->display)) return nullptr;
    x->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x->display, x->window, &attributes) == 0) return nullptr;
    x->visual = attributes.visual;
    x->depth = attributes.depth;
    if (!takes_xrgb(*x)) return nullptr;
    XGCValues values{};
    values.graphics_exposures = False;
    x->gc = XCreateGC(x->display, x->window, GCGraphicsExposures, &values);
    x->completion_type = XShmGetEventBase(x->display) + ShmCompletion;
    return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(x)));
}

X11Presenter::X11Presenter(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

X11Presenter::~X11Presenter() {
    release_image();
}

std::uint32_t* X11Presenter::pixels(int w, int h) {
    Connection& x = *x_;
    if (x.image != nullptr && (x.image->width != w || x.image->height != h)) release_image();
    if (x.image == nullptr) {
        x.image =
            XShmCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, nullptr,
                            &x.shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (x.image == nullptr) return nullptr;
        const auto bytes =
            static_cast<std::size_t>(x.image->bytes_per_line) * static_cast<std::size_t>(h);
        x.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        void* memory = x.shm.shmid < 0 ? nullptr : shmat(x.shm.shmid, nullptr, 0);
        if (memory == nullptr || memory == reinterpret_cast<void*>(-1)) {
            if (x.shm.shmid >= 0) shmctl(x.shm.shmid, IPC_RMID, nullptr);
            forget_image();
            return nullptr;
        }
        x.shm.shmaddr = x.image->data = static_cast<char*>(memory);
        x.shm.readOnly = False;
        attach_refused = false;
        auto* previous = XSetErrorHandler(note_attach_error);
        XShmAttach(x.display, &x.shm);
        XSync(x.display, False);
        XSetErrorHandler(previous);
        // Gone once both sides have let go of it, however the program ends.
        shmctl(x.shm.shmid, IPC_RMID, nullptr);
        if (attach_refused) {  // a server on another machine, say
            forget_image();
            return nullptr;
        }
    }
    // The completion has nearly always arrived by now: one read finds it. Only the server's
    // completions come to this connection; one of an image since released is passed over.
    XEvent event;
    while (x.put_pending) {
        if (!XCheckTypedEvent(x.display, x.completion_type, &event))
            XIfEvent(x.display, &event, is_completion, reinterpret_cast<XPointer>(&x));
        if (reinterpret_cast<XShmCompletionEvent&>(event).shmseg == x.shm.shmseg)
            x.put_pending = false;
    }
    return reinterpret_cast<std::uint32_t*>(x.image->data);
}

int X11Presenter::pitch_px() const {
    return x_->image->bytes_per_line / 4;
}

void X11Presenter::put(int y, int h) {
    Connection& x = *x_;
    XShmPutImage(x.display, x.window, x.gc, x.image, 0, y, 0, y,
                 static_cast<unsigned>(x.image->width), static_cast<unsigned>(h), True);
    XFlush(x.display);
    x.put_pending = true;
}

// The server reads a put before it takes the detach that follows it.
void X11Presenter::release_image() {
    if (x_->image == nullptr) return;
    XShmDetach(x_->display, &x_->shm);
    forget_image();
}

// This side's share of the image: its mapping of the memory and the image itself, whose
// pixels Xlib must not free (they are the shared memory's).
void X11Presenter::forget_image() {
    Connection& x = *x_;
    if (x.image->data != nullptr) shmdt(x.image->data);
    x.image->data = nullptr;
    XDestroyImage(x.image);
    x.image = nullptr;
    x.put_pending = false;
}

}  // namespace host::sdl
