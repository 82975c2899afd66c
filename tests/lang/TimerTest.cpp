// lang::Timer on the injected clock: start, update, stop and the clock reading.
#include "lang/Timer.h"

#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

namespace {

// Checks that a Timer reports, in seconds, the time between its last two readings. The fake clock
// moves only when a test moves it, so results are exact; its 1000 milliseconds read as 1.0. Call
// order matters: start takes the first reading, update measures from the previous one, and after
// stop an update changes nothing.
TEST(Timer, UpdatesMeasureTheTimeBetweenThem) {
    kernel_testing::FakeClock clock(1000);
    lang::Timer timer;
    EXPECT_TRUE(timer.isStopped());
    timer.update(); // stopped from construction: nothing changes
    EXPECT_EQ(0.0, timer.getElapsed());
    EXPECT_EQ(0.0, timer.getLastTime());

    timer.start();
    EXPECT_FALSE(timer.isStopped());
    EXPECT_DOUBLE_EQ(1.0, timer.getLastTime());
    clock.advanceMilliseconds(40);
    timer.update();
    EXPECT_DOUBLE_EQ(0.040, timer.getElapsed());
    EXPECT_DOUBLE_EQ(1.040, timer.getLastTime());
    clock.advanceMicroseconds(1500);
    timer.update();
    // 1500 microseconds must not be rounded to whole milliseconds.
    EXPECT_DOUBLE_EQ(0.0015, timer.getElapsed());
    timer.update();
    EXPECT_EQ(0.0, timer.getElapsed()) << "no time passed";
}

TEST(Timer, AStoppedTimerKeepsItsValuesButStillReadsTheClock) {
    kernel_testing::FakeClock clock(2000);
    lang::Timer timer;
    timer.start();
    clock.advanceMilliseconds(100);
    timer.update();
    timer.stop();
    clock.advanceMilliseconds(500);
    timer.update();
    EXPECT_DOUBLE_EQ(0.1, timer.getElapsed());
    EXPECT_DOUBLE_EQ(2.1, timer.getLastTime());
    // 2000 + 100 + 500 milliseconds: the clock ran on after the stop.
    EXPECT_DOUBLE_EQ(2.6, timer.getTime());
    EXPECT_DOUBLE_EQ(2.1, timer.getLastTime()) << "getTime changes nothing";
    // Started again, the first update measures from the new start, not from the stop.
    timer.start();
    clock.advanceMilliseconds(20);
    timer.update();
    // Measured from the stop it would be 0.52.
    EXPECT_DOUBLE_EQ(0.02, timer.getElapsed());
}

TEST(Timer, AClockGoingBackGivesNoNegativeElapsedTime) {
    kernel_testing::FakeClock clock(5000);
    lang::Timer timer;
    timer.start();
    clock.setMilliseconds(4000);
    timer.update();
    EXPECT_EQ(0.0, timer.getElapsed());
    // The reading follows the clock back, so the next update measures from 4.0.
    EXPECT_DOUBLE_EQ(4.0, timer.getLastTime());
}

TEST(Timer, TheBaseDoesNothing) {
    lang::TimerBase base;
    base.start();
    base.update();
    base.stop();
    EXPECT_EQ(0.0, base.getTime());
}

} // namespace
