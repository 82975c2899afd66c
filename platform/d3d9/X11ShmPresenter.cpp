// Shared-memory frames of an X11 window, sent through a display connection of our own.
#include "platform/d3d9/X11ShmPresenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <set>

#include "platform/d3d9/Report.h"

namespace d3d9gl {

namespace {

// One image in a segment of shared memory attached on both sides.
struct SharedImage {
    XImage* image = nullptr;
    XShmSegmentInfo segment = {};
    bool attached = false;

    void release(Display* display) {
        if (attached)
            XShmDetach(display, &segment);
        if (image) {
            image->data = nullptr; // the segment's, detached below
            XDestroyImage(image);
        }
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment.shmaddr);
    }
};

// Errors on our own connections (a segment refused, an image sent to a window just destroyed)
// are noted, never fatal; those of other connections go to the handler there was before.
std::set<Display*> ownDisplays;
XErrorHandler otherHandler = nullptr;
bool attachFailed = false;

int noteOwnError(Display* display, XErrorEvent* error) {
    if (ownDisplays.count(display)) {
        attachFailed = true;
        return 0;
    }
    return otherHandler ? otherHandler(display, error) : 0;
}

void ownErrorsNoted(Display* display) {
    static bool installed = false;
    if (!installed) {
        otherHandler = XSetErrorHandler(noteOwnError);
        installed = true;
    }
    ownDisplays.insert(display);
}

// An image of the visual in a new segment, attached on the display's side too; false when the
// display refuses it (a display elsewhere does, with an error that must not end the program).
bool makeSharedImage(Display* display, const XWindowAttributes& attributes, int width, int height,
                     SharedImage* made) {
    made->image = XShmCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap,
                                  nullptr, &made->segment, unsigned(width), unsigned(height));
    if (!made->image || made->image->bits_per_pixel != 32 || made->image->byte_order != LSBFirst ||
        made->image->bytes_per_line % 4 != 0)
        return false;
    made->segment.shmid =
        shmget(IPC_PRIVATE, size_t(made->image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (made->segment.shmid < 0)
        return false;
    made->segment.shmaddr = static_cast<char*>(shmat(made->segment.shmid, nullptr, 0));
    if (made->segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(made->segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    made->segment.readOnly = False;
    made->image->data = made->segment.shmaddr;
    attachFailed = false;
    Status attached = XShmAttach(display, &made->segment);
    XSync(display, False);
    // Gone once both sides let go of it, whatever happens to us.
    shmctl(made->segment.shmid, IPC_RMID, nullptr);
    made->attached = attached && !attachFailed;
    return made->attached;
}

} // namespace

struct X11ShmPresenter::Connection {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int completionEvent = 0;
    SharedImage images[2];

    ~Connection() {
        if (!display)
            return;
        for (SharedImage& image : images)
            image.release(display);
        if (gc)
            XFreeGC(display, gc);
        XCloseDisplay(display);
        ownDisplays.erase(display);
    }
};

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::open(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    std::unique_ptr<X11ShmPresenter> presenter(new X11ShmPresenter());
    presenter->m_x.reset(new Connection());
    Connection& x = *presenter->m_x;
    // A connection of our own: the completion events of our images are none of SDL's business.
    x.display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!x.display)
        return nullptr;
    ownErrorsNoted(x.display);
    if (!XShmQueryExtension(x.display))
        return nullptr;
    x.window = info.info.x11.window;
    x.completionEvent = XShmGetEventBase(x.display) + ShmCompletion;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes) || !attributes.visual ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF)
        return nullptr;
    for (SharedImage& image : x.images)
        if (!makeSharedImage(x.display, attributes, width, height, &image)) {
            report("the display shares no memory with us: frames go through the window surface");
            return nullptr;
        }
    x.gc = XCreateGC(x.display, x.window, 0, nullptr);
    if (!x.gc)
        return nullptr;
    for (int i = 0; i < 2; ++i)
        presenter->m_pixels[i] = reinterpret_cast<uint32_t*>(x.images[i].segment.shmaddr);
    presenter->m_width = width;
    presenter->m_height = height;
    presenter->m_pitchWords = x.images[0].image->bytes_per_line / 4;
    return presenter;
}

X11ShmPresenter::~X11ShmPresenter() = default;

void X11ShmPresenter::collectCompletions(int waitFor) {
    Display* display = m_x->display;
    auto note = [this](const XEvent& event) {
        const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
        for (int i = 0; i < 2; ++i)
            if (completion.shmseg == m_x->images[i].segment.shmseg)
                m_sent[i] = false;
    };
    XEvent event;
    // The display is read only while the image asked for is still out (each read is a system
    // call); then what came with its completion is taken from what was read.
    while (waitFor >= 0 && m_sent[waitFor]) {
        if (!XCheckTypedEvent(display, m_x->completionEvent, &event))
            XIfEvent(
                display, &event,
                [](Display*, XEvent* candidate, XPointer type) {
                    return candidate->type == *reinterpret_cast<int*>(type) ? True : False;
                },
                reinterpret_cast<XPointer>(&m_x->completionEvent));
        note(event);
    }
    while (XEventsQueued(display, QueuedAlready) > 0 &&
           XCheckTypedEvent(display, m_x->completionEvent, &event))
        note(event);
}

uint32_t* X11ShmPresenter::frame() {
    // The display reads an image until it says it has copied it.
    collectCompletions(m_next);
    return m_pixels[m_next];
}

void X11ShmPresenter::show(const std::vector<RECT>* changed) {
    XImage* image = m_x->images[m_next].image;
    std::vector<RECT> areas;
    if (changed) {
        for (const RECT& r : *changed)
            if (r.left < r.right && r.top < r.bottom)
                areas.push_back(r);
    } else {
        areas.push_back(RECT{0, 0, m_width, m_height});
    }
    for (size_t i = 0; i < areas.size(); ++i) {
        const RECT& r = areas[i];
        // The display copies requests in order: the completion of the last one says that it
        // is done with the whole image.
        XShmPutImage(m_x->display, m_x->window, m_x->gc, image, int(r.left), int(r.top),
                     int(r.left), int(r.top), unsigned(r.right - r.left),
                     unsigned(r.bottom - r.top), i + 1 == areas.size() ? True : False);
    }
    XFlush(m_x->display);
    m_sent[m_next] = !areas.empty();
    m_holdsEarlier[m_next] = true;
    m_missing[m_next].clear();
    const int other = 1 - m_next;
    if (changed)
        m_missing[other].insert(m_missing[other].end(), changed->begin(), changed->end());
    else
        m_holdsEarlier[other] = false;
    m_shown = m_next;
    m_next = other;
}

} // namespace d3d9gl
