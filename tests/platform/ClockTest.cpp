// The clocks: one monotonic time in three views, replaceable by a fake clock in tests.
#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

namespace {

// Checks that the tick counts and the performance counter are views of one time, first on a fake
// clock moved by hand, then on the real one. The counter runs at 1,000,000 per second and the
// ticks are whole milliseconds, rounded down: 999 microseconds leave the ticks at 1000, and one
// more makes them 1001.
TEST(ClockTest, FakeClockDrivesTickCountTimeGetTimeAndCounter) {
    kernel_testing::FakeClock clock(1000);
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000);

    struct Step {
        uint64_t advanceMicroseconds;
        DWORD ticks;
        LONGLONG counter;
    };
    const Step steps[] = {
        {0, 1000, 1000000},
        {999, 1000, 1000999},
        {1, 1001, 1001000},
        {40000, 1041, 1041000},
    };
    for (const Step& step : steps) {
        clock.advanceMicroseconds(step.advanceMicroseconds);
        EXPECT_EQ(GetTickCount(), step.ticks);
        EXPECT_EQ(timeGetTime(), step.ticks);
        LARGE_INTEGER counter;
        ASSERT_TRUE(QueryPerformanceCounter(&counter));
        EXPECT_EQ(counter.QuadPart, step.counter);
    }
}

TEST(ClockTest, TickCountWrapsAt32Bits) {
    kernel_testing::FakeClock clock(0xFFFFFFF0ull);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the low 32 bits, 0x10, remain.
    clock.advanceMilliseconds(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    // Differences taken in 32 bits stay right across the wrap.
    EXPECT_EQ(GetTickCount() - 0xFFFFFFF0u, 0x20u);
}

TEST(ClockTest, RealClockNeverRunsBackward) {
    LARGE_INTEGER first;
    LARGE_INTEGER second;
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    DWORD ticks = GetTickCount();
    Sleep(2);
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    // Two milliseconds of sleep are at least 2000 steps of the microsecond counter.
    EXPECT_GE(second.QuadPart, first.QuadPart + 2000);
    EXPECT_GE(GetTickCount() - ticks, 1u);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

} // namespace
