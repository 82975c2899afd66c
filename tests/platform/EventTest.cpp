// Events and waits: manual and auto reset, time-outs, closed and foreign handles.
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Checks events through the results of waiting on them, first on one thread and then with several
// waiters. A manual-reset event stays set until ResetEvent, while an auto-reset one is cleared by
// the wait it lets through. The threaded tests count the woken waiters in an atomic and join them
// before closing the handles they wait on.
TEST(EventTest, WaitResultsFollowTheSignalAndTheResetMode) {
    struct Case {
        const char* name;
        BOOL manualReset;
        BOOL initiallySet;
        bool setBeforeWaits;
        DWORD firstWait;
        DWORD secondWait;
    };
    const Case cases[] = {
        {"manual, unset", TRUE, FALSE, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"manual, set at creation stays set", TRUE, TRUE, false, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"manual, set later stays set", TRUE, FALSE, true, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"auto, set at creation lets one through", FALSE, TRUE, false, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {"auto, set later lets one through", FALSE, FALSE, true, WAIT_OBJECT_0, WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE event = CreateEventA(nullptr, c.manualReset, c.initiallySet, nullptr);
        ASSERT_NE(event, nullptr);
        if (c.setBeforeWaits) {
            EXPECT_TRUE(SetEvent(event));
        }
        // The first wait only polls, and on an auto-reset event it uses up the signal. The second
        // allows 1 ms, so the timed path is run as well.
        EXPECT_EQ(WaitForSingleObject(event, 0), c.firstWait);
        EXPECT_EQ(WaitForSingleObject(event, 1), c.secondWait);
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(event));
    }
}

TEST(EventTest, ManualResetWakesEveryWaiter) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) {
                ++woken;
            }
        });
    }
    // It doesn't matter whether all four are waiting yet: the event stays set, so a thread that
    // arrives late passes too.
    SetEvent(event);
    for (std::thread& t : waiters) {
        t.join();
    }
    EXPECT_EQ(woken.load(), 4);
    CloseHandle(event);
}

TEST(EventTest, AutoResetHandsEachSignalToExactlyOneWaiter) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            WaitForSingleObject(event, INFINITE);
            // Raised before done is set, so the main thread finds the new count when its wait
            // returns.
            ++woken;
            SetEvent(done);
        });
    }
    for (int i = 1; i <= 3; ++i) {
        SetEvent(event);
        // Setting an auto-reset event that is already set adds nothing, so two quick signals could
        // release one waiter and leave another blocked. Waiting for done makes sure that each
        // signal is used up before the next.
        WaitForSingleObject(done, INFINITE);
        EXPECT_EQ(woken.load(), i);
    }
    for (std::thread& t : waiters) {
        t.join();
    }
    CloseHandle(event);
    CloseHandle(done);
}

TEST(EventTest, UnknownAndClosedHandlesAreRefused) {
    // Created set, so a wait that still reached the event after closing would succeed instead of
    // failing.
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    int local = 0;
    // No handle, a closed one, and an address that never was a handle.
    const HANDLE refused[] = {nullptr, event, &local};
    for (HANDLE handle : refused) {
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
        EXPECT_FALSE(SetEvent(handle));
        EXPECT_FALSE(ResetEvent(handle));
        EXPECT_FALSE(CloseHandle(handle));
    }
}

} // namespace
