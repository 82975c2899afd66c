// window::Component: the window procedure, the message handler and the components' operations.
#include "window/Component.h"

#include "lang/ObjectLock.h"
#include "platform/modules/modules.h"
#include "window/ComponentGlobals.h"
#include "window/Direct3DGlobals.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/GraphicsWWinDX.h"
#include "window/SleepMode.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace window {

namespace {

// Atomic, so one thread can set it while another reads it without a lock; the paint and
// lost-device handlers test it before they take the frame lock.
std::atomic<bool> closingByte{false};

// Mouse and move messages pack two signed 16-bit coordinates into lParam. The cast to SHORT keeps
// the sign: 0xFFFB must read as -5, not 65531.
int signedLow(LPARAM lParam) {
    return static_cast<SHORT>(LOWORD(lParam));
}

int signedHigh(LPARAM lParam) {
    return static_cast<SHORT>(HIWORD(lParam));
}

// Arrows, F1 to F15 and, on request, Delete become 1000 plus their virtual key, so that they
// cannot be taken for characters: VK_LEFT, 37, gives 1037. A result of 0 means an ordinary key.
int specialKey(int virtualKey, bool withDelete) {
    if ((virtualKey >= VK_LEFT && virtualKey <= VK_DOWN) ||
        (virtualKey >= VK_F1 && virtualKey <= VK_F15) || (withDelete && virtualKey == VK_DELETE))
        return 1000 + virtualKey;
    return 0;
}

} // namespace

void debugLine(const char* format, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 255 characters is cut off, and the line is still terminated.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    OutputDebugStringA(line);
}

// The window that last asked for focus through requestFocus; its WM_DESTROY clears it again.
HWND Component::focusWindow = nullptr;
DWORD Component::mainThreadId = 0;
UINT Component::doubleClickTime = 0;
ATOM Component::windowClassAtom = 0;

// A new component has no window. hwnd is filled in by windowProc while the window is being
// created.
Component::Component()
    : hwnd(nullptr), parent(nullptr), cursor(nullptr), foreground(0xFFFFFFFFu),
      background(0xFF000000u), paintEnabled(true), lastPressTime(0), clickCount(0), buttonsDown(0) {
}

Component::~Component() {
    if (cursor)
        cursor->release();
    cursor = nullptr;
    if (hwnd) {
        HWND window = hwnd;
        // The link from window to component is cut before DestroyWindow, which sends its messages
        // at once. They then go to DefWindowProcA instead of a half-destroyed object, and
        // WM_NCDESTROY cannot release the component a second time.
        SetWindowLongPtrA(window, GWL_USERDATA, 0);
        hwnd = nullptr;
        DestroyWindow(window);
    }
}

bool Component::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Component") == 0 || lang::Object::isInstanceOf(className);
}

bool Component::receive(Event*) {
    return true;
}

void Component::registerWindowClass(HCURSOR classCursor) {
    WNDCLASSA windowClass = {};
    windowClass.style = 0;
    windowClass.lpfnWndProc = &Component::windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = classCursor;
    windowClass.lpszClassName = "TWWND";
    windowClassAtom = RegisterClassA(&windowClass);
}

void Component::unregisterWindowClass() {
    if (windowClassAtom)
        UnregisterClassA("TWWND", GetModuleHandleA(nullptr));
    windowClassAtom = 0;
}

LRESULT CALLBACK Component::windowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window's user data holds its component. It is null before WM_NCCREATE and after
    // WM_NCDESTROY, and messages arriving then get the default handling.
    auto* component = reinterpret_cast<Component*>(GetWindowLongPtrA(window, GWL_USERDATA));
    if (component)
        return component->handleMessage(msg, wParam, lParam);
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // This is the pointer given to CreateWindowExA as its last argument. It travels as void*,
        // so it must have been a Component* when it was passed in.
        component = static_cast<Component*>(create->lpCreateParams);
        if (component) {
            // Stored before CreateWindowExA returns, because WM_CREATE and the first size and move
            // messages already need hwnd.
            component->hwnd = window;
            component->addRef(); // the window's reference
            SetWindowLongPtrA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(component));
        }
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

