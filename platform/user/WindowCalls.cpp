// Window classes, creation and destruction with Windows' message order, placement, styles, titles,
// coordinates and message boxes.
#include "platform/user/Backend.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTable.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"

#include "platform/kernel/kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Implements the Win32 window calls over two layers: a WindowTable that holds a record per handle,
// and a backend that owns the native window of a top-level one. A call usually copies the record
// out, sends messages, and looks the record up again, because a window procedure may change or
// destroy the window while it handles a message. Bounds in a record are the client rectangle,
// relative to the parent's client area for a child, and outer rectangles are worked out from the
// styles when needed. Creation, showing and SetWindowPos change the table first and then tell the
// procedure what came of it. Window classes and the message box hook live here as well, each under
// its own mutex.
std::mutex boxHookLock;
// Guarded by boxHookLock. While it is empty, MessageBoxA goes to the error output and the backend
// instead.
winuser::MessageBoxHook boxHook;

// One registered class. The name is kept as the caller spelled it, while the table's key is the
// folded form; info.lpszClassName of the table's entry points into name, so it is good only as
// long as that entry stays.
struct WindowClass {
    WNDCLASSA info;
    std::string name;
    ATOM atom;
};

// Guards both the class table and nextAtom. It is not recursive, so a function that calls
// findClass must not hold it at the time.
std::mutex classLock;
std::map<std::string, WindowClass>& classes() {
    // Allocated once and not freed, so the table can still be used by code that runs while static
    // objects are being destroyed at exit.
    static auto* table = new std::map<std::string, WindowClass>();
    return *table;
}
// The first class gets 0xC000, the next 0xC001. Unregistering a class does not hand its atom back.
ATOM nextAtom = 0xC000;

// Class names compare without regard to case, as the system's do.
std::string foldName(const char* name) {
    std::string folded = name;
    // Lowers the copy in place, so the caller's text is untouched.
    CharLowerA(&folded[0]);
    return folded;
}

// Looks a class up by name or by atom and copies the entry out, so the caller can go on using it
// after the lock is released. The pointer info.lpszClassName inside the copy still refers to the
// table's own text, however.
bool findClass(LPCSTR name, WindowClass* found) {
    std::lock_guard<std::mutex> guard(classLock);
    // Null also passes IS_INTRESOURCE, so without this test it would be looked up as atom 0.
    if (!name)
        return false;
    for (auto& entry : classes()) {
        // A class can be named by the atom RegisterClassA returned, carried in the low word of the
        // pointer; such a value must not be read as a string, so the choice comes before foldName.
        bool match = IS_INTRESOURCE(name) ? entry.second.atom == LOWORD(name)
                                          : entry.first == foldName(name);
        if (match) {
            *found = entry.second;
            return true;
        }
    }
    return false;
}

// Goes from the ANSI code page to UTF-16 and from there to UTF-8, since Windows offers no direct
// conversion between the two byte encodings.
std::string toUtf8(const std::string& text) {
    if (text.empty())
        return text;
    // A length of -1 makes the conversions count the terminating zero. "abc" gives a size of 4,
    // and the extra zero is taken off the result at the end.
    int wide = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring units(wide, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &units[0], wide);
    int size = WideCharToMultiByte(CP_UTF8, 0, units.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, units.c_str(), -1, &utf8[0], size, nullptr, nullptr);
    if (!utf8.empty() && utf8.back() == '\0')
        utf8.pop_back();
    return utf8;
}

bool onOwnThread(const winuser::WindowRecord& record) {
    return record.thread == std::this_thread::get_id();
}

// The outer rectangle, frame and caption included, grown from the client bounds the record keeps.
// FALSE says there is no menu bar, and clientRectOf must say the same for the two to stay inverse.
RECT windowRectOf(const winuser::WindowRecord& record) {
    RECT rect = record.bounds;
    AdjustWindowRectEx(&rect, record.style, FALSE, record.exStyle);
    return rect;
}

// The client rectangle inside a window rectangle: the inverse of AdjustWindowRectEx.
RECT clientRectOf(const RECT& window, DWORD style, DWORD exStyle) {
    // Growing an empty rectangle yields the bare frame widths. If that gives {-4, -23, 4, 4}, a
    // window of {100, 100, 300, 250} has the client {104, 123, 296, 246}.
    RECT grown = {0, 0, 0, 0};
    AdjustWindowRectEx(&grown, style, FALSE, exStyle);
    RECT client = {window.left - grown.left, window.top - grown.top, window.right - grown.right,
                   window.bottom - grown.bottom};
    // A window smaller than its own frame would come out inverted; it gets an empty client
    // instead, anchored at the left and top.
    if (client.right < client.left)
        client.right = client.left;
    if (client.bottom < client.top)
        client.bottom = client.top;
    return client;
}

