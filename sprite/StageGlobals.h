// Process-wide values of the stage's frame loop: the frame period every seconds-to-frames
// conversion uses, the single-step flag of the debug keys, and the show-once byte of the first
// paint's 0x511 message.
#pragma once

#include <atomic>
#include <cstdint>

namespace sprite {

// Milliseconds per frame.
extern const int32_t framePeriod;

// While set, the frame loop paints but runs no frame steps (F1 in debug mode toggles it).
bool isSingleStep();
void setSingleStep(bool on);

// Answers true exactly once per process: the first paint shows the window.
bool takeShowOnce();
// Whether the first paint has happened.
bool isShowOnceTaken();

} // namespace sprite
