// The debug-mode flag and the default font name.
#include "lang/ProcessSettings.h"

#include <atomic>
#include <mutex>

namespace lang {

StartupGlobal<String> defaultFontName([](void* at) { new (at) String("Arial"); });

} // namespace lang

namespace {

std::atomic<bool> debugMode{false};

std::mutex& fontNameLock() {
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