// Passes the record's client bounds and full-screen state to the backend. The record is read
// afresh, so the table has to be updated before this is called. Children have no native window and
// are passed over.
void placeNative(HWND window) {
    winuser::WindowRecord record;
    if (winuser::WindowTable::instance().find(window, &record) && record.nativeWindow)
        winuser::backend().placeWindow(record.nativeWindow, record.bounds, record.fullScreen);
}

// Windows activates a top-level window when it is shown (unless told not to).
void activateShown(HWND window) {
    // Sends a made-up activation through deliverRawEvent, the same entry that raw events use,
    // rather than setting the active window here. Children are left out because only top-level
    // windows are activated.
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record) || record.parent)
        return;
    winuser::RawEvent event;
    event.kind = winuser::RawEvent::Activate;
    event.window = window;
    event.down = true;
    winuser::deliverRawEvent(event);
}

} // namespace

namespace winuser {

void setMessageBoxHook(MessageBoxHook hook) {
    // The hook is swapped under the lock; MessageBoxA takes its own copy, so a box already being
    // answered goes on with the old hook.
    std::lock_guard<std::mutex> guard(boxHookLock);
    boxHook = std::move(hook);
}

} // namespace winuser

// Refuses a class without a procedure or with an atom in place of a name. Zero means failure, and
// that includes a name already taken in another letter case.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
        !windowClass->lpfnWndProc)
        return 0;
    std::lock_guard<std::mutex> guard(classLock);
    std::string key = foldName(windowClass->lpszClassName);
    if (classes().count(key))
        return 0; // already registered, as the system answers
    WindowClass& entry = classes()[key];
    entry.info = *windowClass;
    entry.name = windowClass->lpszClassName;
    // Points the stored info at the entry's own copy, because the caller's string may be gone
    // after this call. Entries of a std::map do not move, so the pointer holds until the class is
    // erased.
    entry.info.lpszClassName = entry.name.c_str();
    entry.atom = nextAtom++;
    return entry.atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    WindowClass found;
    if (!findClass(className, &found))
        return FALSE;
    // Taken only now, since findClass locks the same mutex and has released it by its return. The
    // key comes from the found name because className may be an atom.
    std::lock_guard<std::mutex> guard(classLock);
    classes().erase(foldName(found.name.c_str()));
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, LPWNDCLASSA windowClass) {
    WindowClass found;
    if (!findClass(className, &found) || !windowClass)
        return FALSE;
    *windowClass = found.info;
    // Gives back the caller's own pointer rather than the table's, which would dangle once the
    // class is unregistered.
    windowClass->lpszClassName = className;
    return TRUE;
}

