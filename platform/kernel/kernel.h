// The kernel and C runtime names the program calls (threads, locks, events, clocks, debug output,
// text comparison), on C++ threads and POSIX. Each area keeps a section of its own below.
#pragma once

#include "platform/kernel/wintypes.h"

// ---- C runtime files ----------------------------------------------------------------------------
// fopen for the paths the program builds: "\" separators become "/" before the file is opened.
#include <cstdio>
FILE* crtFopen(const char* path, const char* mode);
