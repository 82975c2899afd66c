// The window-record calls: client size, posting, the foreground window and message boxes.
#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTable.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex boxHookLock;
winuser::MessageBoxHook boxHook;

} // namespace

namespace winuser {

void setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> guard(boxHookLock);
    boxHook = std::move(hook);
}

} // namespace winuser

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

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG posted = {};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    if (!window) {
        winuser::MessageQueue::current().post(posted);
        return TRUE;
    }
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(window, &record))
        return FALSE;
    winuser::MessageQueue::forThread(record.thread).post(posted);
    return TRUE;
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    return winuser::MessageQueue::current().peek(message, window, first, last,
                                                 (remove & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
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

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    winuser::MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> guard(boxHookLock);
        hook = boxHook;
    }
    if (hook)
        return hook(owner, text ? text : "", caption ? caption : "", type);
    // Without a display the box is a line on the error output; the answer is the default button.
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
}