// Builds the record, adds it to the table and leaves the creation messages to createdWindow. A
// child is only a record, while a top-level window also gets a native window from the backend.
// Returns null when the class or a child's parent is unknown, or when the procedure refuses or
// destroys the window on the way.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    WindowClass found;
    if (!findClass(className, &found))
        return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && !winuser::WindowTable::instance().exists(parent))
        return nullptr;
    // A default x decides y too: CW_USEDEFAULT with y = 50 gives 0, 0. Width and height go the
    // same way, and this must precede the clamping below, because CW_USEDEFAULT is itself negative
    // as an int.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;

    winuser::WindowRecord model;
    // For a window that is not a child, the parent argument would name an owner; it is not kept,
    // and a null parent is what marks a record as top-level throughout these calls.
    model.parent = child ? parent : nullptr;
    model.procedure = found.info.lpfnWndProc;
    model.classStyle = found.info.style;
    model.classCursor = found.info.hCursor;
    // Visibility is kept in the visible field and not in the style. The window starts hidden, and
    // createdWindow shows it at the end if the caller's style asked for that.
    model.style = style & ~WS_VISIBLE;
    model.exStyle = exStyle;
    // For a child window the menu argument carries its control identifier, as Win32 defines it,
    // which GWL_ID then returns.
    model.id = reinterpret_cast<LONG_PTR>(menu);
    model.instance = instance;
    model.title = windowName ? windowName : "";
    model.visible = false;
    RECT outer = {x, y, x + width, y + height};
    model.bounds = clientRectOf(outer, model.style, exStyle);

    if (!child) {
        // Asked before the window is linked to anything, as the system does.
        MINMAXINFO limits = {};
        limits.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        limits.ptMaxTrackSize = limits.ptMaxSize;
        model.thread = std::this_thread::get_id();
        // Added before any message goes out, because SendMessageA needs a handle that the table
        // knows.
        HWND pending = winuser::WindowTable::instance().add(model);
        if (!pending)
            return nullptr;
        SendMessageA(pending, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        winuser::WindowRecord record;
        // The procedure has just run and may have changed or destroyed the window, so the native
        // window is made from a fresh record.
        if (!winuser::WindowTable::instance().find(pending, &record))
            return nullptr;
        void* native = winuser::backend().createWindow(pending, record);
        winuser::WindowTable::instance().setNativeWindow(pending, native);
        return winuser::createdWindow(pending, param, windowName, className, style) ? pending
                                                                                    : nullptr;
    }
    HWND made = winuser::WindowTable::instance().add(model);
    if (!made)
        return nullptr;
    return winuser::createdWindow(made, param, windowName, className, style) ? made : nullptr;
}

namespace winuser {

// Sends the creation messages in order: WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, and then the
// showing. The style is passed separately because the record has lost WS_VISIBLE. False means the
// window is gone.
bool createdWindow(HWND window, LPVOID param, LPCSTR name, LPCSTR className, DWORD style) {
    WindowRecord record;
    WindowTable::instance().find(window, &record);
    RECT outer = windowRectOf(record);
    CREATESTRUCTA create = {};
    create.lpCreateParams = param;
    create.hInstance = record.instance;
    create.hMenu = reinterpret_cast<HMENU>(record.id);
    create.hwndParent = record.parent;
    // The position and size come from the record, so the procedure sees the values after defaults
    // and clamping, as outer measures rather than client ones.
    create.x = outer.left;
    create.y = outer.top;
    create.cx = outer.right - outer.left;
    create.cy = outer.bottom - outer.top;
    create.style = static_cast<LONG>(style);
    create.lpszName = name;
    create.lpszClass = className;
    create.dwExStyle = record.exStyle;
    LPARAM lParam = reinterpret_cast<LPARAM>(&create);
    // A zero answer to WM_NCCREATE, or -1 to WM_CREATE, refuses the window. WM_CREATE is not sent
    // once WM_NCCREATE has refused.
    if (!SendMessageA(window, WM_NCCREATE, 0, lParam) ||
        SendMessageA(window, WM_CREATE, 0, lParam) == -1) {
        DestroyWindow(window);
        return false;
    }
    // WM_CREATE handlers often move or resize their window, and may destroy it, so the sizes sent
    // next come from a new lookup.
    if (!WindowTable::instance().find(window, &record))
        return false;
    LONG w = record.bounds.right - record.bounds.left, h = record.bounds.bottom - record.bounds.top;
    // The client width goes in the low word and the height in the high one: 640 by 480 is sent as
    // 0x01E00280.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELONG(w, h));
    SendMessageA(window, WM_MOVE, 0, MAKELONG(record.bounds.left, record.bounds.top));
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return WindowTable::instance().exists(window);
}

} // namespace winuser

