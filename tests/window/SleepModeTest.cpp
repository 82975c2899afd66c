// The sleep-mode byte announces every change on the debug output and keeps the last value.
#include "window/SleepMode.h"

#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

TEST(SleepModeTest, PrintsAndStoresEachValue) {
    kernel_testing::DebugCapture capture;
    window::SleepMode::set(true);
    EXPECT_TRUE(window::SleepMode::isSet());
    window::SleepMode::set(false);
    EXPECT_FALSE(window::SleepMode::isSet());
    EXPECT_EQ(capture.text(), "setSleepMode = 1\nsetSleepMode = 0\n");
}
