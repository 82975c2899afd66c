// Per-thread message queues and the input state that belongs to a thread on Windows: posted
// messages, input waiting to be read, the quit request, focus, capture, the active window and the
// key state as of the last message read. PostMessageA may be called from any thread and the
// message waits in the queue of the thread that owns the window.
#pragma once

#include "platform/user/user.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace winuser {

class MessageQueue {
public:
    static MessageQueue& forThread(std::thread::id thread);
    static MessageQueue& current() { return forThread(std::this_thread::get_id()); }
    // The queue of a thread by its kernel id; null when that thread has none.
    static MessageQueue* forThreadId(DWORD threadId);
    // Wakes every queue (tests move the fake clock that timers read).
    static void wakeAll();

    void post(const MSG& message);
    // Posted in front of everything else: the character TranslateMessage makes is read next.
    void postFirst(const MSG& message);
    // The first message for window (any window when null) within [first, last] (all when both 0).
    bool peek(MSG* message, HWND window, UINT first, UINT last, bool remove);
    // Input waits apart from posted messages and is read after them; a new pointer move replaces
    // one still unread for the same window.
    // A pointer message waits with its top-level window and position; resolve() gives it its
    // window and client position when it is examined, so a capture taken by an earlier message
    // counts for the later ones, as on Windows.
    void postInput(const MSG& message, bool pointer);
    bool peekInput(MSG* message, HWND window, UINT first, UINT last, bool remove,
                   const std::function<void(MSG*)>& resolve);
    // Drops every posted message and input for the window.
    void forget(HWND window);

    void requestQuit(int exitCode);
    // True once after PostQuitMessage (when remove is set), with its exit code.
    bool takeQuit(int* exitCode, bool remove);

    // Waiting without polling: the generation moves with every post or wake.
    unsigned generation();
    // Blocks until the generation moves from seen, or for at most timeout milliseconds (-1: no
    // limit).
    void waitFor(unsigned seen, int timeoutMilliseconds);
    void wake();

    std::thread::id thread() const { return m_thread; }
    DWORD threadId() const { return m_threadId; }

    // Thread-owned input state; read and written on the owning thread only.
    HWND focus = nullptr;
    HWND capture = nullptr;
    // The window waiting for WM_MOUSELEAVE (TrackMouseEvent), or null.
    HWND leaveTracked = nullptr;
    HWND active = nullptr;
    HCURSOR cursor = nullptr;
    BYTE keyState[256] = {};

private:
    MessageQueue(std::thread::id thread, DWORD threadId) : m_thread(thread), m_threadId(threadId) {}

    std::mutex m_lock;
    std::condition_variable m_wakeup;
    std::deque<MSG> m_messages;
    struct Input {
        MSG message;
        bool unresolved;
    };
    std::deque<Input> m_input;
    bool m_quit = false;
    int m_exitCode = 0;
    unsigned m_generation = 0;
    std::thread::id m_thread;
    DWORD m_threadId;
};

bool messageMatches(const MSG& message, HWND window, UINT first, UINT last);

} // namespace winuser