// Takes down a window with its descendants: mark, hide, give up capture and focus, send the
// messages, clear the queue, and only then drop the record and the native window. Only the thread
// that owns the window may do it.
BOOL DestroyWindow(HWND window) {
    auto& table = winuser::WindowTable::instance();
    winuser::WindowRecord record;
    if (!table.find(window, &record) || !onOwnThread(record) || record.destroying)
        return FALSE;
    std::vector<HWND> doomed = table.subtree(window);
    // The mark makes a nested DestroyWindow on one of these windows return FALSE, so a procedure
    // that calls it from WM_DESTROY does not start the teardown again.
    for (HWND each : doomed)
        table.modify(each, [](winuser::WindowRecord& r) { r.destroying = true; });
    if (record.visible && record.nativeWindow)
        winuser::backend().showWindow(record.nativeWindow, false);
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    if (queue.capture && std::find(doomed.begin(), doomed.end(), queue.capture) != doomed.end())
        ReleaseCapture();
    if (queue.focus && std::find(doomed.begin(), doomed.end(), queue.focus) != doomed.end()) {
        HWND lost = queue.focus;
        // Cleared before WM_KILLFOCUS is sent, so that the queue no longer names the dying window
        // as focused while its procedure runs.
        queue.focus = nullptr;
        SendMessageA(lost, WM_KILLFOCUS, 0, 0);
    }
    if (queue.active == window) {
        queue.active = nullptr;
        table.clearForeground(window);
    }
    // WM_DESTROY parents first, WM_NCDESTROY children first; a procedure may end the life of
    // whatever it keeps for the window in either.
    for (HWND each : doomed)
        if (table.exists(each))
            SendMessageA(each, WM_DESTROY, 0, 0);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if (table.exists(*it))
            SendMessageA(*it, WM_NCDESTROY, 0, 0);
    // Done after the messages, because a handler may have set a timer, posted to the window or
    // taken the focus again during them.
    for (HWND each : doomed) {
        winuser::killTimersOf(each);
        queue.forget(each);
        if (queue.focus == each)
            queue.focus = nullptr;
        if (queue.active == each)
            queue.active = nullptr;
    }
    table.remove(window);
    // The native handle comes from the copy made at the top, as the table's record has been
    // removed by now.
    if (record.nativeWindow)
        winuser::backend().destroyWindow(record.nativeWindow);
    return TRUE;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LONG GetWindowLongA(HWND window, int index) {
    // Keeps only what fits a LONG. A pointer stored in a window has to go through the Ptr calls
    // where pointers are wider.
    return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record))
        return 0;
    switch (index) {
    case GWL_USERDATA:
        return record.userData;
    case GWL_STYLE:
        // Puts the style together from the stored bits and the two state fields, so WS_VISIBLE and
        // WS_MINIMIZE follow the window's present state.
        return static_cast<LONG_PTR>(record.style | (record.visible ? WS_VISIBLE : 0) |
                                     (record.iconic ? WS_MINIMIZE : 0));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(record.exStyle);
    case GWL_ID:
        return record.id;
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(record.procedure);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(record.instance);
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    LONG_PTR previous = 0;
    // The exchange happens inside one modify call, so the old value belongs to the same record
    // that receives the new one. The result is 0 for an unknown window or index, and also when the
    // old value was 0.
    bool known = winuser::WindowTable::instance().modify(window, [&](winuser::WindowRecord& r) {
        switch (index) {
        case GWL_USERDATA:
            previous = r.userData;
            r.userData = value;
            break;
        case GWL_STYLE:
            previous = static_cast<LONG_PTR>(r.style);
            // WS_VISIBLE is dropped here; showing and hiding go through ShowWindow, which also
            // tells the backend and the procedure.
            r.style = static_cast<DWORD>(value) & ~WS_VISIBLE;
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(r.exStyle);
            r.exStyle = static_cast<DWORD>(value);
            break;
        case GWL_ID:
            previous = r.id;
            r.id = value;
            break;
        case GWL_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(r.procedure);
            r.procedure = reinterpret_cast<WNDPROC>(value);
            break;
        default:
            break;
        }
    });
    return known ? previous : 0;
}

namespace {

// The outer rectangle of a window as WINDOWPOS gives it.
WINDOWPOS positionOf(HWND window, const winuser::WindowRecord& record, UINT flags) {
    RECT outer = record.bounds;
    AdjustWindowRectEx(&outer, record.style, FALSE, record.exStyle);
    return WINDOWPOS{window,
                     nullptr,
                     static_cast<int>(outer.left),
                     static_cast<int>(outer.top),
                     static_cast<int>(outer.right - outer.left),
                     static_cast<int>(outer.bottom - outer.top),
                     flags};
}

// Reports a change that is already in the table. The second structure is built anew from the
// record, so whatever the procedure writes into the first has no effect.
void notifyPosition(HWND window, const winuser::WindowRecord& record, UINT flags) {
    WINDOWPOS asked = positionOf(window, record, flags);
    SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&asked));
    WINDOWPOS done = positionOf(window, record, flags);
    SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
}

