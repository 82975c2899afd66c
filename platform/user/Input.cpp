// Input as Windows delivers it: back-end events become mouse and key messages of the window under
// the pointer, the capture or the focus, with Windows' wParam/lParam packing; activation, focus,
// capture, the key state, ToAscii, the pointer shape and position, and the default procedure.
#include "platform/user/Backend.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTable.h"
#include "platform/user/user.h"

#include "platform/kernel/kernel.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// Keys as they are at the time of the event (the thread's table follows the messages read).
BYTE liveKeys[256];
// Guards liveKeys alone, and is held for one read or one write at a time; a caller that asks about
// several keys takes it anew for each.
std::mutex liveLock;
// The pointer in screen pixels, as last reported by a mouse event or set by SetCursorPos. Every
// input message built here carries it as pt, and GetCursorPos answers from it.
POINT cursorPosition = {0, 0};

// The last button press that did not complete a double click, with its place in the client pixels
// of the window that got it. A null window matches no later press.
struct ClickMemory {
    HWND window = nullptr;
    int button = -1;
    DWORD time = 0;
    POINT at = {0, 0};
} lastClick;

// Only the 0x80 bit means "down". The key indexes the table directly, so it must lie in 0..255;
// deliverKey masks its code for that reason.
bool liveDown(int key) {
    std::lock_guard<std::mutex> guard(liveLock);
    return (liveKeys[key] & 0x80) != 0;
}

// Writes the whole byte, so no toggle bit (0x01) is ever kept in this table. GetKeyState and
// ToAscii take toggles from the state that follows the messages read.
void setLive(int key, bool down) {
    std::lock_guard<std::mutex> guard(liveLock);
    liveKeys[key] = down ? 0x80 : 0;
}

