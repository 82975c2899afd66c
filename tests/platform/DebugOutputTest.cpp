// The debug output sink: captured in tests, whole texts in order, from any thread.
#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

TEST(DebugOutputTest, CaptureCollectsTextsInOrderFromAnyThread) {
    kernel_testing::DebugCapture capture;
    OutputDebugStringA("Entering Frame::RestoreDevice\n");
    OutputDebugStringA(nullptr);
    std::thread([] { OutputDebugStringA("from another thread\n"); }).join();
    EXPECT_EQ(capture.text(), "Entering Frame::RestoreDevice\nfrom another thread\n");
    capture.clear();
    EXPECT_EQ(capture.text(), "");
    OutputDebugStringA("again");
    EXPECT_EQ(capture.text(), "again");
}

TEST(DebugOutputTest, NothingIsKeptOnceTheCaptureEnds) {
    {
        kernel_testing::DebugCapture capture;
        OutputDebugStringA("inside");
    }
    OutputDebugStringA("outside, silent unless FENNIMOOR_DEBUG is set\n");
    kernel_testing::DebugCapture later;
    EXPECT_EQ(later.text(), "");
}

// The environment is read once per process, so each case runs in a fresh copy of this program.
TEST(DebugOutputTest, StderrOnlyWhenTheEnvironmentAsks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("FENNIMOOR_DEBUG", "1", 1);
            OutputDebugStringA("Entering Frame::RestoreDevice\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "Entering Frame::RestoreDevice");
    EXPECT_EXIT(
        {
            unsetenv("FENNIMOOR_DEBUG");
            OutputDebugStringA("must stay silent");
            std::fputs("<end>", stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^<end>$");
}

} // namespace
