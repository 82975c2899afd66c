// The process heap: the C runtime's, whose free pages go back to the system when asked.
#include "platform/kernel/HeapDefaults.h"
#include "platform/kernel/kernel.h"

#include <cstdlib>
#include <malloc.h>

HANDLE WINAPI GetProcessHeap() {
    static int heap;
    return &heap;
}

SIZE_T WINAPI HeapCompact(HANDLE heap, DWORD) {
    if (heap == GetProcessHeap())
        malloc_trim(0);
    return 0;
}

namespace kernel {

void setHeapDefaults() {
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
    if (!std::getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_"))
        mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

} // namespace kernel
