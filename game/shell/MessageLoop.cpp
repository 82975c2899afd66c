// The message loop: only answers above 0 carry a message.
#include "game/shell/MessageLoop.h"

#include <atomic>

namespace {

std::atomic<DispatchObserver> dispatchObserver{nullptr};

} // namespace

void setDispatchObserver(DispatchObserver observer) {
    dispatchObserver = observer;
}

void runMessageLoop(MessageSource source) {
    MSG message;
    while (source(&message, nullptr, 0, 0) > 0) {
        if (DispatchObserver observer = dispatchObserver.load())
            observer(message);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
