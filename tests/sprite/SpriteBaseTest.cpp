// sprite::SpriteBase frame by frame: the integer stepper, the five interpolations, the rule that an
// outside setter wins, commitTargets, the finish event, hold, the controller, anchors, bounds and
// the transforms, clips and copies.
#include "sprite/BoundsSprite.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "util/Rectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using sprite::BoundsSprite;
using sprite::SpriteBase;
using spritetest::Recorder;

namespace {

// A 10 x 10 box centred on (cx, cy) with the centre anchor.
BoundsSprite* centredBox(int cx, int cy) {
    // The constructor takes the top-left corner, so half of the 10 pixel side comes off each
    // coordinate. With the centre anchor, getX and getY then read back exactly cx and cy.
    auto* box = new BoundsSprite(cx - 5, cy - 5, 10, 10);
    box->setAnchor(SpriteBase::ANCHOR_CENTRE);
    return box;
}

} // namespace

// The expected values equal the start plus distance times step over frames, truncated toward zero.
// For 0 to 7 over 3 frames that is 7 / 3 = 2, 14 / 3 = 4 and 21 / 3 = 7, so the remainder is
// spread over the steps and the last one lands exactly on the target. Negative distances mirror
// this: 10 to 3 gives 8, 6, 3.
TEST(SpriteStepper, SpreadsDistancesWithoutDrift) {
    struct Case {
        int from, to, frames;
        std::vector<int> values; // after each next()
    } cases[] = {
        {0, 7, 3, {2, 4, 7}},  {0, 1, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {10, 3, 3, {8, 6, 3}}, {0, -5, 2, {-2, -5}},
        {4, 4, 3, {4, 4, 4}},  {0, 5, 0, {5}}, // no frames counts as one
    };
    for (const Case& c : cases) {
        sprite::IntegerStepper stepper;
        stepper.start(c.from, c.to, c.frames);
        // The current value is kept by the caller and handed back on each step, so the result of
        // one next() must be the input of the following one.
        int value = c.from;
        std::vector<int> got;
        for (size_t i = 0; i < c.values.size(); ++i)
            got.push_back(value = stepper.next(value));
        EXPECT_EQ(got, c.values) << c.from << " -> " << c.to << " over " << c.frames;
    }
}

// The box starts at (10, 0) and both axes are stepped separately over the same number of frames. A
// move of one pixel over 10 frames therefore stays put for nine ticks and jumps on the tenth, and
// the axis that has no distance to cover keeps its value throughout.
TEST(SpriteMove, AdvancesFrameByFrameAndLandsOnTheTarget) {
    struct Case {
        const char* what;
        int toX, toY, frames;
        std::vector<int> xs, ys; // anchor point after each tick
    } cases[] = {
        {"7 pixels over 3 frames", 17, 0, 3, {12, 14, 17}, {0, 0, 0}},
        {"1 pixel over 10 frames",
         10,
         1,
         10,
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"back and up", 3, -7, 3, {8, 6, 3}, {-2, -4, -7}},
        {"0 frames moves nothing", 50, 50, 0, {10, 10}, {0, 0}},
    };
    for (const Case& c : cases) {
        BoundsSprite* box = centredBox(10, 0);
        Recorder recorder;
        box->setFinishListener(&recorder, nullptr);
        box->moveTo(c.toX, c.toY, c.frames);
        for (size_t i = 0; i < c.xs.size(); ++i) {
            // Set before the tick, because the finish event goes out during the tick and is
            // compared by the frame number the recorder holds at that moment.
            recorder.frame = int(i) + 1;
            box->tick(int(i) + 1, nullptr, nullptr);
            EXPECT_EQ(box->getX(), c.xs[i]) << c.what << ", frame " << i + 1;
            EXPECT_EQ(box->getY(), c.ys[i]) << c.what << ", frame " << i + 1;
        }
        // A move over 0 frames is never started: the position stays, the sprite does not count as
        // animating and no finish event follows. A fade over 0 frames behaves differently and
        // still takes one tick.
        if (c.frames > 0) {
            ASSERT_EQ(recorder.heard.size(), 1u) << c.what;
            EXPECT_EQ(recorder.heard[0].frame, c.frames) << c.what;
        } else {
            EXPECT_TRUE(recorder.heard.empty()) << c.what;
            EXPECT_FALSE(box->isAnimating());
        }
        box->release();
    }
}

// Alpha follows the same truncated steps as a move: 100 to 0 over 3 frames loses 33, then 66, then
// 100 in all, giving 67, 34, 0. End action 1 hides the sprite when the fade ends at alpha 0;
// ending at 10 it stays visible, and so it does at 0 with action 0 or 2.
TEST(SpriteFade, StepsAlphaAndAppliesTheEndAction) {
    struct Case {
        const char* what;
        int from, to, frames, endAction;
        std::vector<int> alphas;
        bool visibleAtEnd;
    } cases[] = {
        {"out, hiding", 128, 0, 4, 1, {96, 64, 32, 0}, false},
        {"out, staying", 128, 0, 4, 0, {96, 64, 32, 0}, true},
        {"to 0 with another action", 100, 0, 3, 2, {67, 34, 0}, true},
        {"in", 0, 128, 3, 1, {42, 85, 128}, true},
        {"0 frames fades in one", 128, 40, 0, 0, {40}, true},
        {"hiding only at 0", 128, 10, 2, 1, {69, 10}, true},
    };
    for (const Case& c : cases) {
        BoundsSprite* box = centredBox(0, 0);
        // The start value has to be in place before fadeTo, since setting the alpha during a fade
        // would end that fade.
        box->setAlpha(c.from);
        Recorder recorder;
        box->setFinishListener(&recorder, nullptr);
        box->fadeTo(c.to, c.frames, c.endAction);
        // Holds for the case of 0 frames as well, which is carried out by the first tick and not
        // by the call itself.
        EXPECT_TRUE(box->isAnimating()) << c.what;
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            recorder.frame = int(i) + 1;
            EXPECT_TRUE(box->tick(int(i) + 1, nullptr, nullptr)) << c.what;
            EXPECT_EQ(box->getAlpha(), c.alphas[i]) << c.what << ", frame " << i + 1;
        }
        EXPECT_EQ(box->isVisible(), c.visibleAtEnd) << c.what;
        EXPECT_FALSE(box->isAnimating()) << c.what;
        ASSERT_EQ(recorder.heard.size(), 1u) << c.what;
        EXPECT_EQ(recorder.heard[0].frame, int(c.alphas.size())) << c.what;
        // One tick past the end, to show that a finished fade does not report a second time.
        box->tick(99, nullptr, nullptr);
        EXPECT_EQ(recorder.heard.size(), 1u) << c.what << ": the event goes out once";
        box->release();
    }
}

