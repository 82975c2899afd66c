// Posted-message queues, one per thread that owns windows or posts to itself.
#include "platform/user/MessageQueue.h"

#include <map>
#include <memory>

namespace winuser {

MessageQueue& MessageQueue::forThread(std::thread::id thread) {
    static std::mutex tableLock;
    static std::map<std::thread::id, std::unique_ptr<MessageQueue>> queues;
    std::lock_guard<std::mutex> guard(tableLock);
    auto& slot = queues[thread];
    if (!slot)
        slot.reset(new MessageQueue());
    return *slot;
}

void MessageQueue::post(const MSG& message) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.push_back(message);
}

bool MessageQueue::peek(MSG* message, HWND window, UINT first, UINT last, bool remove) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (window && it->hwnd != window)
            continue;
        if ((first || last) && (it->message < first || it->message > last))
            continue;
        if (message)
            *message = *it;
        if (remove)
            m_messages.erase(it);
        return true;
    }
    return false;
}

} // namespace winuser
