// The signals that ask a program to end, turned into console control events. The signal handler
// does only what is safe there: it writes the signal's number to a pipe, or, for a second signal,
// puts back the default action and raises the signal again. A thread of our own reads the pipe and
// runs the routines, which may do anything a thread may.
#include "platform/kernel/kernel.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

std::mutex routinesLock;
std::vector<PHANDLER_ROUTINE>& routines() {
    static auto* list = new std::vector<PHANDLER_ROUTINE>(); // never destroyed: exit may race
    return *list;
}
bool installed = false; // under routinesLock
int wakeWrite = -1;
std::atomic<int> taken{0}; // signals handed on; lock-free, so safe in a handler

void endAsIfUnhandled(int signal) {
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void onSignal(int signal) {
    if (taken.fetch_add(1) > 0) {
        endAsIfUnhandled(signal); // the second: the program is ending too slowly for someone
        return;
    }
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (write(wakeWrite, &number, 1) != 1)
        endAsIfUnhandled(signal);
    errno = saved;
}

DWORD controlTypeOf(int signal) {
    switch (signal) {
    case SIGINT:
        return CTRL_C_EVENT;
    case SIGHUP:
        return CTRL_CLOSE_EVENT;
    default:
        return CTRL_SHUTDOWN_EVENT;
    }
}

void runRoutines(int wakeRead) {
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = read(wakeRead, &number, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return;
        std::vector<PHANDLER_ROUTINE> current;
        {
            std::lock_guard<std::mutex> hold(routinesLock);
            current = routines();
        }
        const bool handled = std::any_of(current.rbegin(), current.rend(), [number](auto routine) {
            return routine(controlTypeOf(number)) != FALSE;
        });
        if (!handled)
            endAsIfUnhandled(number);
    }
}

bool installLocked() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    wakeWrite = ends[1];
    try {
        std::thread(runRoutines, ends[0]).detach();
    } catch (...) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal); // one handler at a time: the count stays exact
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    return true;
}

} // namespace

BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add) {
    if (routine == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> hold(routinesLock);
    auto& list = routines();
    if (!add) {
        auto found = std::find(list.rbegin(), list.rend(), routine);
        if (found == list.rend())
            return FALSE;
        list.erase(std::next(found).base());
        return TRUE;
    }
    if (!installed && !installLocked())
        return FALSE;
    installed = true;
    list.push_back(routine);
    return TRUE;
}