// All channels start at the neutral 128 and reach their targets in the same four frames: alpha and
// green lose 16 a frame, red loses 32, and blue is already at its target and stays. The fade given
// here also carries the alpha, so no separate fadeTo is needed.
TEST(SpriteColour, StepsEachChannelAndCarriesAlphaThroughTheFade) {
    BoundsSprite* box = centredBox(0, 0);
    box->colorTo(ColorBase(0, 64, 128, 64), 4, 0); // red 0, green 64, blue 128, alpha 64
    const struct {
        int alpha, red, green, blue;
    } frames[] = {{112, 96, 112, 128}, {96, 64, 96, 128}, {80, 32, 80, 128}, {64, 0, 64, 128}};
    for (int i = 0; i < 4; ++i) {
        box->tick(i + 1, nullptr, nullptr);
        // The packed value holds alpha in the top byte, then red, green and blue, although the
        // ColorBase constructor above takes alpha last. The shifts below undo that packing.
        uint32_t c = box->getColor().value;
        EXPECT_EQ(int(c >> 24), frames[i].alpha) << "frame " << i + 1;
        EXPECT_EQ(int((c >> 16) & 0xFF), frames[i].red) << "frame " << i + 1;
        EXPECT_EQ(int((c >> 8) & 0xFF), frames[i].green) << "frame " << i + 1;
        EXPECT_EQ(int(c & 0xFF), frames[i].blue) << "frame " << i + 1;
    }
    EXPECT_FALSE(box->isAnimating());
    box->release();
}

// Each axis starts at 1 and covers an equal share of its distance per frame: 1 / 4 = 0.25 up for x
// and 0.5 / 4 = 0.125 down for y. The steps are exact in binary, so the values can be compared
// without a wider tolerance.
TEST(SpriteScale, ApproachesTheTargetAndEndsOnIt) {
    BoundsSprite* box = centredBox(0, 0);
    Recorder recorder;
    box->setFinishListener(&recorder, nullptr);
    box->scaleTo(2.0, 0.5, 4);
    const double xs[] = {1.25, 1.5, 1.75, 2.0};
    const double ys[] = {0.875, 0.75, 0.625, 0.5};
    for (int i = 0; i < 4; ++i) {
        recorder.frame = i + 1;
        box->tick(i + 1, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(box->getScaleX(), xs[i]) << "frame " << i + 1;
        EXPECT_DOUBLE_EQ(box->getScaleY(), ys[i]) << "frame " << i + 1;
    }
    // The 10 pixel side at scale 2 has its corners at -10 and 10 from the centre, which makes 20
    // with nothing lost to truncation.
    EXPECT_EQ(box->getBounds()->width, 20);
    EXPECT_EQ(box->getBounds()->height, 4) << "corners at -2.5 and 2.5 truncate to -2 and 2";
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].frame, 4);
    EXPECT_FALSE(box->isAnimating()) << "scale does not count as animating";
    box->release();
}