void Component::setSleepMode(bool sleeping) {
    SleepMode::set(sleeping);
}

void Component::setClosing(bool closing) {
    closingByte = closing;
}

bool Component::isClosing() {
    return closingByte;
}

void Component::setSize(int width, int height) {
    // Only the window is told. The size and bounds fields follow when its WM_SIZE arrives.
    if (hwnd)
        SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void Component::sizeChanged() {}

util::Dimension& Component::getSizeRef() {
    return size;
}

util::Dimension Component::getSize() {
    return util::Dimension(getSizeRef().width, getSizeRef().height);
}

util::Rectangle& Component::getBoundsRef() {
    return bounds;
}

util::Rectangle& Component::getBounds() {
    return getBoundsRef();
}

Component* Component::getParent() {
    return parent;
}

bool Component::mouseDown(Event*, int, int) {
    return false;
}

bool Component::mouseUp(Event*, int, int) {
    return false;
}

bool Component::mouseMove(Event*, int, int) {
    return false;
}

bool Component::mouseDrag(Event*, int, int) {
    return false;
}

// False means not handled, which lets offerKeyDown go on to the parent.
bool Component::keyDown(Event*, int) {
    return false;
}

bool Component::keyUp(Event*, int) {
    return false;
}

void Component::onDispose() {}

void Component::requestFocus() {
    if (!hwnd)
        return;
    focusWindow = hwnd;
    // SetFocus works only for windows of the calling thread and returns the previous focus window,
    // so null can mean failure or that nothing had the focus. In both cases the posted message
    // makes the window's own thread try again.
    if (!SetFocus(hwnd))
        PostMessageA(hwnd, WMP_REQUEST_FOCUS, 0, 0);
}

// Right and bottom edges are outside: with x 10 and width 5, columns 10 to 14 count.
bool Component::contains(int x, int y) {
    return bounds.x <= x && x < bounds.x + bounds.width && bounds.y <= y &&
           y < bounds.y + bounds.height;
}

void Component::paint(Graphics*) {}

void Component::update(Graphics* g) {
    g->setColor(background);
    util::Rectangle& area = getBounds();
    // Only the width and height of the bounds are used: drawing starts at the component's own
    // corner, whatever its position. paint then draws over the cleared background.
    g->fillRect(0, 0, area.width, area.height);
    paint(g);
}

void Component::repaint() {
    // Nothing is drawn here; the area is marked invalid and painted when WM_PAINT arrives.
    if (hwnd)
        InvalidateRect(hwnd, nullptr, TRUE);
}

void Component::eraseBackground(Graphics*) {}

void Component::windowPosChanged() {}

void Component::setVisible(bool visible) {
    ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
}

bool Component::isVisible() {
    return IsWindowVisible(hwnd) != FALSE;
}

bool Component::RestoreDevice() {
    debugLine("Root RestoreDevice\n");
    return true;
}

// True means that drawing may go on. On false, painting is given up and the lost-device handler
// tries again later. There is no device to restore at this level.
bool Component::tryRestoreDevice() {
    return true;
}

void Component::RestoreDeviceIfMainThread() {}

void Component::clearVertexBuffers() {}

bool Component::isDisplayChanged() {
    return false;
}

void Component::setDisplayChanged(bool) {}

void Component::setCursor(Cursor* newCursor) {
    // The new cursor is referenced before the old one is released, so setting the same cursor
    // again cannot free it in between.
    if (newCursor)
        newCursor->addRef();
    if (cursor)
        cursor->release();
    cursor = newCursor;
    if (!hwnd || !cursor)
        return;
    // SetCursor is called directly only on the window's own thread. From another thread a
    // WM_SETCURSOR is posted, whose low word HTCLIENT makes handleMessage apply the stored cursor.
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        SetCursor(cursor->getHandle());
    else
        PostMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                     MAKELONG(HTCLIENT, WM_MOUSEMOVE));
}

