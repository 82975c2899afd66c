// The stage asleep on the kernel's fake clock: a window timer set for msUntilNextTick wakes far
// less often than the steady 16 ms beat and yet fires every notification on the same frame, moves
// sprites on the same frames and ends on the same frame count; a wake in the middle of a sleep
// accounts the steps slept through; what keeps a stage awake.
#include "platform/kernel/kernel_testing.h"
#include "sprite/AnimateSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/StageGlobals.h"
#include "tests/sprite/StageTestSupport.h"
#include "tests/sprite/TinyFont.h"
#include "window/Direct3DGlobals.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using stagetest::RecordingCanvas;

const int Beat = 16;     // the old fixed timer
const int Shortest = 10; // the window timer's shortest interval
const int RunMs = 6020;  // not a whole number of periods: no rounding at the end

// Works every Period frames on a count of its own (as the menu's shimmer draws its chance), and
// says so through idleFrames, so the stage may sleep through the frames between.
class Pulse : public sprite::BoundsSprite {
public:
    static constexpr int Period = 23;
    Pulse() : BoundsSprite(0, 0, 4, 4) {}
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override {
        if (--countdown == 0) {
            countdown = Period;
            worked.push_back(frame);
            translate(1, 0);
        }
        return BoundsSprite::tick(frame, outBounds, region);
    }
    int idleFrames() override { return isIdle() ? countdown - 1 : 0; }
    void skipIdleFrames(int count) override { countdown -= count; }
    int countdown = Period;
    std::vector<int> worked;
};

// Works every Period frames as Pulse does, and says it is never idle for good (its tick always
// counts), as the marquee lights' dialog does while shown.
class CountingPulse : public Pulse {
public:
    bool isIdle() override { return false; }
    int idleFrames() override { return countdown - 1; }
};

// A text sprite over the tests' tiny font (the sprite holds its own references to the pictures).
sprite::NewFontSprite* textSprite(const char* text) {
    auto* sprite = new sprite::NewFontSprite();
    window::ImageWinDX* picture = spritetest::tinyPicture();
    window::ImageWinDX* metrics = spritetest::tinyMetrics();
    sprite->setFont(picture, metrics);
    picture->release();
    metrics->release();
    sprite->setText(text);
    return sprite;
}

// A hidden dialog holding what a hidden dialog holds between showings: a visible endless
// animation and a text field with its caret on.
sprite::DialogSprite* hiddenDialog(sprite::AnimateSprite** cycle, sprite::NewFontSprite** field) {
    auto* dialog = new sprite::DialogSprite(false);
    window::ImageWinDX* strip = new window::ImageWinDX(50, 10, 1, false); // five cells
    *cycle = new sprite::AnimateSprite(strip, 5, 1);
    strip->release();
    (*cycle)->setFrameRange(0, 4);
    (*cycle)->setDelay(3);
    dialog->add(*cycle);
    (*cycle)->animate(1, true);
    (*cycle)->release();
    *field = textSprite("AB");
    (*field)->setCaret(true);
    dialog->add(*field);
    (*field)->release();
    dialog->setVisible(false);
    return dialog;
}

struct Record {
    std::vector<stagetest::Heard> heard;
    std::vector<int> heardAtMs;
    std::vector<std::pair<int, int>> boxAt; // frame counter, box x, after each step that moved it
    int frameCounter = 0;
    int ticks = 0;
    std::vector<int> pulses;
};

class StageSleep : public ::testing::Test {
protected:
    void SetUp() override {
        window::lostDeviceFlag->lost = false;
        sprite::setSingleStep(false);
    }

