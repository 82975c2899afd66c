// sprite::AnimateSprite frame by frame: loops both ways on a 4 x 2 strip, ping-pong, loop and
// ping-pong counts, delays, the loop period, stopping on the end frame with its finish event, the
// wrap of a range that ends before it starts, and the description entry.
#include "sprite/AnimateSprite.h"
#include "lang/ObjectArray.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using sprite::AnimateSprite;
using spritetest::Recorder;

namespace {

// A 4 x 2 strip of 10 x 10 cells.
window::ImageWinDX* strip() {
    // The caller owns the returned reference. The tests release it once the sprites are built, so
    // a sprite has to keep its own.
    return new window::ImageWinDX(40, 20, 1, false);
}

// Writes the animation's fields directly, as owning game code does.
class OwnedAnimation : public AnimateSprite {
public:
    using AnimateSprite::AnimateSprite;
    // Goes around setFrameRange, which would turn a backwards range into a single frame, so first
    // and last can really end up in the wrong order.
    void setRangeFields(int first, int last) {
        firstFrame = first;
        lastFrame = last;
    }
};

} // namespace

TEST(AnimateSprite, PlaysFrameByFrame) {
    struct Case {
        const char* what;
        int startFrame;
        std::function<void(AnimateSprite*)> setup;
        std::vector<int> frames;      // after each tick
        std::vector<int> finishTicks; // ticks whose finish event went out
        // What isAnimating answers after the last tick. The table expects false for endless loops
        // although their pictures move, and true for the one case with counted plays left.
        bool animatingAtEnd;
    } cases[] = {
        {"loop forward",
         0,
         [](AnimateSprite* a) { a->animate(1, true); },
         {1, 2, 3, 4, 5, 6, 7, 0, 1},
         {},
         false},
        {"loop backward",
         0,
         [](AnimateSprite* a) { a->animate(-1, true); },
         {7, 6, 5, 4, 3, 2, 1, 0, 7},
         {},
         false},
        {"ping-pong shows each end twice",
         0,
         [](AnimateSprite* a) {
             // Both ends belong to the range. Turning round takes a tick of its own in which the
             // picture stays, hence 3, 3 and 0, 0; one full cycle over four frames is eight ticks.
             a->setFrameRange(0, 3);
             a->setPingPong(true);
             a->animate(1, true);
         },
         {1, 2, 3, 3, 2, 1, 0, 0, 1, 2},
         {},
         false},
        {"one shot stops on the last frame",
         5,
         [](AnimateSprite* a) { a->animate(1, false); },
         {6, 7, 7, 7},
         {3},
         false},
        {"one shot backwards stops on the first",
         2,
         [](AnimateSprite* a) { a->animate(-1, false); },
         {1, 0, 0, 0},
         {3},
         false},
        {"two plays",
         0,
         [](AnimateSprite* a) {
             // Tick 4 wraps to 0 for the second play and tick 7 reaches frame 3 again. The finish
             // event comes at tick 8, when the next step would leave the range, not when the last
             // frame first appears.
             a->setFrameRange(0, 3);
             a->setLoopCount(2);
             a->animate(1, true);
         },
         {1, 2, 3, 0, 1, 2, 3, 3, 3},
         {8},
         false},
        {"counted plays still run",
         0,
         [](AnimateSprite* a) {
             // Two ticks are far from the end of three plays over eight frames, so no event is
             // due.
             a->setLoopCount(3);
             a->animate(1, true);
         },
         {1, 2},
         {},
         true},
        {"one ping-pong reversal",
         0,
         [](AnimateSprite* a) {
             // The count lets it turn although animate is told not to loop. It turns at tick 4, is
             // back on frame 0 at tick 7 and finishes at tick 8, where it would turn again.
             a->setFrameRange(0, 3);
             a->setPingPong(true);
             a->setPingPongCount(1);
             a->animate(1, false);
         },
         {1, 2, 3, 3, 2, 1, 0, 0, 0},
         {8},
         false},
        {"two ping-pong reversals",
         0,
         [](AnimateSprite* a) {
             // The count stands for round trips, not single turns. With 2 it turns at ticks 3, 6
             // and 9 and finishes at tick 12, back on the first frame.
             a->setFrameRange(0, 2);
             a->setPingPong(true);
             a->setPingPongCount(2);
             a->animate(1, false);
         },
         {1, 2, 2, 1, 0, 0, 1, 2, 2, 1, 0, 0, 0},
         {12},
         false},
        {"delay 3",
         0,
         [](AnimateSprite* a) {
             // The first step comes on the third tick, so the start frame shows after two ticks
             // and the later ones after three each.
             a->setDelay(3);
             a->animate(1, true);
         },
         {0, 0, 1, 1, 1, 2, 2, 2, 3},
         {},
         false},
        {"start delay 2",
         0,
         [](AnimateSprite* a) {
             // Two ticks pass without a step and the third moves, after which it steps on each
             // tick. A plain delay of 2 would already move on the second.
             a->setStartDelay(2);
             a->animate(1, true);
         },
         {0, 0, 1, 2},
         {},
         false},
        {"loop period waits on the end frame",
         0,
         [](AnimateSprite* a) {
             // Two frames would wrap every second tick; the period stretches the round to four.
             // Frame 1 is reached at tick 1 and held through tick 3, then tick 4 wraps to 0 and
             // sends the event.
             a->setFrameRange(0, 1);
             a->setLoopPeriod(4);
             a->animate(1, true);
         },
         {1, 1, 1, 0, 1, 1, 1, 0},
         {4, 8},
         false}, // an endless loop with a period reports each wrap
        {"a range ending before its start is one frame",
         5,
         [](AnimateSprite* a) {
             // The range acts as 5 to 5, so the loop wraps onto the same frame at each tick and
             // does not fall back to 2.
             a->setFrameRange(5, 2);
             a->animate(1, true);
         },
         {5, 5, 5},
         {},
         false},
        {"stopped", 3, [](AnimateSprite* a) { a->animate(0, true); }, {3, 3}, {}, false},
    };
    for (const Case& c : cases) {
        window::ImageWinDX* image = strip();
        AnimateSprite* animation = new AnimateSprite(image, 4, 2);
        image->release();
        // The start frame is set before setup runs, so a range given there meets a sprite already
        // on that frame.
        animation->setFrame(c.startFrame);
        Recorder recorder;
        // The recorder is on the stack and the animation holds a pointer to it, so the animation
        // is released at the end of the loop body, before the recorder is destroyed.
        animation->setFinishListener(&recorder, nullptr);
        c.setup(animation);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Set before the tick, because the recorder stamps the events it hears with this
            // number; finishTicks is compared with those stamps.
            recorder.frame = int(i) + 1;
            animation->tick(int(i) + 1, nullptr, nullptr);
            EXPECT_EQ(animation->getFrame(), c.frames[i]) << c.what << ", tick " << i + 1;
        }
        std::vector<int> heard;
        for (const auto& h : recorder.heard)
            heard.push_back(h.frame);
        EXPECT_EQ(heard, c.finishTicks) << c.what;
        EXPECT_EQ(animation->isAnimating(), c.animatingAtEnd) << c.what;
        animation->release();
    }
}

