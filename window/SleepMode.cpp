// The sleep-mode byte, readable from any thread.
#include "window/SleepMode.h"

#include "platform/kernel/kernel.h"

#include <atomic>
#include <cstdio>

namespace window {

namespace {
// Keeps the mode in one atomic byte, so one thread can call set while another calls isSet without
// a lock or a torn value.
std::atomic<unsigned char> sleepModeByte{0};
}

void SleepMode::set(bool sleeping) {
    char line[40];
    std::snprintf(line, sizeof line, "setSleepMode = %d\n", sleeping ? 1 : 0);
    OutputDebugStringA(line);
    sleepModeByte = sleeping ? 1 : 0;
}

bool SleepMode::isSet() {
    return sleepModeByte != 0;
}

} // namespace window
