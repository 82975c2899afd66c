// The debug-mode flag, the default font name and the font-metrics setting.
#include "lang/ProcessSettings.h"

#include <atomic>
#include <mutex>

namespace lang {

// Keeps process-wide settings that several threads may use at once: the flag and the number are
// atomics, while the font name, a String, is read and replaced under a mutex. The font accessors
// need defaultFontName to have been built by the start-up run.
StartupGlobal<String> defaultFontName([](void* at) { new (at) String("Arial"); });

} // namespace lang

namespace {

std::atomic<bool> debugMode{false};
std::atomic<int> nonAscentDescent{2};

std::mutex& fontNameLock() {
    // A local static is built at the first call, whatever the start-up order.
    static std::mutex lock;
    return lock;
}

} // namespace

bool isDebugMode() {
    return debugMode.load();
}

void setDebugMode(bool flag) {
    debugMode.store(flag);
}

void setDefaultFontName(const lang::String& name) {
    std::lock_guard<std::mutex> guard(fontNameLock());
    *lang::defaultFontName = name;
}

lang::String getDefaultFontName() {
    std::lock_guard<std::mutex> guard(fontNameLock());
    return lang::String(*lang::defaultFontName);
}

void setNonAscentDescent(int value) {
    nonAscentDescent.store(value);
}

int getNonAscentDescent() {
    return nonAscentDescent.load();
}
