// Threads, locks, events, clocks and sleep of the engine, on the kernel stand-ins.
#include "sound/system_thread.h"

#include "sound/rorozu.h"

namespace {

// Lets callers use threads, locks and events without asking about the output: the create calls
// check its type and hand back a placeholder, 1 for a thread and null for a lock or event, which
// the matching calls pass over. The type is read from sndState at each such call, so sndState must
// exist by then. The clocks ignore the output type, and the CPU timer is built on them as a start
// call followed by an end call.
bool nonRealTimeOutput() {
    return sndState->outputType == 12;
}

} // namespace

HANDLE sndThreadCreate(sndThreadRoutine routine, void* argument, int priorityCode) {
    if (nonRealTimeOutput()) {
        // Not null, because null means that creation failed. The routine is not run.
        return reinterpret_cast<HANDLE>(1);
    }
    HANDLE thread = CreateThread(nullptr, 0, routine, argument, 0, nullptr);
    if (thread == nullptr) {
        return nullptr;
    }
    int priority = THREAD_PRIORITY_NORMAL;
    switch (priorityCode) {
    case -1:
        priority = THREAD_PRIORITY_BELOW_NORMAL;
        break;
    case 0:
        priority = THREAD_PRIORITY_ABOVE_NORMAL;
        break;
    case 2:
        priority = THREAD_PRIORITY_HIGHEST;
        break;
    case 3:
        priority = THREAD_PRIORITY_TIME_CRITICAL;
        break;
    default:
        break;
    }
    if (priority != THREAD_PRIORITY_NORMAL) {
        SetThreadPriority(thread, priority);
    }
    return thread;
}

void sndThreadKill(HANDLE thread) {
    // The placeholder is tested by value too, as the output type may have changed since creation.
    if (nonRealTimeOutput() || thread == nullptr || thread == reinterpret_cast<HANDLE>(1)) {
        return;
    }
    // Waits without limit, so the caller must not be the thread itself or hold a lock that the
    // routine still needs.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

sndLock* sndLockCreate() {
    if (nonRealTimeOutput()) {
        return nullptr;
    }
    sndLock* lock =
        static_cast<sndLock*>(sndMemAlloc(nullptr, sizeof(sndLock), "src\\system_thread", 469));
    if (lock != nullptr) {
        InitializeCriticalSection(lock);
    }
    return lock;
}

void sndLockFree(sndLock* lock) {
    if (lock == nullptr) {
        return;
    }
    DeleteCriticalSection(lock);
    sndMemFree(nullptr, lock);
}

void sndLockEnter(sndLock* lock) {
    if (lock != nullptr) {
        EnterCriticalSection(lock);
    }
}

void sndLockLeave(sndLock* lock) {
    if (lock != nullptr) {
        LeaveCriticalSection(lock);
    }
}

HANDLE sndEventCreate() {
    if (nonRealTimeOutput()) {
        return nullptr;
    }
    // Auto-reset and initially unset: one set releases one waiter, and several sets before a wait
    // count as one.
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

void sndHandleClose(HANDLE handle) {
    if (handle != nullptr) {
        CloseHandle(handle);
    }
}

void sndEventWait(HANDLE event) {
    if (event != nullptr) {
        WaitForSingleObject(event, INFINITE);
    }
}

void sndEventSet(HANDLE event) {
    if (event != nullptr) {
        SetEvent(event);
    }
}

uint64_t sndClockMicros64() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    if (!QueryPerformanceCounter(&counter) || !QueryPerformanceFrequency(&frequency) ||
        frequency.QuadPart <= 0) {
        return static_cast<uint64_t>(timeGetTime()) * 1000u;
    }
    // Split so that counter x 1000000 cannot overflow whatever the counter's frequency.
    uint64_t count = static_cast<uint64_t>(counter.QuadPart);
    uint64_t hz = static_cast<uint64_t>(frequency.QuadPart);
    // With a frequency of 10000000, a count of 25000005 gives 2 x 1000000 + 500000 = 2500000.
    return count / hz * 1000000u + count % hz * 1000000u / hz;
}

uint32_t sndClockMicros() {
    return static_cast<uint32_t>(sndClockMicros64());
}

uint32_t sndClockMillis() {
    // Divides the 32-bit microseconds, so the result starts again from 0 after 4294967.
    return sndClockMicros() / 1000u;
}

void sndSleep(int ms) {
    // A negative time would turn into a huge DWORD, and -1 into an endless sleep.
    if (!nonRealTimeOutput() && ms >= 0) {
        Sleep(static_cast<DWORD>(ms));
    }
}

void sndCpuTimerStart(sndCpuTimer* timer) {
    timer->start = sndClockMicros();
}

// weight must stay below 100, or the division by 1 - w fails. With weight 50, ends 10000 µs apart
// and 2000 µs of work, period settles at 20000, each call adds 20, use settles at 40 and the
// result is 20. When the clock wraps, nothing is added and the old values just decay.
double sndCpuTimerEnd(sndCpuTimer* timer, int weight) {
    float w = weight * 0.01f;
    uint32_t now = sndClockMicros();
    float period = now >= timer->previousEnd ? static_cast<float>(now - timer->previousEnd) : 0.0f;
    timer->period = period + w * timer->period;
    timer->use = w * timer->use;
    if (now > timer->start && timer->period > 0.0f) {
        timer->use +=
            static_cast<float>(now - timer->start) / ((1.0f - w) * timer->period) * 100.0f;
    }
    timer->previousEnd = now;
    return (1.0f - w) * timer->use;
}
