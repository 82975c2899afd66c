// The message loop: posted messages, input, painting, timers and the quit request in Windows'
// order of priority; sending and posting across threads; timers callable from any thread.
#include "platform/user/Backend.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTable.h"
#include "platform/user/user.h"

#include "platform/kernel/kernel.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// A running timer, stored under its window and id. WM_TIMER is not queued: takeTimer makes the
// message when the thread reads and finds the timer due, so erasing the entry is enough to stop
// it.
struct Timer {
    std::thread::id thread;
    UINT interval;
    TIMERPROC procedure;
    // Tick count at which the timer next falls due. It may wrap past zero, so compare it through
    // isDue and not with a plain less-than.
    DWORD due;
};

// Guards the timer table and nextThreadTimerId, since timers can be set or killed from one thread
// and read on another.
std::mutex timerLock;
std::map<std::pair<HWND, UINT_PTR>, Timer>& timers() {
    static auto* table = new std::map<std::pair<HWND, UINT_PTR>, Timer>();
    return *table;
}
// Source of ids for timers without a window. SetTimer increments it before use, so the first such
// timer gets 0x8000.
UINT_PTR nextThreadTimerId = 0x7FFF;

// Compares by signed difference so that the wrap of the 32-bit tick count does no harm. With due
// at 0xFFFFFFFB and now at 5, the difference is 10 and the timer is due; with the two swapped it
// is -10 and the timer still waits. This holds while the two lie less than 2^31 ms apart.
bool isDue(DWORD now, DWORD due) {
    return static_cast<int32_t>(now - due) >= 0;
}

// A due timer of this thread as WM_TIMER. Reading it with remove starts the next interval from
// now: a timer never waits twice in the queue and missed intervals are not made up.
bool takeTimer(MSG* message, HWND window, UINT first, UINT last, bool remove, int* waitMs) {
    std::lock_guard<std::mutex> guard(timerLock);
    DWORD now = GetTickCount();
    auto me = std::this_thread::get_id();
    for (auto& entry : timers()) {
        Timer& timer = entry.second;
        if (timer.thread != me)
            continue;
        MSG candidate = {};
        candidate.hwnd = entry.first.first;
        candidate.message = WM_TIMER;
        candidate.wParam = entry.first.second;
        candidate.lParam = reinterpret_cast<LPARAM>(timer.procedure);
        candidate.time = now;
        // The filter comes before the due test, so a timer the caller did not ask for neither
        // fires nor shortens the wait.
        if (!winuser::messageMatches(candidate, window, first, last))
            continue;
        // Keeps the shortest remaining time, with -1 meaning no timer seen yet. Timers with 40 and
        // 15 ms left give a wait of 15.
        if (!isDue(now, timer.due)) {
            int left = static_cast<int>(timer.due - now);
            if (*waitMs < 0 || left < *waitMs)
                *waitMs = left;
            continue;
        }
        if (remove)
            timer.due = now + timer.interval;
        *message = candidate;
        return true;
    }
    return false;
}

// The first window of this thread that needs painting, parents before children.
bool takePaint(MSG* message, HWND window, UINT first, UINT last) {
    // Nothing is marked as painted here. The window's record stays invalid until ValidateRect or
    // the like clears it, so a window that does not validate itself is returned again on the next
    // read, ahead of the timers.
    auto& table = winuser::WindowTable::instance();
    auto me = std::this_thread::get_id();
    for (HWND top : table.topLevels(&me)) {
        for (HWND each : table.subtree(top)) {
            if (!IsWindowVisible(each))
                continue;
            winuser::WindowRecord record;
            // The window may have gone since the list was taken, so a failed lookup just moves on
            // to the next one.
            if (!table.find(each, &record) || !record.invalid || record.destroying)
                continue;
            MSG candidate = {};
            candidate.hwnd = each;
            candidate.message = WM_PAINT;
            candidate.time = GetTickCount();
            if (!winuser::messageMatches(candidate, window, first, last))
                continue;
            *message = candidate;
            return true;
        }
    }
    return false;
}

