// The endings of a game on the loaded canvas: the win's steps in their order with and without the
// challenge medal, the consent box after the first plain win only, the game-over steps, the stage
// set for a win, and boxes missing from the description, which shorten a sequence but never stop
// it.
#include "tests/shell/WinLossFixture.h"

#include "tests/shell/TableState.h"
#include "game/dialogs/ConsoleDialog.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NewFontSprite.h"

namespace {

using WinSequence = WinLossFixture;
using Steps = std::vector<std::string>;

const Steps PlainWinSteps = {"Won_ShowDialog",
                             "Won_ShowYouWonFireworks",
                             "Won_FanOutYouCards",
                             "Won_FanOutYouCardsComplete",
                             "Won_FanOutWinCards",
                             "Won_FanOutWinCardsComplete",
                             "Won_SparkleFirstStatLine",
                             "Won_FinishedStatLines"};

const Steps MedalSteps = {"Won_ShowChallengeMedal", "Won_ShowChallengeMedalComplete"};

Steps withMedal(const Steps& steps) {
    Steps result = steps;
    result.insert(result.begin() + 1, MedalSteps.begin(), MedalSteps.end());
    return result;
}

Steps followedBy(Steps steps, const char* last) {
    steps.push_back(last);
    return steps;
}

// Skipped, every step waits a frame or two; the medal's pop (8 frames) and shimmer (12 frames)
// advance every second frame.
constexpr int SkippedFrames = 15;
constexpr int MedalFrames = 2 * (8 + 12);
constexpr int FullFrames = 600;

class WinSequenceTest : public WinSequence {
protected:
    // The move that decides the game wins it; the player clicks at once when skip is set.
    void win(bool skip) {
        canvas->setGameInProgress(true);
        canvas->onGameWon();
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_WON);
        canvas->setSkipAnimation(skip);
    }
    Steps wonSteps() const {
        return steps->handledSteps({"Won_", "Put up global high scores dialog"});
    }
    bool winnerChildShown(const char* name) {
        sprite::SpriteBase* child = canvas->getWinnerDialog()->getSprite(name);
        return child != nullptr && child->isVisible();
    }
};

TEST_F(WinSequenceTest, TheFirstPlainWinPlaysEveryStepAndAsksForConsentOnce) {
    win(false);
    int frames = runUntil([&] { return canvas->getGlobalScoresDialog()->isVisible(); }, FullFrames);
    EXPECT_LE(frames, FullFrames);
    EXPECT_EQ(wonSteps(), followedBy(PlainWinSteps, "Put up global high scores dialog"));
    EXPECT_EQ(profile->getInt(lang::String("Spiel Gewonnen"), 0), 1);
    // Both rockets flew and burst.
    EXPECT_EQ(launches(), 2);
    EXPECT_EQ(steps->countHandled("Set off firework = 0"), 1);
    EXPECT_EQ(steps->countHandled("Set off firework = 1"), 1);
    EXPECT_TRUE(canvas->getDimSprite()->isVisible());
    EXPECT_TRUE(canvas->getWinnerDialog()->isVisible());
    // The box stands aside while the question is asked: nothing of it peeks out behind.
    for (const char* part : {"background", "iyoutitletext1", "iwintitletext2",
                             "font_consecutivewins", "font_winslosses"})
        EXPECT_FALSE(winnerChildShown(part)) << part;
    EXPECT_FALSE(winnerChildShown("bcontinuefromwin_newdeal"));

    // The consent box: its texts wrapped, its mark showing the stored answer, on top.
    sprite::DialogSprite* prompt = canvas->getGlobalScoresDialog();
    auto* question = static_cast<sprite::NewFontSprite*>(prompt->getSprite("fontglobalscores"));
    EXPECT_TRUE(question->getText().startsWith(loadText("IDS_GLOBALHSTEXT").substring(0, 10).getBytes()));
    EXPECT_TRUE(prompt->getSprite("bGlobalScoresX")->isVisible());
    EXPECT_EQ(canvas->indexOfSprite(prompt), spriteCount() - 1);

    // Its answer goes on to the buttons, and the result to the streak board.
    EXPECT_TRUE(scores->boards.empty());
    canvas->notifyIn(0, lang::String("Won_ShowNewDealButton"), 2, nullptr, nullptr);
    canvas->stepFrame();
    for (const char* part : {"background", "iyoutitletext1", "iwintitletext2",
                             "font_consecutivewins", "font_winslosses"})
        EXPECT_TRUE(winnerChildShown(part)) << part << " is back with the buttons";
    EXPECT_TRUE(winnerChildShown("bcontinuefromwin_newdeal"));
    EXPECT_TRUE(winnerChildShown("bmainmenufromwinnerdialog"));
    EXPECT_EQ(scores->boards, std::vector<int>{0x2000});

    // Every later plain win goes straight to the buttons.
    prompt->setVisible(false);
    toPlay(0, 0);
    win(true);
    frames = runUntilHandled("Won_ShowNewDealButton", SkippedFrames);
    EXPECT_LE(frames, SkippedFrames);
    EXPECT_EQ(wonSteps(), followedBy(PlainWinSteps, "Won_ShowNewDealButton"));
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(winnerChildShown("bcontinuefromwin_newdeal"));
}

