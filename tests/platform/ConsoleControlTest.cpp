// The signals that ask a program to end, as console control events: each reaches the routines
// on a thread of their own as its own event; a routine that declines leaves the signal's own
// end; a second signal while the first is handled ends the program at once.
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

int reportTo = -1;

BOOL WINAPI takeAndLinger(DWORD type) {
    const char event = static_cast<char>('0' + type);
    if (write(reportTo, &event, 1) != 1)
        _exit(3);
    std::this_thread::sleep_for(std::chrono::seconds(30)); // a close that takes its time
    return TRUE;
}

BOOL WINAPI decline(DWORD type) {
    const char event = static_cast<char>('0' + type);
    return write(reportTo, &event, 1) == 1 ? FALSE : FALSE;
}

struct Outcome {
    char event = 0;     // the event the routine saw, as a digit
    int signalled = 0;  // the signal that ended the child
    double seconds = 0; // from the second signal (or the first) to the end
};

// A child that adds routine and waits; signal is sent once, and again once the routine has it
// when twice is set.
Outcome run(PHANDLER_ROUTINE routine, int signal, bool twice) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        reportTo = ends[1];
        if (!SetConsoleCtrlHandler(routine, TRUE))
            _exit(2);
        const char ready = 'r';
        if (write(reportTo, &ready, 1) != 1)
            _exit(3);
        for (;;)
            pause();
    }
    close(ends[1]);
    Outcome outcome;
    char ready = 0;
    EXPECT_EQ(read(ends[0], &ready, 1), 1);
    kill(child, signal);
    EXPECT_EQ(read(ends[0], &outcome.event, 1), 1);
    const auto from = std::chrono::steady_clock::now();
    if (twice)
        kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    outcome.signalled = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    close(ends[0]);
    return outcome;
}

TEST(ConsoleControlTest, EachEndSignalIsItsEventAndASecondEndsTheProgramAtOnce) {
    const struct {
        int signal;
        DWORD event;
    } cases[] = {
        {SIGINT, CTRL_C_EVENT}, {SIGHUP, CTRL_CLOSE_EVENT}, {SIGTERM, CTRL_SHUTDOWN_EVENT}};
    for (const auto& c : cases) {
        const Outcome outcome = run(&takeAndLinger, c.signal, true);
        EXPECT_EQ(outcome.event, char('0' + c.event)) << c.signal;
        EXPECT_EQ(outcome.signalled, c.signal);
        EXPECT_LT(outcome.seconds, 5.0) << "the second signal did not end it";
    }
}

TEST(ConsoleControlTest, ASignalNoRoutineTakesEndsTheProgramAsItWould) {
    const Outcome outcome = run(&decline, SIGTERM, false);
    EXPECT_EQ(outcome.event, char('0' + CTRL_SHUTDOWN_EVENT));
    EXPECT_EQ(outcome.signalled, SIGTERM);
}

TEST(ConsoleControlTest, ANullRoutineIsRefused) {
    EXPECT_FALSE(SetConsoleCtrlHandler(nullptr, TRUE));
}

} // namespace