// State as of the input message being read: the key and button tables follow it.
void noteInput(winuser::MessageQueue& queue, const MSG& message) {
    // Bit 0x80 is set while the key is down, and bit 0x01 flips on each change from up to down.
    // Auto-repeat sends further downs without an up, and these must not flip it again. From 0x00,
    // press gives 0x81, repeat 0x81, release 0x01, next press 0x80.
    auto press = [&](UINT key, bool down) {
        BYTE& state = queue.keyState[key & 0xFF];
        if (down) {
            if (!(state & 0x80))
                state ^= 0x01;
            state |= 0x80;
        } else {
            state &= ~0x80;
        }
    };
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        UINT key = static_cast<UINT>(message.wParam);
        bool extended = (message.lParam >> 24) & 1;
        press(key, down);
        // The message carries just the general code for Shift, Ctrl and Alt, so the left or right
        // key is recorded as well. Shift is told apart by its scan code in bits 16 to 23 of
        // lParam, Ctrl and Alt by the extended-key bit 24.
        if (key == VK_SHIFT)
            press(((message.lParam >> 16) & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT, down);
        else if (key == VK_CONTROL)
            press(extended ? VK_RCONTROL : VK_LCONTROL, down);
        else if (key == VK_MENU)
            press(extended ? VK_RMENU : VK_LMENU, down);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        press(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        press(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        press(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        press(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        press(VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

// One pass over everything that may be read; false with *waitMs the time to the next timer.
bool findMessage(MSG* message, HWND window, UINT first, UINT last, bool remove, int* waitMs) {
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    // The order of the sources is the priority. A later source is reached only when the earlier
    // ones have nothing that passes the filter, so painting waits for posted messages and input,
    // and timers come last.
    if (queue.peek(message, window, first, last, remove))
        return true;
    if (queue.peekInput(message, window, first, last, remove, &winuser::resolvePointer)) {
        // Key state and cursor follow only input that is really taken. A peek without removal can
        // see the same message many times, and counting it each time would disturb the state.
        if (remove) {
            noteInput(queue, *message);
            // The pointer shape is settled before the window sees the pointer message.
            bool pointer = message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST;
            if (pointer && !queue.capture && IsWindow(message->hwnd))
                SendMessageA(message->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(message->hwnd),
                             MAKELONG(HTCLIENT, message->message));
        }
        return true;
    }
    int exitCode = 0;
    // The quit request ignores the window and message filter, so a loop reading for a single
    // window still learns of it. Matching posted messages and input are delivered before it.
    if (queue.takeQuit(&exitCode, remove)) {
        *message = MSG{};
        message->message = WM_QUIT;
        message->wParam = static_cast<WPARAM>(exitCode);
        message->time = GetTickCount();
        return true;
    }
    if (takePaint(message, window, first, last))
        return true;
    return takeTimer(message, window, first, last, remove, waitMs);
}

// Common core of GetMessageA, PeekMessageA and WaitMessage. Each round pumps native events into
// the queues, searches once, and then returns or sleeps until something is posted or the next
// timer falls due. It returns false only when wait is false.
bool readMessage(MSG* message, HWND window, UINT first, UINT last, bool remove, bool wait) {
    winuser::MessageQueue& queue = winuser::MessageQueue::current();
    winuser::Backend& shower = winuser::backend();
    bool nativeThread = shower.waitsOnThread(std::this_thread::get_id());
    while (true) {
        // The generation must be read before the search. A message posted after the search but
        // before the sleep then changes the number, and waitFor returns at once instead of missing
        // it.
        unsigned seen = queue.generation();
        shower.pump(0);
        int waitMs = -1;
        if (findMessage(message, window, first, last, remove, &waitMs))
            return true;
        if (!wait)
            return false;
        // The thread that serves the native windows must sleep in the backend's event wait, or
        // native events would not reach it. Other threads sleep on their queue's condition. Either
        // way, waking proves nothing, so the loop searches again.
        if (nativeThread)
            shower.pump(waitMs);
        else
            queue.waitFor(seen, waitMs);
    }
}

} // namespace

namespace winuser {

// Removes the timers of one window, whichever thread owns it. The iterator is taken from erase
// because the erased one is no longer valid.
void killTimersOf(HWND window) {
    std::lock_guard<std::mutex> guard(timerLock);
    for (auto it = timers().begin(); it != timers().end();)
        it = it->first.first == window ? timers().erase(it) : std::next(it);
}

} // namespace winuser

// Blocks until a message can be read. FALSE is returned for WM_QUIT alone, which is what ends the
// usual loop; the message is still copied out, with the exit code in wParam.
BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
    MSG read = {};
    readMessage(&read, window, first, last, true, true);
    if (message)
        *message = read;
    return read.message == WM_QUIT ? FALSE : TRUE;
}

// Does not wait. WM_QUIT counts as a message here and gives TRUE, so a caller that polls must
// check for it itself. Of the flags only PM_REMOVE is looked at.
BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    MSG read = {};
    if (!readMessage(&read, window, first, last, (remove & PM_REMOVE) != 0, false))
        return FALSE;
    if (message)
        *message = read;
    return TRUE;
}

// Sleeps until something could be read but leaves it in place, so the next GetMessageA or
// PeekMessageA finds it.
BOOL WaitMessage() {
    MSG ignored;
    readMessage(&ignored, nullptr, 0, 0, false, true);
    return TRUE;
}

// Turns a key press that yields exactly one character into WM_CHAR or WM_SYSCHAR. The key message
// itself is unchanged and still has to be dispatched.
BOOL TranslateMessage(const MSG* message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    BYTE state[256];
    GetKeyboardState(state);
    WORD character = 0;
    if (ToAscii(static_cast<UINT>(message->wParam), (message->lParam >> 16) & 0xFF, state,
                &character, 0) != 1)
        return FALSE;
    MSG made = *message;
    made.message = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    made.wParam = character & 0xFF;
    // Put at the front so that the character is read before any key already waiting. With A
    // handled and B queued, the order stays A, its character, B. It goes to the calling thread's
    // queue, so call this on the thread that read the key.
    winuser::MessageQueue::current().postFirst(made);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (!message)
        return 0;
    // A timer with a procedure is called directly and its window is not told. This comes before
    // the test for a null window because timers without a window are delivered this way too.
    if (message->message == WM_TIMER && message->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    if (!message->hwnd)
        return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

// On the owner's thread this is a plain call of the window procedure, finished before returning.
// From another thread the result is 0 and the message is handled later, so anything lParam points
// to must still exist by then.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record))
        return 0;
    if (record.thread != std::this_thread::get_id()) {
        // Nothing in this program waits for the answer of a message sent across threads: it is
        // delivered in the owner's queue instead.
        PostMessageA(window, message, wParam, lParam);
        return 0;
    }
    return record.procedure ? record.procedure(window, message, wParam, lParam) : 0;
}

// A null window means the calling thread's own queue. Otherwise the message goes to the thread
// that owns the window, and an unknown window or one being destroyed gives FALSE with nothing
// queued.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG posted = {};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = GetTickCount();
    if (!window) {
        winuser::MessageQueue::current().post(posted);
        return TRUE;
    }
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record) || record.destroying)
        return FALSE;
    winuser::MessageQueue::forThread(record.thread).post(posted);
    return TRUE;
}

// Finds the queue by kernel thread id, which is known only once the target thread has used its
// queue itself. Before that the call fails, and the sender has to try again. The message has no
// window, so DispatchMessageA passes it to no window procedure.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    winuser::MessageQueue* queue = winuser::MessageQueue::forThreadId(threadId);
    if (!queue)
        return FALSE;
    MSG posted = {};
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = GetTickCount();
    queue->post(posted);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    winuser::MessageQueue::current().requestQuit(exitCode);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    std::thread::id owner = std::this_thread::get_id();
    if (window) {
        winuser::WindowRecord record;
        if (!winuser::WindowTable::instance().find(window, &record) || record.destroying)
            return 0;
        // The timer belongs to the window's thread, not the caller's, because takeTimer offers a
        // timer only to the thread stored in it.
        owner = record.thread;
    }
    UINT interval = std::max<UINT>(elapse, 10); // the system's shortest interval
    {
        std::lock_guard<std::mutex> guard(timerLock);
        // Without a window the requested id is ignored and a fresh one is given out. The caller
        // must keep the returned id for KillTimer.
        if (!window)
            id = ++nextThreadTimerId;
        // Setting the same window and id again replaces the entry, so the interval starts over and
        // no second timer appears.
        timers()[{window, id}] = Timer{owner, interval, procedure, GetTickCount() + interval};
    }
    // The owner may be asleep with a longer timeout, or none, worked out before this timer
    // existed. Waking it makes it compute the wait again. The timer lock is already released here.
    winuser::MessageQueue::forThread(owner).wake();
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    std::lock_guard<std::mutex> guard(timerLock);
    return timers().erase({window, id}) ? TRUE : FALSE;
}

// Adds an area to what the window has to repaint. Nothing is drawn here: the record is marked and
// the owner woken, and its loop then produces WM_PAINT.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    auto& table = winuser::WindowTable::instance();
    // A null window invalidates each top-level window in full and ignores the rectangle.
    if (!window) {
        for (HWND top : table.topLevels())
            InvalidateRect(top, nullptr, erase);
        return TRUE;
    }
    std::thread::id owner;
    bool known = table.modify(window, [&](winuser::WindowRecord& r) {
        // Client coordinates start at 0,0, so the bounds are reduced to their size. The given
        // rectangle is clipped to this, and one wholly outside leaves the record untouched.
        RECT whole = {0, 0, r.bounds.right - r.bounds.left, r.bounds.bottom - r.bounds.top};
        RECT area = whole;
        if (rect && !IntersectRect(&area, rect, &whole))
            return;
        // Only one rectangle is kept, the bounds of all areas so far. {0,0,10,10} followed by
        // {50,50,60,60} becomes {0,0,60,60}, which also covers the space between them.
        if (r.invalid)
            UnionRect(&r.invalidRect, &r.invalidRect, &area);
        else
            r.invalidRect = area;
        r.invalid = true;
        // A request to erase sticks until the window is validated, even if a later call passes
        // FALSE.
        r.erase = r.erase || erase;
        owner = r.thread;
    });
    if (!known)
        return FALSE;
    // The owner is still the empty id when the rectangle missed the window, and then there is
    // nobody to wake.
    if (owner != std::thread::id())
        winuser::MessageQueue::forThread(owner).wake();
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    return winuser::WindowTable::instance().modify(
               window,
               [&](winuser::WindowRecord& r) {
                   if (!rect) {
                       r.invalid = false;
                       r.erase = false;
                       return;
                   }
                   // What remains invalid is kept as the bounding rectangle of the rest.
                   RECT& left = r.invalidRect;
                   // The rest of a rectangle is again a rectangle only if the validated part spans
                   // its full width or height. With {0,0,100,100} invalid, validating {0,0,100,30}
                   // leaves {0,30,100,100}. A part in the middle or a corner changes nothing, so
                   // too much is repainted rather than too little.
                   if (rect->left <= left.left && rect->right >= left.right) {
                       if (rect->top <= left.top && rect->bottom >= left.bottom)
                           r.invalid = false;
                       else if (rect->top <= left.top && rect->bottom > left.top)
                           left.top = rect->bottom;
                       else if (rect->bottom >= left.bottom && rect->top < left.bottom)
                           left.bottom = rect->top;
                   } else if (rect->top <= left.top && rect->bottom >= left.bottom) {
                       if (rect->left <= left.left && rect->right > left.left)
                           left.left = rect->right;
                       else if (rect->right >= left.right && rect->left < left.right)
                           left.right = rect->left;
                   }
                   if (IsRectEmpty(&left))
                       r.invalid = false;
                   if (!r.invalid)
                       r.erase = false;
               })
               ? TRUE
               : FALSE;
}