    // A stage with notifications of every kind and a box that moves twice, once when started
    // and once when "move" fires.
    RecordingCanvas* makeStage(Record* run) {
        auto* canvas = new RecordingCanvas();
        auto* box = new sprite::BoundsSprite(0, 0, 10, 10);
        canvas->addSprite("box", box, -1);
        box->moveTo(70, 0, 7);
        canvas->onHeard = [canvas, box, run, this](const std::string& name) {
            run->heardAtMs.push_back(nowMs);
            if (name == "move")
                box->moveTo(0, 0, 5);
            if (name == "again") // scheduled from a handler, during a step
                canvas->notifyIn(11, lang::String("late"), 0, nullptr, nullptr);
        };
        box->release();
        if (withPulse) {
            auto* pulse = new Pulse();
            canvas->addSprite("pulse", pulse, -1);
            pulse->release();
        }
        canvas->start();
        canvas->notifyIn(30, lang::String("once"), 0, nullptr, nullptr);
        canvas->notifyIn(2, lang::String("two seconds"), sprite::GameCanvas3::NOTIFY_SECONDS,
                         nullptr, nullptr);
        canvas->notifyIn(37, lang::String("beat"), sprite::GameCanvas3::NOTIFY_REPEAT, nullptr,
                         nullptr);
        canvas->notifyIn(90, lang::String("move"), 0, nullptr, nullptr);
        canvas->notifyIn(100, lang::String("again"), 0, nullptr, nullptr);
        return canvas;
    }

    void tickAndRecord(RecordingCanvas* canvas, Record* run) {
        int steps = canvas->frameCounter;
        canvas->timerTick();
        ++run->ticks;
        if (canvas->frameCounter != steps)
            run->boxAt.push_back({canvas->frameCounter, canvas->getSprite("box")->getX()});
    }

    void finish(RecordingCanvas* canvas, Record* run) {
        if (auto* pulse = static_cast<Pulse*>(canvas->getSprite("pulse")))
            run->pulses = pulse->worked;
        run->heard = canvas->heard;
        run->frameCounter = canvas->frameCounter;
        canvas->release();
    }

    Record steady() {
        Record run;
        nowMs = 0;
        RecordingCanvas* canvas = makeStage(&run);
        while (nowMs + Beat <= RunMs) {
            advance(Beat);
            tickAndRecord(canvas, &run);
        }
        finish(canvas, &run);
        return run;
    }

    // As the frame's timer does: after each tick, the next one when the stage asks for it.
    Record sleeper(int wakeAtMs = -1) {
        Record run;
        nowMs = 0;
        RecordingCanvas* canvas = makeStage(&run);
        int next = Beat;
        while (true) {
            int at = std::min(next, RunMs);
            if (wakeAtMs > nowMs && wakeAtMs < at) {
                advance(wakeAtMs - nowMs);
                if (canvas->wake())
                    next = nowMs + Shortest; // woken: ticks again soon
                continue;
            }
            advance(at - nowMs);
            if (at == RunMs && next > RunMs)
                break;
            tickAndRecord(canvas, &run);
            if (nowMs >= RunMs)
                break;
            next = nowMs + std::max(canvas->msUntilNextTick(), Shortest);
        }
        // The end of the run as the steady beat ends it: one last tick accounts the rest.
        canvas->wake();
        canvas->timerTick();
        finish(canvas, &run);
        return run;
    }

    void advance(int ms) {
        clock.advanceMilliseconds(ms);
        nowMs += ms;
    }

    static std::vector<std::pair<std::string, int>> firings(const Record& run) {
        std::vector<std::pair<std::string, int>> result;
        for (const auto& h : run.heard)
            result.push_back({h.name, h.frame});
        return result;
    }

    kernel_testing::FakeClock clock{1000};
    int nowMs = 0;
    bool withPulse = false;
};

