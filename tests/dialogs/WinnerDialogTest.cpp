// The win screen on the archive's own description: the buttons by mode and run, the suit rain
// from a seeded generator, the steps of the presentation with and without skipping, the texts.
#include "game/dialogs/WinnerDialog.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonMixin.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "tests/dialogs/TableDialogFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <fstream>
#include <vector>

namespace {

// The fixture's dialog member owns the box; winner is only a typed pointer to the same object and
// holds no reference of its own.
class WinnerDialogTest : public TableDialogFixture {
protected:
    void SetUp() override {
        TableDialogFixture::SetUp();
        // GTEST_SKIP in the base leaves only the base's SetUp, so the skip has to be asked for
        // here. Going on would use a canvas that was never made.
        if (IsSkipped())
            return;
        winner = loadWinner("+dlg_winner");
        canvas->putProfileStore(profile);
    }
    // Each call goes through load, which releases the dialog loaded before, so a pointer kept from
    // an earlier call must not be used again. The profile store has to be given to every newly
    // loaded box.
    WinnerDialog* loadWinner(const std::string& nested) {
        auto* box = load<WinnerDialog>("WinnerDialog", nested, "0 0 800 600 1 1");
        box->setProfileStore(profile);
        return box;
    }
    // A child the description does not have counts as not shown, so a false answer alone does not
    // prove that the child exists.
    bool shown(const char* name) {
        sprite::SpriteBase* sprite = winner->getSprite(name);
        return sprite != nullptr && sprite->isVisible();
    }
    std::string text(const char* name) {
        return static_cast<sprite::NewFontSprite*>(winner->getSprite(name))->getText().getBytes();
    }
    // How many suits of a size are falling (above the bottom of the screen).
    int falling(int size) {
        int n = 0;
        // A suit at rest lies at ScreenBottom or lower, so its height alone tells whether it is in
        // flight; visibility is not asked.
        for (int i = 0; i < WinnerDialog::SuitCount; ++i)
            if (winner->getSuit(size, i)->getY() < WinnerDialog::ScreenBottom)
                ++n;
        return n;
    }

