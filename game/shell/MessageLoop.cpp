// The message loop: only answers above 0 carry a message.
#include "game/shell/MessageLoop.h"

#include "platform/kernel/kernel.h"

#include <atomic>

namespace {

std::atomic<DispatchObserver> dispatchObserver{nullptr};

std::atomic<HWND> closedOnSignal{nullptr};
// A signal came; the close it asks for has been posted. Each is set once.
std::atomic<bool> endAsked{false};
std::atomic<bool> closePosted{false};

// Whichever sees both the signal and the frame first posts the one close.
void postCloseOnce(HWND frame) {
    if (frame != nullptr && endAsked.load() && !closePosted.exchange(true))
        PostMessageA(frame, WM_CLOSE, 0, 0);
}

// Runs on the signal thread of the kernel stand-in: the close goes through the frame's queue;
// one that comes before the frame exists waits for it.
BOOL WINAPI closeFrame(DWORD) {
    endAsked.store(true);
    postCloseOnce(closedOnSignal.load());
    return TRUE;
}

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

void closeOnEndSignals(HWND frame) {
    closedOnSignal.store(frame);
    static const bool added = SetConsoleCtrlHandler(&closeFrame, TRUE) != FALSE;
    (void)added;
    postCloseOnce(frame);
}