TEST(AnimateSprite, CellsOfTheStripAndTheHiddenFrame) {
    window::ImageWinDX* image = strip();
    AnimateSprite* animation = new AnimateSprite(image, 4, 2);
    image->release();
    const struct {
        // Cells are counted row by row: frame 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so it
        // starts at 10, 10. Frame 12 lies past the eight cells and gives the same rectangle as 7.
        int frame;
        util::Rectangle cell;
    } cells[] = {{0, {0, 0, 10, 10}},
                 {3, {30, 0, 10, 10}},
                 {5, {10, 10, 10, 10}},
                 {7, {30, 10, 10, 10}},
                 {12, {30, 10, 10, 10}}};
    for (const auto& c : cells) {
        animation->setFrame(c.frame);
        EXPECT_TRUE(animation->getSourceRect().equals(c.cell)) << c.frame;
    }
    EXPECT_EQ(animation->getFrame(), 7) << "limited to the last cell";
    EXPECT_EQ(animation->getWidth(), 10);
    EXPECT_TRUE(animation->isShowing());
    // A negative frame is not limited to 0 as a high one is limited to 7: it hides the sprite.
    animation->setFrame(-1);
    EXPECT_FALSE(animation->isShowing());
    // A new picture is a one-cell strip.
    window::ImageWinDX* single = new window::ImageWinDX(16, 8, 1, false);
    animation->setFrame(0);
    // The 4 x 2 layout belongs to the old picture. Keeping it would cut the 16 x 8 image into
    // cells, so columns, last frame and width all have to follow the new one.
    animation->setImage(single);
    single->release();
    EXPECT_EQ(animation->getColumns(), 1);
    EXPECT_EQ(animation->getLastFrame(), 0);
    EXPECT_EQ(animation->getWidth(), 16);
    animation->release();
}

