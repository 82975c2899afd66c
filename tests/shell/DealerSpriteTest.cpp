// The dealer's hands: the resting loop after loading, the dealing rows by direction, the stop
// that plays once, and a second start that leaves running hands alone.
#include "game/shell/DealerSprite.h"
#include "sprite/AnimateSprite.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the dealer's hands tick by tick and compares the frames they show. The fixture builds a
// dealer with a blank 6 x 6 strip, attaches the hands under the name MainDealer and then calls
// childrenLoaded, after which the dealer knows them. The tests start, turn or stop the dealing and
// read the frames through play. Frames are numbered row by row, so row r starts at frame 6r.
class DealerSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dealer = new DealerSprite();
        // A blank strip of 6 x 6 cells, as the dealer's picture is laid out.
        auto* strip = new window::ImageWinDX(60, 60, 1, false);
        hands = new sprite::AnimateSprite(strip, 6, 6);
        // The test gives up its own reference to the strip; from here on only the sprite uses it.
        strip->release();
        dealer->addNamed("MainDealer", hands);
        dealer->childrenLoaded(nullptr);
    }
    void TearDown() override {
        hands->release();
        dealer->release();
    }
    // The frames shown over the next n ticks.
    std::vector<int> play(int n) {
        std::vector<int> frames;
        for (int i = 0; i < n; i++) {
            // The frame number lives in the fixture and keeps rising across calls of play, so a
            // second call continues the animation.
            dealer->tick(++frame, nullptr, nullptr);
            frames.push_back(hands->getFrame());
        }
        return frames;
    }

    spritetest::SpriteGlobalsScope globals;
    DealerSprite* dealer = nullptr;
    sprite::AnimateSprite* hands = nullptr;
    int frame = 0;
};

TEST_F(DealerSpriteTest, RestsOnTheFirstFiveFramesAfterLoading) {
    EXPECT_EQ(dealer->getMainDealer(), hands);
    EXPECT_EQ(play(7), (std::vector<int>{1, 2, 3, 4, 0, 1, 2}));
}

TEST_F(DealerSpriteTest, DealsWithTheRowOfItsDirection) {
    dealer->setDealDirection(4);
    // Row 4 starts at 4 x 6 = 24, and the hands show it at once, before a tick.
    EXPECT_EQ(hands->getFrame(), 24);
    dealer->setDealing(true);
    EXPECT_EQ(play(7), (std::vector<int>{25, 26, 27, 28, 29, 24, 25}));
}

TEST_F(DealerSpriteTest, ASecondStartDoesNotRestartTheHands) {
    dealer->setDealing(true);
    play(3);
    dealer->setDealing(true);
    // Three ticks from frame 0 lead to 3; a restart would have gone back to 0.
    EXPECT_EQ(hands->getFrame(), 3);
    EXPECT_EQ(play(3), (std::vector<int>{4, 5, 0}));
}

TEST_F(DealerSpriteTest, StoppingPlaysOnceAndStaysOnTheLastFrame) {
    dealer->setDealing(true);
    play(2);
    dealer->setDealing(false);
    // The stop has the last row, 30 to 35, and stays on 35 where the dealing rows wrap around.
    EXPECT_EQ(hands->getFrame(), 30);
    EXPECT_EQ(play(8), (std::vector<int>{31, 32, 33, 34, 35, 35, 35, 35}));
}

TEST_F(DealerSpriteTest, AHiddenDealerDoesNotMove) {
    dealer->setVisible(false);
    EXPECT_FALSE(dealer->tick(1, nullptr, nullptr));
    EXPECT_EQ(hands->getFrame(), 0);
}

TEST(DealerSpriteClass, IsCreatedByNameFromTheSecondRun) {
    lang::StartupTable table;
    placeDealerGlobals(table);
    table.buildAll();
    lang::Class* type = lang::Class::forName("DealerSprite");
    ASSERT_NE(type, nullptr);
    lang::Object* made = type->newInstance();
    EXPECT_TRUE(made->isInstanceOf("DealerSprite"));
    EXPECT_TRUE(made->isInstanceOf("DialogSprite"));
    // The object goes before destroyAll, which also takes away the class it was made from.
    made->release();
    table.destroyAll();
    EXPECT_EQ(lang::Class::forName("DealerSprite"), nullptr);
}

TEST(DealerSpriteWithoutHands, IgnoresEveryRequest) {
    spritetest::SpriteGlobalsScope globals;
    auto* dealer = new DealerSprite();
    dealer->childrenLoaded(nullptr);
    dealer->setDealing(true);
    dealer->setDealDirection(2);
    EXPECT_EQ(dealer->getMainDealer(), nullptr);
    // The direction is remembered even without hands to turn.
    EXPECT_EQ(dealer->getDealDirection(), 2);
    dealer->release();
}

} // namespace