// ShowWindow; notify: the window is told through WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, as
// Windows tells it (SetWindowPos, which sends its own, does not ask for them).
BOOL showWindow(HWND window, int command, bool notify) {
    auto& table = winuser::WindowTable::instance();
    winuser::WindowRecord record;
    if (!table.find(window, &record))
        return FALSE;
    BOOL wasVisible = record.visible ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    bool minimize =
        command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL;
    bool activate =
        !minimize && command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
    // The two client bits have no names in the public headers. The flags start by saying that
    // nothing changed, and each step below clears or adds what it did.
    const UINT noClientMove = 0x0800, noClientSize = 0x1000;
    UINT flags =
        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | noClientMove | noClientSize;
    bool changed = false;
    if (record.visible != show) {
        // Sent before the table changes, so the procedure still finds the old visibility when it
        // asks.
        SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        table.setVisible(window, show);
        if (record.nativeWindow)
            winuser::backend().showWindow(record.nativeWindow, show);
        // A shown window needs painting itself; a hidden child uncovers part of its parent, which
        // has to be painted there.
        if (show)
            InvalidateRect(window, nullptr, TRUE);
        else if (record.parent)
            InvalidateRect(record.parent, nullptr, TRUE);
        flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
        changed = true;
    }
    // Minimised or restored, the client changes size (WM_SIZE follows from the position change).
    bool sizeChanged = false;
    if (minimize && !record.iconic) {
        table.modify(window, [](winuser::WindowRecord& r) { r.iconic = true; });
        if (record.nativeWindow)
            winuser::backend().minimize(record.nativeWindow, true);
        sizeChanged = true;
    } else if ((restore || command == SW_SHOW) && record.iconic) {
        table.modify(window, [](winuser::WindowRecord& r) { r.iconic = false; });
        if (record.nativeWindow)
            winuser::backend().minimize(record.nativeWindow, false);
        InvalidateRect(window, nullptr, TRUE);
        sizeChanged = true;
    } else if (command == SW_MAXIMIZE && record.nativeWindow) {
        table.modify(window, [](winuser::WindowRecord& r) { r.maximized = true; });
        winuser::backend().maximize(record.nativeWindow);
    }
    if (sizeChanged) {
        // Removes the bits that deny a move or a new size, so that the position change is taken as
        // a change of client size.
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE | noClientSize);
        changed = true;
    }
    // The second lookup picks up the new state and skips the notification if a handler destroyed
    // the window.
    if (changed && table.find(window, &record)) {
        if (notify) {
            notifyPosition(window, record, flags);
        } else if (sizeChanged) {
            SendMessageA(window, WM_SIZE, record.iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                         MAKELONG(record.bounds.right - record.bounds.left,
                                  record.bounds.bottom - record.bounds.top));
        }
    }
    if (activate && show && onOwnThread(record))
        activateShown(window);
    return wasVisible;
}

} // namespace

BOOL ShowWindow(HWND window, int command) {
    return showWindow(window, command, true);
}