// Built from the live table, so a button's own event must be recorded before this is called: a
// left press then carries MK_LBUTTON and its release does not.
WPARAM mouseKeys() {
    WPARAM keys = 0;
    if (liveDown(VK_LBUTTON))
        keys |= MK_LBUTTON;
    if (liveDown(VK_RBUTTON))
        keys |= MK_RBUTTON;
    if (liveDown(VK_MBUTTON))
        keys |= MK_MBUTTON;
    if (liveDown(VK_SHIFT))
        keys |= MK_SHIFT;
    if (liveDown(VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

// Set-1 scan codes of the keys (the extended flag says which of a pair is meant).
UINT scanCodeOf(UINT key) {
    static const char* const letters =
        "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18"
        "\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
    static const BYTE digits[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    if (key >= 'A' && key <= 'Z')
        return static_cast<BYTE>(letters[key - 'A']);
    if (key >= '0' && key <= '9')
        return digits[key - '0'];
    // F1 to F10 have consecutive codes, 0x3B to 0x44. F11 and F12 lie outside that run and are
    // picked out in the switch.
    if (key >= VK_F1 && key <= VK_F1 + 9)
        return 0x3B + (key - VK_F1);
    switch (key) {
    case VK_F1 + 10:
        return 0x57;
    case VK_F1 + 11:
        return 0x58;
    case VK_ESCAPE:
        return 0x01;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case VK_RETURN:
        return 0x1C;
    case VK_CONTROL:
        return 0x1D;
    case VK_SHIFT:
        return 0x2A;
    case VK_MENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_HOME:
        return 0x47;
    case VK_UP:
        return 0x48;
    case VK_PRIOR:
        return 0x49;
    case VK_LEFT:
        return 0x4B;
    case VK_RIGHT:
        return 0x4D;
    case VK_END:
        return 0x4F;
    case VK_DOWN:
        return 0x50;
    case VK_NEXT:
        return 0x51;
    case VK_INSERT:
        return 0x52;
    case VK_DELETE:
        return 0x53;
    case VK_OEM_MINUS:
        return 0x0C;
    case VK_OEM_PLUS:
        return 0x0D;
    case VK_OEM_4:
        return 0x1A;
    case VK_OEM_6:
        return 0x1B;
    case VK_OEM_1:
        return 0x27;
    case VK_OEM_7:
        return 0x28;
    case VK_OEM_3:
        return 0x29;
    case VK_OEM_5:
        return 0x2B;
    case VK_OEM_COMMA:
        return 0x33;
    case VK_OEM_PERIOD:
        return 0x34;
    case VK_OEM_2:
        return 0x35;
    // A key without an entry gets scan code 0, which deliverKey packs into lParam as it is.
    default:
        return 0;
    }
}

// Keys that count as extended even when the back-end does not say so. Right Control and right Alt
// are missing because deliverKey asks with the generic code, which no longer tells the sides
// apart; it tests those two itself.
bool isExtendedKey(UINT key) {
    switch (key) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_DIVIDE:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

// Queues the event for the thread that owns the top-level window, still addressed to that window
// and in its client pixels. The final target is chosen in resolvePointer, so a capture taken
// before the message is read still counts.
void deliverMouse(const winuser::RawEvent& event) {
    auto& table = winuser::WindowTable::instance();
    winuser::WindowRecord top;
    if (!table.find(event.window, &top))
        return;
    // bounds is the client rectangle on the screen: (20, 30) in a window whose client area starts
    // at (100, 50) puts the pointer at (120, 80).
    cursorPosition = POINT{top.bounds.left + event.x, top.bounds.top + event.y};
    if (event.kind == winuser::RawEvent::MouseButton) {
        // The live state changes before mouseKeys reads it below. The remainder keeps the index
        // within the three entries.
        static const int keys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        setLive(keys[event.button % 3], event.down);
    }
    MSG message = {};
    message.hwnd = event.window;
    message.wParam = mouseKeys();
    // Going through SHORT keeps the sign in each 16-bit half, so a position left of or above the
    // client area is still negative when GET_X_LPARAM and GET_Y_LPARAM unpack it.
    message.lParam = MAKELONG(static_cast<SHORT>(event.x), static_cast<SHORT>(event.y));
    message.time = GetTickCount();
    message.pt = cursorPosition;
    if (event.kind == winuser::RawEvent::MouseMove) {
        message.message = WM_MOUSEMOVE;
    } else {
        static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        message.message = event.down ? downs[event.button % 3] : ups[event.button % 3];
    }
    winuser::MessageQueue::forThread(top.thread).postInput(message, true);
}

// Read like a pointer message: resolvePointer gives it to the window that asked to hear of it.
void deliverLeave(const winuser::RawEvent& event) {
    winuser::WindowRecord top;
    if (!winuser::WindowTable::instance().find(event.window, &top))
        return;
    // The tracking window is not looked up here: leaveTracked belongs to the owning thread's queue
    // and may change before the message is read.
    MSG message = {};
    message.hwnd = event.window;
    message.message = WM_MOUSELEAVE;
    message.time = GetTickCount();
    message.pt = cursorPosition;
    winuser::MessageQueue::forThread(top.thread).postInput(message, true);
}

// Records the key as up or down, then queues a key message for the focus window of the thread
// owning the event's window. wParam gets the generic code (VK_SHIFT for either Shift); the side
// shows only in the scan code, the extended flag and the live table.
void deliverKey(const winuser::RawEvent& event) {
    winuser::WindowRecord top;
    if (!winuser::WindowTable::instance().find(event.window, &top))
        return;
    UINT key = event.virtualKey & 0xFF;
    UINT generic = key;
    if (key == VK_LSHIFT || key == VK_RSHIFT)
        generic = VK_SHIFT;
    else if (key == VK_LCONTROL || key == VK_RCONTROL)
        generic = VK_CONTROL;
    else if (key == VK_LMENU || key == VK_RMENU)
        generic = VK_MENU;
    // Read before the state is overwritten; afterwards a held key could not be told from a new
    // press, and bit 30 below would be wrong.
    bool wasDown = liveDown(generic);
    setLive(generic, event.down);
    if (generic != key)
        setLive(key, event.down);
    winuser::MessageQueue& queue = winuser::MessageQueue::forThread(top.thread);
    // A focus window that is gone gives way to the active window. With neither, the key makes no
    // message, but its live state has already been updated.
    HWND target = queue.focus && IsWindow(queue.focus) ? queue.focus : queue.active;
    if (!target)
        return;
    // Taken after the update, so a press of Alt sees itself down and its release sees itself up.
    // The separate VK_MENU test makes both of them system keys; F10 is one even without Alt.
    bool alt = liveDown(VK_MENU);
    bool system = alt || generic == VK_F10 || generic == VK_MENU;
    // The back-end's scan code wins. The table is asked with the generic code and so answers 0x2A
    // for either Shift, hence the separate 0x36 for the right one.
    UINT scan = event.scanCode ? event.scanCode : scanCodeOf(generic);
    if (key == VK_RSHIFT && !event.scanCode)
        scan = 0x36;
    bool extended =
        event.extended || isExtendedKey(generic) || key == VK_RCONTROL || key == VK_RMENU;
    // Windows' key lParam: repeat count 1 in the low word, scan code in bits 16-23, extended flag
    // in bit 24, Alt held in bit 29, previously down in bit 30, being released in bit 31. A first
    // press of space (scan code 0x39) gives 0x00390001 and its release 0xC0390001.
    DWORD data = 1 | ((scan & 0xFF) << 16) | (extended ? 1u << 24 : 0) |
                 (alt && generic != VK_MENU ? 1u << 29 : 0);
    if (!event.down)
        data |= (1u << 30) | (1u << 31);
    else if (event.repeat || wasDown)
        data |= 1u << 30;
    MSG message = {};
    message.hwnd = target;
    message.message =
        event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    message.wParam = generic;
    // The step through LONG extends the sign where LPARAM is wider than 32 bits, so a release has
    // a negative lParam, as bit 31 implies.
    message.lParam = static_cast<LPARAM>(static_cast<LONG>(data));
    message.time = GetTickCount();
    message.pt = cursorPosition;
    queue.postInput(message, false);
}

// Takes activation, capture and focus away, in that order of messages: WM_CAPTURECHANGED,
// WM_ACTIVATE, WM_KILLFOCUS. A window that is not the active one is ignored, so a late notice
// cannot take activation from its successor.
void deactivate(HWND topLevel) {
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    if (queue.active != topLevel)
        return;
    if (queue.capture)
        ReleaseCapture();
    // Cleared before WM_ACTIVATE is sent, so a procedure that calls GetActiveWindow while handling
    // it gets null.
    queue.active = nullptr;
    winuser::WindowTable::instance().clearForeground(topLevel);
    SendMessageA(topLevel, WM_ACTIVATE, WA_INACTIVE, 0);
    // Looked at only after WM_ACTIVATE has returned, since its handler may have moved the focus.
    // The field is cleared before the loser is told, so GetFocus answers null inside WM_KILLFOCUS.
    if (queue.focus) {
        HWND lost = queue.focus;
        queue.focus = nullptr;
        SendMessageA(lost, WM_KILLFOCUS, 0, 0);
    }
}

// Takes over a position or size reported by the back-end. A move keeps the size and ignores width
// and height; a resize keeps the top left corner and ignores x and y. While a window is full
// screen its recorded bounds stay as they are.
void setGeometry(HWND window, int x, int y, int width, int height, bool move) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record) || record.fullScreen)
        return;
    RECT outer = record.bounds;
    AdjustWindowRectEx(&outer, record.style, FALSE, record.exStyle);
    RECT client = record.bounds;
    if (move)
        OffsetRect(&client, x - client.left, y - client.top);
    else
        client = RECT{client.left, client.top, client.left + width, client.top + height};
    // A report of the geometry already on record ends here, with no repaint and no messages.
    if (client.left == record.bounds.left && client.top == record.bounds.top &&
        client.right == record.bounds.right && client.bottom == record.bounds.bottom)
        return;
    // The window manager moved or sized the window: the same messages as SetWindowPos.
    RECT grown = client;
    AdjustWindowRectEx(&grown, record.style, FALSE, record.exStyle);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : SWP_NOMOVE);
    // Must come before the message is sent: DefWindowProcA takes the numbers for WM_SIZE and
    // WM_MOVE from the record.
    winuser::WindowTable::instance().setBounds(window, client);
    // WINDOWPOS speaks of the outer window, so it gets the client rectangle grown by the frame.
    // The extra flag names what did not change: 0x1000 on a move makes DefWindowProcA leave out
    // WM_SIZE, 0x0800 on a resize makes it leave out WM_MOVE.
    WINDOWPOS done = {window,
                      nullptr,
                      static_cast<int>(grown.left),
                      static_cast<int>(grown.top),
                      static_cast<int>(grown.right - grown.left),
                      static_cast<int>(grown.bottom - grown.top),
                      flags | (move ? 0x1000u : 0x0800u)};
    if (!move)
        InvalidateRect(window, nullptr, TRUE);
    SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
}

} // namespace