TEST_F(StageSleep, SleepingFiresAndMovesOnTheSameFramesAsTheSteadyBeatWithFarFewerTicks) {
    Record beat = steady();
    Record slept = sleeper();
    ASSERT_GE(beat.heard.size(), 8u) << "the beat notification repeats";
    EXPECT_EQ(firings(slept), firings(beat));
    // Every step that moved the box ran, on the same frame, with the box in the same place.
    std::vector<std::pair<int, int>> sleptMoves, beatMoves;
    for (size_t i = 0; i < beat.boxAt.size(); ++i)
        if (i == 0 || beat.boxAt[i].second != beat.boxAt[i - 1].second)
            beatMoves.push_back(beat.boxAt[i]);
    for (size_t i = 0; i < slept.boxAt.size(); ++i)
        if (i == 0 || slept.boxAt[i].second != slept.boxAt[i - 1].second)
            sleptMoves.push_back(slept.boxAt[i]);
    EXPECT_EQ(sleptMoves, beatMoves);
    EXPECT_EQ(slept.frameCounter, beat.frameCounter);
    EXPECT_EQ(beat.frameCounter, 150);
    // Each notification fires within one old beat of when the steady beat fired it.
    ASSERT_EQ(slept.heardAtMs.size(), beat.heardAtMs.size());
    for (size_t i = 0; i < beat.heardAtMs.size(); ++i)
        EXPECT_NEAR(slept.heardAtMs[i], beat.heardAtMs[i], Beat) << beat.heard[i].name;
    EXPECT_LT(slept.ticks * 3, beat.ticks) << slept.ticks << " ticks against " << beat.ticks;
}

TEST_F(StageSleep, AWakeInTheMiddleOfASleepCountsTheStepsSleptThrough) {
    Record beat = steady();
    // 2.5 s in, the stage is asleep between "again" and the next "beat".
    Record woken = sleeper(2500);
    EXPECT_EQ(firings(woken), firings(beat));
    EXPECT_EQ(woken.frameCounter, beat.frameCounter);
}

TEST_F(StageSleep, ASpriteWorkingEveryFewFramesWorksOnTheSameFramesAndIsSleptThroughBetween) {
    withPulse = true;
    Record beat = steady();
    Record slept = sleeper();
    Record woken = sleeper(2500);
    ASSERT_GE(beat.pulses.size(), 6u);
    EXPECT_EQ(slept.pulses, beat.pulses);
    EXPECT_EQ(woken.pulses, beat.pulses);
    EXPECT_EQ(firings(slept), firings(beat));
    EXPECT_EQ(slept.frameCounter, beat.frameCounter);
    EXPECT_LT(slept.ticks * 2, beat.ticks) << slept.ticks << " ticks against " << beat.ticks;
}

TEST_F(StageSleep, ATickNobodyAskedToWaitForIsStillAStall) {
    auto* canvas = new RecordingCanvas();
    canvas->start();
    advance(48);
    canvas->timerTick();
    EXPECT_EQ(canvas->frameCounter, 1);
    // Quiet, but the sleep was not taken (no msUntilNextTick): a late tick drops the backlog.
    advance(400);
    canvas->timerTick();
    EXPECT_EQ(canvas->frameCounter, 2);
    // Taken: the same gap counts every step.
    EXPECT_EQ(canvas->msUntilNextTick(), sprite::GameCanvas3::MaxSleepMs);
    EXPECT_TRUE(canvas->isSleeping());
    advance(410);
    canvas->timerTick();
    EXPECT_EQ(canvas->frameCounter, 12);
    EXPECT_FALSE(canvas->isSleeping());
    canvas->release();
}

// The longest sleep ends with a look, not a step: with nothing due the stage sleeps on at once;
// a change made without waking it (from another thread) is seen then and stepped as usual.
TEST_F(StageSleep, TheLongestSleepEndsWithALookAtWhatIsDueRatherThanAStep) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a sprite changed meanwhile" : "nothing changed");
        auto* canvas = new RecordingCanvas();
        auto* box = new sprite::BoundsSprite(0, 0, 10, 10);
        canvas->addSprite("box", box, -1);
        box->release();
        canvas->start();
        advance(48);
        canvas->timerTick();
        ASSERT_EQ(canvas->msUntilNextTick(), sprite::GameCanvas3::MaxSleepMs);
        if (changed)
            box->moveTo(30, 0, 3);
        const int steps = canvas->steps;
        advance(sprite::GameCanvas3::MaxSleepMs);
        canvas->timerTick();
        EXPECT_EQ(canvas->steps, steps);
        EXPECT_EQ(canvas->frameCounter, 26);
        if (!changed) {
            EXPECT_EQ(canvas->msUntilNextTick(), sprite::GameCanvas3::MaxSleepMs);
            EXPECT_TRUE(canvas->isSleeping());
        } else {
            EXPECT_LE(canvas->msUntilNextTick(), 40);
            advance(40);
            canvas->timerTick();
            EXPECT_EQ(canvas->steps, steps + 1);
            EXPECT_EQ(box->getX(), 10);
        }
        canvas->release();
    }
}

