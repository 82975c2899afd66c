// The stage's named notifications: scheduling (notifyIn) and the walk of each frame step that
// fires the due ones, newest first.
#include "sprite/GameCanvas3.h"

#include "lang/ObjectLock.h"
#include "sprite/SpriteBase.h"
#include "sprite/StageGlobals.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sprite {

GameCanvas3::FrameNotify::FrameNotify()
    : listener(nullptr), frames(0), arg(nullptr), repeat(false), phase(0) {}

GameCanvas3::FrameNotify::~FrameNotify() {
    lang::safeRelease(listener);
    lang::safeRelease(arg);
}

bool GameCanvas3::FrameNotify::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "FrameNotify") == 0 || Object::isInstanceOf(className);
}

void GameCanvas3::notifyIn(int delay, const lang::String& notifyName, int flags, lang::Object* arg,
                           SpriteBase* listener) {
    FrameNotify* entry = nullptr;
    if (flags & (NOTIFY_REUSE | NOTIFY_CANCEL)) {
        ObjectLock listGuard(&notifications);
        for (int i = notifications.size() - 1; i >= 0; --i) {
            auto* candidate = static_cast<FrameNotify*>(notifications.elementAtUnchecked(i));
            if (!candidate->name.equals(notifyName))
                continue;
            if ((flags & NOTIFY_SAME_ARGS) &&
                (candidate->arg != arg || candidate->listener != listener))
                continue;
            if (flags & NOTIFY_CANCEL) {
                notifications.removeElementAt(i);
                continue;
            }
            entry = candidate;
            break;
        }
    }
    if (flags & NOTIFY_CANCEL)
        return;
    bool reused = entry != nullptr;
    if (reused) {
        lang::safeRelease(entry->listener);
        lang::safeRelease(entry->arg);
        entry->listener = nullptr;
        entry->arg = nullptr;
    } else {
        entry = new FrameNotify();
    }
    int64_t wanted = (flags & NOTIFY_SECONDS) ? int64_t(delay) * 1000 / framePeriod : delay;
    int frames = static_cast<int>(std::min<int64_t>(wanted, INT32_MAX));
    entry->repeat = (flags & NOTIFY_REPEAT) != 0;
    // A repeating entry's period is a divisor: below one frame it fires every frame.
    if (entry->repeat && frames < 1)
        frames = 1;
    entry->frames = frames;
    if (listener)
        listener->addRef();
    if (arg)
        arg->addRef();
    entry->listener = listener;
    entry->arg = arg;
    entry->name = notifyName;
    entry->phase = entry->repeat ? frameCounter % frames - 1 : 0;
    if (!reused) {
        notifications.addElement(entry);
        entry->release(); // the list holds it
    }
}

void GameCanvas3::fireDueNotifications() {
    ObjectLock listGuard(&notifications);
    int count = notifications.size();
    if (count == 0)
        return;
    // The entries as they stood when the step began, each visited at most once: handlers may
    // cancel, reuse or schedule entries while the walk runs, and new ones wait for the next step.
    std::vector<FrameNotify*> pending;
    pending.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto* entry = static_cast<FrameNotify*>(notifications.elementAtUnchecked(i));
        entry->addRef();
        pending.push_back(entry);
    }
    for (int i = count - 1; i >= 0; --i) {
        FrameNotify* entry = pending[i];
        int index = notifications.indexOf(entry);
        if (index >= 0) {
            bool due;
            if (!entry->repeat) {
                due = --entry->frames <= 0;
                if (due)
                    notifications.removeElementAt(index); // off the list before it runs
            } else {
                due = (frameCounter - entry->phase) % entry->frames == 0;
            }
            if (due) {
                if (entry->listener)
                    entry->listener->onNotify(entry->arg, &entry->name);
                else
                    onNamedEvent(entry->arg, &entry->name);
            }
        }
        entry->release();
    }
}

} // namespace sprite
