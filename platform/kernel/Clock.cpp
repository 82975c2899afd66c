// The monotonic clock behind the tick count, timeGetTime and the performance counter, and the
// fake clock that tests put in its place.
#include "platform/kernel/kernel_testing.h"

#include <atomic>
#include <time.h>

namespace {

std::atomic<bool> fakeActive{false};
std::atomic<uint64_t> fakeNanoseconds{0};
std::atomic<int> counterAbsent{0};

uint64_t systemNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t nowNanoseconds() {
    return fakeActive.load() ? fakeNanoseconds.load() : systemNanoseconds();
}

// The performance counter starts near 0 in each process (its origin means nothing anyway).
uint64_t counterOrigin() {
    static const uint64_t origin = systemNanoseconds();
    return origin;
}

const uint64_t counterFrequency = 1000000; // microseconds

} // namespace

DWORD GetTickCount() {
    return static_cast<DWORD>(nowNanoseconds() / 1000000u);
}

DWORD timeGetTime() {
    return GetTickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (counter == nullptr || counterAbsent.load() > 0) {
        return FALSE;
    }
    uint64_t origin = counterOrigin(); // fixed before the reading it is subtracted from
    uint64_t elapsed = fakeActive.load() ? fakeNanoseconds.load() : systemNanoseconds() - origin;
    counter->QuadPart = static_cast<LONGLONG>(elapsed / (1000000000u / counterFrequency));
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr || counterAbsent.load() > 0) {
        return FALSE;
    }
    frequency->QuadPart = static_cast<LONGLONG>(counterFrequency);
    return TRUE;
}

namespace kernel_testing {

FakeClock::FakeClock(uint64_t startMilliseconds) {
    counterOrigin(); // fixed before any fake reading, so real readings stay monotonic afterwards
    fakeNanoseconds = startMilliseconds * 1000000u;
    fakeActive = true;
}

FakeClock::~FakeClock() {
    fakeActive = false;
}

void FakeClock::advanceMilliseconds(uint64_t milliseconds) {
    fakeNanoseconds += milliseconds * 1000000u;
}

void FakeClock::advanceMicroseconds(uint64_t microseconds) {
    fakeNanoseconds += microseconds * 1000u;
}

PerformanceCounterAbsent::PerformanceCounterAbsent() {
    ++counterAbsent;
}

PerformanceCounterAbsent::~PerformanceCounterAbsent() {
    --counterAbsent;
}

void FakeClock::setMilliseconds(uint64_t milliseconds) {
    fakeNanoseconds = milliseconds * 1000000u;
}

} // namespace kernel_testing