// A window thread that every change wakes asks with no longest sleep: with nothing due it waits
// until woken, and a notification far ahead is slept for in one wait, not looked at every second.
TEST_F(StageSleep, WithNoLongestSleepTheWaitIsForTheFirstStepDueOrUntilWoken) {
    for (int firesIn : {0, 250}) { // 0: nothing scheduled
        SCOPED_TRACE(firesIn);
        auto* canvas = new RecordingCanvas();
        canvas->start();
        if (firesIn > 0)
            canvas->notifyIn(firesIn, lang::String("far"), 0, nullptr, nullptr);
        advance(48);
        canvas->timerTick();
        const int wait = canvas->msUntilNextTick(sprite::GameCanvas3::NoLongestSleep);
        if (firesIn == 0) {
            EXPECT_EQ(wait, sprite::GameCanvas3::UntilWoken);
            EXPECT_TRUE(canvas->isSleeping());
            canvas->release();
            continue;
        }
        // Scheduled on frame 0 for 250 steps on: it fires on the step that makes frame 250,
        // 10 s after the start, and one step has run.
        EXPECT_NEAR(wait, 249 * 40 - 8, 2);
        const int steps = canvas->steps;
        advance(wait);
        canvas->timerTick();
        ASSERT_EQ(canvas->heard.size(), 1u);
        EXPECT_EQ(canvas->heard[0].frame, 249);
        EXPECT_EQ(canvas->steps, steps + 1);
        canvas->release();
    }
}

// Watches something outside the stage (as the menus' web link watches its opener) for three
// looks, one step in LookEvery.
class WatchingCanvas : public RecordingCanvas {
public:
    static constexpr int LookEvery = 25;
    int stepsBeforeNextLook() override { return looks.size() < 3 ? LookEvery - 1 : INT32_MAX; }
    void stepFrame() override {
        RecordingCanvas::stepFrame();
        if (looks.size() < 3)
            looks.push_back(frameCounter);
    }
    std::vector<int> looks;
};

// A watch outside the stage does not keep it awake: it sleeps between the looks, each look is a
// step on the count the watch asked for, and once nothing is watched it waits until woken.
TEST_F(StageSleep, AStageWatchingSomethingOutsideItSleepsBetweenItsLooks) {
    auto* canvas = new WatchingCanvas();
    canvas->start();
    advance(48);
    canvas->timerTick();
    int ticks = 0;
    int wait = 0;
    while (nowMs < 5000) {
        wait = canvas->msUntilNextTick(sprite::GameCanvas3::NoLongestSleep);
        if (wait == sprite::GameCanvas3::UntilWoken)
            break;
        advance(std::max(wait, Shortest));
        canvas->timerTick();
        ++ticks;
    }
    EXPECT_EQ(canvas->looks, (std::vector<int>{1, 26, 51}));
    EXPECT_EQ(canvas->steps, 3);
    EXPECT_EQ(ticks, 2) << "one tick a look";
    EXPECT_EQ(wait, sprite::GameCanvas3::UntilWoken);
    EXPECT_TRUE(canvas->isSleeping());
    canvas->release();
}

