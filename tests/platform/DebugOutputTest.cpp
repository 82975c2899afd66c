// The debug output sink: captured in tests, whole texts in order, from any thread.
#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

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

} // namespace
