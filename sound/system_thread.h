// The engine's threads, locks, events, clocks, sleep and CPU-use estimate over the kernel
// stand-ins. With the non-real-time output (type 12) threads, locks, events and sleeps do nothing,
// so the whole engine runs on the caller's thread.
#pragma once

#include "platform/kernel/kernel.h"

#include <cstdint>

typedef DWORD(WINAPI* sndThreadRoutine)(void* argument);
typedef CRITICAL_SECTION sndLock;

// Priority codes: -1 below normal, 0 above normal, 2 highest, 3 time critical; others normal.
HANDLE sndThreadCreate(sndThreadRoutine routine, void* argument, int priorityCode);
// Ends a thread's life: its owner has asked it to stop through the owner's own flag, so this
// waits for the routine to return and closes the handle. Threads are never cut off in the middle
// of their work (they may hold a lock).
void sndThreadKill(HANDLE thread);

sndLock* sndLockCreate();
void sndLockFree(sndLock* lock);
void sndLockEnter(sndLock* lock);
void sndLockLeave(sndLock* lock);

HANDLE sndEventCreate();
void sndHandleClose(HANDLE handle);
void sndEventWait(HANDLE event);
void sndEventSet(HANDLE event);

// Microseconds and milliseconds, truncated to 32 bits as the engine's records keep them.
uint32_t sndClockMicros();
uint32_t sndClockMillis();
// The same clock in full 64 bits, for counters that must not wrap (the no-sound play position).
uint64_t sndClockMicros64();
void sndSleep(int ms);

struct sndCpuTimer {
    uint32_t start;       // µs
    uint32_t previousEnd; // µs
    float use;            // smoothed
    float period;         // smoothed
};
void sndCpuTimerStart(sndCpuTimer* timer);
// Percentage of the time between start and end calls, smoothed with weight x 0.01.
double sndCpuTimerEnd(sndCpuTimer* timer, int weight);