    WinnerDialog* winner = nullptr;
};

TEST_F(WinnerDialogTest, ButtonsFollowTheModeAndTheRun) {
    struct Case {
        int mode;
        int id;
        int streak; // "Challenge<id>_CWS"
        bool newDeal, nextInRun, mainMenu, challengeMenu;
    } cases[] = {
        {0, 0, 0, true, false, true, false},  {1, 11, 0, true, false, false, true},
        {1, 13, 1, false, true, false, true}, {1, 13, 2, false, true, false, true},
        {1, 13, 3, true, false, false, true}, {1, 30, 6, false, true, false, true},
        {1, 30, 7, true, false, false, true},
    };
    // The table pins the turning points of a run: id 13 offers the next game at streaks 1 and 2
    // and a new deal at 3, while id 30 still offers the next game at 6 and a new deal at 7.
    for (const Case& c : cases) {
        canvas->setChallengeMode(c.mode);
        canvas->setCurrentId(c.id);
        // The mode, the id and the streak must be in place before showButtons, which picks the
        // buttons from them. For the third case the key is "Challenge13_CWS" with the value 1.
        profile->setInt(lang::String("Challenge") + c.id + "_CWS", c.streak);
        // The buttons of the case before are cleared first, or they would be counted among those
        // of this case.
        winner->hideContents(false);
        winner->showButtons();
        std::string where = "id " + std::to_string(c.id) + ", streak " + std::to_string(c.streak);
        EXPECT_EQ(shown("bcontinuefromwin_newdeal"), c.newDeal) << where;
        EXPECT_EQ(shown("bcontinue_inarowchallengegames"), c.nextInRun) << where;
        EXPECT_EQ(shown("bmainmenufromwinnerdialog"), c.mainMenu) << where;
        EXPECT_EQ(shown("btn_challengemenu_fromwin"), c.challengeMenu) << where;
        // The two shown ways on stand side by side on one row inside the panel, whichever
        // pair the mode and the run pick.
        std::vector<sprite::SpriteBase*> row;
        for (const char* name : {"bcontinuefromwin_newdeal", "bcontinue_inarowchallengegames",
                                 "bmainmenufromwinnerdialog", "btn_challengemenu_fromwin"})
            if (shown(name))
                row.push_back(winner->getSprite(name));
        // This must stop the test on failure, as the lines below index two entries without a
        // further check.
        ASSERT_EQ(row.size(), 2u) << where;
        // The row was gathered in the order of the names, not of the places. Sorting by x makes
        // row[0] the left button for whichever pair is shown.
        std::sort(row.begin(), row.end(), [](sprite::SpriteBase* a, sprite::SpriteBase* b) {
            return a->getX() < b->getX();
        });
        EXPECT_EQ(row[0]->getY(), row[1]->getY()) << where << ": the buttons stand askew";
        // The comparison is strict, so touching buttons fail: one at x 200 with width 100 needs
        // its neighbour at 301 or further right.
        EXPECT_LT(row[0]->getX() + row[0]->getWidth(), row[1]->getX()) << where;
        sprite::SpriteBase* panel = winner->getSprite("background");
        for (sprite::SpriteBase* button : row) {
            EXPECT_GE(button->getX(), panel->getX()) << where;
            EXPECT_LE(button->getX() + button->getWidth(), panel->getX() + panel->getWidth())
                << where;
            EXPECT_LE(button->getY() + button->getHeight(), panel->getY() + panel->getHeight())
                << where;
        }
    }
}

TEST_F(WinnerDialogTest, ButtonsFadeInOverFiveFramesOrAtOnceWhileSkipping) {
    canvas->setChallengeMode(0);
    sprite::SpriteBase* button = winner->getSprite("bcontinuefromwin_newdeal");
    winner->showButtons();
    // No tick has run yet, so this is the fade's starting value and not a step of it.
    EXPECT_EQ(button->getAlpha(), 0);
    EXPECT_EQ(button->getFadeFrames(), 5);
    EXPECT_EQ(dynamic_cast<sprite::ButtonMixin*>(button)->getState(), sprite::ButtonMixin::NORMAL);
    // The second call is again read without a tick between, so the alpha must be set by the call
    // itself and not reached by fading.
    canvas->setSkipAnimation(true);
    winner->showButtons();
    EXPECT_EQ(button->getAlpha(), 128);
    EXPECT_EQ(button->getFadeFrames(), 1);
}

TEST_F(WinnerDialogTest, SuitRainFromASeededGenerator) {
    winner->getRandom().setSeed(42);
    // These frames must draw nothing from the generator. If they did, the mirror seeded below with
    // the same 42 would be out of step from its first draw.
    ticks(200);
    EXPECT_EQ(falling(WinnerDialog::SMALL) + falling(WinnerDialog::MEDIUM) +
                  falling(WinnerDialog::LARGE),
              0)
        << "nothing falls before the rain starts";
    winner->startSuitRain();
    // The same draws as the dialog makes: which size each frame drops.
    util::Random mirror;
    mirror.setSeed(42);
    int expected[3] = {0, 0, 0};
    for (int frame = 0; frame < 30; ++frame) {
        // The first draw of a frame decides whether a suit drops at all; any value but 0 ends the
        // frame after that single draw.
        if (mirror.nextInt(2) != 0)
            continue;
        int size = -1;
        // Every condition makes a draw of its own, so the order of the tests is part of the
        // sequence. A small suit is settled by the frame's second draw, a medium one by its third.
        // Storing one draw and comparing it several times would shift all later frames.
        if (mirror.nextInt(2) == 0)
            size = WinnerDialog::SMALL;
        else if (mirror.nextInt(2) == 1)
            size = WinnerDialog::MEDIUM;
        else if (mirror.nextInt(2) == 2)
            size = WinnerDialog::LARGE;
        if (size < 0)
            continue;
        // The two results are not needed here, but the dialog uses up both draws for a dropped
        // suit. A small drop thus takes four draws in all and a medium one five.
        mirror.nextInt(800);
        mirror.nextInt(30);
        ++expected[size];
    }
    // The count must equal the mirror's 30 frames. Comparing drops with suits in flight also
    // relies on none having reached the bottom within that time.
    ticks(30);
    EXPECT_EQ(falling(WinnerDialog::SMALL), expected[0]);
    EXPECT_EQ(falling(WinnerDialog::MEDIUM), expected[1]);
    EXPECT_EQ(falling(WinnerDialog::LARGE), expected[2]);
    // Guards against a seed that drops nothing, with which the three comparisons above would hold
    // as 0 against 0.
    EXPECT_GT(expected[0] + expected[1] + expected[2], 0);
    // A dropped suit starts at the top edge, spins and falls below the screen.
    for (int i = 0; i < WinnerDialog::SuitCount; ++i) {
        sprite::AnimateSprite* suit = winner->getSuit(WinnerDialog::SMALL, i);
        if (suit->getY() >= WinnerDialog::ScreenBottom)
            continue;
        EXPECT_TRUE(suit->isVisible());
        EXPECT_TRUE(suit->isLooping());
        EXPECT_GE(suit->getX(), 0);
        EXPECT_LE(suit->getX(), 800);
    }
    winner->hideContents(false);
    EXPECT_FALSE(winner->isSuitRaining());
}

TEST_F(WinnerDialogTest, AllSmallSuitsInFlightSkipTheSmallDropButLargerOnesStillFall) {
    // Placing every small suit above the bottom by hand makes all of them count as in flight, so a
    // small drop finds none at rest to use.
    for (int i = 0; i < WinnerDialog::SuitCount; ++i)
        winner->getSuit(WinnerDialog::SMALL, i)->setLocation(10, 100);
    winner->startSuitRain();
    winner->getRandom().setSeed(7);
    ticks(300);
    EXPECT_EQ(falling(WinnerDialog::SMALL), WinnerDialog::SuitCount);
    // A small drop that finds no free suit must give up only its own frame and leave the rain
    // running for the other sizes.
    EXPECT_GT(falling(WinnerDialog::MEDIUM) + falling(WinnerDialog::LARGE), 0);
}

TEST_F(WinnerDialogTest, FallenSuitsAreLeftOutAndFallAgainWithTheSpinTheyWouldHaveHad) {
    // Each suit that comes to rest below the screen gets a twin that spins on, stepped every
    // frame; when the suit falls again, after the box was hidden and left out of the steps, it
    // shows the picture its twin has come to.
    std::map<sprite::AnimateSprite*, sprite::AnimateSprite*> twins;
    // Height of each suit after the last step, from which landing and falling again are told as
    // crossings of ScreenBottom.
    std::map<sprite::AnimateSprite*, int> lastY;
    int compared = 0;
    auto forEachSuit = [&](const std::function<void(sprite::AnimateSprite*)>& visit) {
        for (int size = 0; size < WinnerDialog::SIZE_COUNT; ++size)
            for (int i = 0; i < WinnerDialog::SuitCount; ++i)
                visit(winner->getSuit(size, i));
    };
    // One frame for box and twins alike. The twins are stepped even while the box is still, which
    // is what lets them show the spin the resting suits would have had.
    auto step = [&]() {
        ++frame;
        // As the stage steps it: left out once it may be.
        if (!winner->isStill()) {
            winner->tick(frame, nullptr, nullptr);
            if (winner->mayBecomeStill())
                winner->becomeStill();
        }
        for (auto& [suit, twin] : twins)
            twin->tick(frame, nullptr, nullptr);
        forEachSuit([&](sprite::AnimateSprite* suit) {
            // On first sight the present height stands in for the missing one, so the first step
            // never reports a crossing.
            const int before = lastY.count(suit) != 0 ? lastY[suit] : suit->getY();
            lastY[suit] = suit->getY();
            const bool landed = before < WinnerDialog::ScreenBottom &&
                                suit->getY() >= WinnerDialog::ScreenBottom;
            const bool fellAgain = before >= WinnerDialog::ScreenBottom &&
                                   suit->getY() < WinnerDialog::ScreenBottom;
            // The comparison waits until both suit and twin have had this frame's tick. The twin
            // is then dropped, so that a later landing starts a fresh one.
            if (fellAgain && twins.count(suit) != 0) {
                EXPECT_EQ(suit->getFrame(), twins[suit]->getFrame()) << "frame " << frame;
                ++compared;
                twins[suit]->release();
                twins.erase(suit);
            }
            if (landed && twins.count(suit) == 0) {
                // The clone is made after the twins' loop, so it is not ticked a second time in
                // the frame of the landing; the suit has already had that tick. The map owns the
                // clone's reference.
                auto* twin = static_cast<sprite::AnimateSprite*>(suit->clone());
                // The twin must not be held, or it would stand on the picture of the landing
                // instead of spinning on.
                twin->setHeld(false);
                twins[suit] = twin;
            }
        });
    };
    winner->getRandom().setSeed(11);
    winner->startSuitRain();
    for (int i = 0; i < 150; ++i)
        step();
    ASSERT_GT(twins.size(), 5u);
    // Hidden: the suits still falling come to rest, and then the whole box is left out.
    winner->hideContents(false);
    winner->setVisible(false);
    // These steps also give twins to the suits that land only now, after the box was hidden.
    for (int i = 0; i < 80; ++i)
        step();
    EXPECT_TRUE(winner->isStill());
    // A sleep of the stage as well.
    winner->skipIdleFrames(37);
    // The box was told of 37 frames in one call, while the twins go through the same 37 one by
    // one. The two counts must agree, or every later comparison would be off by the difference.
    for (int i = 0; i < 37; ++i) {
        ++frame;
        for (auto& [suit, twin] : twins)
            twin->tick(frame, nullptr, nullptr);
    }
    // The box has to come out of its stillness here, because step no longer ticks it while isStill
    // holds.
    winner->setVisible(true);
    winner->startSuitRain();
    for (int i = 0; i < 400; ++i)
        step();
    // The comparisons happen only when a suit falls again, so a minimum is asked for; otherwise a
    // rain that never reused a suit would pass.
    EXPECT_GT(compared, 20);
    // What is left are the twins of suits that had not fallen again by the last step.
    for (auto& [suit, twin] : twins)
        twin->release();
}

TEST_F(WinnerDialogTest, FallingSuitsPassBehindTheBoxAndItsButtons) {
    canvas->setChallengeMode(0);
    winner->fadeInBackground(true);
    winner->showButtons();
    winner->startSuitRain();
    winner->getRandom().setSeed(3);
    ticks(60);
    auto indexOf = [&](sprite::SpriteBase* child) {
        for (int i = 0; i < winner->getChildCount(); ++i) {
            sprite::SpriteBase* at = winner->getChildAt(i);
            // The reference that comes with getChildAt is given back at once. The pointer is only
            // compared afterwards, and the box still holds the child.
            at->release();
            if (at == child)
                return i;
        }
        return -1;
    };
    const int panel = indexOf(winner->getSprite("background"));
    ASSERT_GE(panel, 0);
    int seen = 0;
    for (int size = 0; size < WinnerDialog::SIZE_COUNT; ++size)
        for (int i = 0; i < WinnerDialog::SuitCount; ++i) {
            sprite::AnimateSprite* suit = winner->getSuit(size, i);
            if (suit->getY() >= WinnerDialog::ScreenBottom)
                continue;
            ++seen;
            // Children are drawn in index order, so a suit must have a lower index than the panel
            // to lie beneath it.
            EXPECT_LT(indexOf(suit), panel) << "a falling suit drawn over the box";
        }
    EXPECT_GT(seen, 0);
}

TEST_F(WinnerDialogTest, TheBoxStandsAsideForAQuestionAndComesBackAsItWas) {
    canvas->setChallengeMode(0);
    // Starting from an emptied box makes the four parts brought in below the known set that must
    // return.
    winner->hideContents(false);
    winner->fadeInBackground(true);
    winner->fanOutYouCards(true);
    winner->fanOutWinCards(true);
    winner->showWinStreakLine(2, lang::String());
    winner->startSuitRain();
    const char* const shownParts[] = {"background", "iyoutitletext1", "iwintitletext2",
                                      "font_consecutivewins"};
    winner->setContentsAside(true);
    EXPECT_TRUE(winner->areContentsAside());
    for (const char* part : shownParts)
        EXPECT_FALSE(shown(part)) << part;
    EXPECT_TRUE(winner->isSuitRaining()) << "the rain goes on behind the question";
    winner->setContentsAside(false);
    EXPECT_FALSE(winner->areContentsAside());
    for (const char* part : shownParts)
        EXPECT_TRUE(shown(part)) << part;
    // Coming back must restore each part's earlier state, not simply show everything: this line
    // and the button below were hidden before the box stood aside.
    EXPECT_FALSE(shown("font_winslosses")) << "what was hidden before stays hidden";
    EXPECT_FALSE(shown("bcontinuefromwin_newdeal"));
}

TEST_F(WinnerDialogTest, SuitCopiesFollowTheSuitOrder) {
    // Spades on multiples of 4, clubs on the other multiples of 3, hearts on the other even
    // places, diamonds on the rest: copies share their prototype's strip.
    const char* expected[] = {"Spade", "Diamond", "Heart", "Club", "Spade", "Diamond", "Club"};
    // The order of the rules shows at place 6, which is both even and a multiple of 3: clubs are
    // tried before hearts, so it is a club. Place 4 is even too, but goes to the spades first.
    for (int i = 0; i < 7; ++i) {
        sprite::AnimateSprite* prototype = static_cast<sprite::AnimateSprite*>(
            winner->getSprite((std::string(expected[i]) + "SpinMedium").c_str()));
        EXPECT_EQ(winner->getSuit(WinnerDialog::MEDIUM, i)->getImage(), prototype->getImage()) << i;
        EXPECT_FALSE(prototype->isVisible());
        // The prototype only lends its strip; it stays hidden at the resting height and takes no
        // part in the rain.
        EXPECT_EQ(prototype->getY(), WinnerDialog::SuitRestY);
    }
}

TEST_F(WinnerDialogTest, FanOutsPlayOnceOrJumpToTheirLastFrameWhenSkipping) {
    winner->hideContents(true);
    auto* title = static_cast<sprite::AnimateSprite*>(winner->getSprite("iyoutitletext1"));
    winner->fanOutYouCards(false);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->getFrame(), 0);
    EXPECT_TRUE(pending().empty()) << "the animation's end posts the next step";
    // The ticks outlast the animation, and the list must hold exactly one entry, so the end is
    // posted once and not again on later frames.
    ticks(40);
    EXPECT_EQ(pending(), std::vector<std::string>{"Won_FanOutYouCardsComplete"});
    // The queue is emptied so that the next check sees only what the second fan-out posts.
    canvas->notifications.removeAllElements();
    auto* second = static_cast<sprite::AnimateSprite*>(winner->getSprite("iwintitletext2"));
    winner->fanOutWinCards(true);
    // Frames count from 0 across the whole strip, so a strip of 4 columns and 3 rows would end at
    // frame 11.
    EXPECT_EQ(second->getFrame(), second->getColumns() * second->getRows() - 1);
    EXPECT_EQ(pending(), std::vector<std::string>{"Won_FanOutWinCardsComplete"});
    auto* entry =
        static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(0));
    EXPECT_EQ(entry->frames, 1);
}

