// The canvas's own part of the challenge ladder: the challenge name it keeps for the next start,
// the small cards of the current id, and the game key of the statistics.
#include "tests/shell/FennimoorCanvasFixture.h"

TEST_F(FennimoorCanvasFixture, TheStoredChallengeNameTurnsIntoTheCurrentId) {
    load();
    canvas->setChallengeRuleName(FennimoorCanvas::makeChallengeName(23));
    lang::String layout, title, gameName, ruleName;
    ASSERT_TRUE(canvas->setUpChallenge(23, layout, title, gameName, ruleName));
    EXPECT_EQ(canvas->getCurrentId(), 23);
    EXPECT_STREQ(layout.getBytes(), "nestorgame");
    EXPECT_STREQ(title.getBytes(), (gameName + ": " + ruleName).getBytes());

    // A name of no rule of the game leaves the id as it was.
    canvas->setChallengeRuleName(lang::String("Challenge_Nestor_nothing"));
    EXPECT_FALSE(canvas->setUpChallenge(20, layout, title, gameName, ruleName));
    EXPECT_EQ(canvas->getCurrentId(), 23);
}

TEST_F(FennimoorCanvasFixture, SmallCardsFollowTheCurrentId) {
    load();
    for (int id = -1; id <= 56; ++id) {
        canvas->setCurrentId(id);
        bool small = id == 5 || id == 8 || id == 12 || (id >= 33 && id <= 36) ||
                     (id >= 47 && id <= 50) || id == 54;
        EXPECT_EQ(canvas->usesSmallCards(), small) << id;
    }
}

TEST_F(FennimoorCanvasFixture, TheGameKeyIsTheGamesNameText) {
    load();
    canvas->setGameName(0);
    EXPECT_STREQ(canvas->getGameKey().getBytes(), loadText("IDS_KLONDIKE_GAMENAME").getBytes());
    canvas->setGameName(9);
    EXPECT_STREQ(canvas->getGameKey().getBytes(), loadText("IDS_SPIDER_GAMENAME").getBytes());
    for (int outside : {-1, 10, 23}) {
        canvas->setGameName(outside);
        EXPECT_STREQ(canvas->getGameKey().getBytes(), "") << outside;
    }
}