TEST(AnimateSprite, HeldAnimationsWaitAndRangesWrittenBackwardsNeverDivideByZero) {
    window::ImageWinDX* image = strip();
    auto* animation = new OwnedAnimation(image, 4, 2);
    image->release();
    animation->animate(1, true);
    animation->setHeld(true);
    animation->tick(1, nullptr, nullptr);
    // A held animation ignores the tick, and the next tick after the hold moves one frame, not
    // two: the lost step is not made up.
    EXPECT_EQ(animation->getFrame(), 0);
    animation->setHeld(false);
    animation->tick(2, nullptr, nullptr);
    EXPECT_EQ(animation->getFrame(), 1);
    // Owning code that writes a range ending before it starts: the loop restarts at its start.
    animation->setFrame(6);
    // The range now runs from 5 to 3, so its length 3 - 5 + 1 is -1. Wrapping arithmetic that
    // relies on a positive length breaks on this.
    animation->setRangeFields(5, 3);
    animation->animate(-2, true);
    // The frame this lands on is not checked; the tick just has to come back without a division by
    // zero.
    animation->tick(3, nullptr, nullptr); // 4 is below 5: wraps towards the high end
    animation->animate(2, true);
    // Sets a known frame, so the check below does not depend on where the backward step ended.
    animation->setFrame(4);
    animation->tick(4, nullptr, nullptr); // 6 is past 3, and 3 - 5 + 2 is 0
    EXPECT_EQ(animation->getFrame(), 5);
    animation->release();
}

TEST(AnimateSprite, FramesSkippedUnseenLeaveItWhereTickingWouldHave) {
    // Long absences included: a plain cycle skips whole rounds of its pictures at once.
    struct Case {
        const char* what;
        std::function<void(AnimateSprite*)> setup;
    } cases[] = {
        {"one picture a frame", [](AnimateSprite* a) { a->animate(1, true); }},
        {"over a range", [](AnimateSprite* a) {
             // Five pictures with a start in the middle, so whole rounds must be counted over the
             // range and not over the strip: 1003 frames are 200 rounds and 3 more.
             a->setFrameRange(2, 6);
             a->setFrame(3);
             a->animate(1, true);
         }},
        {"every other frame", [](AnimateSprite* a) {
             // A round of eight pictures now takes 16 frames. The skip must also keep how far the
             // current delay has run, or later steps come one frame early or late.
             a->setDelay(2);
             a->animate(1, true);
         }},
        {"after a start delay", [](AnimateSprite* a) {
             // The first tick uses up part of the start delay, so a skip of 1 ends inside it and
             // the longer ones run past it.
             a->setStartDelay(3);
             a->animate(1, true);
         }},
        {"two pictures a frame", [](AnimateSprite* a) { a->animate(2, true); }},
        {"backwards", [](AnimateSprite* a) { a->animate(-1, true); }},
        {"ping-pong", [](AnimateSprite* a) {
             // The direction must survive the skip as well as the picture. With each end shown
             // twice, there and back takes 16 frames, so 1003 leaves 11 over.
             a->setPingPong(true);
             a->animate(1, true);
         }},
    };
    for (const Case& c : cases) {
        // The counts lie around one round of the eight pictures (7, 8, 9), at exactly two (16) and
        // far away: 1003 is 125 rounds and 3 frames.
        for (int count : {1, 5, 7, 8, 9, 16, 1003}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(count) + " frames");
            window::ImageWinDX* image = strip();
            auto* skipped = new AnimateSprite(image, 4, 2);
            auto* ticked = new AnimateSprite(image, 4, 2);
            image->release();
            c.setup(skipped);
            c.setup(ticked);
            // Both take one ordinary tick first, so the skip starts from an animation already
            // under way.
            skipped->tick(1, nullptr, nullptr);
            ticked->tick(1, nullptr, nullptr);
            skipped->skipUnseenFrames(count);
            // Ticks the second sprite through frames 2 to count + 1, the same count of frames that
            // the first one skips.
            for (int frame = 2; frame < 2 + count; ++frame)
                ticked->tick(frame, nullptr, nullptr);
            // Then on together, frame for frame.
            for (int frame = 2 + count; frame < 2 + count + 10; ++frame) {
                // The first comparison comes before any further tick and checks the skip itself.
                // The later ones bring out differences in delay or direction that one matching
                // picture could hide.
                ASSERT_EQ(skipped->getFrame(), ticked->getFrame()) << "frame " << frame;
                skipped->tick(frame, nullptr, nullptr);
                ticked->tick(frame, nullptr, nullptr);
            }
            skipped->release();
            ticked->release();
        }
    }
}