namespace winuser {

// A pointer message gets its window when it is read: the capture first, else the window under
// the pointer, with the position in that window's client pixels (negative under capture).
void resolvePointer(MSG* message) {
    // Works on the reading thread's queue, whose capture and tracking are as they stand at the
    // moment of reading. The message is rewritten in place.
    auto& table = WindowTable::instance();
    MessageQueue& queue = MessageQueue::current();
    HWND top = message->hwnd;
    if (message->message == WM_MOUSELEAVE) {
        // The pointer left the top-level window: the tracking window in it hears of it, once;
        // with none the message is nothing.
        HWND tracked = queue.leaveTracked;
        if (tracked && IsWindow(tracked) && table.topLevelOf(tracked) == top) {
            message->hwnd = tracked;
            queue.leaveTracked = nullptr;
        } else {
            message->message = WM_NULL;
        }
        message->lParam = 0;
        return;
    }
    int x = GET_X_LPARAM(message->lParam), y = GET_Y_LPARAM(message->lParam);
    HWND target = nullptr;
    POINT local = {x, y};
    // The position is worked out again from the screen point, because the capturing window may lie
    // in another top-level window than the one the event came for, and lParam is relative to the
    // latter.
    if (queue.capture && IsWindow(queue.capture)) {
        target = queue.capture;
        local = message->pt;
        ScreenToClient(target, &local);
    } else {
        target = table.childAt(top, x, y, &local);
    }
    // Where no child is found, the top-level window itself takes the message.
    if (!target)
        target = top;
    // Onto another window: the one tracking the pointer has lost it.
    if (queue.leaveTracked && queue.leaveTracked != target) {
        if (IsWindow(queue.leaveTracked))
            PostMessageA(queue.leaveTracked, WM_MOUSELEAVE, 0, 0);
        queue.leaveTracked = nullptr;
    }
    message->hwnd = target;
    message->lParam = MAKELONG(static_cast<SHORT>(local.x), static_cast<SHORT>(local.y));
    // Moves and releases are finished at this point; only presses take part in counting double
    // clicks.
    UINT kind = message->message;
    bool press = kind == WM_LBUTTONDOWN || kind == WM_RBUTTONDOWN || kind == WM_MBUTTONDOWN;
    if (!press)
        return;
    int button = kind == WM_LBUTTONDOWN ? 0 : (kind == WM_RBUTTONDOWN ? 1 : 2);
    WindowRecord record;
    table.find(target, &record);
    // Same window, same button, under the double-click time and at most 2 pixels off on either
    // axis. The unsigned difference survives the tick count wrapping: 0x00000005 minus 0xFFFFFFF0
    // is 21 ms.
    bool again = lastClick.window == target && lastClick.button == button &&
                 message->time - lastClick.time < GetDoubleClickTime() &&
                 std::abs(lastClick.at.x - local.x) <= 2 && std::abs(lastClick.at.y - local.y) <= 2;
    // A class without CS_DBLCLKS gets a second plain press, which then becomes the remembered one.
    if (again && (record.classStyle & CS_DBLCLKS)) {
        message->message = kind + 2; // the matching WM_xBUTTONDBLCLK
        // Forgetting the press makes a quick third one count as a first press, not as another
        // double click.
        lastClick.window = nullptr;
    } else {
        lastClick = ClickMemory{target, button, message->time, local};
    }
}

// Makes a top-level window of the calling thread active; null deactivates the present one, and
// naming the window already active sends nothing. Focus is not moved here but by DefWindowProcA's
// answer to WM_ACTIVATE, so a procedure that keeps that message to itself has to set the focus on
// its own.
void activate(HWND topLevel) {
    MessageQueue& queue = MessageQueue::current();
    HWND previous = queue.active;
    if (previous == topLevel)
        return;
    if (!topLevel) {
        deactivate(previous);
        return;
    }
    // Set before any message goes out: the default handling of WM_ACTIVATE calls SetFocus, which
    // would call activate again if this window were not yet the active one.
    queue.active = topLevel;
    WindowTable::instance().setForeground(topLevel);
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(topLevel));
    // The high word tells that the window is minimised; DefWindowProcA then leaves the focus
    // alone.
    SendMessageA(topLevel, WM_ACTIVATE, MAKELONG(WA_ACTIVE, IsIconic(topLevel) ? 1 : 0),
                 reinterpret_cast<LPARAM>(previous));
}

