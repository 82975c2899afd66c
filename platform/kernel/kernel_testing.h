// What kernel tests inject: a fake monotonic clock behind the tick count and performance counter,
// and a capture of the debug output. Both are scoped objects; only tests include this header.
#pragma once

#include "platform/kernel/kernel.h"

#include <cstdint>
#include <string>

namespace kernel_testing {

// While alive, GetTickCount, timeGetTime and QueryPerformanceCounter read this clock instead of
// the system's; it moves only when the test moves it. Sleep and time-outs keep real time.
class FakeClock {
public:
    explicit FakeClock(uint64_t startMilliseconds = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void advanceMilliseconds(uint64_t milliseconds);
    void advanceMicroseconds(uint64_t microseconds);
    void setMilliseconds(uint64_t milliseconds);
};

// While alive, everything OutputDebugStringA writes (from any thread) is collected here instead
// of going to stderr.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::string text() const;
    void clear();
};

// While alive, CreateThread and _beginthreadex refuse to start a thread (null handle), as when the
// system has no room for another one; callers' failure paths are tested this way.
class ThreadStartRefusal {
public:
    ThreadStartRefusal();
    ~ThreadStartRefusal();
    ThreadStartRefusal(const ThreadStartRefusal&) = delete;
    ThreadStartRefusal& operator=(const ThreadStartRefusal&) = delete;
};

// While alive, QueryPerformanceCounter and QueryPerformanceFrequency fail, as on a machine without
// a performance counter; callers then fall back on the millisecond clock.
class PerformanceCounterAbsent {
public:
    PerformanceCounterAbsent();
    ~PerformanceCounterAbsent();
    PerformanceCounterAbsent(const PerformanceCounterAbsent&) = delete;
    PerformanceCounterAbsent& operator=(const PerformanceCounterAbsent&) = delete;
};

} // namespace kernel_testing