// The sign of the frame count picks the direction and its size the duration. From 350 to 90
// clockwise is 100 degrees, so 33.33 a frame, and the first step passes 360 and lands on 23.33.
// The other way is 260 degrees, or 86.67 a frame, giving 263.33 first. A one-frame turn to the
// angle the sprite already has ends after that frame.
TEST(SpriteRotation, TurnsInTheDirectionOfTheSignThroughZero) {
    struct Case {
        const char* what;
        double start, target;
        int frames;
        std::vector<double> angles;
    } cases[] = {
        {"clockwise through 0", 350, 90, 3, {23.333333, 56.666667, 90}},
        {"the other way", 350, 90, -3, {263.333333, 176.666667, 90}},
        {"full turn in one frame", 40, 40, 1, {40}},
        {"plain forward", 10, 40, 3, {20, 30, 40}},
    };
    for (const Case& c : cases) {
        BoundsSprite* box = centredBox(0, 0);
        box->rotate(c.start);
        Recorder recorder;
        box->setFinishListener(&recorder, nullptr);
        box->rotateTo(c.target, c.frames);
        for (size_t i = 0; i < c.angles.size(); ++i) {
            recorder.frame = int(i) + 1;
            box->tick(int(i) + 1, nullptr, nullptr);
            // The loose tolerance is there for the table, whose thirds are rounded to six
            // decimals.
            EXPECT_NEAR(box->getRotation(), c.angles[i], 1e-4) << c.what << ", frame " << i + 1;
        }
        // The remaining frame count falling to 0 is how the end of a turn shows, together with the
        // single finish event.
        EXPECT_EQ(box->getRotationFrames(), 0) << c.what;
        ASSERT_EQ(recorder.heard.size(), 1u) << c.what;
        EXPECT_EQ(recorder.heard[0].frame, int(c.angles.size())) << c.what;
        box->release();
    }
}

// With the target equal to the current angle the distance is a whole turn, here 360 / 10 = 36
// degrees a frame. The sprite passes its target again at frames 10 and 20 and keeps going, so no
// finish event may arrive in the 25 frames.
TEST(SpriteRotation, RotateToTheCurrentAngleSpinsUntilChanged) {
    BoundsSprite* box = centredBox(0, 0);
    box->rotate(30);
    Recorder recorder;
    box->setFinishListener(&recorder, nullptr);
    box->rotateTo(30, 10);
    double expected = 30;
    // 25 frames are two and a half turns, enough to pass the starting angle twice.
    for (int frame = 1; frame <= 25; ++frame) {
        box->tick(frame, nullptr, nullptr);
        expected += 36;
        // Brings the running sum back into one turn the way the sprite's own angle is expected to
        // wrap: 30 + 36 * 10 = 390 becomes 30.
        while (expected > 360)
            expected -= 360;
        ASSERT_NEAR(box->getRotation(), expected, 1e-6) << "frame " << frame;
    }
    EXPECT_TRUE(recorder.heard.empty());
    // Backwards too.
    box->rotateTo(box->getRotation(), -4);
    // The spin now runs backwards at 360 / 4 = 90 degrees a frame, so one tick takes the angle
    // from 210 to 120.
    double before = box->getRotation();
    box->tick(26, nullptr, nullptr);
    double after = box->getRotation();
    // Adding 360 before fmod keeps the difference positive when the step crosses zero; without it
    // a step from 40 to 310 would read as -270 and not as 90.
    EXPECT_NEAR(std::fmod(before - after + 360.0, 360.0), 90.0, 1e-6);
    // An outside rotate ends the spin in the next frame.
    box->rotate(5);
    // rotate adds to the current angle, so it stands at 120 + 5 = 125. The tick finds an angle it
    // did not set itself, leaves it there and ends the spin.
    box->tick(27, nullptr, nullptr);
    EXPECT_NEAR(box->getRotation(), std::fmod(after + 5, 360.0), 1e-6);
    EXPECT_EQ(box->getRotationFrames(), 0);
    // The one event belongs to the spin ended by rotate; replacing the first spin with the second
    // sent none.
    EXPECT_EQ(recorder.heard.size(), 1u);
    box->release();
}

// Each case starts a ten-frame animation, lets two frames run, then sets the same property from
// outside. The setter does not end the animation itself: the next tick does, keeping the new value
// and sending the finish event. In the fade case the end action 1 does not hide the sprite,
// because the alpha it ends with is 77 and not 0.
TEST(SpriteInterpolations, AnOutsideSetterWinsAndTheAnimationStillFinishes) {
    struct Case {
        const char* what;
        void (*start)(BoundsSprite*);
        void (*outside)(BoundsSprite*);
        bool (*landed)(BoundsSprite*);
    } cases[] = {
        {"move", [](BoundsSprite* s) { s->moveTo(100, 100, 10); },
         [](BoundsSprite* s) { s->setLocation(-20, 30); },
         [](BoundsSprite* s) { return s->getX() == -20 && s->getY() == 30; }},
        {"fade", [](BoundsSprite* s) { s->fadeTo(0, 10, 1); },
         [](BoundsSprite* s) { s->setAlpha(77); },
         [](BoundsSprite* s) { return s->getAlpha() == 77 && s->isVisible(); }},
        {"colour", [](BoundsSprite* s) { s->colorTo(ColorBase(0, 0, 0, 128), 10, 0); },
         [](BoundsSprite* s) { s->setColor(100, 10, 20, 30); },
         [](BoundsSprite* s) { return s->getColor().value == 0x640A141Eu; }},
        {"scale", [](BoundsSprite* s) { s->scaleTo(3, 3, 10); },
         [](BoundsSprite* s) { s->setScale(0.5, 0.25); },
         [](BoundsSprite* s) { return s->getScaleX() == 0.5 && s->getScaleY() == 0.25; }},
        {"rotation", [](BoundsSprite* s) { s->rotateTo(180, 10); },
         [](BoundsSprite* s) { s->rotate(20); }, // 36 after two frames, then 56
         [](BoundsSprite* s) { return std::fabs(s->getRotation() - 56.0) < 1e-6; }},
    };
    for (const Case& c : cases) {
        BoundsSprite* box = centredBox(0, 0);
        Recorder recorder;
        box->setFinishListener(&recorder, nullptr);
        c.start(box);
        box->tick(1, nullptr, nullptr);
        box->tick(2, nullptr, nullptr);
        // Called between two ticks, after the animation has written its value for frame 2 and
        // before it would write the one for frame 3.
        c.outside(box);
        EXPECT_TRUE(c.landed(box)) << c.what << ": the setter takes effect at once";
        recorder.frame = 3;
        box->tick(3, nullptr, nullptr);
        EXPECT_TRUE(c.landed(box)) << c.what << ": the next frame stays at the new value";
        // The event comes at frame 3, not at frame 10 where the animation would have ended by
        // itself. Code waiting for a finish event is thus still told when something else takes the
        // property over.
        ASSERT_EQ(recorder.heard.size(), 1u) << c.what;
        EXPECT_EQ(recorder.heard[0].frame, 3) << c.what;
        // Runs past the tenth frame, so an animation that was merely paused would show by moving
        // the property on or by sending a second event.
        for (int frame = 4; frame < 15; ++frame)
            box->tick(frame, nullptr, nullptr);
        EXPECT_TRUE(c.landed(box)) << c.what;
        EXPECT_EQ(recorder.heard.size(), 1u) << c.what;
        box->release();
    }
}