TEST_F(StageSleep, AHiddenEndlessAnimationIsSleptThroughAndStandsWhereStepsWouldLeaveIt) {
    // Five frames, a new one every third step, round and round: hidden, as a dialog's sparkle
    // waits between showings.
    auto stageWithSparkle = [](sprite::AnimateSprite** sparkle) {
        auto* canvas = new RecordingCanvas();
        *sparkle = new sprite::AnimateSprite(nullptr, 5, 1);
        (*sparkle)->setFrameRange(0, 4);
        (*sparkle)->setDelay(3);
        (*sparkle)->setVisible(false);
        canvas->addSprite("sparkle", *sparkle, -1);
        (*sparkle)->animate(1, true);
        (*sparkle)->release();
        canvas->start();
        return canvas;
    };
    sprite::AnimateSprite* slept = nullptr;
    RecordingCanvas* sleeping = stageWithSparkle(&slept);
    advance(48);
    sleeping->timerTick();
    EXPECT_EQ(sleeping->msUntilNextTick(), sprite::GameCanvas3::MaxSleepMs);
    advance(730);
    sleeping->wake();
    sleeping->timerTick();
    ASSERT_GT(sleeping->frameCounter, 15);

    sprite::AnimateSprite* stepped = nullptr;
    RecordingCanvas* steadyStage = stageWithSparkle(&stepped);
    while (steadyStage->frameCounter < sleeping->frameCounter)
        steadyStage->stepFrame();
    EXPECT_EQ(slept->getFrame(), stepped->getFrame());
    // Shown again, it goes on from there on the same steps.
    slept->setVisible(true);
    stepped->setVisible(true);
    for (int i = 0; i < 7; ++i) {
        sleeping->stepFrame();
        steadyStage->stepFrame();
        EXPECT_EQ(slept->getFrame(), stepped->getFrame());
    }
    sleeping->release();
    steadyStage->release();
}

