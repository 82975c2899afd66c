// Screen transitions: each kind's masked transition, and the screens it swaps once the screen it
// leaves has been captured.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "sprite/ButtonSprite.h"
#include "sprite/TransitionImage.h"
#include "sprite/TransitionMask.h"

#include <set>

// Runs each kind of screen change without waiting for its animation and checks which screens are
// up afterwards. A test puts up its starting screens with showOnly(), then swap() starts the
// transition and calls the hook that the capture of the old screen would trigger. Until that hook
// runs with 0, the kind stays pending and the old screens stay; the hook then swaps them and sets
// the pending kind back to -1. The number given to expectShown() and expectHidden() only labels a
// failure and has to be kept in step with the constant passed to swap(). Later tests also check
// what the swap does besides: the game state, the reset of the main menu and the request to resume
// a challenge.
class CanvasTransitions : public LoadedCanvas {
protected:
    // Only these screens up.
    void showOnly(std::initializer_list<const char*> names) {
        // The dimmer and the four boxes are hidden by name on top of hideAllDialogs(), so that
        // nothing left up by an earlier swap in the same test can affect the next one.
        canvas->hideAllDialogs();
        for (const char* name : {"Dim", "winnerdlg", "gameoverdlg", "giveupdlg", "resumegamedlg"})
            named(name)->setVisible(false);
        for (const char* name : names)
            named(name)->setVisible(true);
    }

    // Starts the kind, checks nothing changes before the capture, then runs the midpoint.
    void swap(int kind) {
        canvas->startTransition(kind);
        EXPECT_EQ(canvas->getPendingTransition(), kind);
        // A hook call for a later capture comes first and must leave the kind pending; only the
        // call with 0 may use it up.
        canvas->transitionHook(2);
        EXPECT_EQ(canvas->getPendingTransition(), kind) << "only the first capture swaps";
        canvas->transitionHook(0);
        EXPECT_EQ(canvas->getPendingTransition(), -1);
    }

    void expectShown(std::initializer_list<const char*> names, int kind) {
        for (const char* name : names)
            EXPECT_TRUE(visible(name)) << name << " after kind " << kind;
    }
    void expectHidden(std::initializer_list<const char*> names, int kind) {
        for (const char* name : names)
            EXPECT_FALSE(visible(name)) << name << " after kind " << kind;
    }
};

TEST_F(CanvasTransitions, EachKindRunsAMaskCentredOnTheCanvas) {
    std::set<std::string> pieces;
    for (int kind = 0; kind <= 9; ++kind) {
        // The shape is random, so each of the ten kinds is started eight times. These eighty
        // starts make it next to impossible that only one shape turns up in the count at the end.
        for (int repeat = 0; repeat < 8; ++repeat) {
            // The whole list is compared with a single 43, so the entries of the round before must
            // be gone by now.
            canvas->forget();
            canvas->startTransition(kind);
            EXPECT_EQ(canvas->played, std::vector<int>{43});
            // The cast gives null when some other type of transition is running, which the
            // assertion turns into a plain failure.
            auto* mask = dynamic_cast<sprite::TransitionMask*>(canvas->runningTransition());
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(mask->getCurrentLayer(), 0) << "the next frame is captured";
            ASSERT_EQ(mask->getPieceCount(), 1);
            const sprite::TransitionImage* piece = mask->getPiece(0);
            pieces.insert(piece->name.getBytes());
            EXPECT_GT(piece->source.width, 0) << piece->name.getBytes();
            // The position is the piece's top left corner, so half its size is added to reach the
            // centre at 400, 300. A piece 200 wide would have to start at x 300.
            EXPECT_EQ(piece->position.x + piece->source.width / 2, 400);
            EXPECT_EQ(piece->position.y + piece->source.height / 2, 300);
            // The mask starts from the large end where the new screen closes in.
            bool closing = kind == 1 || kind == 2 || kind == 3 || kind == 6;
            mask->restart();
            EXPECT_FLOAT_EQ(mask->getScale(), closing ? 4.1f : 0.125f) << kind;
            // Runs the swap so that no kind is left pending when the next round starts.
            canvas->transitionHook(0);
        }
    }
    for (const std::string& name : pieces)
        EXPECT_TRUE(name == "+iTransitionMask0" || name == "+iTransitionMask1" ||
                    name == "+iTransitionMask2" || name == "+iTransitionMask3")
            << name;
    EXPECT_GT(pieces.size(), 1u) << "the shape is drawn at random";
}