void Component::setMousePosition(int x, int y) {
    POINT point = {x, y};
    ClientToScreen(hwnd, &point);
    SetCursorPos(point.x, point.y);
}

util::Point Component::getMousePosition() {
    POINT point = {0, 0};
    GetCursorPos(&point);
    ScreenToClient(hwnd, &point);
    return util::Point(point.x, point.y);
}

bool Component::isMouseInside() {
    util::Point at = getMousePosition();
    return 0 <= at.x && at.x < size.width && 0 <= at.y && at.y < size.height;
}

Graphics* Component::getGraphics() {
    // The parent's call comes first and this window's swap chain is selected after it, so the
    // component's own selection is the last. The caller receives a reference and must release it.
    Graphics* g = parent ? parent->getGraphics() : new GraphicsWWinDX(hwnd);
    if (GraphicsWWinDX* surface = GraphicsWWinDX::of(g))
        surface->selectSwapChain(hwnd);
    return g;
}

void Component::releaseGraphics() {}

void Component::setBackground(const ColorBase& color) {
    background.value = color.value;
}

void Component::setForeground(const ColorBase& color) {
    foreground.value = color.value;
}

ColorWin32 Component::getBackground() {
    return background;
}

ColorWin32 Component::getForeground() {
    return foreground;
}

// parentComponent must not be null and should already have its window, as its handle becomes the
// parent of the new one.
bool Component::create(Component* parentComponent, const util::Rectangle& r) {
    windowClass.get();
    setBackground(parentComponent->getBackground());
    // hwnd is set by WM_NCCREATE inside this call, which is why the result is judged by hwnd.
    // Messages sent during creation still find parent null. Without WS_VISIBLE the child stays
    // hidden until it is shown.
    CreateWindowExA(0, "TWWND", "", WS_CHILD, r.x, r.y, r.width, r.height, parentComponent->hwnd,
                    reinterpret_cast<HMENU>(-1), GetModuleHandleA(nullptr),
                    static_cast<Component*>(this));
    parent = parentComponent;
    return hwnd != nullptr;
}

void Component::sizeMessage(WPARAM, LPARAM lParam) {
    debugLine("WM_SIZE, sizing non-Frame:\n");
    // The client size from the message goes into both size and bounds, keeping the two equal.
    size.width = bounds.width = LOWORD(lParam);
    size.height = bounds.height = HIWORD(lParam);
}

HWND Component::getFrameHandle() {
    return parent ? parent->getFrameHandle() : nullptr;
}

