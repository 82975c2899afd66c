// The debug output: silent by default, stderr when FENNIMOOR_DEBUG is set, a buffer in tests.
#include "platform/kernel/kernel_testing.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Sends debug text to a test's capture buffer if one exists, otherwise to stderr if the
// environment asks for it, and otherwise drops it. Writers and tests share the buffer pointer, so
// every read or change of it happens under sinkMutex.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string* capture = nullptr; // under sinkMutex

bool toStderr() {
    // The environment is read on the first call only, so setting the variable later has no effect.
    static const bool enabled = std::getenv("FENNIMOOR_DEBUG") != nullptr;
    return enabled;
}

} // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> hold(sinkMutex());
    if (capture != nullptr) {
        capture->append(text);
    } else if (toStderr()) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

namespace kernel_testing {

DebugCapture::DebugCapture() {
    std::lock_guard<std::mutex> hold(sinkMutex());
    delete capture;
    capture = new std::string();
}

DebugCapture::~DebugCapture() {
    std::lock_guard<std::mutex> hold(sinkMutex());
    delete capture;
    capture = nullptr;
}

std::string DebugCapture::text() const {
    std::lock_guard<std::mutex> hold(sinkMutex());
    // The caller gets a copy made under the lock, so other threads can go on appending.
    return capture != nullptr ? *capture : std::string();
}

void DebugCapture::clear() {
    std::lock_guard<std::mutex> hold(sinkMutex());
    if (capture != nullptr) {
        capture->clear();
    }
}

} // namespace kernel_testing