// commitTargets puts the running animations on their targets at once but leaves them registered as
// running. The following tick then retires them and sends the finish event, so a caller needs that
// tick before isAnimating turns false. With nothing animating the call returns false.
TEST(SpriteInterpolations, CommitTargetsJumpsAndTheNextTickFinishes) {
    BoundsSprite* box = centredBox(0, 0);
    EXPECT_FALSE(box->commitTargets()) << "nothing animating";
    Recorder recorder;
    box->setFinishListener(&recorder, nullptr);
    box->moveTo(40, 50, 20);
    box->fadeTo(32, 20, 0);
    box->scaleTo(2, 2, 20);
    box->rotateTo(90, 20);
    // One frame of the move brings the box to (2, 2), since 40 / 20 and 50 / 20 both give 2. The
    // commit below therefore starts from a half-way state and has to cover the rest.
    box->tick(1, nullptr, nullptr);
    EXPECT_TRUE(box->commitTargets());
    EXPECT_EQ(box->getX(), 40);
    EXPECT_EQ(box->getY(), 50);
    EXPECT_EQ(box->getAlpha(), 32);
    EXPECT_EQ(box->getScaleX(), 2.0);
    EXPECT_NEAR(box->getRotation(), 90.0, 1e-9);
    // The jump itself tells the listener nothing; the event is left to the tick.
    EXPECT_TRUE(recorder.heard.empty());
    box->tick(2, nullptr, nullptr);
    EXPECT_FALSE(box->isAnimating());
    EXPECT_EQ(box->getRotationFrames(), 0);
    EXPECT_EQ(box->getScaleFrames(), 0);
    EXPECT_EQ(recorder.heard.size(), 1u) << "one event for everything that ended in the frame";
    // The finishing tick must not step beyond the committed position.
    EXPECT_EQ(box->getX(), 40);
    box->release();

    // A colour change is committed with its alpha.
    BoundsSprite* tinted = centredBox(0, 0);
    // Committed before any tick has run. The constructor takes red, green, blue, alpha, so 1, 2,
    // 3, 4 packs to 0x04010203 with alpha on top.
    tinted->colorTo(ColorBase(1, 2, 3, 4), 9, 0);
    EXPECT_TRUE(tinted->commitTargets());
    EXPECT_EQ(tinted->getColor().value, 0x04010203u);
    // Ends the committed colour change; the value must come through this last tick unchanged.
    tinted->tick(1, nullptr, nullptr);
    EXPECT_FALSE(tinted->isAnimating());
    EXPECT_EQ(tinted->getColor().value, 0x04010203u);
    tinted->release();
}

// Walks one sprite through three listener settings: with an argument, without one, and with no
// listener at all. Each setFinishListener call replaces both the listener and the argument of the
// call before, and a one-frame fade is the shortest way to produce an end.
TEST(SpriteFinishEvent, CarriesSourceTypeAndArgumentOrNone) {
    BoundsSprite* box = centredBox(0, 0);
    Recorder recorder;
    lang::String* name = new lang::String("Faded");
    box->setFinishListener(&recorder, name);
    name->release(); // the sprite holds its own reference
    box->fadeTo(0, 1, 0);
    box->tick(1, nullptr, nullptr);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].id, SpriteBase::FINISH_EVENT);
    // Compared by identity: the event names the sprite itself as its source. The cast brings the
    // box to the base type under which the event is compared.
    EXPECT_EQ(recorder.heard[0].source, static_cast<window::Receiver*>(box));
    // The event passes on the very object that the sprite holds, not a copy with equal text.
    EXPECT_EQ(recorder.heard[0].arg, static_cast<lang::ObjectI*>(box->getFinishArgument()));
    EXPECT_TRUE(static_cast<lang::String*>(box->getFinishArgument())->equals("Faded"));

    // Without an argument the listener still hears of the end.
    box->setFinishListener(&recorder, nullptr);
    // The box is at alpha 0 after the first fade, so this one goes back up to 128.
    box->fadeTo(128, 1, 0);
    box->tick(2, nullptr, nullptr);
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[1].arg, nullptr);

    // Removed: nothing is told.
    box->setFinishListener(nullptr, nullptr);
    // The fade still runs to its end in the next tick; the count staying at 2 shows that the end
    // is simply not announced.
    box->fadeTo(0, 1, 0);
    box->tick(3, nullptr, nullptr);
    EXPECT_EQ(recorder.heard.size(), 2u);
    box->release();
}

