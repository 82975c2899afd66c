// Threads as handle objects: the handle is signalled when the routine has returned, so
// WaitForSingleObject is a join with a time-out. The running thread holds its own reference, so
// closing the handle early lets it finish undisturbed.
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/kernel_testing.h"

#include <atomic>
#include <thread>

namespace {

// Starts detached threads and tracks each through a reference-counted object that outlives both
// the routine and the handle. Both creation functions go through startThread, whose new thread
// records its number, runs the routine, publishes the exit code and drops its reference. Thread
// numbers come from one shared counter that starts at 1, which leaves 0 to mean "not numbered
// yet".
std::atomic<DWORD> nextThreadId{1};
std::atomic<int> threadStartRefusals{0};
thread_local DWORD currentThreadId = 0;

class ThreadObject : public kernel_detail::KernelObject {
public:
    explicit ThreadObject(DWORD id) : m_id(id) {}

    void finish(DWORD exitCode) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_exitCode = exitCode;
        m_finished = true;
        m_signal.notify_all();
    }

    DWORD exitCode() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_finished ? m_exitCode : STILL_ACTIVE;
    }

    DWORD id() const { return m_id; }
    // Atomic because it is read and written without m_mutex.
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};

protected:
    // m_finished is never cleared, so every wait after the end succeeds at once, however many
    // threads wait.
    bool takeSignal() override { return m_finished; }

private:
    DWORD m_id;
    DWORD m_exitCode = STILL_ACTIVE;
    bool m_finished = false;
};

template <typename Routine>
HANDLE startThread(Routine routine, void* parameter, DWORD flags, DWORD* threadId) {
    if (routine == nullptr || flags != 0) {
        OutputDebugStringA("kernel: threads start only at once, with a routine\n");
        return nullptr;
    }
    // A count rather than a flag, so overlapping ThreadStartRefusal objects keep refusing until
    // the last one is gone.
    if (threadStartRefusals.load() > 0) {
        OutputDebugStringA("kernel: a thread could not be created\n");
        return nullptr;
    }
    ThreadObject* thread = new ThreadObject(nextThreadId.fetch_add(1));
    // Must be taken before the thread starts: a short routine may finish and release before this
    // function reaches open.
    thread->addRef(); // the running thread's own reference
    try {
        std::thread([thread, routine, parameter] {
            currentThreadId = thread->id();
            DWORD result = static_cast<DWORD>(routine(parameter));
            // finish must come before release, since the release may delete the object if the
            // handle is already closed.
            thread->finish(result);
            thread->release();
        }).detach();
    } catch (const std::system_error&) {
        OutputDebugStringA("kernel: a thread could not be created\n");
        // No thread ran and no handle was opened, so both the running thread's reference and the
        // creation one are dropped here, which deletes the object.
        thread->release();
        thread->release();
        return nullptr;
    }
    if (threadId != nullptr) {
        *threadId = thread->id();
    }
    return thread->open();
}

} // namespace

kernel_testing::ThreadStartRefusal::ThreadStartRefusal() {
    ++threadStartRefusals;
}

kernel_testing::ThreadStartRefusal::~ThreadStartRefusal() {
    --threadStartRefusals;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    return startThread(start, parameter, creationFlags, threadId);
}

uintptr_t _beginthreadex(void*, unsigned, unsigned(WINAPI* start)(void*), void* parameter,
                         unsigned initFlag, unsigned* threadId) {
    DWORD id = 0;
    // The number goes through a local DWORD because the caller's pointer is to unsigned. On
    // failure the null handle becomes a return value of 0.
    HANDLE handle = startThread(start, parameter, initFlag, &id);
    if (handle != nullptr && threadId != nullptr) {
        *threadId = id;
    }
    return reinterpret_cast<uintptr_t>(handle);
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    // The value is only stored in the object, for GetThreadPriority to read back; the system's
    // scheduling is not changed.
    return kernel_detail::withObject<ThreadObject>(
        thread, [priority](ThreadObject& t) { t.priority = priority; });
}

int GetThreadPriority(HANDLE thread) {
    // This value remains the result when the handle is unknown or belongs to another kind of
    // object.
    int priority = THREAD_PRIORITY_ERROR_RETURN;
    kernel_detail::withObject<ThreadObject>(
        thread, [&priority](ThreadObject& t) { priority = t.priority; });
    return priority;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    if (exitCode == nullptr) {
        return FALSE;
    }
    return kernel_detail::withObject<ThreadObject>(
        thread, [exitCode](ThreadObject& t) { *exitCode = t.exitCode(); });
}

DWORD GetCurrentThreadId() {
    // Threads this layer did not start (the main thread among them) get their number on first ask.
    if (currentThreadId == 0) {
        // Drawn from the same counter as started threads, so the numbers do not collide, and kept
        // in the thread's own variable for later calls.
        currentThreadId = nextThreadId.fetch_add(1);
    }
    return currentThreadId;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        // A zero sleep just offers the processor to other threads.
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
