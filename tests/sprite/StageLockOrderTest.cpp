// The order of the frame-and-paint monitor and the stage's own: the window's paint path holds the
// frame's when it paints the stage, so every path of the stage takes the frame's first. The other
// order lets a painter on one thread and a stepper on another each hold what the other waits for.
#include "lang/ObjectLock.h"
#include "platform/kernel/kernel_testing.h"
#include "sprite/StageGlobals.h"
#include "tests/sprite/StageTestSupport.h"
#include "window/Component.h"
#include "window/Direct3DGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using stagetest::RecordingCanvas;

// Tells when a paint has begun, before the stage takes any monitor of its own.
class PaintEnteringCanvas : public RecordingCanvas {
public:
    void paintFrame() override {
        entered = true;
        RecordingCanvas::paintFrame();
    }
    std::atomic<bool> entered{false};
};

bool waitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class StageLockOrder : public ::testing::Test {
protected:
    void SetUp() override {
        window::lostDeviceFlag->lost = false;
        sprite::setSingleStep(false);
    }
    void TearDown() override { sprite::setSingleStep(false); }

    kernel_testing::FakeClock clock{1000};
};

TEST_F(StageLockOrder, StepsAndTheirEventsRunWithTheFrameMonitorHeld) {
    auto* canvas = new RecordingCanvas();
    bool heldOnEvent = false;
    canvas->onHeard = [&](const std::string&) {
        heldOnEvent = window::frameLock().getLockDepth() > 0;
    };
    canvas->start();
    canvas->notifyIn(0, "due", 0, nullptr, nullptr);
    clock.advanceMilliseconds(48);
    canvas->timerTick();
    ASSERT_EQ(canvas->names(), (std::vector<std::string>{"due"}));
    EXPECT_TRUE(heldOnEvent) << "an event handler may take the frame's monitor (full screen)";
    EXPECT_EQ(window::frameLock().getLockDepth(), 0) << "the tick lets it go";
    canvas->release();
}

// A paint waiting for the frame's monitor holds nothing of the stage's: the stage stays free for
// the thread that holds the frame's (WM_PAINT painting the stage takes it next).
TEST_F(StageLockOrder, APaintWaitingForTheFrameMonitorLeavesTheStageFree) {
    auto* canvas = new PaintEnteringCanvas();
    window::frameLock().lock();
    std::thread painter([&] { canvas->paintFrame(); });
    ASSERT_TRUE(waitFor(canvas->entered, std::chrono::seconds(5)));
    // Time for the painter to reach the monitor it waits for.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    std::atomic<bool> stageTaken{false};
    std::thread prober([&] {
        ObjectLock guard(canvas, true);
        stageTaken = true;
    });
    const bool free = waitFor(stageTaken, std::chrono::seconds(5));
    window::frameLock().unlock();
    painter.join();
    prober.join();
    EXPECT_TRUE(free) << "the painter took the stage's monitor before the frame's";
    canvas->release();
}

} // namespace