// The move covers one pixel a frame for two frames. Released by hand before tick 6, it moves in
// ticks 6 and 7 and finishes at 7. With release frame 5, tick 5 already moves, so it finishes at
// 6. The frames spent held do not count against the duration.
TEST(SpriteHold, FreezesAnimationsUntilReleased) {
    struct Case {
        const char* what;
        int releaseFrame; // -1: released by setHeld(false) at frame 6
        int finishFrame;
    } cases[] = {{"released by hand", -1, 7}, {"released at frame 5", 5, 6}};
    for (const Case& c : cases) {
        BoundsSprite* box = centredBox(0, 0);
        Recorder recorder;
        box->setFinishListener(&recorder, nullptr);
        box->moveTo(2, 0, 2);
        box->setHeld(true);
        // Here -1 stands for no release frame: the sprite is held until setHeld(false).
        EXPECT_EQ(box->getReleaseFrame(), -1);
        // Set after setHeld(true), which was just seen to leave the release frame at -1.
        if (c.releaseFrame != -1)
            box->setReleaseFrame(c.releaseFrame);
        for (int frame = 1; frame <= 10; ++frame) {
            // Released before the tick of frame 6, so that this tick already takes the first step.
            if (c.releaseFrame == -1 && frame == 6)
                box->setHeld(false);
            recorder.frame = frame;
            box->tick(frame, nullptr, nullptr);
            // The frame before the finish makes the first of the two steps, so in the ones before
            // it the box must still be at 0.
            if (frame < c.finishFrame - 1) {
                EXPECT_EQ(box->getX(), 0) << c.what << ", frame " << frame;
            }
        }
        // Reaching the release frame clears the held state just as the call by hand does.
        EXPECT_FALSE(box->isHeld()) << c.what;
        EXPECT_EQ(box->getX(), 2) << c.what;
        ASSERT_EQ(recorder.heard.size(), 1u) << c.what;
        EXPECT_EQ(recorder.heard[0].frame, c.finishFrame) << c.what;
        box->release();
    }
}

namespace {

// A controller that controls for a given number of ticks and reports a change on each.
class CountingController : public BoundsSprite {
public:
    // The count given here is how many ticks the controller stays in charge; its own position and
    // size play no part in the test.
    explicit CountingController(int ticks) : BoundsSprite(0, 0, 4, 4), left(ticks) {}
    // Turns false as soon as the count is used up, which is during the last controlled tick and
    // not one tick later.
    bool isControlled() override { return left > 0; }
    // Replaces the sprite's own tick entirely, so no animation runs here. Returning true reports a
    // change, which the controlled sprite is expected to pass on as its own result.
    bool tick(int, util::Rectangle*, util::Region*) override {
        --left;
        ++ticked;
        return true;
    }
    int left;
    // Counts the calls received, to show that each tick of the controlled sprite reached the
    // controller once.
    int ticked = 0;
};

} // namespace

// The first two ticks of the box go to the controller, and the second uses it up, so isControlled
// turns false right after it. The controller is still attached then and no event has gone out. The
// third tick finds it no longer in charge, drops it and sends the finish event.
TEST(SpriteController, TicksWhileControllingThenIsDroppedWithAFinishEvent) {
    BoundsSprite* box = centredBox(0, 0);
    Recorder recorder;
    box->setFinishListener(&recorder, nullptr);
    auto* controller = new CountingController(2);
    box->setController(controller);
    EXPECT_TRUE(box->isControlled());
    recorder.frame = 1;
    EXPECT_TRUE(box->tick(1, nullptr, nullptr)) << "a controller's change makes the sprite dirty";
    recorder.frame = 2;
    EXPECT_TRUE(box->tick(2, nullptr, nullptr));
    EXPECT_EQ(controller->ticked, 2);
    EXPECT_FALSE(box->isControlled());
    EXPECT_TRUE(recorder.heard.empty());
    recorder.frame = 3;
    box->tick(3, nullptr, nullptr);
    EXPECT_EQ(box->getController(), nullptr);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].frame, 3);
    // The reference from new still belongs to the test. It is given up after the box has dropped
    // the controller, which also keeps controller->ticked readable until then.
    controller->release();
    box->release();
}