TEST_F(CanvasTransitions, MenusSwapWithTheChallengeMenu) {
    showOnly({"mainmenudlg"});
    swap(FennimoorCanvas::TRANSITION_MAIN_TO_CHALLENGES);
    expectShown({"challengedlg"}, 0);
    expectHidden({"mainmenudlg"}, 0);

    // Goes on from the screens the first swap left, so the way back is tested from a challenge
    // menu that was really reached by a transition.
    swap(FennimoorCanvas::TRANSITION_CHALLENGES_TO_MAIN);
    expectShown({"mainmenudlg"}, 1);
    expectHidden({"challengedlg"}, 1);
}

// The main menu comes back from the challenges as new: buttons enabled, its lights idle and dark,
// however the way there left them.
TEST_F(CanvasTransitions, BackFromTheChallengesTheMainMenuIsReset) {
    auto* menu = MainMenuDialog::cast(canvas->getMainMenuDialog());
    ASSERT_NE(menu, nullptr);
    MarqueeLightsDialog* lights = menu->getMarquee();
    ASSERT_NE(lights, nullptr);
    showOnly({"mainmenudlg"});
    // The lights are run for six frames and the buttons switched off, so that the menu has
    // something to reset; an untouched menu could pass the checks below without any reset.
    lights->startShow(3);
    for (int frame = 0; frame < 6; ++frame)
        canvas->stepFrame();
    menu->setButtonsEnabled(false);
    showOnly({"challengedlg"});
    swap(FennimoorCanvas::TRANSITION_CHALLENGES_TO_MAIN);
    EXPECT_FALSE(menu->isMenuBusy());
    EXPECT_FALSE(lights->isRunning());
    EXPECT_EQ(lights->getStepCounter(), 0);
    int lit = 0;
    for (int bank = 0; bank < 2; ++bank)
        for (int r = 0; r < MarqueeLightsDialog::Rows; ++r)
            for (int p = 0; p < MarqueeLightsDialog::Positions; ++p)
                if (sprite::SpriteBase* light = lights->lightAt(bank, r, p))
                    lit += light->isVisible() && light->getAlpha() == 128;
    EXPECT_EQ(lit, 0);
}

TEST_F(CanvasTransitions, FinishedGamesReturnToTheMainMenu) {
    // The state is set to another value first, so that the main menu state found after the swap
    // must come from the transition.
    canvas->setState(FennimoorCanvas::STATE_WON);
    showOnly({"consoledlg", "Dim", "winnerdlg"});
    swap(FennimoorCanvas::TRANSITION_WINNER_TO_MAIN);
    expectShown({"mainmenudlg"}, 2);
    expectHidden({"winnerdlg", "consoledlg", "Dim"}, 2);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_MAIN_MENU);

    // The game-over box goes, or the give-up box when it was the one up.
    for (const char* box : {"gameoverdlg", "giveupdlg"}) {
        canvas->setState(FennimoorCanvas::STATE_LOST);
        showOnly({"consoledlg", "Dim", box});
        swap(FennimoorCanvas::TRANSITION_LOSS_TO_MAIN);
        expectShown({"mainmenudlg"}, 3);
        // Both boxes are checked on each pass, whichever was up, along with the dimmer and the
        // console.
        expectHidden({"gameoverdlg", "giveupdlg", "Dim", "consoledlg"}, 3);
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_MAIN_MENU);
    }
}