TEST_F(WinSequenceTest, TheConsentBoxShowsAStoredRefusal) {
    profile->setInt(lang::String("VOROREREDE"), 0);
    win(true);
    runUntil([&] { return canvas->getGlobalScoresDialog()->isVisible(); }, SkippedFrames + 12);
    ASSERT_TRUE(canvas->getGlobalScoresDialog()->isVisible());
    EXPECT_FALSE(canvas->getGlobalScoresDialog()->getSprite("bGlobalScoresX")->isVisible());
}

TEST_F(WinSequenceTest, AChallengeWinEarnsTheMedalAndFireworksOnlyWhenItsRunIsComplete) {
    struct Case {
        int id;
        int streak; // after the win
        bool medal;
    };
    const Case cases[] = {
        {11, 1, true},  {11, 5, true},  {13, 1, false}, {13, 2, false}, {13, 3, true},
        {13, 4, false}, {44, 3, true},  {30, 6, false}, {30, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "challenge " << c.id << " streak " << c.streak);
        toPlay(c.id, 1);
        profile->setInt(canvas->statisticsValueName(2), c.streak - 1);
        win(true);
        ASSERT_EQ(profile->getInt(canvas->statisticsValueName(2), 0), c.streak);
        EXPECT_EQ(canvas->isMedalWin(), c.medal);
        // The medal's pop and shimmer play at their own pace even then.
        const int limit = SkippedFrames + (c.medal ? MedalFrames : 0);
        EXPECT_LE(runUntilHandled("Won_ShowNewDealButton", limit), limit);
        const Steps expected = followedBy(PlainWinSteps, "Won_ShowNewDealButton");
        EXPECT_EQ(wonSteps(), c.medal ? withMedal(expected) : expected);
        EXPECT_EQ(launches(), c.medal ? 2 : 0);
        // A run that goes on offers its next game in place of a new deal.
        EXPECT_EQ(winnerChildShown("bcontinue_inarowchallengegames"), !c.medal);
        EXPECT_EQ(winnerChildShown("bcontinuefromwin_newdeal"), c.medal);
        EXPECT_EQ(profile->getInt(lang::String("Spiel Gewonnen"), 0), 0);
    }
}

TEST_F(WinSequenceTest, TheMedalAnimationsLeadOnWithoutSkipping) {
    toPlay(11, 1);
    win(false);
    int frames = runUntilHandled("Won_ShowNewDealButton", FullFrames);
    EXPECT_LE(frames, FullFrames);
    EXPECT_EQ(wonSteps(), withMedal(followedBy(PlainWinSteps, "Won_ShowNewDealButton")));
    EXPECT_FALSE(winnerChildShown("iChallengeShimmer"));
}