// The high nibble picks x and the low one y: 1 is the left or top edge, 2 the centre, 4 the right
// or bottom edge. Other nibbles in the table, 0, 3 and 8, act as the centre. The far edge is one
// past the last pixel, 18 + 5 = 23 and 27 + 7 = 34, and odd sizes round the half down, so the
// centre is 18 + 2 = 20.
TEST(SpriteAnchor, AnchorPointsOfEveryNibble) {
    // A 5 x 7 sprite centred on (20, 30).
    struct Case {
        int anchor, x, y;
    } cases[] = {
        {0x11, 18, 27}, {0x21, 20, 27}, {0x41, 23, 27}, {0x12, 18, 30},
        {0x22, 20, 30}, {0x42, 23, 30}, {0x14, 18, 34}, {0x24, 20, 34},
        {0x44, 23, 34}, {0x33, 20, 30}, {0x00, 20, 30}, {0x18, 18, 30},
    };
    for (const Case& c : cases) {
        BoundsSprite box(18, 27, 5, 7);
        box.setAnchor(c.anchor);
        // The centre must not depend on the anchor, which changes what getX and getY report and
        // not where the sprite is.
        EXPECT_EQ(box.getCentreX(), 20);
        EXPECT_EQ(box.getCentreY(), 30);
        EXPECT_EQ(box.getX(), c.x) << std::hex << c.anchor;
        EXPECT_EQ(box.getY(), c.y) << std::hex << c.anchor;
        EXPECT_EQ(box.getCentredTop(), 27);
        // setLocation puts the anchor point where asked.
        box.setLocation(100, 200);
        EXPECT_EQ(box.getX(), 100) << std::hex << c.anchor;
        EXPECT_EQ(box.getY(), 200) << std::hex << c.anchor;
    }
    BoundsSprite narrow(0, 0, 5, 1);
    // Without a call to setAnchor the left edge is the anchor in x. The edge goes to 10 and the
    // centre to 10 + 5 / 2 = 12.
    narrow.setLocation(10, 0);
    EXPECT_EQ(narrow.getCentreX(), 12);
    EXPECT_EQ(narrow.getX(), 10);
}

// The anchor point stays fixed and the centre moves to make room. With 0x44 the bottom-right
// corner stays at (10, 10), so the new centre is 10 - 20 / 2 = 0 and 10 - 30 / 2 = -5. With 0x22
// the centre itself is the anchor and does not move.
TEST(SpriteAnchor, SetSizeKeepsTheAnchorPoint) {
    struct Case {
        int anchor;
        int centreX, centreY; // after growing from 10 x 10 at (0, 0) to 20 x 30
    } cases[] = {
        {0x11, 10, 15},
        {0x22, 5, 5},
        {0x44, 0, -5},
        {0x41, 0, 15},
    };
    for (const Case& c : cases) {
        BoundsSprite box(0, 0, 10, 10);
        box.setAnchor(c.anchor);
        // Read after setAnchor, since the same sprite reports another point under each anchor.
        int ax = box.getX(), ay = box.getY();
        box.setSize(20, 30);
        EXPECT_EQ(box.getX(), ax) << std::hex << c.anchor;
        EXPECT_EQ(box.getY(), ay) << std::hex << c.anchor;
        EXPECT_EQ(box.getCentreX(), c.centreX) << std::hex << c.anchor;
        EXPECT_EQ(box.getCentreY(), c.centreY) << std::hex << c.anchor;
        EXPECT_EQ(box.getBounds()->width, 20);
        EXPECT_EQ(box.getBounds()->height, 30);
    }
}

// The bounds are the upright box around the transformed corners, whose offsets from the centre are
// truncated toward zero. At scale 3 by 0.5 the half sizes are 30 and 2.5, which gives 60 by 4. At
// 45 degrees the farthest corner lies (10 + 5) * 0.707 = 10.6 away on each axis, so the box is 20
// by 20. Mirroring leaves the box as it was.
TEST(SpriteBounds, AfterScaleRotationAndFlips) {
    struct Case {
        const char* what;
        double scaleX, scaleY, degrees;
        int flip;
        util::Rectangle expected;
    } cases[] = {
        // A 20 x 10 box centred on (100, 50).
        {"plain", 1, 1, 0, 0, {90, 45, 20, 10}},
        {"plain, mirrored", 1, 1, 0, 3, {90, 45, 20, 10}},
        {"doubled", 2, 2, 0, 0, {80, 40, 40, 20}},
        {"wide and flat", 3, 0.5, 0, 0, {70, 48, 60, 4}},
        {"quarter turn", 1, 1, 90, 0, {95, 40, 10, 20}},
        {"half turn", 1, 1, 180, 0, {90, 45, 20, 10}},
        {"quarter turn, doubled", 2, 2, 90, 0, {90, 30, 20, 40}},
        {"45 degrees", 1, 1, 45, 0, {90, 40, 20, 20}},
        {"scaled to nothing", 0, 0, 0, 0, {100, 50, 0, 0}},
        {"mirrored and scaled", 2, 1, 0, 1, {80, 45, 40, 10}},
    };
    for (const Case& c : cases) {
        BoundsSprite box(90, 45, 20, 10);
        box.setFlip(c.flip);
        box.setScale(c.scaleX, c.scaleY);
        box.rotate(c.degrees);
        // The bounds are first read after flip, scale and angle are all set, so the box has to
        // reflect the three together.
        const util::Rectangle* b = box.getBounds();
        EXPECT_TRUE(b->equals(c.expected))
            << c.what << ": " << b->x << "," << b->y << " " << b->width << "x" << b->height;
        // Moving keeps the box's shape.
        box.translate(7, -3);
        // Asked for again after the move: the position must follow by exactly (7, -3), with no new
        // rounding from the scale or the angle.
        EXPECT_EQ(box.getBounds()->x, c.expected.x + 7) << c.what;
        EXPECT_EQ(box.getBounds()->y, c.expected.y - 3) << c.what;
    }
}