// Only reports the area; the window stays invalid afterwards.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record))
        return FALSE;
    if (rect)
        *rect = record.invalid ? record.invalidRect : RECT{0, 0, 0, 0};
    return record.invalid ? TRUE : FALSE;
}

// Paints now instead of waiting for the queue to run empty. For a window of another thread,
// SendMessageA posts the WM_PAINT instead. TRUE means the window exists, not that it was painted.
BOOL UpdateWindow(HWND window) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record))
        return FALSE;
    if (record.invalid && IsWindowVisible(window))
        SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Right and bottom edges are exclusive, so equal or reversed edges make a rectangle empty. Null
// counts as empty too.
BOOL IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing, whatever its position; otherwise {0,0,0,0} would stretch
    // the result to the origin. The output may be one of the inputs, as in InvalidateRect.
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(out) ? FALSE : TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b)
        return FALSE;
    // The overlap runs from the larger of the left and top edges to the smaller of the right and
    // bottom ones. {0,0,10,10} and {10,0,20,10} merely touch: left and right are both 10, so the
    // result is empty.
    RECT both = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&both)) {
        *out = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *out = both;
    return TRUE;
}

// Left and top edges belong to the rectangle, right and bottom do not. In {0,0,10,10} the point
// 0,0 is inside and 10,5 is outside, so neighbouring rectangles do not share a point.
BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}
