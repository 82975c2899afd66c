// Critical sections: a recursive mutex built in the caller's opaque storage.
#include "platform/kernel/kernel.h"

#include <mutex>
#include <new>

namespace {

static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::opaque),
              "the critical section's storage must hold a recursive mutex");
static_assert(alignof(std::recursive_mutex) <= 8, "the storage is aligned to 8 bytes");

// The mutex was built over plain storage bytes, so launder is needed to reach it through their
// address.
std::recursive_mutex& mutexOf(LPCRITICAL_SECTION section) {
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->opaque));
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    // Must run before any other call on the section, which would otherwise use a mutex that does
    // not exist.
    new (section->opaque) std::recursive_mutex();
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    mutexOf(section).lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    // Succeeds again for the owning thread, and each success needs its own leave.
    return mutexOf(section).try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    mutexOf(section).unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    // Ends the mutex only; the storage stays the caller's. No thread may still hold it.
    mutexOf(section).~recursive_mutex();
}