void deliverRawEvent(const RawEvent& event) {
    switch (event.kind) {
    case RawEvent::MouseMove:
    case RawEvent::MouseButton:
        deliverMouse(event);
        break;
    case RawEvent::MouseLeave:
        deliverLeave(event);
        break;
    case RawEvent::Key:
        deliverKey(event);
        break;
    case RawEvent::Activate:
        if (event.down)
            activate(event.window);
        else
            deactivate(event.window);
        break;
    // Takes the same way as the system menu's Close: the default handling turns SC_CLOSE into
    // WM_CLOSE, and that into DestroyWindow. The window's procedure can step in at either message
    // and stay open.
    case RawEvent::Close:
        SendMessageA(event.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    // Each window has its own area to repaint, so the children are invalidated along with the
    // top-level window. FALSE asks for no erasing of the background.
    case RawEvent::Expose:
        for (HWND each : WindowTable::instance().subtree(event.window))
            InvalidateRect(each, nullptr, FALSE);
        break;
    case RawEvent::Moved:
        setGeometry(event.window, event.x, event.y, 0, 0, true);
        break;
    case RawEvent::Resized:
        setGeometry(event.window, 0, 0, event.x, event.y, false);
        break;
    case RawEvent::Minimized:
        // A window already recorded as minimised gets no second round of messages.
        if (!IsIconic(event.window)) {
            WindowTable::instance().modify(event.window, [](WindowRecord& r) { r.iconic = true; });
            notifySizeChange(event.window);
        }
        break;
    case RawEvent::Restored: {
        WindowRecord record;
        if (!WindowTable::instance().find(event.window, &record))
            break;
        // The copy in record was taken before this change, so the test below still sees the old
        // state. Only a return from minimised repaints and sends the size messages; leaving the
        // maximised state just clears the flag here.
        WindowTable::instance().modify(event.window, [](WindowRecord& r) {
            r.iconic = false;
            r.maximized = false;
        });
        if (record.iconic) {
            InvalidateRect(event.window, nullptr, TRUE);
            notifySizeChange(event.window);
        }
        break;
    }
    case RawEvent::Maximized: {
        WindowRecord record;
        // Only a window not yet recorded as maximised gets the command, so a report about one that
        // is already so does not start the work again.
        if (WindowTable::instance().find(event.window, &record) && !record.maximized)
            SendMessageA(event.window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        break;
    }
    case RawEvent::DisplayChanged: {
        // Posted, not sent, so the back-end's thread does not wait for the windows to handle it.
        // wParam is the colour depth in bits, lParam the new screen size.
        for (HWND top : WindowTable::instance().topLevels())
            PostMessageA(top, WM_DISPLAYCHANGE, 32,
                         MAKELONG(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
        break;
    }
    }
}

} // namespace winuser

// Moves the keyboard focus and returns the window that had it. Null may mean that none had it or
// that the window was refused, because it is unknown, being destroyed or owned by another thread.
HWND SetFocus(HWND window) {
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    HWND previous = queue.focus;
    if (!window) {
        queue.focus = nullptr;
        if (previous)
            SendMessageA(previous, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    winuser::WindowRecord record;
    // Focus can be given only to a window of the calling thread.
    if (!winuser::WindowTable::instance().find(window, &record) || record.destroying ||
        record.thread != std::this_thread::get_id())
        return nullptr;
    // The focus window's top-level window has to be the active one. Activating it can already set
    // a focus through WM_ACTIVATE, which is why previous is read again afterwards.
    HWND top = winuser::WindowTable::instance().topLevelOf(window);
    if (queue.active != top)
        winuser::activate(top);
    previous = queue.focus;
    if (previous == window)
        return previous;
    queue.focus = window;
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The handler of WM_KILLFOCUS may have given the focus to yet another window; this one is then
    // not told that it has it.
    if (queue.focus == window)
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    return winuser::MessageQueue::current().focus;
}

HWND GetActiveWindow() {
    return winuser::MessageQueue::current().active;
}

// Directs later pointer messages to this window wherever the pointer is, until ReleaseCapture. A
// null answer means either no earlier capture or a refused window; a refusal leaves the old
// capture in place.
HWND SetCapture(HWND window) {
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    HWND previous = queue.capture;
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record) ||
        record.thread != std::this_thread::get_id())
        return nullptr;
    queue.capture = window;
    winuser::backend().captureMouse(true);
    // The old holder is told only when it really loses the capture; taking it again for the same
    // window sends nothing.
    if (previous && previous != window && IsWindow(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

HWND GetCapture() {
    return winuser::MessageQueue::current().capture;
}

// Only leaving is tracked: a request without TME_LEAVE succeeds and does nothing. Each queue
// remembers one window, so a new request replaces the one before.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE;
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    // A cancel succeeds even when the window was not being tracked; another window's tracking is
    // left alone.
    if (track->dwFlags & TME_CANCEL) {
        if ((track->dwFlags & TME_LEAVE) && queue.leaveTracked == track->hwndTrack)
            queue.leaveTracked = nullptr;
        return TRUE;
    }
    if (!(track->dwFlags & TME_LEAVE))
        return TRUE;
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(track->hwndTrack, &record) ||
        record.thread != std::this_thread::get_id())
        return FALSE;
    queue.leaveTracked = track->hwndTrack;
    return TRUE;
}

// The field is cleared first, so GetCapture already answers null while the old holder handles
// WM_CAPTURECHANGED. Its lParam of 0 says that no window takes over.
BOOL ReleaseCapture() {
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    HWND previous = queue.capture;
    queue.capture = nullptr;
    winuser::backend().captureMouse(false);
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// Answers as of the last message read, not the present moment. The down bit spreads to 0xFF80,
// which makes the result negative, and bit 0 is the toggle: a state of 0x81 gives 0xFF81, or -127.
SHORT GetKeyState(int virtualKey) {
    BYTE state = winuser::MessageQueue::current().keyState[virtualKey & 0xFF];
    return static_cast<SHORT>(((state & 0x80) ? 0xFF80 : 0) | (state & 0x01));
}

BOOL GetKeyboardState(BYTE* state) {
    if (!state)
        return FALSE;
    for (int i = 0; i < 256; ++i)
        state[i] = winuser::MessageQueue::current().keyState[i];
    return TRUE;
}

// Translates with a fixed US layout from the key states passed in; the scan code and the flags are
// ignored. Returns 1 with the character stored, or 0 with it left untouched. There are no dead
// keys, so no call depends on an earlier one.
int ToAscii(UINT virtualKey, UINT, const BYTE* keyState, WORD* character, UINT) {
    if (!keyState || !character)
        return 0;
    bool shift = (keyState[VK_SHIFT] & 0x80) != 0;
    bool control = (keyState[VK_CONTROL] & 0x80) != 0;
    bool alt = (keyState[VK_MENU] & 0x80) != 0;
    bool capsLock = (keyState[VK_CAPITAL] & 0x01) != 0;
    UINT key = virtualKey & 0xFF;
    int made = 0;
    if (control && !alt) {
        // Control characters: Ctrl+A..Z are 1..26, Ctrl+[ \ ] are 27..29.
        if (key >= 'A' && key <= 'Z')
            made = static_cast<int>(key - 'A' + 1);
        else if (key == VK_OEM_4)
            made = 27;
        else if (key == VK_OEM_5)
            made = 28;
        else if (key == VK_OEM_6)
            made = 29;
        else if (key == VK_BACK)
            made = 127;
        else if (key == VK_RETURN)
            made = 10;
        else if (key == VK_ESCAPE || key == VK_SPACE)
            made = key == VK_ESCAPE ? 27 : ' ';
        // Any other key held with Control, such as a digit, makes no character.
        if (!made)
            return 0;
        *character = static_cast<WORD>(made);
        return 1;
    }
    // Control with Alt makes nothing, while Alt alone is ignored and the key translates as usual.
    if (alt && control)
        return 0;
    static const char* const digitsShifted = ")!@#$%^&*(";
    // Shift and Caps Lock cancel each other out for letters: either alone gives 'A', both or
    // neither give 'a'. Digits and punctuation look at Shift only.
    if (key >= 'A' && key <= 'Z')
        made = (shift != capsLock) ? static_cast<int>(key) : static_cast<int>(key - 'A' + 'a');
    else if (key >= '0' && key <= '9')
        made = shift ? digitsShifted[key - '0'] : static_cast<int>(key);
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        made = static_cast<int>('0' + key - VK_NUMPAD0);
    else {
        switch (key) {
        case VK_SPACE:
            made = ' ';
            break;
        case VK_RETURN:
            made = '\r';
            break;
        case VK_BACK:
            made = 8;
            break;
        case VK_TAB:
            made = 9;
            break;
        case VK_ESCAPE:
            made = 27;
            break;
        case VK_MULTIPLY:
            made = '*';
            break;
        case VK_ADD:
            made = '+';
            break;
        case VK_SUBTRACT:
            made = '-';
            break;
        case VK_DECIMAL:
            made = '.';
            break;
        case VK_DIVIDE:
            made = '/';
            break;
        case VK_OEM_1:
            made = shift ? ':' : ';';
            break;
        case VK_OEM_PLUS:
            made = shift ? '+' : '=';
            break;
        case VK_OEM_COMMA:
            made = shift ? '<' : ',';
            break;
        case VK_OEM_MINUS:
            made = shift ? '_' : '-';
            break;
        case VK_OEM_PERIOD:
            made = shift ? '>' : '.';
            break;
        case VK_OEM_2:
            made = shift ? '?' : '/';
            break;
        case VK_OEM_3:
            made = shift ? '~' : '`';
            break;
        case VK_OEM_4:
            made = shift ? '{' : '[';
            break;
        case VK_OEM_5:
            made = shift ? '|' : '\\';
            break;
        case VK_OEM_6:
            made = shift ? '}' : ']';
            break;
        case VK_OEM_7:
            made = shift ? '"' : '\'';
            break;
        default:
            return 0;
        }
    }
    *character = static_cast<WORD>(made);
    return 1;
}

// The limit in milliseconds that resolvePointer uses; it is fixed here and not read from any user
// setting.
UINT GetDoubleClickTime() {
    return 500;
}

// The back-end is called only when the shape changes, so setting the same cursor on each
// WM_SETCURSOR costs nothing there.
HCURSOR SetCursor(HCURSOR cursor) {
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    HCURSOR previous = queue.cursor;
    if (previous != cursor) {
        queue.cursor = cursor;
        winuser::backend().setCursor(cursor);
    }
    return previous;
}

HCURSOR GetCursor() {
    return winuser::MessageQueue::current().cursor;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    *point = cursorPosition;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Stored at once, so GetCursorPos agrees straight away, even when there is no active window
    // through which to move the real pointer.
    cursorPosition = POINT{x, y};
    HWND active = winuser::MessageQueue::current().active;
    winuser::WindowRecord record;
    // The back-end wants client pixels of the top-level window: screen (120, 80) with the client
    // area at (100, 50) becomes (20, 30).
    if (active && winuser::WindowTable::instance().find(active, &record))
        winuser::backend().warpMouse(active, x - record.bounds.left, y - record.bounds.top);
    return TRUE;
}

// The default answer to each message, and the link between many of them: size, move, focus and
// close messages come about because a procedure passes on the message before them. Messages not
// listed return 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    // Nothing is drawn, but the area has to be marked as valid, or the window would go on being
    // asked to paint.
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    // Reports the background as erased without drawing one; a window that wants a background has
    // to paint it itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    // Asking the parent may bring the question back here for that window, so it climbs to the
    // outermost one before any class cursor is used.
    case WM_SETCURSOR: {
        // The parent decides first; otherwise the class cursor over the client area.
        HWND parent = GetParent(window);
        if (parent && SendMessageA(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(lParam) == HTCLIENT) {
            winuser::WindowRecord record;
            if (winuser::WindowTable::instance().find(window, &record) && record.classCursor) {
                SetCursor(record.classCursor);
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        winuser::WindowRecord record;
        if (!position || !winuser::WindowTable::instance().find(window, &record))
            return 0;
        // Sizes and positions come from the record, since WINDOWPOS holds the outer rectangle and
        // these two messages speak of the client area. Minimised is tested before maximised
        // because a window can be recorded as both.
        if (!(position->flags & 0x1000)) // SWP_NOCLIENTSIZE
            SendMessageA(window, WM_SIZE,
                         record.iconic ? SIZE_MINIMIZED
                                       : (record.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED),
                         MAKELONG(record.bounds.right - record.bounds.left,
                                  record.bounds.bottom - record.bounds.top));
        if (!(position->flags & 0x0800)) // SWP_NOCLIENTMOVE
            SendMessageA(window, WM_MOVE, 0, MAKELONG(record.bounds.left, record.bounds.top));
        return 0;
    }
    case WM_ACTIVATE:
        // A window activated while minimised gets no focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(window);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command for itself, so they are masked off before
        // comparing.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        case SC_CLOSE:
            SendMessageA(window, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 says that Alt was held, so this is Alt+F4. It goes the same way as the back-end's
        // Close event, leaving the procedure its chance to refuse.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETICON: {
        HICON previous = nullptr;
        void* native = nullptr;
        int slot = wParam == ICON_BIG ? 1 : 0;
        // The old icon is fetched and the new one stored in a single change of the record; the
        // native handle is only copied out, and the back-end is called after the change is done.
        winuser::WindowTable::instance().modify(window, [&](winuser::WindowRecord& r) {
            previous = r.icons[slot];
            r.icons[slot] = reinterpret_cast<HICON>(lParam);
            native = r.nativeWindow;
        });
        // A null icon empties the slot and is returned as the previous one next time, but the
        // native window goes on showing the icon it had.
        if (native && lParam)
            winuser::backend().setIcon(native, reinterpret_cast<HICON>(lParam));
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_POWERBROADCAST:
        return TRUE;
    default:
        return 0;
    }
}