TEST_F(StageSleep, WhatTicksWithoutShowingOrOnlyNowAndThenLetsTheStageSleep) {
    struct Case {
        const char* what;
        std::function<void(RecordingCanvas*)> arrange;
    };
    const Case cases[] = {
        {"an endless animation and a caret in a hidden dialog",
         [](RecordingCanvas* c) {
             sprite::AnimateSprite* cycle;
             sprite::NewFontSprite* field;
             sprite::DialogSprite* dialog = hiddenDialog(&cycle, &field);
             c->addSprite("d", dialog, -1);
             dialog->release();
         }},
        {"a caret shown, between its blinks",
         [](RecordingCanvas* c) {
             sprite::NewFontSprite* field = textSprite("AB");
             field->setCaret(true);
             c->addSprite("f", field, -1);
             field->release();
         }},
        {"a marquee that has passed its text",
         [](RecordingCanvas* c) {
             sprite::NewFontSprite* line = textSprite("ABA");
             line->setFixedWidth(20);
             line->setScrollDelay(1);
             line->setScroll(-3, false);
             c->addSprite("m", line, -1);
             line->release();
             for (int i = 0; i < 200 && line->getScrollIndex() < 3; ++i)
                 c->stepFrame();
             ASSERT_EQ(line->getScrollIndex(), 3);
         }},
        {"a dialog whose child counts every frame but works only now and then",
         [](RecordingCanvas* c) {
             auto* dialog = new sprite::DialogSprite(false);
             auto* pulse = new CountingPulse();
             dialog->add(pulse);
             pulse->release();
             c->addSprite("d", dialog, -1);
             dialog->release();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* canvas = new RecordingCanvas();
        c.arrange(canvas);
        canvas->start();
        // One step notices what changed (a dialog hidden, a caret switched on), the next rests.
        for (int i = 0; i < 2; ++i) {
            advance(48);
            canvas->timerTick();
        }
        EXPECT_GT(canvas->msUntilNextTick(), 120);
        EXPECT_TRUE(canvas->isSleeping());
        canvas->release();
    }
}

TEST_F(StageSleep, BlinksAndCyclesSleptThroughStandWhereSteadyStepsLeaveThem) {
    // A caret in view, and a hidden dialog's cycle and caret, on two stages alike.
    struct Stage {
        RecordingCanvas* canvas = new RecordingCanvas();
        sprite::NewFontSprite* shown = textSprite("AB");
        sprite::AnimateSprite* cycle = nullptr;
        sprite::NewFontSprite* field = nullptr;
        sprite::DialogSprite* dialog = nullptr;
        Stage() {
            shown->setCaret(true);
            canvas->addSprite("shown", shown, -1);
            shown->release();
            dialog = hiddenDialog(&cycle, &field);
            canvas->addSprite("d", dialog, -1);
            dialog->release();
            // The two carets blink out of step: the hidden one's blinks fall in the sleeps.
            for (int i = 0; i < 7; ++i)
                canvas->stepFrame();
            shown->restartCaretBlink();
            canvas->start();
        }
        ~Stage() { canvas->release(); }
        std::vector<int> looks() {
            return {shown->isCaretVisible(), field->isCaretVisible(), cycle->getFrame()};
        }
    };
    Stage asleep, steady;
    std::vector<std::vector<int>> steadyLooks(steady.canvas->frameCounter + 1); // by frame
    steadyLooks.back() = steady.looks();
    int ticks = 0;
    const int endMs = nowMs + 5000;
    while (nowMs < endMs) {
        advance(std::min(std::max(asleep.canvas->msUntilNextTick(), Shortest), endMs - nowMs));
        asleep.canvas->timerTick();
        ++ticks;
        while (steady.canvas->frameCounter < asleep.canvas->frameCounter) {
            steady.canvas->stepFrame();
            steadyLooks.push_back(steady.looks());
        }
        // The caret in view blinks on the very frames steady steps blink it; the hidden ones
        // were not ticked in between, yet stand where the steps left them.
        EXPECT_EQ(asleep.looks(), steadyLooks[asleep.canvas->frameCounter])
            << "frame " << asleep.canvas->frameCounter;
    }
    ASSERT_GT(asleep.canvas->frameCounter, 100);
    EXPECT_LT(ticks * 5, asleep.canvas->frameCounter) << ticks << " ticks";
    // Shown again, they go on alike.
    asleep.dialog->setVisible(true);
    steady.dialog->setVisible(true);
    for (int i = 0; i < 45; ++i) {
        asleep.canvas->stepFrame();
        steady.canvas->stepFrame();
        ASSERT_EQ(asleep.looks(), steady.looks()) << "step " << i;
    }
}

TEST_F(StageSleep, WhatKeepsTheStageAwake) {
    struct Case {
        const char* what;
        std::function<void(RecordingCanvas*)> arrange;
    };
    const Case cases[] = {
        {"a moving sprite",
         [](RecordingCanvas* c) {
             auto* box = new sprite::BoundsSprite(0, 0, 10, 10);
             c->addSprite("box", box, -1);
             box->moveTo(50, 0, 100);
             box->release();
         }},
        {"a counting number",
         [](RecordingCanvas* c) {
             auto* number = new sprite::NumberSprite(0);
             c->addSprite("n", number, -1);
             number->countTo(100000);
             number->release();
         }},
        {"a frame animation",
         [](RecordingCanvas* c) {
             auto* animation = new sprite::AnimateSprite(nullptr, 1, 1);
             c->addSprite("a", animation, -1);
             animation->animate(1, true);
             animation->release();
         }},
        {"a child of a dialog fading",
         [](RecordingCanvas* c) {
             auto* dialog = new sprite::DialogSprite(false);
             auto* child = new sprite::BoundsSprite(0, 0, 10, 10);
             dialog->add(child);
             child->fadeTo(0, 100, 0);
             c->addSprite("d", dialog, -1);
             child->release();
             dialog->release();
         }},
        {"a hold that ends on a frame",
         [](RecordingCanvas* c) {
             auto* box = new sprite::BoundsSprite(0, 0, 10, 10);
             c->addSprite("box", box, -1);
             box->setHeld(true);
             box->setReleaseFrame(1000);
             box->release();
         }},
        {"a notification due on the next step",
         [](RecordingCanvas* c) {
             c->notifyIn(1, lang::String("every"), sprite::GameCanvas3::NOTIFY_REPEAT, nullptr,
                         nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* canvas = new RecordingCanvas();
        c.arrange(canvas);
        canvas->start();
        for (int i = 0; i < 5; ++i) {
            advance(48);
            canvas->timerTick();
            EXPECT_LE(canvas->msUntilNextTick(), 40);
            EXPECT_FALSE(canvas->isSleeping());
        }
        canvas->release();
    }
    // And once nothing is left, it sleeps.
    auto* canvas = new RecordingCanvas();
    canvas->start();
    advance(48);
    canvas->timerTick();
    EXPECT_EQ(canvas->msUntilNextTick(), sprite::GameCanvas3::MaxSleepMs);
    canvas->release();
}

} // namespace
