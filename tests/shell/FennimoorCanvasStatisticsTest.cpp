// The counters of the current game or challenge as the canvas reads them from the profile, the
// win percentage shown beside them, the booking of finished games into them and the main menu's
// display of them.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "sprite/AnimateSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"

namespace {

// Checks how results become stored counters and how those come back to the screen. The current id
// picks the names: a challenge such as 13 uses "Challenge13" and a plain game its own game name,
// each followed by _Won, _Lost, _CWS or _LWS. A test either writes these values into the profile
// itself or has finish() decide games, then reads them through the canvas, often as the one string
// built by counters(). Booking depends on two pieces of canvas state, the outcome of the last game
// and the in-progress flag, so both must be set before a game is won or lost. The last tests
// follow the same numbers into the menu's sprites and check when these are shown and hidden.
TEST(WinPercent, RoundsTheShareOfGamesWon) {
    struct Row {
        int won, lost, percent;
    };
    // Halves round up: 1 of 200 is 0.5 and gives 1, 199 of 200 is 99.5 and gives 100. With no
    // games played the result is 0, so the division by the total must not be reached.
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

    // Id 13 alone selects the challenge names; no game name has been set yet. Index 0 is the won
    // counter and index 3 the lost one.
    stage->setCurrentId(13);
    EXPECT_EQ(std::string(stage->statisticsValueName(0).getBytes()), "Challenge13_Won");
    EXPECT_EQ(std::string(stage->statisticsValueName(3).getBytes()), "Challenge13_Lost");
    // No counter or percentage here can be -1, so an output the canvas forgets to fill fails the
    // checks below.
    int played = -1, percent = -1, won = -1, lost = -1, current = -1, longest = -1;
    stage->getWinLossStats(played, percent, won, lost);
    stage->getWinStreaks(current, longest);
    // The games played are not stored but follow from the two counters: 3 won and 1 lost make 4,
    // and 3 of 4 is 75 percent.
    EXPECT_EQ(played, 4);
    EXPECT_EQ(percent, 75);
    EXPECT_EQ(won, 3);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(longest, 2);

    // The challenge's 3 and 1 are still in the profile, so reading 1 and 2 proves that the names
    // have changed to those of the plain game. 1 of 3 rounds down to 33.
    stage->setCurrentId(0);
    stage->setGameName(0);
    stage->getWinLossStats(played, percent, won, lost);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(percent, 33);

    // Two ways to get an empty name: an id that stands for no game, and, with a valid id, an index
    // past the last counter.
    stage->setCurrentId(-1);
    EXPECT_TRUE(stage->statisticsValueName(0).isEmpty());
    stage->setCurrentId(13);
    EXPECT_TRUE(stage->statisticsValueName(4).isEmpty());
}

// The four counters of the current id as "won lost current longest".
std::string counters(FennimoorCanvas* stage) {
    // The canvas hands out played and percent in the same call; they are left out of the string
    // because both follow from won and lost.
    int played = 0, percent = 0, won = 0, lost = 0, current = 0, longest = 0;
    stage->getWinLossStats(played, percent, won, lost);
    stage->getWinStreaks(current, longest);
    return std::to_string(won) + " " + std::to_string(lost) + " " + std::to_string(current) + " " +
           std::to_string(longest);
}

// A game decided as the running game's tick decides it: a move made, then won or lost; the
// outcome of the game before is cleared as the way back to the menu clears it.
void finish(FennimoorCanvas* stage, char outcome, bool moved = true) {
    // The reset has to come first: while an outcome is still set, a further win or loss books
    // nothing. The in-progress flag then stands for the move made, and without it the result is
    // not counted either.
    stage->resetGameOutcome();
    stage->setGameInProgress(moved);
    if (outcome == 'W')
        stage->onGameWon();
    else
        stage->onGameLost();
}

TEST_F(LoadedCanvas, EachDecidedGameIsBookedOnceIntoTheStreaks) {
    canvas->setCurrentId(0);
    canvas->setGameName(0);
    struct Row {
        char outcome;
        const char* after; // won lost current longest
    };
    // The rows build on each other. A loss sets the current streak to 0 and keeps the longest; a
    // win raises the longest only when the current one passes it. After "4 1 3 3" a loss gives "4
    // 2 0 3", and the next win "5 2 1 3" with the longest still 3.
    const Row rows[] = {{'W', "1 0 1 1"}, {'L', "1 1 0 1"}, {'W', "2 1 1 1"},
                        {'W', "3 1 2 2"}, {'W', "4 1 3 3"}, {'L', "4 2 0 3"},
                        {'W', "5 2 1 3"}};
    for (const Row& row : rows) {
        finish(canvas, row.outcome);
        EXPECT_EQ(counters(canvas), row.after) << "after " << row.outcome;
    }

    // The same game decided again (a second tick, a key) books nothing more.
    canvas->onGameWon();
    EXPECT_EQ(counters(canvas), "5 2 1 3");
    // finish() clears the outcome, so this loss counts; the second call comes without a reset and
    // must leave the losses at 3, not 4.
    finish(canvas, 'L');
    canvas->onGameLost();
    EXPECT_EQ(counters(canvas), "5 3 0 3");

    // Dealt and given up or won without a move: the counters stay as they are.
    finish(canvas, 'L', false);
    finish(canvas, 'W', false);
    EXPECT_EQ(counters(canvas), "5 3 0 3");
}

TEST_F(LoadedCanvas, AChallengeIsBookedUnderItsOwnNamesAndClearsBothChallengeRecords) {
    sprite::User* profile = canvas->getProfileStore();
    ASSERT_NE(profile, nullptr);
    const lang::String klondike = loadText("IDS_KLONDIKE_GAMENAME");
    const lang::String klondikeSave = loadText("IDS_KLONDIKE_REG");
    // Forty bytes with a first byte of 7 differ in both length and content from a cleared record,
    // which is a single zero byte.
    lang::ByteArray saved(40);
    saved.data[0] = 7;
    for (const char* name : {"ChallengeModeSavedGame_Current", "ChallengeModeSavedGame_SameDeal"})
        profile->setBinary(lang::String(name), saved);
    // The plain game's record is stored as well, to show that a challenge clears only the records
    // under the challenge names.
    profile->setBinary(klondikeSave + "_Current", saved);
    profile->setInt(lang::String("ChallengeModeSavedGame"), 12);

    // The game name stays that of Klondike while the id is 12, so a result booked by game name
    // instead of by id would turn up in the Klondike counters.
    canvas->setGameName(0);
    canvas->setChallengeMode(1);
    canvas->setCurrentId(12);
    finish(canvas, 'L');
    EXPECT_EQ(counters(canvas), "0 1 0 0");
    EXPECT_EQ(profile->getInt(klondike + "_Lost", 0), 0) << "the base game is not touched";
    EXPECT_EQ(profile->getInt(klondike + "_Won", 0), 0);
    // Clearing overwrites and does not delete: the read must still succeed and return the one zero
    // byte.
    for (const char* name : {"ChallengeModeSavedGame_Current", "ChallengeModeSavedGame_SameDeal"}) {
        lang::ByteArray record;
        ASSERT_TRUE(profile->getBinary(lang::String(name), &record)) << name;
        EXPECT_EQ(record.length, 1) << name;
        EXPECT_EQ(record.data[0], 0) << name;
    }
    EXPECT_EQ(profile->getInt(lang::String("ChallengeModeSavedGame"), 0), 12)
        << "which challenge was saved is left for the challenge menu";
    lang::ByteArray plain;
    ASSERT_TRUE(profile->getBinary(klondikeSave + "_Current", &plain));
    EXPECT_EQ(plain.length, 40) << "the plain game's record stays";

    // The loss before left the challenge at "0 1 0 0", so this win starts a new streak of 1.
    finish(canvas, 'W');
    EXPECT_EQ(profile->getInt(lang::String("Challenge12_Won"), 0), 1);
    EXPECT_EQ(profile->getInt(lang::String("Challenge12_CWS"), 0), 1);
    EXPECT_EQ(profile->getInt(klondike + "_Won", 0), 0);
}

TEST_F(LoadedCanvas, AThreeInARowRunStaysOneGameInProgressUntilItsThirdWin) {
    canvas->setChallengeMode(1);
    canvas->setCurrentId(13);
    canvas->resetGameOutcome();
    canvas->setGameInProgress(true);
    // The flag must survive wins one and two and fall with the third.
    const bool inProgressAfter[] = {true, true, false};
    for (int win = 0; win < 3; ++win) {
        // The loop never sets the in-progress flag again. If the canvas dropped it after the first
        // win, the next two would not be booked and the counters below would stop at one win.
        canvas->onGameWon();
        canvas->resetGameOutcome();
        EXPECT_EQ(canvas->isGameInProgress(), inProgressAfter[win]) << "after win " << win + 1;
    }
    EXPECT_EQ(counters(canvas), "3 0 3 3") << "every win of the run is booked";
}

TEST_F(LoadedCanvas, AWinClearsBothRecordsOfTheGame) {
    sprite::User* profile = canvas->getProfileStore();
    ASSERT_NE(profile, nullptr);
    const lang::String base = loadText("IDS_KLONDIKE_REG");
    lang::ByteArray saved(40);
    saved.data[0] = 7;
    profile->setBinary(base + "_Current", saved);
    profile->setBinary(base + "_SameDeal", saved);
    canvas->setCurrentId(0);
    canvas->setGameName(0);

    // The loss has to be played before the win, since the win overwrites the records and would
    // leave nothing to show that a loss spares them.
    finish(canvas, 'L');
    lang::ByteArray record;
    ASSERT_TRUE(profile->getBinary(base + "_Current", &record));
    EXPECT_EQ(record.length, 40) << "a loss leaves the records to the running game";

    finish(canvas, 'W');
    for (const char* suffix : {"_Current", "_SameDeal"}) {
        ASSERT_TRUE(profile->getBinary(base + suffix, &record)) << suffix;
        EXPECT_EQ(record.length, 1) << suffix;
        EXPECT_EQ(record.data[0], 0) << suffix;
    }
}

bool shownNumber(sprite::NumberSprite* number, int value) {
    // A missing sprite, a hidden one and a wrong value all give false, so the caller's check fails
    // without a null pointer being followed.
    return number != nullptr && number->isVisible() && number->getValue() == value;
}

TEST_F(LoadedCanvas, TheMenuStatisticsShowTheCountersAndStartTheTicker) {
    sprite::User* profile = canvas->getProfileStore();
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(canvas->getNumberWon(), nullptr);
    ASSERT_NE(canvas->getDifficultyLevels(), nullptr);
    EXPECT_FALSE(canvas->getNumberWon()->isVisible()) << "hidden once bound";
    const lang::String pyramid = loadText("IDS_PYRAMID_GAMENAME");
    // The current streak of 1 and the longest of 2 differ on purpose, so that the streak number
    // shows which of them the menu uses.
    profile->setInt(pyramid + "_Won", 3);
    profile->setInt(pyramid + "_Lost", 1);
    profile->setInt(pyramid + "_CWS", 1);
    profile->setInt(pyramid + "_LWS", 2);

    canvas->setCurrentId(3);
    canvas->setGameName(3);
    canvas->showMenuStatistics();
    EXPECT_TRUE(shownNumber(canvas->getNumberWon(), 3));
    EXPECT_TRUE(shownNumber(canvas->getNumberLost(), 1));
    EXPECT_TRUE(shownNumber(canvas->getNumberWinPercent(), 75));
    EXPECT_TRUE(shownNumber(canvas->getNumberStreak(), 2)) << "the longest streak";
    EXPECT_TRUE(canvas->getTickerLine1()->isVisible());
    EXPECT_TRUE(canvas->getTickerLine2()->isVisible());
    ASSERT_FALSE(canvas->posted.empty());
    EXPECT_EQ(canvas->posted.back().name, "Global_Win_Streak_Begin_Display");
    EXPECT_EQ(canvas->posted.back().delay, 0);
    EXPECT_EQ(canvas->posted.back().flags, sprite::GameCanvas3::NOTIFY_REUSE);

    // Difficulty by game: TriPeaks the easiest; Pyramid, Forty Thieves and Spider the hardest.
    const int frames[10] = {1, 2, 1, 3, 0, 2, 1, 1, 3, 3};
    // Only id 3 has counters in the profile; the other nine have no games and so show 0 percent.
    for (int id = 0; id < 10; ++id) {
        canvas->setCurrentId(id);
        canvas->setGameName(id);
        canvas->showMenuStatistics();
        EXPECT_TRUE(canvas->getDifficultyLevels()->isVisible()) << id;
        EXPECT_EQ(canvas->getDifficultyLevels()->getFrame(), frames[id]) << id;
        EXPECT_TRUE(shownNumber(canvas->getNumberWinPercent(), id == 3 ? 75 : 0)) << id;
    }

    // A listener is set by hand so that finding none after the hide proves it was removed and not
    // merely absent all along.
    canvas->getTickerLine1()->setFinishListener(canvas->getMainMenuDialog(), nullptr);
    canvas->hideMenuStatistics();
    sprite::SpriteBase* const statistics[] = {
        canvas->getNumberWon(),        canvas->getNumberLost(),       canvas->getNumberWinPercent(),
        canvas->getNumberStreak(),     canvas->getDifficultyLevels(), canvas->getTickerLine1(),
        canvas->getTickerLine2()};
    for (sprite::SpriteBase* sprite : statistics)
        EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(canvas->getTickerLine1()->getFinishListener(), nullptr) << "the ticker loop stops";

    // A challenge shows its counters without a difficulty.
    profile->setInt(lang::String("Challenge21_Won"), 1);
    // The game name is still the one set for id 9 in the loop above. The numbers must come from
    // the challenge id all the same: one win and no loss make 100 percent.
    canvas->setCurrentId(21);
    canvas->showMenuStatistics();
    EXPECT_TRUE(shownNumber(canvas->getNumberWon(), 1));
    EXPECT_TRUE(shownNumber(canvas->getNumberWinPercent(), 100));
    EXPECT_FALSE(canvas->getDifficultyLevels()->isVisible());
}

TEST_F(LoadedCanvas, TheTableStatesHideTheMenuStatistics) {
    canvas->setCurrentId(0);
    canvas->setGameName(0);
    for (int state : {FennimoorCanvas::STATE_PLAYING, FennimoorCanvas::STATE_INSTRUCTIONS}) {
        // Shown anew for each state, because the state before has already hidden everything and
        // the checks would otherwise pass without any work done.
        canvas->showMenuStatistics();
        ASSERT_TRUE(canvas->getNumberWon()->isVisible());
        canvas->setState(state);
        EXPECT_FALSE(canvas->getNumberWon()->isVisible()) << state;
        EXPECT_FALSE(canvas->getTickerLine2()->isVisible()) << state;
        EXPECT_FALSE(canvas->getDifficultyLevels()->isVisible()) << state;
    }
}

} // namespace
