// The process-wide sleep-mode byte: set while the computer suspends, so that no device loss is
// signalled and no restore is tried until it resumes. The components' setSleepMode writes it.
#pragma once

namespace window {

class SleepMode {
public:
    // Prints "setSleepMode = " with the value, then stores it.
    static void set(bool sleeping);
    static bool isSet();
};

} // namespace window