TEST_F(WinSequenceTest, WithoutItsBoxesTheWinStillReachesItsEnd) {
    // No winner box: every step that would wait on it goes on at once.
    steps->dropWinnerDialog();
    profile->setInt(lang::String("Spiel Gewonnen"), 1);
    win(false);
    EXPECT_LE(runUntilHandled("Won_ShowNewDealButton", 40), 40);
    EXPECT_EQ(wonSteps(), followedBy(PlainWinSteps, "Won_ShowNewDealButton"));
    // No titles to aim at: no rocket flies.
    EXPECT_EQ(launches(), 0);

    // No consent box: the first win goes on to the buttons.
    steps->dropGlobalScoresDialog();
    profile->setInt(lang::String("Spiel Gewonnen"), 0);
    toPlay(0, 0);
    win(true);
    EXPECT_LE(runUntilHandled("Won_ShowNewDealButton", 40), 40);
    EXPECT_EQ(profile->getInt(lang::String("Spiel Gewonnen"), 0), 1);
}

TEST_F(WinSequenceTest, AWinSetsTheStageAndLeavesNothingToTakeBack) {
    TableState* position = new TableState();
    for (int i = 0; i < 2; ++i) {
        auto* move = new Undo(0, 1, 1, 0, false);
        position->addUndo(move);
        move->release();
    }
    canvas->fakeState = position;
    canvas->setGameWon(true);
    EXPECT_TRUE(canvas->isGameWon());
    EXPECT_EQ(position->getUndoCount(), 0);

    // "Dim" under the box, the rockets and bursts between them, the box on top.
    const int top = spriteCount() - 1;
    EXPECT_EQ(canvas->indexOfSprite(canvas->getWinnerDialog()), top);
    int below = canvas->indexOfSprite(canvas->getDimSprite());
    for (int i = 0; i < FennimoorCanvas::FIREWORK_COUNT; ++i) {
        EXPECT_EQ(canvas->indexOfSprite(canvas->getFireworkRocket(i)), below + 1);
        below = canvas->indexOfSprite(canvas->getFireworkRocket(i));
    }
    for (int i = 0; i < FennimoorCanvas::FIREWORK_COUNT; ++i) {
        EXPECT_EQ(canvas->indexOfSprite(canvas->getFireworkExplosion(i)), below + 1);
        below = canvas->indexOfSprite(canvas->getFireworkExplosion(i));
    }
    EXPECT_EQ(below, top - 1);

    canvas->setGameWon(false);
    EXPECT_FALSE(canvas->isGameWon());
    canvas->fakeState = nullptr;
    position->release();
}

TEST_F(WinSequenceTest, TheWinThatCompletesARunShowsTheWholeRunOnTheConsole) {
    struct Case {
        int streak;
        const char* count;
    };
    const Case cases[] = {{3, " WINS 3 OF 3"}, {4, " WINS 1 OF 3"}, {6, " WINS 3 OF 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streak);
        toPlay(13, 1);
        // The title as the game start wrote it, before the result.
        profile->setInt(canvas->statisticsValueName(2), c.streak - 1);
        lang::String gameName, ruleName;
        FennimoorCanvas::getChallengeTexts(13, gameName, ruleName);
        canvas->showConsoleTitle(gameName, ruleName);
        profile->setInt(canvas->statisticsValueName(2), c.streak);
        canvas->setGameWon(true);
        sprite::NewFontSprite* third = canvas->getConsoleTitle(2);
        ASSERT_NE(third, nullptr);
        EXPECT_TRUE(third->isVisible());
        EXPECT_STREQ(third->getText().getBytes(), c.count);
    }
}

class LossSequenceTest : public WinSequence {
protected:
    void lose(bool skip) {
        canvas->setGameInProgress(true);
        canvas->onGameLost();
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_LOST);
        canvas->setSkipAnimation(skip);
    }
    Steps lostSteps() const { return steps->handledSteps({"Lost_"}); }
    bool gameOverChildShown(const char* name) {
        sprite::SpriteBase* child = canvas->getGameOverDialog()->getSprite(name);
        return child != nullptr && child->isVisible();
    }
};

