// The window-manager names the program calls (windows, messages, timers, input, cursors, display),
// on SDL2, or on a null back-end for tests. Each area keeps a section of its own below.
#pragma once

#include "platform/kernel/wintypes.h"