TEST_F(WinnerDialogTest, MissingTitleCompletesItsStepAtOnceAndHasNoPosition) {
    // The nested name has no plus sign, so the loader takes it from the test's folder. The
    // description holds the panel alone, without titles or medal.
    std::ofstream(folder.file("bare_winner.txt"), std::ios::binary)
        << "<sprites>\r\n background Sprite ipanel_win 170 130\r\n<end>\r\n";
    winner = loadWinner("bare_winner.txt");
    // Starting from 5 shows that the call itself writes the zeros, even when it answers false.
    int x = 5, y = 5;
    EXPECT_FALSE(winner->getYouTitlePosition(x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(winner->getWinTitlePosition(x, y));
    // With no sprite there is no animation whose end could post the next step, so each call must
    // post it directly or the presentation would stop there. No ticks are run before the check.
    winner->fanOutYouCards(false);
    winner->fanOutWinCards(false);
    winner->showChallengePop(true, false);
    EXPECT_EQ(pending(),
              (std::vector<std::string>{"Won_FanOutYouCardsComplete", "Won_FanOutWinCardsComplete",
                                        "Won_ShowChallengeMedalComplete"}));
}

TEST_F(WinnerDialogTest, TitlePositionsAreOnTheCanvas) {
    int x = 0, y = 0;
    ASSERT_TRUE(winner->getYouTitlePosition(x, y));
    // Children are placed relative to the box, so the box's own position is added.
    EXPECT_EQ(x, winner->getX() + winner->getSprite("iyoutitletext1")->getX());
    EXPECT_EQ(y, winner->getY() + winner->getSprite("iyoutitletext1")->getY());
}

TEST_F(WinnerDialogTest, MedalPopLeadsToTheShimmerAndThenToTheNextStep) {
    winner->hideContents(true);
    canvas->setChallengeMode(1);
    winner->showChallengePop(true, false);
    sprite::SpriteBase* medal = winner->getSprite("iChallengeMedal");
    EXPECT_TRUE(medal->isVisible());
    // The medal starts enlarged and turned; both values are read before the first tick moves them.
    EXPECT_DOUBLE_EQ(medal->getScaleX(), 1.2);
    EXPECT_DOUBLE_EQ(medal->getRotation(), 90.0);
    ticks(60);
    EXPECT_TRUE(shown("iChallengeShimmer"));
    // The next step is posted only after the shimmer, so one entry must stand here and not one for
    // each of the two stages.
    ticks(60);
    EXPECT_EQ(pending(), std::vector<std::string>{"Won_ShowChallengeMedalComplete"});
    winner->showChallengePop(false, true);
    EXPECT_FALSE(shown("iChallengeShimmer"));
    // The shimmer goes at once, but the medal needs these ticks to fade before it is hidden.
    ticks(2);
    EXPECT_FALSE(medal->isVisible()) << "faded out and hidden";
}

TEST_F(WinnerDialogTest, ResultsLinesReplaceEveryMarker) {
    canvas->setChallengeMode(1);
    canvas->setCurrentId(13);
    profile->setInt(lang::String("Challenge13_Won"), 3);
    profile->setInt(lang::String("Challenge13_Lost"), 1);
    winner->showWinLossLine(lang::String("Won_FinishedStatLines"));
    // The share is worked out over won and lost games together: 3 of 3 + 1 gives 75.
    EXPECT_EQ(text("font_winslosses"), "Won: 3    Lost: 1    Wins: 75%");
    EXPECT_TRUE(shown("font_winslosses"));
    EXPECT_FALSE(shown("NumGamesWon"));
    // The number sprite still receives its value although it stays hidden.
    EXPECT_EQ(static_cast<sprite::NumberSprite*>(winner->getSprite("NumGamesWon"))->getValue(), 3);
    winner->showWinStreakLine(4, lang::String("Won_SparkleFirstStatLine"));
    EXPECT_EQ(text("font_consecutivewins"), "Wins in a row: 4");
    ticks(10);
    // Both fades end in the same frame; each names its own next step.
    std::vector<std::string> steps = pending();
    // Sorting keeps the check free of which fade posts first.
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps,
              (std::vector<std::string>{"Won_FinishedStatLines", "Won_SparkleFirstStatLine"}));
}

TEST_F(WinnerDialogTest, SkippingLeavesTheContentsAsTheyAre) {
    winner->fadeInBackground(false);
    EXPECT_TRUE(shown("background"));
    EXPECT_EQ(winner->getSprite("background")->getFadeFrames(), 20);
    canvas->setSkipAnimation(true);
    // While animations are skipped this call must change nothing; the same call after the flag is
    // cleared hides the panel, so the flag alone makes the difference.
    winner->hideContents(true);
    EXPECT_TRUE(shown("background"));
    canvas->setSkipAnimation(false);
    winner->hideContents(true);
    EXPECT_FALSE(shown("background"));
    EXPECT_FALSE(shown("GameNames"));
}

} // namespace
