// The stage's frame loop on the kernel's fake clock: when a tick steps, when it paints, what a
// stall does, and what stop, start, single-step and a lost device hold back.
#include "platform/kernel/kernel_testing.h"
#include "sprite/StageGlobals.h"
#include "tests/sprite/StageTestSupport.h"
#include "window/Direct3DGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stagetest::RecordingCanvas;

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        window::lostDeviceFlag->lost = false;
        sprite::setSingleStep(false);
        canvas = new RecordingCanvas();
    }
    void TearDown() override {
        canvas->release();
        window::lostDeviceFlag->lost = false;
        sprite::setSingleStep(false);
    }

    // One tick after ms milliseconds: "S" for a step, "P" for a paint.
    std::string tick(int ms) {
        int steps = canvas->steps, paints = canvas->paints;
        clock.advanceMilliseconds(ms);
        canvas->timerTick();
        std::string what;
        what += std::string(canvas->steps - steps, 'S');
        what += std::string(canvas->paints - paints, 'P');
        return what;
    }
    std::vector<std::string> ticks(const std::vector<int>& ms) {
        std::vector<std::string> result;
        for (int each : ms)
            result.push_back(tick(each));
        return result;
    }

    kernel_testing::FakeClock clock{1000};
    RecordingCanvas* canvas = nullptr;
};

struct TickCase {
    const char* name;
    std::vector<int> milliseconds;
    std::vector<std::string> expected;
    int moveFrames; // > 0: a sprite moves over that many frames from the start
};

TEST_F(FrameLoop, StepsAndPaintsPerTick) {
    const TickCase cases[] = {
        // 0.048 accumulated on the third tick, 0.008 carried; the start asked for one paint.
        {"steady 16 ms", {16, 16, 16, 16}, {"", "", "SP", ""}, 0},
        // One period behind: a step without a paint, then a step at once with the paint.
        {"100 ms stall", {100, 16, 16}, {"S", "SP", "S"}, 0},
        {"90 ms stall", {90, 16}, {"S", "SP"}, 0},
        // Two or more behind: one step, the backlog dropped, then the paint.
        {"130 ms stall", {130, 16, 16, 16}, {"SP", "", "", "S"}, 0},
        {"200 ms stall", {200, 16, 16, 16}, {"SP", "", "", "S"}, 0},
        {"a second lost", {1000, 30}, {"SP", ""}, 0},
        // A sprite that changes asks for a paint after each step; a still stage paints nothing.
        {"moving sprite", {44, 44, 44, 44, 44}, {"SP", "SP", "SP", "S", "S"}, 3},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->release();
        canvas = new RecordingCanvas();
        if (c.moveFrames > 0) {
            auto* box = new sprite::BoundsSprite(0, 0, 10, 10);
            canvas->addSprite("box", box, -1);
            box->moveTo(100, 0, c.moveFrames);
            box->release();
        }
        canvas->start();
        EXPECT_EQ(ticks(c.milliseconds), c.expected);
    }
}

TEST_F(FrameLoop, SteadyTicksStepAboutTwentyFiveTimesASecond) {
    canvas->start();
    for (int i = 0; i < 62; ++i) // 992 ms
        tick(16);
    EXPECT_GE(canvas->steps, 24);
    EXPECT_LE(canvas->steps, 25);
    EXPECT_EQ(canvas->frameCounter, canvas->steps);
    EXPECT_EQ(canvas->paints, 1) << "nothing changed after the first paint";
}

TEST_F(FrameLoop, NothingRunsBeforeStartOrWhileStopped) {
    EXPECT_EQ(tick(100), "") << "not started";
    canvas->start();
    EXPECT_EQ(tick(48), "SP");
    canvas->stop();
    EXPECT_EQ(tick(500), "") << "stopped: the clock stands";
    canvas->start();
    // The stopped time does not count: 8 ms carried, then 20 and 20 from the new start.
    EXPECT_EQ(tick(20), "");
    EXPECT_EQ(tick(20), "SP") << "start asks for a paint";
    EXPECT_EQ(canvas->steps, 2);
}

TEST_F(FrameLoop, SingleStepPaintsWithoutStepping) {
    canvas->start();
    sprite::setSingleStep(true);
    EXPECT_EQ(tick(48), "P");
    EXPECT_EQ(tick(48), "") << "nothing asked for another paint";
    EXPECT_EQ(canvas->frameCounter, 0);
    sprite::setSingleStep(false);
    EXPECT_EQ(tick(48), "S");
}

TEST_F(FrameLoop, APendingDeviceLossHoldsThePaintBack) {
    canvas->start();
    window::lostDeviceFlag->lost = true;
    EXPECT_EQ(tick(48), "S");
    window::lostDeviceFlag->lost = false;
    EXPECT_EQ(tick(48), "SP") << "the paint still waits for its turn";
}

TEST_F(FrameLoop, StepTimingFieldsFollowTheAccumulator) {
    canvas->start();
    tick(100);
    EXPECT_NEAR(canvas->lastInterval, 0.100, 1e-9);
    EXPECT_NEAR(canvas->accumulator, 0.060, 1e-9);
    EXPECT_EQ(canvas->backlog, 1);
    tick(16);
    EXPECT_NEAR(canvas->accumulator, 0.036, 1e-9);
    EXPECT_EQ(canvas->backlog, 0);
    tick(300);
    EXPECT_EQ(canvas->accumulator, 0.0);
    EXPECT_EQ(canvas->backlog, 0);
}

} // namespace
