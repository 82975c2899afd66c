// The counters of the current game or challenge as the canvas reads them from the profile, and
// the win percentage shown beside them.
#include "tests/shell/FennimoorCanvasFixture.h"

namespace {

TEST(WinPercent, RoundsTheShareOfGamesWon) {
    struct Row {
        int won, lost, percent;
    };
    const Row rows[] = {{3, 1, 75},  {2, 1, 67}, {1, 2, 33},  {0, 0, 0},
                        {5, 0, 100}, {0, 4, 0},  {1, 199, 1}, {199, 1, 100}};
    for (const Row& row : rows)
        EXPECT_EQ(winPercent(row.won, row.lost), row.percent) << row.won << " and " << row.lost;
}

TEST_F(FennimoorCanvasFixture, TheCountersAreThoseOfTheCurrentGameOrChallenge) {
    FennimoorCanvas* stage = load();
    sprite::User* profile = stage->getProfileStore();
    ASSERT_NE(profile, nullptr);
    profile->open(lang::String("Fennimoor\\TESTER"));
    profile->setInt(lang::String("Challenge13_Won"), 3);
    profile->setInt(lang::String("Challenge13_Lost"), 1);
    profile->setInt(lang::String("Challenge13_CWS"), 1);
    profile->setInt(lang::String("Challenge13_LWS"), 2);
    const lang::String klondike = loadText("IDS_KLONDIKE_GAMENAME");
    profile->setInt(klondike + "_Won", 1);
    profile->setInt(klondike + "_Lost", 2);

    stage->setCurrentId(13);
    EXPECT_EQ(std::string(stage->statisticsValueName(0).getBytes()), "Challenge13_Won");
    EXPECT_EQ(std::string(stage->statisticsValueName(3).getBytes()), "Challenge13_Lost");
    int played = -1, percent = -1, won = -1, lost = -1, current = -1, longest = -1;
    stage->getWinLossStats(played, percent, won, lost);
    stage->getWinStreaks(current, longest);
    EXPECT_EQ(played, 4);
    EXPECT_EQ(percent, 75);
    EXPECT_EQ(won, 3);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(longest, 2);

    stage->setCurrentId(0);
    stage->setGameName(0);
    stage->getWinLossStats(played, percent, won, lost);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(percent, 33);

    stage->setCurrentId(-1);
    EXPECT_TRUE(stage->statisticsValueName(0).isEmpty());
    stage->setCurrentId(13);
    EXPECT_TRUE(stage->statisticsValueName(4).isEmpty());
}

} // namespace
