// The frame loop's process-wide values.
#include "sprite/StageGlobals.h"

namespace sprite {

// Holds the frame period and two atomic flags.
const int32_t framePeriod = 40;

namespace {
std::atomic<bool> singleStep{false};
std::atomic<bool> shownOnce{false};
} // namespace

bool isSingleStep() {
    return singleStep.load();
}

void setSingleStep(bool on) {
    singleStep.store(on);
}

bool takeShowOnce() {
    // Reading and setting are one atomic step, so two racing callers cannot both get true.
    return !shownOnce.exchange(true);
}

bool isShowOnceTaken() {
    return shownOnce.load();
}

} // namespace sprite