namespace winuser {

void notifySizeChange(HWND window) {
    WindowRecord record;
    if (WindowTable::instance().find(window, &record))
        notifyPosition(window, record, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace winuser

BOOL IsWindowVisible(HWND window) {
    auto& table = winuser::WindowTable::instance();
    winuser::WindowRecord record;
    if (!table.find(window, &record))
        return FALSE;
    // A window counts as visible only if its whole chain of parents is: a shown child of a hidden
    // parent gives FALSE.
    while (true) {
        if (!record.visible)
            return FALSE;
        if (!record.parent)
            return TRUE;
        if (!table.find(record.parent, &record))
            return FALSE;
    }
}

BOOL IsIconic(HWND window) {
    winuser::WindowRecord record;
    return winuser::WindowTable::instance().find(window, &record) && record.iconic ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND window) {
    return winuser::WindowTable::instance().isDescendant(parent, window) ? TRUE : FALSE;
}

// Lets the procedure adjust the request through WM_WINDOWPOSCHANGING, stores the outcome, moves
// the native window, and reports with WM_WINDOWPOSCHANGED. Coordinates are those of the outer
// rectangle and are turned into client bounds for the record.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto& table = winuser::WindowTable::instance();
    winuser::WindowRecord record;
    if (!table.find(window, &record))
        return FALSE;
    RECT outer = windowRectOf(record);
    WINDOWPOS position = {window, insertAfter, x, y, cx, cy, flags};
    // The ignored arguments are replaced by the present values, so the procedure reads a true
    // position and size.
    if (flags & SWP_NOMOVE) {
        position.x = outer.left;
        position.y = outer.top;
    }
    if (flags & SWP_NOSIZE) {
        position.cx = outer.right - outer.left;
        position.cy = outer.bottom - outer.top;
    }
    SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    // From here on the values and flags in position count, not the arguments, since the procedure
    // may have rewritten them.
    if (!table.find(window, &record))
        return FALSE;
    // Moving keeps the size, and sizing then keeps the new corner. From {10, 10, 110, 60}, a
    // request for 30, 20 with size 200 by 80 passes through {30, 20, 130, 70} to {30, 20, 230,
    // 100}.
    RECT newOuter = outer;
    if (!(position.flags & SWP_NOMOVE))
        OffsetRect(&newOuter, position.x - outer.left, position.y - outer.top);
    if (!(position.flags & SWP_NOSIZE)) {
        newOuter.right = newOuter.left + std::max(0, position.cx);
        newOuter.bottom = newOuter.top + std::max(0, position.cy);
    }
    DWORD exStyle = record.exStyle;
    if (!(position.flags & SWP_NOZORDER)) {
        if (position.hwndInsertAfter == HWND_TOPMOST)
            exStyle |= WS_EX_TOPMOST;
        else if (position.hwndInsertAfter == HWND_NOTOPMOST)
            exStyle &= ~WS_EX_TOPMOST;
    }
    RECT client = clientRectOf(newOuter, record.style, record.exStyle);
    UINT changed = position.flags;
    // These bits are found by comparing rectangles, so a request that ends where the window
    // already was triggers no repainting below.
    if (client.left == record.bounds.left && client.top == record.bounds.top)
        changed |= 0x0800; // SWP_NOCLIENTMOVE
    if (client.right - client.left == record.bounds.right - record.bounds.left &&
        client.bottom - client.top == record.bounds.bottom - record.bounds.top)
        changed |= 0x1000; // SWP_NOCLIENTSIZE
    table.modify(window, [&](winuser::WindowRecord& r) {
        r.bounds = client;
        r.exStyle = exStyle;
    });
    if (!(position.flags & SWP_NOZORDER) && record.parent && position.hwndInsertAfter == HWND_TOP)
        table.modify(record.parent, [&](winuser::WindowRecord& r) {
            // The end of the children list is the top of the order, so the window is taken out and
            // appended again. It must be removed first or it would be listed twice.
            r.children.erase(std::remove(r.children.begin(), r.children.end(), window),
                             r.children.end());
            r.children.push_back(window);
        });
    if (record.nativeWindow && exStyle != record.exStyle)
        winuser::backend().setTopmost(record.nativeWindow, (exStyle & WS_EX_TOPMOST) != 0);
    if (!record.parent) {
        // Comes before placeNative, which reads the full-screen state from the record along with
        // the new bounds.
        winuser::refreshFullScreen();
        placeNative(window);
    }
    if (position.flags & SWP_SHOWWINDOW)
        showWindow(window, SW_SHOWNA, false);
    else if (position.flags & SWP_HIDEWINDOW)
        showWindow(window, SW_HIDE, false);
    if (!(changed & 0x1000))
        InvalidateRect(window, nullptr, TRUE);
    if (!(changed & 0x0800) && record.parent)
        InvalidateRect(record.parent, nullptr, TRUE);
    WINDOWPOS done = {window,
                      position.hwndInsertAfter,
                      static_cast<int>(newOuter.left),
                      static_cast<int>(newOuter.top),
                      static_cast<int>(newOuter.right - newOuter.left),
                      static_cast<int>(newOuter.bottom - newOuter.top),
                      changed};
    SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // The null insertAfter equals HWND_TOP, and SWP_NOZORDER is what keeps it from raising the
    // window.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    winuser::WindowRecord record;
    if (!rect || !winuser::WindowTable::instance().find(window, &record))
        return FALSE;
    RECT outer = windowRectOf(record);
    POINT origin = {0, 0};
    // A child's bounds are relative to its parent's client area, so that area's screen origin is
    // added. A top-level window is already in screen coordinates.
    if (record.parent)
        winuser::WindowTable::instance().clientOrigin(record.parent, &origin);
    OffsetRect(&outer, origin.x, origin.y);
    *rect = outer;
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    winuser::WindowRecord record;
    if (!rect || !winuser::WindowTable::instance().find(window, &record))
        return FALSE;
    rect->left = 0;
    rect->top = 0;
    rect->right = record.bounds.right - record.bounds.left;
    rect->bottom = record.bounds.bottom - record.bounds.top;
    return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    std::string title = text ? text : "";
    void* native = nullptr;
    // The native handle is picked up inside the modification but used after it, so the backend is
    // not called from within the table's callback.
    if (!winuser::WindowTable::instance().modify(window, [&](winuser::WindowRecord& r) {
            r.title = title;
            native = r.nativeWindow;
        }))
        return FALSE;
    if (native)
        winuser::backend().setTitle(native, toUtf8(title));
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
    winuser::WindowRecord record;
    if (!text || size <= 0 || !winuser::WindowTable::instance().find(window, &record))
        return 0;
    // The size includes the terminating zero: "Options" into a buffer of 4 gives "Opt" and returns
    // 3.
    int length = std::min<int>(size - 1, static_cast<int>(record.title.size()));
    std::memcpy(text, record.title.data(), length);
    text[length] = '\0';
    return length;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record))
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    return record.threadId;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    POINT origin;
    if (!point || !winuser::WindowTable::instance().clientOrigin(window, &origin))
        return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    POINT origin;
    if (!point || !winuser::WindowTable::instance().clientOrigin(window, &origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

HWND GetForegroundWindow() {
    return winuser::WindowTable::instance().foreground();
}

BOOL SetForegroundWindow(HWND window) {
    return winuser::WindowTable::instance().setForeground(window) ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) {
    return winuser::WindowTable::instance().exists(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
    winuser::WindowRecord record;
    return winuser::WindowTable::instance().find(window, &record) ? record.parent : nullptr;
}

namespace {

// Windows wraps a box's long lines to fit the screen; SDL's boxes take each line whole, and a
// long one runs off both sides. Lines are broken at spaces past this many characters (a word
// longer than that, a path say, stays whole on its own line).
const size_t kBoxLineLength = 72;

// Treats each line of the text by itself, so existing line breaks survive, including one at the
// very end.
std::string wrappedForBox(const std::string& text) {
    std::string out;
    size_t lineStart = 0;
    // The comparison includes the end position, which gives the empty line after a final break its
    // turn; lineStart then passes the size and the loop ends.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        // A cut inside the leading spaces would leave a blank line, so these are not used as a
        // breaking point. A line of nothing but spaces is kept as it is.
        const size_t indent = line.find_first_not_of(' ');
        while (line.size() > kBoxLineLength && indent != std::string::npos) {
            // Takes the last space at index 72 or before, so a piece has at most 72 characters.
            // With spaces at 70 and 80 in a line of 100, the cut is at 70 and 29 characters
            // remain.
            size_t cut = line.rfind(' ', kBoxLineLength);
            // No usable space comes early enough, so the long word stays whole and the line breaks
            // at the next space after it, if there is one.
            if (cut == std::string::npos || cut < indent)
                cut = line.find(' ', kBoxLineLength);
            if (cut == std::string::npos)
                break;
            out += line.substr(0, cut) + "\n";
            // The space at the cut is dropped along with the piece, as the line break takes its
            // place.
            line.erase(0, cut + 1);
        }
        out += line;
        if (lineEnd < text.size())
            out += "\n";
        lineStart = lineEnd + 1;
    }
    return out;
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    winuser::MessageBoxHook hook;
    {
        // Copied under the lock and called outside it, so a hook may itself call setMessageBoxHook
        // or open another box without a deadlock.
        std::lock_guard<std::mutex> guard(boxHookLock);
        hook = boxHook;
    }
    if (hook)
        return hook(owner, text ? text : "", caption ? caption : "", type);
    // The low four bits hold the set of buttons, and icon flags lie above them: MB_YESNO with
    // MB_ICONQUESTION is 0x24, which masks to 4 and answers IDYES.
    int answer = (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
    // Every box is also a line on the error output, written before the box is tried: a desktop
    // box may be counted as shown when it never appeared (a dialog program that finds no display
    // still ends as if it had been closed), and then the line is all that tells anyone. Without
    // a display the line is the box; the answer is the default button.
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    // Flushed at once, so the line is out before the box can block the program.
    std::fflush(stderr);
    winuser::backend().messageBox(wrappedForBox(toUtf8(text ? text : "")),
                                  toUtf8(caption ? caption : ""), type);
    return answer;
}
