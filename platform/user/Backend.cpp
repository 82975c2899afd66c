// Which back-end shows the windows: the tests' null back-end while installed, else SDL once it
// starts, else a null back-end without input (no display).
#include "platform/user/Backend.h"

#include <mutex>

namespace winuser {

namespace {
std::mutex choiceLock;
Backend* installed = nullptr;
Backend* chosen = nullptr;
bool noDisplay = false;
} // namespace

Backend& backend() {
    std::lock_guard<std::mutex> guard(choiceLock);
    if (installed)
        return *installed;
    if (!chosen) {
        chosen = createSdlBackend();
        if (!chosen) {
            chosen = createNullBackend();
            noDisplay = true;
        }
    }
    return *chosen;
}

bool hasDisplay() {
    backend();
    std::lock_guard<std::mutex> guard(choiceLock);
    return installed != nullptr || !noDisplay;
}

void installBackend(Backend* replacement) {
    std::lock_guard<std::mutex> guard(choiceLock);
    installed = replacement;
}

void wakeBackendThread(std::thread::id thread) {
    Backend* current;
    {
        std::lock_guard<std::mutex> guard(choiceLock);
        current = installed ? installed : chosen;
    }
    if (current && current->waitsOnThread(thread))
        current->wake();
}

} // namespace winuser
