// Per-thread queues of posted messages: PostMessageA may be called from any thread and the message
// waits in the queue of the thread that owns the window.
#pragma once

#include "platform/user/user.h"

#include <deque>
#include <mutex>
#include <thread>

namespace winuser {

class MessageQueue {
public:
    static MessageQueue& forThread(std::thread::id thread);
    static MessageQueue& current() { return forThread(std::this_thread::get_id()); }

    void post(const MSG& message);
    // The first message for window (any window when null) within [first, last] (all when both 0).
    bool peek(MSG* message, HWND window, UINT first, UINT last, bool remove);

private:
    std::mutex m_lock;
    std::deque<MSG> m_messages;
};

} // namespace winuser