TEST_F(CanvasTransitions, FinishedChallengesReturnToTheChallengeMenu) {
    showOnly({"consoledlg", "Dim", "winnerdlg"});
    swap(FennimoorCanvas::TRANSITION_WINNER_TO_CHALLENGES);
    expectShown({"challengedlg"}, 4);
    expectHidden({"winnerdlg", "consoledlg", "Dim"}, 4);

    // With both boxes up only the game-over box goes; the give-up box stays. This differs from the
    // way back to the main menu, where either of them is hidden.
    showOnly({"consoledlg", "Dim", "gameoverdlg", "giveupdlg"});
    swap(FennimoorCanvas::TRANSITION_LOSS_TO_CHALLENGES);
    expectShown({"challengedlg", "giveupdlg"}, 5);
    expectHidden({"gameoverdlg", "consoledlg", "Dim"}, 5);
}

TEST_F(CanvasTransitions, KindsSixAndSevenSwapNothing) {
    // These kinds still go through the pending state and are cleared by the hook as swap() checks;
    // only the screens must stay as they were.
    for (int kind : {FennimoorCanvas::TRANSITION_NONE_OUT, FennimoorCanvas::TRANSITION_NONE_IN}) {
        showOnly({"mainmenudlg", "Dim"});
        swap(kind);
        expectShown({"mainmenudlg", "Dim"}, kind);
        expectHidden({"challengedlg"}, kind);
    }
}

TEST_F(CanvasTransitions, TheResumeBoxLeadsToTheChallengeMenuOnTop) {
    showOnly({"mainmenudlg", "Dim", "resumegamedlg"});
    swap(FennimoorCanvas::TRANSITION_RESUME_TO_CHALLENGES);
    expectShown({"challengedlg"}, 8);
    expectHidden({"mainmenudlg", "Dim", "resumegamedlg"}, 8);
    // The last sprite in the canvas's list is the topmost, so the challenge menu has to be moved
    // to the end and not just made visible.
    EXPECT_EQ(canvas->indexOfSprite(canvas->getChallengeDialog()), spriteCount() - 1);
}

TEST_F(CanvasTransitions, ResumingTheStoredChallengeAsksForItsGameByName) {
    // The console's give-up button as the console's own description will name it.
    auto* giveUp =
        static_cast<sprite::ButtonSprite*>(lang::Class::forName("ButtonSprite")->newInstance());
    canvas->getConsoleDialog()->addNamed(lang::String("btngiveupfromconsole"), giveUp);
    // Hidden and in state 0 at first, so that the visible button in state 1 found later must be
    // the work of the swap.
    giveUp->setVisible(false);
    giveUp->setState(0);
    canvas->getProfileStore()->setInt(lang::String("ChallengeModeSavedGame"), 23);

    showOnly({"mainmenudlg", "Dim", "resumegamedlg"});
    swap(FennimoorCanvas::TRANSITION_RESUME_CHALLENGE_GAME);
    expectShown({"consoledlg", "popupmenudlg"}, 9);
    expectHidden({"mainmenudlg", "Dim", "resumegamedlg", "challengedlg"}, 9);
    EXPECT_TRUE(giveUp->isVisible());
    EXPECT_EQ(giveUp->getState(), 1);
    // The expected name comes from the same function for challenge 23, so the prefix check below
    // is what ties that number to a fixed game name.
    EXPECT_STREQ(canvas->getPendingGameName().getBytes(),
                 FennimoorCanvas::makeChallengeName(23).getBytes());
    EXPECT_TRUE(canvas->getPendingGameName().startsWith("Challenge_Nestor"));
    EXPECT_TRUE(canvas->isResumeRequested());
    // Gives up the reference the test got from newInstance(), once the last check on the button is
    // done.
    giveUp->release();
}

TEST_F(CanvasTransitions, WithNoStoredChallengeTheResumeNamesNone) {
    showOnly({"mainmenudlg", "Dim", "resumegamedlg"});
    swap(FennimoorCanvas::TRANSITION_RESUME_CHALLENGE_GAME);
    // No challenge number was stored here, so the name ends after its prefix, yet the resume is
    // still requested.
    EXPECT_STREQ(canvas->getPendingGameName().getBytes(), "Challenge_");
    EXPECT_TRUE(canvas->isResumeRequested());
}
