// The loop: posting and timers from other threads, timers without backlog, paint coalescing,
// the quit message and the order of what is read.
#include "tests/platform/user/UserFixture.h"

#include <atomic>
#include <thread>

// Drives the message queue of a recording window, reading it with PeekMessageA, GetMessageA or the
// fixture's pump(). The tests pump() right after making or showing the window, so later reads see
// what the test itself caused. Where intervals must be exact, a FakeClock is created before
// SetTimer and advanced by hand; the two tests about waking a blocked GetMessageA run in real time
// instead. Helper threads are joined inside the test, so the window outlives them.
TEST_F(UserFixture, PostFromAnotherThreadWakesABlockedGetMessage) {
    HWND top = frame();
    pump();
    std::thread poster([top] {
        // The pause lets the main thread get into GetMessageA first. Posting earlier would still
        // pass, but would not exercise the wake-up.
        Sleep(30);
        PostMessageA(top, WM_USER + 5, 11, 22);
    });
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    poster.join();
    EXPECT_EQ(message.hwnd, top);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, 22);
}

TEST_F(UserFixture, TimerSetFromAnotherThreadFiresOnTheOwnersThread) {
    HWND top = frame();
    pump();
    kernel_testing::FakeClock clock(1000);
    std::thread setter([top] { SetTimer(top, 1, 60, nullptr); });
    setter.join();
    MSG message;
    // Set at 1000 with an interval of 60, the timer is due at 1060, so nothing may be read yet.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    clock.advanceMilliseconds(60);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(message.hwnd, top);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 0);
    KillTimer(top, 1);
    // Ten more intervals pass after KillTimer, so a timer that was still alive would show up here.
    clock.advanceMilliseconds(600);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(UserFixture, TimerIsNeverQueuedTwiceAndHasNoBacklog) {
    HWND top = frame();
    pump();
    kernel_testing::FakeClock clock(5000);
    SetTimer(top, 2, 16, nullptr);
    clock.advanceMilliseconds(16 * 10); // ten intervals pass unread
    MSG message;
    int fired = 0;
    while (PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        ++fired;
    EXPECT_EQ(fired, 1);
    // The next interval counts from the late read at 5160, not from the missed due times: at 5175
    // nothing is due, at 5176 the timer fires.
    clock.advanceMilliseconds(15);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    clock.advanceMilliseconds(1);
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

namespace {
// Global because a timer procedure gets no context pointer; the test resets it before use.
std::atomic<int> procedureCalls{0};
void CALLBACK countingTimer(HWND, UINT message, UINT_PTR id, DWORD) {
    if (message == WM_TIMER && id == 2)
        ++procedureCalls;
}
} // namespace

TEST_F(UserFixture, DispatchCallsTheTimerProcedureDirectly) {
    HWND top = frame();
    pump();
    kernel_testing::FakeClock clock(0);
    procedureCalls = 0;
    SetTimer(top, 2, 16, &countingTimer);
    // 20 ms cover the 16 ms interval once, so exactly one call is expected.
    clock.advanceMilliseconds(20);
    log().clear();
    pump();
    EXPECT_EQ(procedureCalls, 1);
    // DispatchMessageA hands the message to the timer procedure in place of the window procedure,
    // so the log holds no WM_TIMER.
    EXPECT_TRUE(received(WM_TIMER).empty());
}

TEST_F(UserFixture, BlockedLoopWakesForADueTimer) {
    HWND top = frame();
    pump();
    SetTimer(top, 3, 20, nullptr);
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    KillTimer(top, 3);
}

TEST_F(UserFixture, InvalidationsCoalesceIntoOnePaint) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    pump();
    log().clear();
    RECT a = {0, 0, 10, 10}, b = {50, 60, 70, 80};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, TRUE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(top, &update, FALSE));
    // The update rectangle is the bounding box of both areas, {0, 0, 70, 80}, so its right and
    // bottom come from b.
    EXPECT_EQ(update.right, 70);
    EXPECT_EQ(update.bottom, 80);
    pump(); // the default procedure validates
    EXPECT_EQ(received(WM_PAINT, top).size(), 1u);
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
}

TEST_F(UserFixture, UnvalidatedWindowIsPaintedAgainAndHiddenOnesAreNot) {
    HWND top = frame();
    pump();
    InvalidateRect(top, nullptr, TRUE);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)); // hidden
    ShowWindow(top, SW_SHOW);
    // Answering true keeps WM_PAINT from DefWindowProcA, which would validate the window and end
    // the repeated paints.
    handler() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        *result = 0;
        return message == WM_PAINT; // never validates
    };
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    DispatchMessageA(&message);
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    ValidateRect(top, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST_F(UserFixture, PostedMessagesComeBeforePaintAndTimersAndQuitEndsTheLoop) {
    HWND top = frame();
    ShowWindow(top, SW_SHOW);
    pump();
    kernel_testing::FakeClock clock(0);
    // The sources are made ready in the reverse of the expected reading order: timer, paint, then
    // the posted message.
    SetTimer(top, 1, 10, nullptr);
    clock.advanceMilliseconds(10);
    InvalidateRect(top, nullptr, FALSE);
    PostMessageA(top, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG message;
    std::vector<UINT> seen;
    // GetMessageA returns zero for WM_QUIT, so the quit message stays in `message` and never
    // enters `seen`.
    while (GetMessageA(&message, nullptr, 0, 0)) {
        seen.push_back(message.message);
        DispatchMessageA(&message);
    }
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), static_cast<UINT>(WM_USER));
    KillTimer(top, 1);
    pump();
}

TEST_F(UserFixture, SendFromAnotherThreadArrivesInTheOwnersQueue) {
    HWND top = frame();
    pump();
    log().clear();
    std::thread sender([top] { SendMessageA(top, WM_USER + 9, 1, 2); });
    // The join returns before this thread reads its queue, so the send must not wait for the
    // window's answer; otherwise both threads would hang here.
    sender.join();
    EXPECT_TRUE(received(WM_USER + 9).empty());
    pump();
    EXPECT_EQ(received(WM_USER + 9).size(), 1u);
}
