// Shared-memory frames of an X11 window, sent through a display connection of our own.
#include "platform/d3d9/X11ShmPresenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/d3d9/Report.h"

namespace d3d9gl {

struct X11ShmPresenter::Connection {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment = {};
    bool attached = false;

    ~Connection() {
        if (!display)
            return;
        if (attached) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (image) {
            image->data = nullptr; // the segment's, detached below
            XDestroyImage(image);
        }
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment.shmaddr);
        if (gc)
            XFreeGC(display, gc);
        XCloseDisplay(display);
    }
};

namespace {

bool attachFailed = false;

int noteAttachFailure(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

} // namespace

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::open(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    std::unique_ptr<X11ShmPresenter> presenter(new X11ShmPresenter());
    presenter->m_x.reset(new Connection());
    Connection& x = *presenter->m_x;
    // A connection of our own: the completion of our requests is none of SDL's business.
    x.display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!x.display || !XShmQueryExtension(x.display))
        return nullptr;
    x.window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes) || !attributes.visual ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF)
        return nullptr;
    x.image = XShmCreateImage(x.display, attributes.visual, unsigned(attributes.depth), ZPixmap,
                              nullptr, &x.segment, unsigned(width), unsigned(height));
    if (!x.image || x.image->bits_per_pixel != 32 || x.image->byte_order != LSBFirst ||
        x.image->bytes_per_line % 4 != 0)
        return nullptr;
    x.segment.shmid =
        shmget(IPC_PRIVATE, size_t(x.image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (x.segment.shmid < 0)
        return nullptr;
    x.segment.shmaddr = static_cast<char*>(shmat(x.segment.shmid, nullptr, 0));
    if (x.segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(x.segment.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    x.segment.readOnly = False;
    x.image->data = x.segment.shmaddr;
    // A display elsewhere refuses the segment with an error, which must not end the program.
    attachFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteAttachFailure);
    Status attached = XShmAttach(x.display, &x.segment);
    XSync(x.display, False);
    XSetErrorHandler(previous);
    // Gone once both sides let go of it, whatever happens to us.
    shmctl(x.segment.shmid, IPC_RMID, nullptr);
    if (!attached || attachFailed) {
        report("the display shares no memory with us: frames go through the window surface");
        return nullptr;
    }
    x.attached = true;
    x.gc = XCreateGC(x.display, x.window, 0, nullptr);
    if (!x.gc)
        return nullptr;
    presenter->m_pixels = reinterpret_cast<uint32_t*>(x.segment.shmaddr);
    presenter->m_width = width;
    presenter->m_height = height;
    presenter->m_pitchWords = x.image->bytes_per_line / 4;
    return presenter;
}

X11ShmPresenter::~X11ShmPresenter() = default;

uint32_t* X11ShmPresenter::frame() {
    // The display reads the image until it has handled our last request.
    if (m_sent)
        XSync(m_x->display, False);
    m_sent = false;
    return m_pixels;
}

void X11ShmPresenter::show() {
    XShmPutImage(m_x->display, m_x->window, m_x->gc, m_x->image, 0, 0, 0, 0, unsigned(m_width),
                 unsigned(m_height), False);
    XFlush(m_x->display);
    m_sent = true;
}

} // namespace d3d9gl