LRESULT Component::defaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT Component::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The component may end its life inside a handler (WM_NCDESTROY drops the window's
    // reference): what runs after such a call uses only this copy.
    HWND window = hwnd;
    // Null for every other component, so the frame-only cases below must test it before use.
    Frame* frame = isInstanceOf("Frame") ? static_cast<Frame*>(this) : nullptr;
    switch (msg) {
    case WM_CREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        bounds = util::Rectangle(create->x, create->y, create->cx, create->cy);
        size = util::Dimension(create->cx, create->cy);
        return DefWindowProcA(window, msg, wParam, lParam);
    }
    case WM_DESTROY:
        if (focusWindow == window)
            focusWindow = nullptr;
        if (frame)
            frame->onDestroy();
        return 0;
    case WM_MOVE:
        bounds.x = signedLow(lParam);
        bounds.y = signedHigh(lParam);
        debugLine("WM_MOVE: (%d, %d)\n", bounds.x, bounds.y);
        return 0;
    case WM_SIZE:
        // A minimised window reports no useful size, so the last one is kept; sizeChanged is
        // called in either case.
        if (!IsIconic(window)) {
            sizeMessage(wParam, lParam);
        } else {
            debugLine("WM_SIZE, iconic\n");
        }
        sizeChanged();
        return 0;
    case WM_ACTIVATE:
        if (frame) {
            bool active = LOWORD(wParam) != 0;
            DWORD mine = 0, other = 0;
            GetWindowThreadProcessId(window, &mine);
            if (lParam)
                GetWindowThreadProcessId(reinterpret_cast<HWND>(lParam), &other);
            // Losing activation to another window of the same process is not reported to the
            // frame. If no other window is named, other stays 0 and the loss is reported.
            if (active || other != mine)
                frame->onActivate(active);
            debugLine("WM_ACTIVATE: active = %d\n", active ? 1 : 0);
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_KILLFOCUS:
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_PAINT:
        return paintMessage(msg, wParam, lParam);
    case WM_CLOSE:
        if (frame)
            frame->onClose();
        return 0;
    case WM_ERASEBKGND:
        debugLine("WM_ERASEBKGND %p\n", static_cast<void*>(window));
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_SETCURSOR:
        if (cursor && LOWORD(lParam) == HTCLIENT) {
            SetCursor(cursor->getHandle());
            // TRUE ends the processing; the default handling could put the class cursor back.
            return TRUE;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_GETMINMAXINFO:
        if (!frame)
            return DefWindowProcA(window, msg, wParam, lParam);
        frame->minMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGING:
        if (frame && frame->windowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)))
            return 0;
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
        windowPosChanged();
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_DISPLAYCHANGE:
        setDisplayChanged(true);
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_NCDESTROY:
        // The order matters: the link and the handle are cleared while the object surely exists,
        // and the release comes last because it may delete it. It balances the addRef made at
        // WM_NCCREATE.
        SetWindowLongPtrA(window, GWL_USERDATA, 0);
        hwnd = nullptr;
        release(); // the window's reference: the component may be gone after this
        return 0;
    case WM_KEYDOWN:
        keyPress(wParam, lParam);
        return 0;
    case WM_KEYUP:
        keyRelease(wParam);
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_CHAR:
        character(wParam, lParam);
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself, so they are masked off before
        // comparing. For a frame that cannot be resized, maximising means going full screen.
        if (frame && (wParam & 0xFFF0) == SC_MAXIMIZE && !frame->resizable) {
            frame->setFullScreen(true, false);
            if (IsIconic(window))
                ShowWindow(window, SW_RESTORE);
            return 0;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_MOUSEMOVE:
        mouseMoveMessage(lParam);
        return 0;
    case WM_MOUSELEAVE:
        mouseLeaveMessage();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        pressMessage(msg, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        releaseMessage(msg, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        captureLost();
        return 0;
    case WM_POWERBROADCAST:
        powerMessage(wParam);
        return DefWindowProcA(window, msg, wParam, lParam);
    case WMP_REQUEST_FOCUS:
        SetFocus(window);
        return 0;
    case WMP_DISPOSE:
        onDispose();
        // DestroyWindow must run on the thread that owns the window, which handling it as a
        // message ensures. The local handle is used because onDispose may change the component.
        DestroyWindow(window);
        return 0;
    case WMP_LOST_DEVICE:
        debugLine("WMP_LOST_DEVICE\n");
        if (!isClosing()) {
            // Restoring takes the same lock as painting, so the two cannot overlap.
            ObjectLock guard(&frameLock());
            if (!tryRestoreDevice()) {
                Sleep(100);
                // The message posts itself again after the pause, which repeats the attempt until
                // the device is back or closing begins.
                PostMessageA(window, WMP_LOST_DEVICE, 0, 0);
            }
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    case WMP_SHOW:
        setVisible(true);
        return DefWindowProcA(window, msg, wParam, lParam);
    default:
        return DefWindowProcA(window, msg, wParam, lParam);
    }
}

// Painting runs under the frame lock and ends in one of three ways: device lost, painted, or
// painting disabled. A closing program skips all of them and leaves the message to the default
// handling.
LRESULT Component::paintMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND window = hwnd;
    debugLine("Start WM_PAINT %p\n", static_cast<void*>(window));
    if (isClosing())
        return DefWindowProcA(window, msg, wParam, lParam);
    ObjectLock guard(&frameLock());
    if (!tryRestoreDevice()) {
        debugLine("WM_PAINT: device lost\n");
        Graphics* g = getGraphics();
        Graphics* p = g->create();
        // create yields a second graphics object for the drawing, so the reference from
        // getGraphics is dropped here. The second one is disposed first and then released.
        g->release();
        // Signals the loss again while the device is still lost.
        if (GraphicsWWinDX* surface = GraphicsWWinDX::of(p))
            surface->testCooperativeLevel(false);
        p->dispose();
        p->release();
        return DefWindowProcA(window, msg, wParam, lParam);
    }
    if (paintEnabled) {
        Graphics* g = getGraphics();
        Graphics* p = g->create();
        g->release();
        if (GraphicsWWinDX* surface = GraphicsWWinDX::of(p))
            surface->selectSwapChain(window);
        update(p);
        p->dispose();
        p->release();
        // Without BeginPaint nothing else marks the area as painted; if it stayed invalid,
        // WM_PAINT would keep coming.
        ValidateRect(window, nullptr);
        return 0;
    }
    debugLine("WM_PAINT: don't show frame\n");
    ValidateRect(window, nullptr);
    return DefWindowProcA(window, msg, wParam, lParam);
}

void Component::offerKeyDown(Event* event, int key) {
    // The event climbs from this component through its parents and stops at the first keyDown that
    // returns true.
    for (Component* c = this; c; c = c->getParent())
        if (c->keyDown(event, key))
            break;
}

void Component::keyPress(WPARAM wParam, LPARAM lParam) {
    Event* event = new Event(this, Event::KEY_PRESS, static_cast<lang::Object*>(this));
    BYTE keys[256];
    GetKeyboardState(keys);
    // Bits 30 and 31 of lParam are clear only for a fresh press. A key already down, as in
    // auto-repeat, gives count 2.
    event->count = (lParam & 0xC0000000) == 0 ? 1 : 2;
    // The high bit of a key's state means it is down. Modifier 1 stands for Control and 2 for
    // Shift.
    if (keys[VK_CONTROL] & 0x80)
        event->modifiers |= 1;
    if (keys[VK_SHIFT] & 0x80)
        event->modifiers |= 2;
    int virtualKey = static_cast<int>(wParam);
    int key = specialKey(virtualKey, true);
    if (!key) {
        bool control = (keys[VK_CONTROL] & 0x80) != 0;
        // Control is removed from the copied state so that ToAscii yields the letter: Ctrl+C gives
        // 'c', 99, instead of control code 3.
        if (control)
            keys[VK_CONTROL] &= 0x7F;
        WORD out = 0;
        int made = ToAscii(static_cast<UINT>(virtualKey), static_cast<UINT>(lParam), keys, &out, 0);
        // Reporting the key here as well would deliver it twice. Dead keys, for which ToAscii
        // returns a negative count, leave by this way too.
        if (!control && made != 0) {
            // The character arrives by WM_CHAR.
            event->release();
            return;
        }
        // Reached with Control held or when the key makes no character; the latter is reported by
        // its virtual key.
        key = made != 0 ? out : virtualKey;
    }
    event->key = key;
    event->when = GetTickCount();
    event->x = virtualKey;
    event->y = static_cast<int>(lParam);
    offerKeyDown(event, key);
    event->release();
}

void Component::keyRelease(WPARAM wParam) {
    Event* event = new Event(this, Event::KEY_RELEASE, static_cast<lang::Object*>(this));
    event->when = GetTickCount();
    int virtualKey = static_cast<int>(wParam);
    int key = specialKey(virtualKey, false);
    event->key = key ? key : virtualKey;
    // A release goes to this component alone and does not climb to the parents as a press does.
    keyUp(event, event->key);
    event->release();
}

void Component::character(WPARAM wParam, LPARAM lParam) {
    Event* event = new Event(this, Event::KEY_PRESS, static_cast<lang::Object*>(this));
    event->when = GetTickCount();
    event->key = static_cast<int>(wParam);
    event->count = (lParam & 0xC0000000) == 0 ? 1 : 2;
    // Control combinations were already delivered by keyPress, so their characters are dropped
    // here.
    if (GetKeyState(VK_CONTROL) < 0) {
        event->release();
        return;
    }
    if (GetKeyState(VK_SHIFT) < 0)
        event->modifiers |= 2;
    offerKeyDown(event, event->key);
    event->release();
}

void Component::mouseMoveMessage(LPARAM lParam) {
    if (GetFocus() != hwnd)
        return;
    // The pointer is over the component: it asks to hear when it goes (once per visit).
    if (!trackingLeave) {
        // A leave request is used up by one WM_MOUSELEAVE, which resets the flag so that the next
        // move asks again. If the request fails, the flag stays false and the next move repeats
        // it.
        TRACKMOUSEEVENT track = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
        trackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    Event* event = new Event(this, Event::MOUSE_MOVE, static_cast<lang::Object*>(this));
    event->x = signedLow(lParam);
    event->y = signedHigh(lParam);
    event->when = GetTickCount();
    // A move with a button held becomes a drag. The left button is tested first, so with both held
    // it counts as a left drag; modifiers 5 mark the right button.
    if (GetKeyState(VK_LBUTTON) < 0) {
        event->id = Event::MOUSE_DRAG;
        mouseDrag(event, event->x, event->y);
    } else if (GetKeyState(VK_RBUTTON) < 0) {
        event->modifiers |= 5;
        event->id = Event::MOUSE_DRAG;
        mouseDrag(event, event->x, event->y);
    } else {
        mouseMove(event, event->x, event->y);
    }
    event->release();
}

// Whatever the pointer was over lets go, as when it moves off to empty space; focus or not,
// a hover that began must end.
void Component::mouseLeaveMessage() {
    trackingLeave = false;
    Event* event = new Event(this, Event::MOUSE_EXIT, static_cast<lang::Object*>(this));
    event->x = Event::OUTSIDE;
    event->y = Event::OUTSIDE;
    event->when = GetTickCount();
    // The exit is delivered through mouseMove with coordinates of OUTSIDE, so a handler needs no
    // separate method for it.
    mouseMove(event, event->x, event->y);
    event->release();
}

void Component::pressMessage(UINT msg, LPARAM lParam) {
    bool left = msg == WM_LBUTTONDOWN;
    if (left) {
        // The size grip of a resizable frame: the last 20 pixels of its bottom-right corner.
        Component* c = this;
        while (c && !c->isInstanceOf("Frame"))
            c = c->getParent();
        if (c) {
            Frame* frame = static_cast<Frame*>(c);
            RECT client;
            if (frame->resizable && GetClientRect(frame->hwnd, &client) &&
                static_cast<int>(LOWORD(lParam)) > client.right - 20 &&
                static_cast<int>(HIWORD(lParam)) > client.bottom - 20) {
                // The press is passed on as one on the frame's bottom-right border, which starts
                // the system's own sizing. The call returns when that ends, and the press does not
                // reach mouseDown.
                SendMessageA(frame->hwnd, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 0);
                frame->sizeChanged();
                return;
            }
        }
    }
    if (GetFocus() != hwnd)
        return;
    Event* event = new Event(this, Event::MOUSE_DOWN, static_cast<lang::Object*>(this));
    // Signed, as for pointer moves: under capture a press may lie left of or above the window.
    event->x = signedLow(lParam);
    event->y = signedHigh(lParam);
    event->when = GetTickCount();
    if (left) {
        if (GetKeyState(VK_CONTROL) < 0)
            event->modifiers |= 1;
        if (GetKeyState(VK_SHIFT) < 0)
            event->modifiers |= 2;
    } else {
        event->modifiers |= 5;
    }
    UINT interval = doubleClickTime ? doubleClickTime : (doubleClickTime = GetDoubleClickTime());
    // Each press is compared with the one before it: with an interval of 500, presses at 1000,
    // 1300 and 1900 count 1, 2 and 1. Both buttons share the count.
    if (event->when - lastPressTime < interval)
        ++clickCount;
    else
        clickCount = 1;
    event->count = clickCount;
    lastPressTime = event->when;
    // Capture lets a child receive the release even when the pointer has left it. A component
    // without a parent does not take it.
    if (parent && GetCapture() != hwnd)
        SetCapture(hwnd);
    // Recorded before the handler runs, so that if capture is lost inside mouseDown, captureLost
    // still sends the matching release.
    buttonsDown |= left ? 1 : 2;
    mouseDown(event, event->x, event->y);
    event->release();
}

void Component::releaseMessage(UINT msg, LPARAM lParam) {
    if (GetFocus() != hwnd)
        return;
    bool left = msg == WM_LBUTTONUP;
    Event* event = new Event(this, Event::MOUSE_UP, static_cast<lang::Object*>(this));
    event->x = signedLow(lParam);
    event->y = signedHigh(lParam);
    event->when = GetTickCount();
    if (!left)
        event->modifiers |= 5;
    // The bit is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; captureLost
    // then finds no button held and sends no second release.
    buttonsDown &= left ? ~1 : ~2;
    mouseUp(event, event->x, event->y);
    // hwnd is tested again because mouseUp may have closed the window. Capture is kept while the
    // other button is still down.
    if (hwnd && GetCapture() == hwnd && buttonsDown == 0)
        ReleaseCapture();
    event->release();
}

void Component::captureLost() {
    if (buttonsDown == 0)
        return;
    // One release per button still held, at the pointer in this window's coordinates.
    POINT at = {0, 0};
    GetCursorPos(&at);
    ScreenToClient(hwnd, &at);
    // The held buttons are copied and cleared before any handler runs, so a further capture change
    // inside mouseUp cannot report them twice.
    int held = buttonsDown;
    buttonsDown = 0;
    if (held & 1) {
        Event* event = new Event(this, Event::MOUSE_UP, static_cast<lang::Object*>(this));
        event->x = at.x;
        event->y = at.y;
        event->when = GetTickCount();
        mouseUp(event, at.x, at.y);
        event->release();
    }
    if (held & 2) {
        Event* event = new Event(this, Event::MOUSE_UP, static_cast<lang::Object*>(this));
        event->x = at.x;
        event->y = at.y;
        event->modifiers = 5;
        event->when = GetTickCount();
        mouseUp(event, at.x, at.y);
        event->release();
    }
}

void Component::powerMessage(WPARAM wParam) {
    debugLine("WM_POWERBROADCAST: wParam = %d\n", static_cast<int>(wParam));
    // A refused suspend is treated like a resume, since both mean that the program goes on
    // running.
    if (wParam == PBT_APMRESUMESUSPEND || wParam == PBT_APMQUERYSUSPENDFAILED) {
        setSleepMode(false);
        Graphics* g = getGraphics();
        if (g)
            g->release();
        // Frame-and-paint before the flag, as painting and the restore take them: the other
        // order could deadlock against a paint.
        ObjectLock frameGuard(&frameLock());
        ObjectLock guard(&lostDeviceFlag.get());
        lostDeviceFlag->lost = true;
        RestoreDeviceIfMainThread();
        if (isInstanceOf("Frame") && static_cast<Frame*>(this)->fullScreen) {
            debugLine("WM_POWERBROADCAST: Setting FullScreen\n");
            // A full-screen frame is placed again after the wake-up, still under both locks.
            static_cast<Frame*>(this)->placeWindow();
        }
    } else if (wParam == PBT_APMSUSPEND) {
        setSleepMode(true);
    }
    debugLine("WM_POWERBROADCAST: wParam = %d\n", static_cast<int>(wParam));
}

} // namespace window
