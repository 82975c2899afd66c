// The message loop: only answers above 0 carry a message.
#include "game/shell/MessageLoop.h"

#include "platform/kernel/kernel.h"

#include <atomic>

namespace {

std::atomic<DispatchObserver> dispatchObserver{nullptr};

std::atomic<HWND> closedOnSignal{nullptr};

// Runs on the signal thread of the kernel stand-in: the close goes through the frame's queue.
BOOL WINAPI closeFrame(DWORD) {
    HWND frame = closedOnSignal.load();
    return frame != nullptr && PostMessageA(frame, WM_CLOSE, 0, 0) ? TRUE : FALSE;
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
}
