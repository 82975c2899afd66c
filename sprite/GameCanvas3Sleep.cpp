// The stage asleep: when a frame step leaves nothing moving, the window thread need not wake for
// the steps that would only count (only when the window timer asks, through msUntilNextTick). They
// are accounted when it wakes (for the first step that does something, for input, or for any
// message), so the frame counter and the notifications' counts stand exactly where steady ticking
// would have left them.
#include "sprite/GameCanvas3.h"

#include "lang/ObjectLock.h"
#include "sprite/SpriteBase.h"
#include "sprite/StageGlobals.h"
#include "window/WindowGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sprite {

bool GameCanvas3::isStepSuspended() {
    return false;
}

int GameCanvas3::stepsBeforeNextLook() {
    return INT32_MAX;
}

bool GameCanvas3::isQuiet() {
    ObjectLock guard(this);
    if (currentEvent || inputQueue.size() > 0)
        return false;
    if (isStepSuspended())
        return true;
    return !transition && rampingSounds.size() == 0 && removals.size() == 0;
}

int GameCanvas3::stepsBeforeNextNotification() {
    if (paused || isStepSuspended())
        return INT32_MAX;
    ObjectLock listGuard(&notifications);
    int64_t fewest = INT32_MAX;
    for (int i = 0; i < notifications.size(); ++i) {
        auto* entry = static_cast<FrameNotify*>(notifications.elementAtUnchecked(i));
        // The step (1 = the next one) on which the entry fires, as the step's walk decides it.
        int64_t firesOn;
        if (!entry->repeat) {
            firesOn = std::max(entry->frames, 1);
        } else {
            int64_t period = entry->frames;
            int64_t offset = ((int64_t(frameCounter) - entry->phase) % period + period) % period;
            firesOn = (period - offset) % period + 1;
        }
        fewest = std::min(fewest, firesOn - 1);
    }
    return static_cast<int>(fewest);
}

int GameCanvas3::spritesIdleFrames() {
    if (!sprites || isStepSuspended())
        return INT32_MAX;
    ObjectLock listGuard(sprites);
    int fewest = INT32_MAX;
    for (int i = 0; i < sprites->size() && fewest > 0; ++i) {
        auto* sprite = static_cast<SpriteBase*>(sprites->elementAtUnchecked(i));
        if (!sprite->isStill()) // idle until it announces motion
            fewest = std::min(fewest, sprite->idleFrames());
    }
    return fewest;
}

void GameCanvas3::planSleep() {
    ObjectLock guard(this);
    if (repaint || backlog != 0 || !isQuiet())
        return;
    sleepBudget = std::min(stepsBeforeNextNotification(), stepsBeforeNextLook());
    if (sleepBudget > 0)
        sleepBudget = std::min(sleepBudget, spritesIdleFrames());
    sleepPlanned = sleepBudget > 0;
    // A stage that goes quiet first lets them go before it sleeps.
    if (sleepPlanned && leftoversDueIn > 0)
        letLoadLeftoversGo();
}

void GameCanvas3::skipQuietSteps(int count) {
    if (isStepSuspended())
        return; // a suspended step counts nothing either
    if (!paused) {
        ObjectLock listGuard(&notifications);
        for (int i = 0; i < notifications.size(); ++i) {
            auto* entry = static_cast<FrameNotify*>(notifications.elementAtUnchecked(i));
            if (!entry->repeat)
                entry->frames -= count;
        }
    }
    if (sprites) {
        ObjectLock listGuard(sprites);
        for (int i = 0; i < sprites->size(); ++i)
            static_cast<SpriteBase*>(sprites->elementAtUnchecked(i))->skipIdleFrames(count);
    }
    frameCounter += count;
}

void GameCanvas3::accountSleptSteps() {
    if (!sleeping)
        return;
    ObjectLock guard(this);
    sleeping = false;
    if (timer.isStopped())
        return;
    timer.update();
    const double period = framePeriod * 0.001;
    double total = accumulator + timer.getElapsed();
    // Steady ticks would have run every whole period so far; past the budget, the step that does
    // something is left to the tick, and a longer absence counts as a stall, as it always has.
    int64_t due = static_cast<int64_t>(total / period);
    int slept = static_cast<int>(std::min<int64_t>(due, sleepBudget));
    if (slept > 0) {
        skipQuietSteps(slept);
        total -= slept * period;
    }
    accumulator = total;
}

bool GameCanvas3::wake() {
    if (!sleeping)
        return false;
    ObjectLock frameGuard(&window::frameLock());
    bool wasSleeping = sleeping;
    accountSleptSteps();
    return wasSleeping;
}

int GameCanvas3::msUntilNextTick(int longest) {
    ObjectLock guard(this);
    // The sleep begins when the caller takes it: a tick that comes late without one being asked
    // for is a stall.
    if (sleepPlanned) {
        sleepPlanned = false;
        sleeping = true;
    }
    if (inputQueue.size() > 0)
        return 0;
    // A stopped stage ticks for nothing; its start comes from another thread, so it is looked
    // at now and then rather than waited for.
    if (!running || timer.isStopped())
        return MaxSleepMs;
    if (sleeping && sleepBudget >= INT32_MAX && longest == NoLongestSleep)
        return UntilWoken;
    const double period = framePeriod * 0.001;
    double steps = 1.0;
    if (sleeping)
        steps = sleepBudget >= INT32_MAX ? 1e9 : double(sleepBudget) + 1.0;
    double sinceUpdate = timer.getTime() - timer.getLastTime();
    double wait = steps * period - accumulator - sinceUpdate;
    double ms = std::ceil(wait * 1000.0);
    if (ms <= 0.0)
        return 0;
    const double limit = longest == NoLongestSleep ? double(INT32_MAX) : double(longest);
    return ms >= limit ? static_cast<int>(limit) : static_cast<int>(ms);
}

} // namespace sprite