// Sends offsets through forwardTransform and back through inverseTransform, over combinations of
// flip, scale and angle. Since the coordinates are whole numbers, the round trip is exact just for
// simple cases, which are checked separately at the end.
TEST(SpriteTransform, InverseUndoesForward) {
    struct Case {
        double scaleX, scaleY, degrees;
        int flip;
    } cases[] = {
        {1, 1, 0, 0},  {1, 1, 0, 1},  {1, 1, 0, 2},     {1, 1, 0, 3},     {2, 2, 0, 0},
        {1, 1, 90, 0}, {1, 1, 33, 1}, {0.5, 2, 200, 2}, {3, 1.5, 300, 3},
    };
    const int offsets[][2] = {{0, 0}, {10, 0}, {0, -10}, {17, 23}, {-40, 9}, {-7, -31}};
    for (const Case& c : cases) {
        BoundsSprite box(0, 0, 100, 100);
        box.setFlip(c.flip);
        box.setScale(c.scaleX, c.scaleY);
        box.rotate(c.degrees);
        for (const auto& o : offsets) {
            int dx = o[0], dy = o[1];
            // Both calls work in place on dx and dy, so the second takes up the result of the
            // first.
            box.forwardTransform(&dx, &dy);
            box.inverseTransform(&dx, &dy);
            // Both directions truncate, so a pixel of drift per scaled step is allowed.
            int tolerance = 1 + int(std::ceil(1.0 / std::min(c.scaleX, c.scaleY)));
            EXPECT_NEAR(dx, o[0], tolerance) << c.degrees << " " << c.flip << " " << o[0];
            EXPECT_NEAR(dy, o[1], tolerance) << c.degrees << " " << c.flip << " " << o[1];
        }
    }
    // The exact cases: flips alone, and a quarter turn.
    BoundsSprite box(0, 0, 10, 10);
    // Flip 1 mirrors left and right: x changes sign and y is kept.
    box.setFlip(1);
    int dx = 3, dy = 4;
    box.forwardTransform(&dx, &dy);
    EXPECT_EQ(dx, -3);
    EXPECT_EQ(dy, 4);
    // Cleared first, so that the quarter turn is checked by itself.
    box.setFlip(0);
    box.rotate(90);
    dx = 10, dy = 0;
    box.forwardTransform(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 10) << "positive angles turn clockwise on screen";
}

// The bounds become the overlap of the box and the clip. The clip reaches from x 10 to 110 but the
// box ends at 40, so 30 by 5 pixels remain. Hit testing with contains follows the clipped area as
// well.
TEST(SpriteClip, ClipsBoundsAndChangesOnlyWhenDifferent) {
    BoundsSprite box(0, 0, 40, 40);
    // Takes up the changes pending from construction, so that the results of the later ticks come
    // from the clip alone.
    box.tick(1, nullptr, nullptr);
    util::Rectangle clip(10, 20, 100, 5);
    box.setClip(&clip);
    EXPECT_TRUE(box.getBounds()->equals(util::Rectangle(10, 20, 30, 5)));
    EXPECT_TRUE(box.contains(15, 22));
    EXPECT_FALSE(box.contains(5, 5));
    util::Rectangle outBounds;
    // The tick reports the change and hands out the clipped bounds through its second argument.
    EXPECT_TRUE(box.tick(2, &outBounds, nullptr));
    EXPECT_TRUE(outBounds.equals(util::Rectangle(10, 20, 30, 5)));
    // A different object with equal numbers: the clip is compared by value, so setting it again
    // each frame costs no repaint.
    util::Rectangle same(10, 20, 100, 5);
    box.setClip(&same);
    EXPECT_FALSE(box.tick(3, nullptr, nullptr)) << "the same clip again changes nothing";
    // A null clip removes the clipping, which counts as a change and brings the full box back.
    box.setClip(nullptr);
    EXPECT_TRUE(box.tick(4, nullptr, nullptr));
    EXPECT_TRUE(box.getBounds()->equals(util::Rectangle(0, 0, 40, 40)));
}

// isVisible reads the flag alone, while isShowing also asks for a width and height above 0. The
// second half follows the result of tick: hiding a visible sprite is reported once, because the
// place it covered has to be painted again.
TEST(SpriteVisibility, ShowingNeedsSizeAndDirtyFollowsVisibleChanges) {
    BoundsSprite box(0, 0, 0, 10);
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(box.isShowing()) << "width 0";
    box.setSize(1, 1);
    EXPECT_TRUE(box.isShowing());
    // Uses up the changes made so far, so that the next tick answers for the hiding alone.
    box.tick(1, nullptr, nullptr);
    box.setVisible(false);
    EXPECT_TRUE(box.tick(2, nullptr, nullptr));
    box.setAlpha(3);
    box.translate(4, 4);
    EXPECT_FALSE(box.tick(3, nullptr, nullptr)) << "changes of a hidden sprite need no paint";
    // The frame number is recorded even when the tick had nothing to report.
    EXPECT_EQ(box.getLastTickFrame(), 3);
}

