// The process heap: the C runtime's, whose free pages go back to the system when asked.
#include "platform/kernel/kernel.h"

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
