// An X11 display seen through SDL's own connection: the window manager as it announces itself
// on the root window (a check window that names itself, and the list of the hints it supports),
// the monitors from the RandR extension, and the root window's changes of size.
#include "platform/user/X11Screen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace winuser {

namespace {

// A window manager that went away leaves its check window's number behind: reading from a window
// that is gone is an error to note, never one that ends the program.
bool propertyFailed = false;

int noteError(Display*, XErrorEvent*) {
    propertyFailed = true;
    return 0;
}

// The values of a 32-bit property (windows or atoms).
bool readList(Display* display, Window window, Atom property, Atom type, unsigned long** values,
              unsigned long* count) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    int result = XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType,
                                    &actualFormat, count, &left, &data);
    if (result != Success || actualType != type || actualFormat != 32 || !data) {
        if (data)
            XFree(data);
        return false;
    }
    *values = reinterpret_cast<unsigned long*>(data);
    return true;
}

// The window the manager says it runs as, when that window says the same.
bool managerRuns(Display* display, Window root, Atom check) {
    unsigned long* values = nullptr;
    unsigned long count = 0;
    if (!readList(display, root, check, XA_WINDOW, &values, &count))
        return false;
    const Window manager = count > 0 ? Window(values[0]) : None;
    XFree(values);
    if (manager == None)
        return false;
    XSync(display, False);
    propertyFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteError);
    bool confirmed = readList(display, manager, check, XA_WINDOW, &values, &count);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!confirmed)
        return false;
    confirmed = !propertyFailed && count > 0 && Window(values[0]) == manager;
    XFree(values);
    return confirmed;
}

Display* displayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// Whether the root window's size changes are watched, and whether they are asked for here (and
// so to be given up here).
bool watching = false;
bool askedHere = false;

} // namespace

bool windowManagerTakesFullScreen(SDL_Window* window) {
    Display* display = displayOf(window);
    if (!display)
        return true;
    const Window root = DefaultRootWindow(display);
    // Atoms that were never made were never announced by anyone.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (check == None || supported == None || fullScreen == None ||
        !managerRuns(display, root, check))
        return false;
    unsigned long* atoms = nullptr;
    unsigned long count = 0;
    if (!readList(display, root, supported, XA_ATOM, &atoms, &count))
        return false;
    bool announced = false;
    for (unsigned long i = 0; i < count && !announced; ++i)
        announced = Atom(atoms[i]) == fullScreen;
    XFree(atoms);
    return announced;
}

bool currentMonitorBounds(SDL_Window* window, SDL_Rect* bounds) {
    Display* display = displayOf(window);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    if (!XGetWindowAttributes(display, root, &screen))
        return false;
    *bounds = SDL_Rect{0, 0, screen.width, screen.height};
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return true;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources)
        return true;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    const int centreX = x + width / 2, centreY = y + height / 2;
    // The monitor under the window's centre, else the one nearest to it.
    long long best = -1;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!crtc)
            continue;
        if (crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
            const long long dx =
                std::max<long long>({0, crtc->x - centreX, centreX - (crtc->x + int(crtc->width))});
            const long long dy = std::max<long long>(
                {0, crtc->y - centreY, centreY - (crtc->y + int(crtc->height))});
            const long long distance = dx * dx + dy * dy;
            if (best < 0 || distance < best) {
                best = distance;
                *bounds = SDL_Rect{crtc->x, crtc->y, int(crtc->width), int(crtc->height)};
            }
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return true;
}

void watchScreenSize(SDL_Window* window, bool on) {
    Display* display = displayOf(window);
    if (!display || on == watching)
        return;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes))
        return;
    // What SDL asked for itself stays asked for.
    if (on && !(attributes.your_event_mask & StructureNotifyMask)) {
        XSelectInput(display, root, attributes.your_event_mask | StructureNotifyMask);
        askedHere = true;
    } else if (!on && askedHere) {
        XSelectInput(display, root, attributes.your_event_mask & ~StructureNotifyMask);
        askedHere = false;
    }
    XFlush(display);
    SDL_EventState(SDL_SYSWMEVENT, on ? SDL_ENABLE : SDL_DISABLE);
    watching = on;
}

bool screenSizeChanged(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == ConfigureNotify &&
           x.xconfigure.window == DefaultRootWindow(x.xconfigure.display);
}

} // namespace winuser
