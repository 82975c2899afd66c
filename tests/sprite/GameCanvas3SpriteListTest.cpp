// The stage's sprite list and names: placing, renaming, moving below another sprite, look-ups by
// name and index, queued removal, and the transition kept off and on the list.
#include "sprite/TransitionSprite.h"
#include "tests/sprite/StageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stagetest::RecordingCanvas;

// Each test starts with a new stage and three boxes that are not on it. The fixture keeps its own
// reference to each box, so a box outlives its removal from the stage, or even the stage itself,
// and can be placed again.
class StageSprites : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = new RecordingCanvas();
        for (int i = 0; i < 3; ++i)
            boxes.push_back(new sprite::BoundsSprite(i, 0, 1, 1));
    }
    void TearDown() override {
        for (auto* box : boxes)
            box->release();
        canvas->release();
    }
    // The drawing order as indexes into boxes (-1 for anything else).
    std::vector<int> order() {
        std::vector<int> result;
        // The loop has no upper bound. It relies on getSpriteAt answering null for the first index
        // past the end of the list.
        for (int i = 0;; ++i) {
            sprite::SpriteBase* at = canvas->getSpriteAt(i);
            if (!at)
                return result;
            int found = -1;
            for (size_t b = 0; b < boxes.size(); ++b)
                if (boxes[b] == at)
                    found = int(b);
            result.push_back(found);
            // getSpriteAt hands out a reference, which has to be given back here after the
            // comparison or the sprite would never be freed.
            at->release();
        }
    }

    RecordingCanvas* canvas = nullptr;
    std::vector<sprite::BoundsSprite*> boxes;
};

TEST_F(StageSprites, AStageBuiltInCodeGetsItsListAndNames) {
    // Look-ups on a stage where nothing has been placed yet must answer null or -1.
    EXPECT_EQ(canvas->getSprite("a"), nullptr);
    EXPECT_EQ(canvas->getSpriteAt(0), nullptr);
    EXPECT_EQ(canvas->indexOfSprite(boxes[0]), -1);
    canvas->addSprite("a", boxes[0], -1);
    EXPECT_EQ(canvas->getSprite("a"), boxes[0]);
    EXPECT_TRUE(boxes[0]->getName().equals("a"));
    EXPECT_EQ(canvas->indexOfSprite(boxes[0]), 0);
}

TEST_F(StageSprites, PlacingByIndex) {
    struct Case {
        const char* name;
        int index;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"negative: on top", -1, {0, 1, 2}}, {"past the end: on top", 7, {0, 1, 2}},
        {"at the end", 2, {0, 1, 2}},        {"at the bottom", 0, {2, 0, 1}},
        {"between", 1, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stage for each case keeps the orders independent. TearDown releases the last
        // one.
        canvas->release();
        canvas = new RecordingCanvas();
        canvas->addSprite("a", boxes[0], -1);
        canvas->addSprite("b", boxes[1], -1);
        // The first two boxes give {0, 1}, so index 1 puts box 2 between them as {0, 2, 1}, while
        // index 2 equals the list's length and appends it.
        canvas->addSprite("c", boxes[2], c.index);
        EXPECT_EQ(order(), c.order);
    }
}

TEST_F(StageSprites, PlacingAgainMovesAndRenames) {
    canvas->addSprite("a", boxes[0], -1);
    canvas->addSprite("b", boxes[1], -1);
    canvas->addSprite("renamed", boxes[0], -1);
    EXPECT_EQ(order(), std::vector<int>({1, 0})) << "one entry, moved to the top";
    EXPECT_EQ(canvas->getSprite("a"), nullptr) << "the old name went";
    EXPECT_EQ(canvas->getSprite("renamed"), boxes[0]);
    canvas->addSprite(nullptr, boxes[0], -1);
    EXPECT_TRUE(boxes[0]->getName().isEmpty());
    EXPECT_EQ(canvas->getSprite("renamed"), nullptr);
    // A name taken over by another sprite stays with it when the first one moves on.
    canvas->addSprite("shared", boxes[1], -1);
    canvas->addSprite("shared", boxes[2], -1);
    // Box 1 gives up a name that now leads to box 2, so renaming may drop the old name only if it
    // still belongs to the sprite being renamed.
    canvas->addSprite("other", boxes[1], -1);
    EXPECT_EQ(canvas->getSprite("shared"), boxes[2]);
}

TEST_F(StageSprites, PlacingBelowAnother) {
    canvas->addSprite("a", boxes[0], -1);
    canvas->addSprite("b", boxes[1], -1);
    canvas->addSpriteBelow("c", boxes[2], boxes[1]);
    EXPECT_EQ(order(), std::vector<int>({0, 2, 1}));
    // Box 2 is already listed, so it is moved, not added twice: {0, 2, 1} becomes {2, 0, 1}.
    canvas->addSpriteBelow("c", boxes[2], nullptr);
    EXPECT_EQ(order(), std::vector<int>({2, 0, 1})) << "no other: the bottom";
    auto* stranger = new sprite::BoundsSprite(0, 0, 1, 1);
    canvas->addSpriteBelow("b", boxes[1], stranger);
    EXPECT_EQ(order(), std::vector<int>({1, 2, 0})) << "another not on the stage: the bottom";
    stranger->release();
}

TEST_F(StageSprites, RemovalWaitsForTheEndOfTheNextStep) {
    canvas->addSprite("a", boxes[0], -1);
    canvas->addSprite("b", boxes[1], -1);
    canvas->removeSprite(boxes[0]);
    // Queuing the same sprite twice must still take it off just once and leave box 1 alone.
    canvas->removeSprite(boxes[0]);
    EXPECT_EQ(canvas->indexOfSprite(boxes[0]), 0) << "still drawn until the step ends";
    canvas->stepFrame();
    EXPECT_EQ(order(), std::vector<int>({1}));
    // Placing a sprite again takes it out of the removals.
    canvas->addSprite("b", boxes[1], -1);
    canvas->removeSprite(boxes[1]);
    // Without cancelling the queued removal, the next step would take off the sprite just placed.
    canvas->addSprite("b", boxes[1], -1);
    canvas->stepFrame();
    EXPECT_EQ(order(), std::vector<int>({1}));
}

TEST_F(StageSprites, ATransitionReplacedIsTakenOffTheStage) {
    auto* first = new sprite::TransitionSprite();
    auto* second = new sprite::TransitionSprite();
    canvas->addSprite("a", boxes[0], -1);
    canvas->setTransition(first);
    canvas->addSprite("", first, -1); // as the paint puts it on top once captured
    // The first transition is held both as the current transition and as a list entry, and
    // replacing it must give up both.
    canvas->setTransition(second);
    EXPECT_EQ(canvas->indexOfSprite(first), -1);
    EXPECT_EQ(canvas->transition, second);
    // release answers the references left, so 0 shows that the test held the last one. The sprite
    // must not be used after this.
    EXPECT_EQ(first->release(), 0) << "the stage let go of it";
    // The second transition was never put on the list, so clearing it with null has just the
    // stage's transition reference to drop.
    canvas->setTransition(nullptr);
    EXPECT_EQ(second->release(), 0);
}

} // namespace