const Steps LossSteps = {"Lost_ShowDialog", "Lost_ShowGameoverTitleText",
                         "Lost_GameoverTitleComplete", "Lost_StatisticsLine2FadedIn",
                         "Lost_StatisticsLine1FadedIn"};

TEST_F(LossSequenceTest, TheGameOverBoxComesUpCentredThenItsLinesThenItsButtons) {
    canvas->getOptionsDialog()->setVisible(true);
    canvas->getInstructionsDialog()->setVisible(true);
    lose(false);
    runUntilHandled("Lost_ShowDialog", 10);
    sprite::DialogSprite* box = canvas->getGameOverDialog();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(canvas->getDimSprite()->isVisible());
    EXPECT_EQ(box->getX(), 400 - box->getWidth() / 2);
    EXPECT_EQ(box->getY(), 300 - box->getHeight() / 2);
    EXPECT_EQ(canvas->indexOfSprite(box), spriteCount() - 1);
    EXPECT_EQ(canvas->indexOfSprite(canvas->getDimSprite()), spriteCount() - 2);
    EXPECT_FALSE(canvas->getOptionsDialog()->isVisible());
    EXPECT_FALSE(canvas->getInstructionsDialog()->isVisible());
    EXPECT_FALSE(gameOverChildShown("btn_newdeal"));

    int frames = runUntil([&] { return lostSteps().size() == LossSteps.size(); }, FullFrames);
    EXPECT_LE(frames, FullFrames);
    EXPECT_EQ(lostSteps(), LossSteps);
    canvas->stepFrame();
    EXPECT_TRUE(gameOverChildShown("font_winslosses"));
    EXPECT_TRUE(gameOverChildShown("font_mostconsecutivewins"));
    EXPECT_TRUE(gameOverChildShown("btn_newdeal"));
    EXPECT_TRUE(gameOverChildShown("btn_samedeal"));
    EXPECT_TRUE(gameOverChildShown("btn_menu_fromgameover"));
}

TEST_F(LossSequenceTest, ADecidedGameCannotBeGivenUpBehindItsBox) {
    ConsoleDialog* console = ConsoleDialog::cast(canvas->getConsoleDialog());
    ASSERT_NE(console, nullptr);
    sprite::ButtonSprite* giveUp = console->getGiveUpButton();
    ASSERT_NE(giveUp, nullptr);
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        toPlay(0, 0);
        giveUp->setVisible(true);
        giveUp->setState(sprite::ButtonMixin::NORMAL);
        canvas->setGameInProgress(true);
        if (won)
            canvas->onGameWon();
        else
            canvas->onGameLost();
        canvas->setSkipAnimation(true);
        const char* box = won ? "Won_ShowDialog" : "Lost_ShowDialog";
        EXPECT_LE(runUntilHandled(box, 20), 20);
        EXPECT_EQ(giveUp->getState(), sprite::ButtonMixin::DISABLED);
    }
}

TEST_F(LossSequenceTest, SkippedTheLossIsOverInAFewFrames) {
    lose(true);
    // The box comes 6 frames after the loss and its title 10 frames after the box, as always.
    const int limit = 6 + 10 + SkippedFrames / 2;
    int frames = runUntil([&] { return lostSteps().size() == LossSteps.size(); }, limit);
    EXPECT_LE(frames, limit);
    EXPECT_EQ(lostSteps(), LossSteps);
}

TEST_F(LossSequenceTest, WithoutItsBoxTheLossStillReachesItsEnd) {
    steps->dropGameOverDialog();
    lose(false);
    int frames = runUntil([&] { return lostSteps().size() == LossSteps.size(); }, 40);
    EXPECT_LE(frames, 40);
    EXPECT_EQ(lostSteps(), LossSteps);
}

} // namespace
