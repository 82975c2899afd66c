// Posted-message queues, one per thread that owns windows or posts to itself.
#include "platform/user/MessageQueue.h"

#include "platform/kernel/kernel.h"
#include "platform/user/Backend.h"

#include <chrono>
#include <map>
#include <memory>

namespace winuser {

namespace {

// Guards both maps below. wakeAll takes a queue's own lock while holding this one, so code holding
// a queue's lock must not take this one.
std::mutex tableLock;
std::map<std::thread::id, std::unique_ptr<MessageQueue>>& queues() {
    static auto* table = new std::map<std::thread::id, std::unique_ptr<MessageQueue>>();
    return *table;
}
// Second index by kernel thread id, for PostThreadMessageA. The pointers are not owned; the queues
// belong to the map above.
std::map<DWORD, MessageQueue*>& queuesById() {
    static auto* table = new std::map<DWORD, MessageQueue*>();
    return *table;
}

} // namespace

// A null window accepts messages for any window, and a range of 0 to 0 accepts any message. A
// given window has to match exactly, so messages of its children do not pass.
bool messageMatches(const MSG& message, HWND window, UINT first, UINT last) {
    if (window && message.hwnd != window)
        return false;
    if ((first || last) && (message.message < first || message.message > last))
        return false;
    return true;
}

// Finds or creates the queue of a thread. Another thread may create it first, so that a message
// can be posted before the owner has read anything. The queue is held by pointer, so the returned
// reference stays valid when the map grows.
MessageQueue& MessageQueue::forThread(std::thread::id thread) {
    bool mine = thread == std::this_thread::get_id();
    std::lock_guard<std::mutex> guard(tableLock);
    auto& slot = queues()[thread];
    if (!slot) {
        // A queue made for another thread learns its kernel id when that thread first uses it.
        DWORD id = mine ? GetCurrentThreadId() : 0;
        slot.reset(new MessageQueue(thread, id));
        if (id)
            queuesById()[id] = slot.get();
    } else if (mine && !slot->m_threadId) {
        slot->m_threadId = GetCurrentThreadId();
        queuesById()[slot->m_threadId] = slot.get();
    }
    return *slot;
}

// Returns null for a thread that has not yet touched its own queue, since its id is entered only
// then.
MessageQueue* MessageQueue::forThreadId(DWORD threadId) {
    std::lock_guard<std::mutex> guard(tableLock);
    auto it = queuesById().find(threadId);
    return it == queuesById().end() ? nullptr : it->second;
}

void MessageQueue::wakeAll() {
    std::lock_guard<std::mutex> guard(tableLock);
    for (auto& entry : queues())
        entry.second->wake();
}

// The inner block releases the lock before wake, which takes the same lock again; std::mutex
// cannot be locked twice by one thread. The other posting methods follow the same pattern.
void MessageQueue::post(const MSG& message) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.push_back(message);
    }
    wake();
}

void MessageQueue::postFirst(const MSG& message) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.push_front(message);
    }
    wake();
}

// Takes the oldest message that passes the filter; those skipped keep their place and order.
bool MessageQueue::peek(MSG* message, HWND window, UINT first, UINT last, bool remove) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (!messageMatches(*it, window, first, last))
            continue;
        if (message)
            *message = *it;
        if (remove)
            m_messages.erase(it);
        return true;
    }
    return false;
}

// Only the last entry is compared, so a move is not merged across a click: move, button down, move
// stays three entries. Resolved and unresolved moves are not merged either.
void MessageQueue::postInput(const MSG& message, bool pointer) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A pointer move still unread is replaced by a newer one.
        if (message.message == WM_MOUSEMOVE && !m_input.empty() &&
            m_input.back().message.message == WM_MOUSEMOVE &&
            m_input.back().unresolved == pointer && m_input.back().message.hwnd == message.hwnd)
            m_input.back().message = message;
        else
            m_input.push_back(Input{message, pointer});
    }
    wake();
}

bool MessageQueue::peekInput(MSG* message, HWND window, UINT first, UINT last, bool remove,
                             const std::function<void(MSG*)>& resolve) {
    // Walks the input from the oldest entry on. An unresolved one is resolved and written back
    // without advancing the index, so the next round tests the same entry, now with its final
    // window, against the filter.
    size_t index = 0;
    while (true) {
        MSG candidate;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (index >= m_input.size())
                return false;
            Input& entry = m_input[index];
            if (!entry.unresolved) {
                if (messageMatches(entry.message, window, first, last)) {
                    if (message)
                        *message = entry.message;
                    if (remove)
                        m_input.erase(m_input.begin() + static_cast<long>(index));
                    return true;
                }
                ++index;
                continue;
            }
            candidate = entry.message;
        }
        // Resolved without the lock: it reads the window table and the thread's capture.
        resolve(&candidate);
        std::lock_guard<std::mutex> guard(m_lock);
        // The lock was released meanwhile and the queue may have become shorter, so the position
        // is checked again before writing.
        if (index < m_input.size() && m_input[index].unresolved) {
            m_input[index].message = candidate;
            m_input[index].unresolved = false;
        }
    }
}

// Drops what is still waiting for a window, posted messages and input alike, so that nothing is
// read for it later.
void MessageQueue::forget(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_messages.begin(); it != m_messages.end();)
        it = it->hwnd == window ? m_messages.erase(it) : it + 1;
    for (auto it = m_input.begin(); it != m_input.end();)
        it = it->message.hwnd == window ? m_input.erase(it) : it + 1;
}

// Quit is a flag and not a queued message. Asking twice before it is read gives one WM_QUIT, with
// the later exit code.
void MessageQueue::requestQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_quit = true;
        m_exitCode = exitCode;
    }
    wake();
}

bool MessageQueue::takeQuit(int* exitCode, bool remove) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_quit)
        return false;
    *exitCode = m_exitCode;
    if (remove)
        m_quit = false;
    return true;
}

// A count of wakes. Read it before searching the queue and pass it to waitFor afterwards.
unsigned MessageQueue::generation() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_generation;
}

void MessageQueue::waitFor(unsigned seen, int timeoutMilliseconds) {
    std::unique_lock<std::mutex> guard(m_lock);
    // Being unequal is enough, so wrap-around of the counter does no harm. If 7 was seen and a
    // post has made it 8, the wait ends at once; a spurious wake with 7 unchanged goes back to
    // sleep.
    auto moved = [&] { return m_generation != seen; };
    // A negative timeout waits without limit. Running out of time is not reported, because the
    // caller looks for due timers again in any case.
    if (timeoutMilliseconds < 0)
        m_wakeup.wait(guard, moved);
    else
        m_wakeup.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), moved);
}

// The count is raised under the lock, so a waiter cannot test it and fall asleep between the
// change and the notification. Callers must not hold this queue's lock.
void MessageQueue::wake() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_generation;
    }
    m_wakeup.notify_all();
    // The thread of the native windows sleeps in the native event wait, not on the condition.
    wakeBackendThread(m_thread);
}

} // namespace winuser