TEST(AnimateSprite, CreatedByNameWithItsInitContract) {
    spritetest::SpriteGlobalsScope globals;
    struct Case {
        // In order: x, y, columns, rows, then an optional frame. Three more numbers after the
        // frame count as a group: with all eight, step and ping-pong are taken from the last two,
        // but with seven both keep their defaults. Fewer than four are refused.
        std::initializer_list<int> numbers;
        bool accepted;
        int frame;
        bool visible;
        int step;
        bool pingPong;
    } cases[] = {
        {{1, 2, 4, 2}, true, 0, true, 0, false},
        {{1, 2, 4, 2, 3}, true, 3, true, 0, false},
        {{1, 2, 4, 2, -1}, true, -1, false, 0, false},
        {{1, 2, 4, 2, 9}, true, 7, true, 0, false},
        {{1, 2, 4, 2, 0, 2, 1, 1}, true, 0, true, 1, true},
        {{1, 2, 4, 2, 0, 2, 1}, true, 0, true, 0, false},
        {{1, 2, 4}, false, 0, true, 0, false},
        {{1, 2, 0, -3}, true, 0, true, 0, false},
    };
    window::ImageWinDX* image = strip();
    for (const Case& c : cases) {
        // Built by name without image or layout; init supplies both, which is why its answer
        // matters.
        lang::Object* made = lang::Class::forName("AnimateSprite")->newInstance();
        ASSERT_TRUE(made->isInstanceOf("ImageSprite"));
        auto* animation = static_cast<AnimateSprite*>(made);
        lang::ObjectArray images(1);
        images.data[0] = image;
        lang::IntArray* numbers = spritetest::numbers(c.numbers);
        EXPECT_EQ(animation->init(&images, numbers), c.accepted);
        numbers->release();
        // After a refusal the sprite's state is not looked at, so the other values in that row
        // mean nothing.
        if (c.accepted) {
            EXPECT_EQ(animation->getFrame(), c.frame);
            EXPECT_EQ(animation->isVisible(), c.visible);
            EXPECT_EQ(animation->getStep(), c.step);
            EXPECT_EQ(animation->isPingPong(), c.pingPong);
            EXPECT_EQ(animation->getX(), 1);
            EXPECT_EQ(animation->getY(), 2);
            // Matters for the row with 0 columns and -3 rows: init accepts them but must raise
            // both to at least 1, since the cell size comes from dividing by them.
            EXPECT_GE(animation->getColumns(), 1);
            EXPECT_GE(animation->getRows(), 1);
        }
        animation->release();
    }
    // The one strip serves all the cases, so the test's own reference is given up after the last
    // of them.
    image->release();
}