// A clone takes over size, position, angle, scale, cursor, clip, listener and argument, and also a
// move and a fade in progress. Name, flip and running scale and rotation animations stay behind,
// so the copy remains at scale 2 and 45 degrees while the original would go on to 1 and 0.
TEST(SpriteCopy, CloneTakesTheListedFieldsOnly) {
    BoundsSprite* box = new BoundsSprite(10, 20, 30, 40);
    box->setName("original");
    Recorder recorder;
    lang::String* arg = new lang::String("done");
    box->setFinishListener(&recorder, arg);
    arg->release();
    box->setFlip(2);
    box->rotate(45);
    box->setScale(2, 2);
    // All four animations are started but none is ticked, so the clone is taken with their full
    // five frames ahead.
    box->moveTo(100, 100, 5);
    box->fadeTo(0, 5, 1);
    box->scaleTo(1, 1, 5);
    box->rotateTo(0, 5);
    util::Rectangle clip(0, 0, 50, 50);
    box->setClip(&clip);
    box->setPointerCursor(1);

    SpriteBase* copy = box->clone();
    ASSERT_TRUE(copy->isInstanceOf("BoundsSprite"));
    EXPECT_TRUE(copy->getName().isEmpty());
    EXPECT_EQ(copy->getWidth(), 30);
    EXPECT_EQ(copy->getHeight(), 40);
    EXPECT_EQ(copy->getCentreX(), box->getCentreX());
    EXPECT_EQ(copy->getRotation(), 45.0);
    EXPECT_EQ(copy->getScaleX(), 2.0);
    EXPECT_EQ(copy->getFlip(), 0) << "the flip is not copied";
    EXPECT_EQ(copy->getMoveFrames(), 5);
    EXPECT_EQ(copy->getFadeFrames(), 5);
    EXPECT_EQ(copy->getScaleFrames(), 0);
    EXPECT_EQ(copy->getRotationFrames(), 0);
    EXPECT_EQ(copy->getPointerCursor(), 1);
    EXPECT_EQ(copy->getFinishListener(), &recorder);
    // The argument is shared, not duplicated: both sprites refer to one object and the clone holds
    // a reference of its own.
    EXPECT_EQ(copy->getFinishArgument(), box->getFinishArgument());
    ASSERT_NE(copy->getClip(), nullptr);
    EXPECT_NE(copy->getClip(), box->getClip()) << "the clip is a copy";
    // Equal although the flip was not copied, since mirroring does not alter the box around a
    // sprite.
    EXPECT_TRUE(copy->getBounds()->equals(*box->getBounds()));
    box->release(); // the copy keeps the argument alive
    EXPECT_TRUE(static_cast<lang::String*>(copy->getFinishArgument())->equals("done"));
    // The copy completes the move and the fade without the original. It ends at x 100 and hidden,
    // which shows that the fade's end action 1 was taken over along with the fade.
    for (int frame = 1; frame <= 5; ++frame)
        copy->tick(frame, nullptr, nullptr);
    EXPECT_EQ(copy->getX(), 100);
    EXPECT_FALSE(copy->isVisible());
    copy->release();
}

// init reads x, y, width and height from the first four numbers. Further numbers are ignored and a
// shorter list, the empty one included, is refused by returning false.
TEST(SpriteCreation, BoundsSpriteFromTheRegistryWithItsInitContract) {
    spritetest::SpriteGlobalsScope globals;
    lang::Class* boundsClass = lang::Class::forName("BoundsSprite");
    ASSERT_NE(boundsClass, nullptr);
    struct Case {
        std::vector<int> numbers;
        bool accepted;
        util::Rectangle bounds;
    } cases[] = {
        {{5, 6, 70, 80}, true, {5, 6, 70, 80}},
        {{5, 6, 70, 80, 1, 2}, true, {5, 6, 70, 80}},
        {{5, 6, 70}, false, {}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        // The registry creates the sprite without arguments, so its bounds have no meaning until
        // init has accepted the numbers.
        auto* made = static_cast<BoundsSprite*>(boundsClass->newInstance());
        EXPECT_TRUE(made->isInstanceOf("SpriteBase"));
        EXPECT_STREQ(made->getClassName(), "BoundsSprite");
        lang::IntArray* numbers = new lang::IntArray(int(c.numbers.size()));
        for (size_t i = 0; i < c.numbers.size(); ++i)
            numbers->data[i] = c.numbers[i];
        EXPECT_EQ(made->init(nullptr, numbers), c.accepted) << c.numbers.size() << " numbers";
        // For a refused list the bounds in the table are just a filler and are not compared.
        if (c.accepted) {
            EXPECT_TRUE(made->getBounds()->equals(c.bounds));
        }
        numbers->release();
        made->release();
    }
}
