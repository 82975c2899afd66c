// Threads as handles: join with and without a time-out, exit codes, priorities, thread ids.
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Holds threads at a pair of manual-reset events, so that a test decides when its thread may end.
// The thread notes its id, waits for release, sets finished and returns its exit code. The Gate
// lives on the test's stack and the thread reaches it through a raw pointer, so a test that starts
// a thread must release it and then wait, on the thread or on finished, before the Gate is
// destroyed.
struct Gate {
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD seenId = 0;
    ~Gate() {
        CloseHandle(release);
        CloseHandle(finished);
    }
};

DWORD WINAPI waitAtGate(LPVOID parameter) {
    Gate* gate = static_cast<Gate*>(parameter);
    gate->seenId = GetCurrentThreadId();
    WaitForSingleObject(gate->release, INFINITE);
    // The thread does not touch the gate after this, which a test that waits on finished instead
    // of the thread relies on.
    SetEvent(gate->finished);
    return 42;
}

unsigned WINAPI waitAtGateCrt(void* parameter) {
    // 42 + 1 = 43 tells this start routine apart from the plain one in the exit code.
    return static_cast<unsigned>(waitAtGate(parameter)) + 1;
}

TEST(ThreadTest, JoinTimesOutWhileRunningAndSucceedsAfterward) {
    struct Case {
        const char* name;
        bool crt;
        DWORD exitCode;
    };
    const Case cases[] = {{"CreateThread", false, 42}, {"_beginthreadex", true, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        DWORD id = 0;
        HANDLE thread;
        if (c.crt) {
            unsigned crtId = 0;
            thread = reinterpret_cast<HANDLE>(
                _beginthreadex(nullptr, 0, waitAtGateCrt, &gate, 0, &crtId));
            id = crtId;
        } else {
            thread = CreateThread(nullptr, 0, waitAtGate, &gate, 0, &id);
        }
        ASSERT_NE(thread, nullptr);
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, GetCurrentThreadId());

        // The gate is still shut, so the thread cannot have ended and the wait has to time out.
        EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, STILL_ACTIVE);

        SetEvent(gate.release);
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        // A finished thread stays signalled, so a second wait succeeds at once even with no time
        // allowed.
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(gate.seenId, id);
        EXPECT_TRUE(CloseHandle(thread));
    }
}

TEST(ThreadTest, ClosingTheHandleEarlyLetsTheThreadFinish) {
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, waitAtGate, &gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    // Closing ends only the handle, not the thread: the wait fails outright instead of timing out.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    SetEvent(gate.release);
    // With the handle gone, this event is the one way left to learn that the thread has passed the
    // gate.
    EXPECT_EQ(WaitForSingleObject(gate.finished, INFINITE), WAIT_OBJECT_0);
}

TEST(ThreadTest, PrioritiesAreAcceptedAndReportedBack) {
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, waitAtGate, &gate, 0, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    const int priorities[] = {THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
                              THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE};
    for (int priority : priorities) {
        EXPECT_TRUE(SetThreadPriority(thread, priority));
        EXPECT_EQ(GetThreadPriority(thread), priority);
    }
    SetEvent(gate.release);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // An event is a valid handle of the wrong kind, so the thread calls must check the type and
    // not just the handle.
    EXPECT_FALSE(SetThreadPriority(event, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(event, &code));
    CloseHandle(event);
}

TEST(ThreadTest, RefusesSuspendedStartsAndMissingRoutines) {
    Gate gate;
    // No thread starts in either call, so the gate needs no release here.
    EXPECT_EQ(CreateThread(nullptr, 0, waitAtGate, &gate, 4 /* suspended */, nullptr), nullptr);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, &gate, 0, nullptr), nullptr);
}

TEST(ThreadTest, CurrentThreadIdIsStablePerThreadAndDistinct) {
    DWORD mine = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    // This thread does not come from CreateThread, yet it must have a nonzero id of its own.
    std::thread foreign([&other] { other = GetCurrentThreadId(); });
    foreign.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

} // namespace
