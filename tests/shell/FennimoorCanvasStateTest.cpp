// The screen states: what each state does on entry to the bound sprites, the pause a deactivated
// window asks for and when it is refused, and the outcome flags.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "game/dialogs/PopUpMenu.h"
#include "game/shell/Undo.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "tests/shell/TableState.h"
#include "window/Event.h"

#include <algorithm>

namespace {

// A plain linear search, for the sound lists where a test asks only whether an index turned up.
// Where nothing else may have sounded, the tests compare the whole list instead.
bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

using CanvasStates = LoadedCanvas;

TEST_F(CanvasStates, LoadingEndsOnTheMainMenuWithTheFirstMusic) {
    // Loaded over again to hear the entry from the loading state.
    load();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_MAIN_MENU);
    EXPECT_EQ(canvas->getPreviousState(), FennimoorCanvas::STATE_LOADING);
    // The whole list is compared, so a second sound on entry would fail too. Coming from loading
    // the menu plays 38; coming back from the table, as the next test shows, it plays 39.
    EXPECT_EQ(canvas->played, std::vector<int>{38});
    EXPECT_TRUE(canvas->getMainMenuDialog()->isFading()) << "faded in after loading";
    EXPECT_FALSE(visible("ChoosePlayer")) << "a profile is open";
    EXPECT_FALSE(visible("Dim"));
}

TEST_F(CanvasStates, BackOnTheMainMenuTheTableIsCleared) {
    // Runs the fade from loading to its end, within 20 frames so that a fade that never finishes
    // cannot hang the test. A leftover fade would spoil the later check that the menu is shown at
    // once.
    for (int frame = 0; frame < 20 && canvas->getMainMenuDialog()->isFading(); ++frame)
        canvas->stepFrame();
    ASSERT_FALSE(canvas->getMainMenuDialog()->isFading());
    toTable();
    canvas->showConsoleTitle(lang::String("Klondike"), lang::String());
    ASSERT_TRUE(canvas->getConsoleTitle(0)->isVisible());
    // Raised by hand so that entering the main menu has something to clear; without it the check
    // on the flag below would pass even if nothing were reset.
    canvas->setGameInProgress(true);
    canvas->setGameLost(true);
    // Drops what was recorded on the way to the table, so that the list below holds only what this
    // one state change plays.
    canvas->forget();
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    EXPECT_EQ(canvas->played, std::vector<int>{39});
    EXPECT_TRUE(visible("mainmenudlg"));
    EXPECT_FALSE(canvas->getMainMenuDialog()->isFading()) << "shown at once";
    EXPECT_FALSE(canvas->getMainMenuDialog()->isDraggable());
    for (const char* name : {"consoledlg", "popupmenudlg", "popupmenudlgchallenge", "optionsdlg",
                             "instructionsdlg", "challengedlg"})
        EXPECT_FALSE(visible(name)) << name;
    EXPECT_FALSE(canvas->isGameInProgress());
    // A higher index lies further in front, so the last index means that the menu covers
    // everything else.
    EXPECT_EQ(canvas->indexOfSprite(canvas->getMainMenuDialog()), spriteCount() - 1);
    // The title, raised over the menus for the game, stayed behind on the challenge menu.
    for (int part = 0; part < 3; ++part)
        EXPECT_FALSE(canvas->getConsoleTitle(part)->isVisible()) << part;
}

// Both menu buttons start from a state other than 0 (3 and 1) and the skip flag starts set, so the
// values found afterwards can only come from entering the outcome state. The table is set up again
// for the second outcome, which therefore does not start from the first.
TEST_F(CanvasStates, LossAndWinSetTheMenuButtonsDownAndClearTheSkip) {
    for (int outcome : {FennimoorCanvas::STATE_LOST, FennimoorCanvas::STATE_WON}) {
        toTable();
        setMenuButton(canvas->getPopUpMenu(), 3);
        setMenuButton(canvas->getChallengePopUpMenu(), 1);
        canvas->setSkipAnimation(true);
        canvas->forget();
        canvas->setState(outcome);
        EXPECT_EQ(canvas->getState(), outcome);
        EXPECT_EQ(menuButtonState(canvas->getPopUpMenu()), 0) << outcome;
        EXPECT_EQ(menuButtonState(canvas->getChallengePopUpMenu()), 0) << outcome;
        EXPECT_FALSE(canvas->isSkipAnimation()) << outcome;
    }
}

TEST_F(CanvasStates, ALossPostsItsDialogStepAndAWinKeepsTheTable) {
    toTable();
    canvas->forget();
    canvas->setState(FennimoorCanvas::STATE_LOST);
    // Asserted, not just expected: the lines below index the first entry, which is undefined on an
    // empty list.
    ASSERT_EQ(canvas->posted.size(), 1u);
    EXPECT_EQ(canvas->posted[0].name, "Lost_ShowDialog");
    EXPECT_EQ(canvas->posted[0].delay, 6);
    EXPECT_EQ(canvas->posted[0].flags, 2);

    // The win is entered straight from the loss. The main menu is shown by hand first, so its
    // absence afterwards proves that the win hides it while the console and the pop-up menu stay.
    canvas->getMainMenuDialog()->setVisible(true);
    canvas->setState(FennimoorCanvas::STATE_WON);
    EXPECT_TRUE(visible("consoledlg"));
    EXPECT_TRUE(visible("popupmenudlg"));
    EXPECT_FALSE(visible("mainmenudlg"));
}

// The current id picks the book: 0 opens the plain one, 20 the challenge one. Each case first
// shows the wrong book and the challenge menu, so that finding them hidden proves that the state
// took them down.
TEST_F(CanvasStates, InstructionsOpenTheBookOfThePlainGameOrOfTheChallenge) {
    struct Case {
        int id;
        const char* book;
        const char* other;
    };
    for (const Case& c : {Case{0, "instructionsdlg", "instructionschallengedlg"},
                          Case{20, "instructionschallengedlg", "instructionsdlg"}}) {
        // Without this the second case would ask for the instructions while already in that state,
        // with the first book still up.
        canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
        canvas->getChallengeDialog()->setVisible(true);
        named(c.other)->setVisible(true);
        canvas->setCurrentId(c.id);
        canvas->setState(FennimoorCanvas::STATE_INSTRUCTIONS);
        // The cast is unchecked, so both book names must belong to dialog sprites.
        auto* book = static_cast<sprite::DialogSprite*>(named(c.book));
        EXPECT_TRUE(book->isVisible()) << c.book;
        EXPECT_FALSE(book->isDraggable()) << c.book;
        EXPECT_FALSE(visible(c.other)) << c.book;
        EXPECT_TRUE(visible("Dim")) << c.book;
        EXPECT_FALSE(visible("mainmenudlg")) << c.book;
        EXPECT_FALSE(visible("challengedlg")) << c.book;
        // Only the order matters here: the book must lie somewhere in front of Dim, not
        // necessarily right over it.
        EXPECT_GT(canvas->indexOfSprite(book), canvas->indexOfSprite(canvas->getDimSprite()));
        // Where its description puts it: over the table, its bottom edge clear of the console
        // bar, whose Deal and Menu buttons the line under the page names as the ways on.
        const util::Rectangle* bounds = book->getBounds();
        EXPECT_EQ(bounds->x, 60) << c.book;
        EXPECT_EQ(bounds->y, 8) << c.book;
        // The bottom edge is y plus height; it may touch the console's top edge but not pass it.
        EXPECT_LE(bounds->y + bounds->height, canvas->getConsoleDialog()->getY()) << c.book;
        EXPECT_TRUE(book->getSprite("LBL_INSTRUCTIONS_WAYON")->isVisible()) << c.book;
        EXPECT_FALSE(book->getSprite("bcloseinstructions")->isVisible()) << c.book;
    }
}

// The counterpart of the instructions state: here the book is opened by the pop-up menu's event
// during play. Its height on the screen is the same, but the two ways on swap, with the close
// button shown and the line under the page hidden.
TEST_F(CanvasStates, TheBookOpenedDuringPlayKeepsItsPlaceAndOffersItsCloseButton) {
    toTable();
    canvas->setCurrentId(0);
    lang::String name("binstructionspopup");
    canvas->onNamedEvent(nullptr, &name);
    sprite::DialogSprite* book = canvas->getInstructionsDialog();
    ASSERT_TRUE(book->isVisible());
    EXPECT_EQ(book->getY(), 8);
    EXPECT_LE(book->getY() + book->getHeight(), canvas->getConsoleDialog()->getY());
    EXPECT_TRUE(book->getSprite("bcloseinstructions")->isVisible());
    EXPECT_FALSE(book->getSprite("LBL_INSTRUCTIONS_WAYON")->isVisible())
        << "the close button is the way on";
}

// Both buttons start at 1, and at the table only the plain pop-up menu is up. The different
// results, 0 and 1, therefore come from visibility alone.
TEST_F(CanvasStates, DealingTurnsOffTheMenuButtonOfAVisibleMenuOnly) {
    for (int dealing : {FennimoorCanvas::STATE_DEALING, FennimoorCanvas::STATE_REDEAL}) {
        toTable();
        setMenuButton(canvas->getPopUpMenu(), 1);
        setMenuButton(canvas->getChallengePopUpMenu(), 1);
        canvas->setState(dealing);
        EXPECT_EQ(menuButtonState(canvas->getPopUpMenu()), 0) << dealing;
        EXPECT_EQ(menuButtonState(canvas->getChallengePopUpMenu()), 1) << "hidden: untouched";
    }
}

// Entering play turns a disabled button (0) on, brings 2 back to 1 and leaves a selected one (3)
// as it is. Dim goes as well, unless a box still needs it.
TEST_F(CanvasStates, PlayingEnablesTheMenuButtonKeepsASelectedOneAndLiftsTheDim) {
    struct Case {
        int before;
        int after;
    };
    // (The stand-in's strip has no frame for state 4, selected with the pointer over it.)
    for (const Case& c : {Case{0, 1}, Case{2, 1}, Case{3, 3}}) {
        toTable();
        // Dealing has to come before the button is set, because entering it turns the visible
        // menu's button to 0 and would wipe out the state the case wants to start from.
        canvas->setState(FennimoorCanvas::STATE_DEALING);
        setMenuButton(canvas->getPopUpMenu(), c.before);
        // Makes sure that the button really took the starting state; otherwise the case would test
        // a different change from the one it lists.
        ASSERT_EQ(menuButtonState(canvas->getPopUpMenu()), c.before);
        canvas->getDimSprite()->setVisible(true);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        EXPECT_EQ(menuButtonState(canvas->getPopUpMenu()), c.after) << c.before;
        EXPECT_FALSE(visible("Dim"));
    }
    // A box that needs the dimmed screen keeps it.
    canvas->getOptionsDialog()->setVisible(true);
    canvas->getDimSprite()->setVisible(true);
    // The canvas is already playing after the last case, so this asks for the same state again;
    // the options box alone makes the difference to the cases above.
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(visible("Dim"));
}

TEST_F(CanvasStates, PauseShowsItsSignOverTheDimmedTable) {
    toTable();
    canvas->setState(FennimoorCanvas::STATE_PAUSED);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PAUSED);
    EXPECT_EQ(canvas->getPreviousState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(visible("Dim"));
    EXPECT_TRUE(visible("pausesign"));
    EXPECT_EQ(canvas->indexOfSprite(canvas->getPauseSign()), spriteCount() - 1);
    // Dim comes right under the sign, so the sign is the only sprite that is not dimmed.
    EXPECT_EQ(canvas->indexOfSprite(canvas->getDimSprite()), spriteCount() - 2);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_FALSE(visible("Dim"));
    EXPECT_FALSE(visible("pausesign"));
}

TEST_F(CanvasStates, PauseIsRefusedWhileABoxIsUp) {
    for (const char* box : {"optionsdlg", "mainmenudlg", "challengedlg", "instructionsdlg",
                            "startnewchallengedlg", "giveupdlg", "instructionschallengedlg"}) {
        toTable();
        // Dealing is used as the state to keep, so a refused pause must leave exactly this state
        // and not fall back to play.
        canvas->setState(FennimoorCanvas::STATE_DEALING);
        named(box)->setVisible(true);
        canvas->setState(FennimoorCanvas::STATE_PAUSED);
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_DEALING) << box;
        EXPECT_FALSE(visible("pausesign")) << box;
        // Hidden again before the next round; otherwise this box could be the reason for the next
        // refusal and hide a missing check for the next one.
        named(box)->setVisible(false);
    }
}

TEST_F(CanvasStates, DeactivationPausesAtTheNextStepAndActivationReturns) {
    toTable();
    // This only records the request; the step that follows acts on it.
    canvas->minimized();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING) << "not before the next step";
    canvas->stepFrame();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PAUSED);
    // Requests while the window is inactive only change where the pause returns to.
    canvas->setState(FennimoorCanvas::STATE_DEALING);
    // The later request wins: dealing is overwritten by redeal, and neither is entered while the
    // pause lasts. The return therefore leads to redeal, not to the play that was interrupted.
    canvas->setState(FennimoorCanvas::STATE_REDEAL);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PAUSED);
    EXPECT_TRUE(visible("pausesign"));
    canvas->resumeFromDeactivation();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_REDEAL);
    EXPECT_FALSE(canvas->isPauseRequested());
    EXPECT_FALSE(visible("pausesign"));
    EXPECT_FALSE(visible("Dim"));
}

// The table is never set up here, so the canvas is still on the main menu where loading left it.
// The request must neither pause there nor change the state on return.
TEST_F(CanvasStates, DeactivationOutsideTheTableDoesNotPause) {
    canvas->minimized();
    canvas->stepFrame();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_MAIN_MENU);
    canvas->resumeFromDeactivation();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_MAIN_MENU);
}

TEST_F(CanvasStates, AWinStagesDimFireworksAndTheWinnersBoxOnTop) {
    toTable();
    canvas->setGameWon(true);
    int top = spriteCount() - 1;
    EXPECT_EQ(canvas->indexOfSprite(canvas->getWinnerDialog()), top);
    for (int i = 0; i < FennimoorCanvas::FIREWORK_COUNT; ++i) {
        // The offsets fit seven fireworks under the winner's box: the explosions fill top - 7 to
        // top - 1 and the rockets top - 14 to top - 8, which puts Dim at top - 15. A different
        // count needs new offsets here.
        EXPECT_EQ(canvas->indexOfSprite(canvas->getFireworkExplosion(i)), top - 7 + i);
        EXPECT_EQ(canvas->indexOfSprite(canvas->getFireworkRocket(i)), top - 14 + i);
    }
    EXPECT_EQ(canvas->indexOfSprite(canvas->getDimSprite()), top - 15);
    canvas->setGameWon(false);
    EXPECT_FALSE(canvas->isGameWon());
}

// A run over several games stays in progress until its streak is reached, and only in challenge
// mode. Challenge 13 goes on at 1 and 2 and ends at 3; challenge 30 goes on at 6 and ends at 7.
// Challenge 14 is no such run and ends at once, as does 13 outside challenge mode.
TEST_F(CanvasStates, ResettingTheOutcomeKeepsAnUnfinishedRunInProgress) {
    struct Case {
        int id;
        int mode;
        int streak;
        bool stillInProgress;
    };
    for (const Case& c : {Case{0, 0, 1, false}, Case{13, 1, 1, true}, Case{13, 1, 2, true},
                          Case{13, 1, 3, false}, Case{30, 1, 6, true}, Case{30, 1, 7, false},
                          Case{13, 0, 1, false}, Case{14, 1, 1, false}}) {
        canvas->setCurrentId(c.id);
        canvas->setChallengeMode(c.mode);
        // The streak is read from the open profile under a key containing the id, so it must be
        // stored before the reset is asked for.
        canvas->getProfileStore()->setInt(lang::String("Challenge") + c.id + "_CWS", c.streak);
        // All the flags are raised first. The loss and both booked marks must go in every case;
        // only the progress flag depends on the run.
        canvas->setGameInProgress(true);
        canvas->setGameLost(true);
        canvas->setWinBooked(true);
        canvas->setLossBooked(true);
        canvas->resetGameOutcome();
        EXPECT_EQ(canvas->isGameInProgress(), c.stillInProgress) << c.id << " " << c.streak;
        EXPECT_FALSE(canvas->isGameLost());
        EXPECT_FALSE(canvas->isWinBooked());
        EXPECT_FALSE(canvas->isLossBooked());
    }
}

// Follows one countdown: at 12 the number is white and silent, at 9 it is red and sound 25 loops
// with the menu still usable, at 5 the menu closes and its button goes off, and at 0 the loop
// stops. The calls must stay in falling order, since each check builds on the one before.
TEST_F(CanvasStates, TheConsoleClockTurnsRedAndWarnsBelowTenSeconds) {
    canvas->showConsoleClock();
    EXPECT_TRUE(visible("iconsoletimer"));
    EXPECT_TRUE(visible("inumberconsoletimer"));
    sprite::NumberSprite* number = canvas->getConsoleTimerNumber();
    canvas->getChallengePopUpMenu()->setVisible(true);
    setMenuButton(canvas->getChallengePopUpMenu(), 1);

    canvas->setConsoleClock(12);
    EXPECT_EQ(number->getValue(), 12);
    EXPECT_EQ(number->getColor().value, 0xFFFFFFFFu);
    EXPECT_TRUE(canvas->looped.empty());

    // The menu open over the table in the last seconds.
    auto* menu = PopUpMenu::cast(canvas->getChallengePopUpMenu());
    ASSERT_NE(menu, nullptr);
    auto* press = new window::Event(canvas, window::Event::MOUSE_DOWN, nullptr);
    // The button's position is relative to its menu, so the menu's own is added; the 5 moves the
    // press inside the button's corner. The event goes straight to the menu, past the canvas.
    press->x = menu->getX() + menu->getMenuButton()->getX() + 5;
    press->y = menu->getY() + menu->getMenuButton()->getY() + 5;
    menu->mousePressed(press);
    press->release();
    ASSERT_TRUE(menu->isOpen());

    canvas->setConsoleClock(9);
    EXPECT_EQ(number->getColor().value, 0xFFFF0000u);
    // The list is only searched, so this holds however often the loop is asked for.
    EXPECT_TRUE(contains(canvas->looped, 25));
    EXPECT_EQ(menuButtonState(canvas->getChallengePopUpMenu()), 1);
    EXPECT_TRUE(menu->isOpen());

    // From five seconds on the menu goes and cannot be opened again.
    canvas->setConsoleClock(5);
    EXPECT_EQ(menuButtonState(canvas->getChallengePopUpMenu()), 0);
    EXPECT_FALSE(menu->isOpen());

    canvas->setConsoleClock(0);
    EXPECT_TRUE(contains(canvas->stopped, 25));
}

TEST_F(CanvasStates, SoundIndicesOutsideTheTableDoNothing) {
    // Fixes the edge the loop relies on: with 44 sounds the valid indices run from 0 to 43, so 44
    // is the first one outside.
    ASSERT_EQ(canvas->sounds.length, 44);
    for (int index : {-1, 44, 1000})
        canvas->playSoundAt(index);
    canvas->loopSoundAt(-5);
    EXPECT_TRUE(canvas->played.empty());
    EXPECT_TRUE(canvas->looped.empty());
    canvas->playDealCardSound();
    canvas->playShuffleSound();
    // The order counts: the deal sound is index 1 and the shuffle sound index 3.
    EXPECT_EQ(canvas->played, (std::vector<int>{1, 3}));
}

TEST_F(CanvasStates, AClickDuringTheWinnersBoxAsksToSkipTheSequence) {
    toTable();
    canvas->setState(FennimoorCanvas::STATE_WON);
    // Entering the won state does not bring the box up at once, so it is shown by hand; the press
    // itself lands far from it, in the corner.
    canvas->getWinnerDialog()->setVisible(true);
    auto* press = new window::Event(canvas, window::Event::MOUSE_DOWN, nullptr);
    press->x = 5;
    press->y = 5;
    // Starts as null so that the release below has a defined value even when the press names no
    // source.
    lang::Object* source = nullptr;
    lang::String name;
    canvas->mousePressed(press, &source, &name);
    lang::safeRelease(source);
    press->release();
    EXPECT_TRUE(canvas->isSkipAnimation());
}

// Puts a table position with a real undo list behind the canvas. The fixture owns the position and
// the canvas only points to it, so the teardown must detach it before releasing it, and both must
// happen before the base class takes the canvas down. When the base setup skips the test, no
// position is made, and the teardown has to cope with a missing canvas too.
class UndoButton : public CanvasStates {
protected:
    void SetUp() override {
        CanvasStates::SetUp();
        if (IsSkipped())
            return;
        position = new TableState();
        canvas->fakeState = position;
    }
    void TearDown() override {
        if (canvas)
            canvas->fakeState = nullptr;
        lang::safeRelease(position);
        CanvasStates::TearDown();
    }

    // Replaces the list, so calls do not add up. Each record is released after being added, which
    // leaves the list's own reference as the only one.
    void setUndoRecords(int count) {
        position->clearUndoList();
        for (int i = 0; i < count; ++i) {
            auto* record = new Undo(1, 2, 1, 0, false);
            position->addUndo(record);
            record->release();
        }
    }

    sprite::SpriteBase* undoSprite() { return canvas->getConsoleDialog()->getSprite("btn_undo"); }
    // A cast across to the button side of the same sprite; it gives null if the sprite is no
    // button, and the tests use the result unchecked.
    sprite::ButtonMixin* undoButton() { return dynamic_cast<sprite::ButtonMixin*>(undoSprite()); }

    TableState* position = nullptr;
};

// The button is on (1) only in play, with cards held or flying, or at a redeal, and then only with
// a live game that is not lost and has a move to take back. Otherwise it is off (0). A selected
// button (3) stays so in play, the challenge menu changes nothing, and challenges 11 and 55 hide
// it altogether.
TEST_F(UndoButton, FollowsTheStateTheChallengeAndTheOutcome) {
    struct Case {
        int state;
        int id;
        bool lost;
        int records;
        bool game;
        int before; // the button's state before the change
        bool shown;
        int after;
    };
    // The starting state mostly differs from the expected one, so that doing nothing would fail: a
    // case expecting 1 starts at 0, and the other way round. The two rows that keep their value
    // start at 3 and 2, which the rule itself never sets here.
    const Case cases[] = {
        {11, 0, false, 1, true, 0, true, 1},   // a live game with a move to take back
        {12, 0, false, 1, true, 0, true, 1},   // cards held or flying
        {9, 0, false, 1, true, 0, true, 1},    // redeal
        {11, 0, false, 0, true, 1, true, 0},   // nothing to take back
        {11, 0, true, 1, true, 1, true, 0},    // lost
        {11, 0, false, 1, false, 1, true, 0},  // no game
        {11, 0, false, 1, true, 3, true, 3},   // a selected button stays selected
        {8, 0, false, 1, true, 1, true, 0},    // dealing
        {10, 0, false, 1, true, 1, true, 0},   // gathering
        {6, 0, false, 1, true, 1, true, 0},    // paused
        {2, 0, false, 1, true, 1, true, 0},    // won
        {0, 0, false, 1, true, 1, true, 0},    // lost state
        {7, 0, false, 1, true, 1, true, 0},    // main menu
        {5, 0, false, 1, true, 2, true, 2},    // challenge menu: neither list, left alone
        {11, 11, false, 1, true, 1, false, 0}, // no-undo challenge 11 hides it
        {11, 55, false, 1, true, 1, false, 0}, // and so does 55
        {11, 12, false, 1, true, 0, true, 1},  // challenge 12 allows undo
    };
    for (const Case& c : cases) {
        toTable();
        canvas->setCurrentId(c.id);
        canvas->setGameLost(c.lost);
        setUndoRecords(c.records);
        // Without a position the canvas has no game to ask, which is how the "no game" row is
        // made.
        canvas->fakeState = c.game ? position : nullptr;
        // Undoes what a no-undo challenge left behind: after ids 11 and 55 the button is hidden,
        // while the next row, id 12, expects it shown.
        undoSprite()->setVisible(true);
        undoButton()->setState(c.before);
        ASSERT_EQ(undoButton()->getState(), c.before);
        canvas->setState(c.state);
        // Entering some states hides the console, which leaves the button alone: the rule is
        // asked again with the console up.
        if (!canvas->getConsoleDialog()->isVisible()) {
            canvas->getConsoleDialog()->setVisible(true);
            canvas->updateUndoButton();
        }
        EXPECT_EQ(undoSprite()->isVisible(), c.shown) << c.state << " id " << c.id;
        EXPECT_EQ(undoButton()->getState(), c.after) << c.state << " id " << c.id;
    }
}

// Challenge 11 would hide the button and switch it off if the rule ran. With the console hidden,
// both the visibility and the odd state 2 must survive the change to play.
TEST_F(UndoButton, IsLeftAloneWhileTheConsoleIsHidden) {
    toTable();
    setUndoRecords(1);
    canvas->getConsoleDialog()->setVisible(false);
    undoButton()->setState(2);
    canvas->setCurrentId(11);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(undoButton()->getState(), 2);
    EXPECT_TRUE(undoSprite()->isVisible());
}

// Winning empties the undo list of the position itself: three records go in, none are left. The
// fixture's own reference keeps the position readable afterwards.
TEST_F(UndoButton, AWonGameHasNothingToTakeBack) {
    toTable();
    setUndoRecords(3);
    canvas->setGameWon(true);
    EXPECT_TRUE(canvas->isGameWon());
    EXPECT_EQ(position->getUndoCount(), 0);
}

class CanvasPress : public CanvasStates {
protected:
    // A press at (x, y) as the stage hands it over at its next tick; true when it gave a name.
    bool press(int x, int y, std::string* name = nullptr) {
        auto* event = new window::Event(canvas, window::Event::MOUSE_DOWN, nullptr);
        event->x = x;
        event->y = y;
        // The canvas hands back a source and a name; the source comes with a reference that must
        // be released here, while the name is passed on only if the caller asked for it.
        lang::Object* source = nullptr;
        lang::String produced;
        bool result = canvas->mousePressed(event, &source, &produced);
        lang::safeRelease(source);
        event->release();
        if (name)
            *name = produced.getBytes();
        return result;
    }
    int top() { return spriteCount() - 1; }
};

// The console is first raised over its own layers to upset the order. One press on the free table
// must restore it, from the front: title parts 2, 1 and 0, the challenge menu, then the plain
// pop-up menu.
TEST_F(CanvasPress, APressOnTheTableBringsTheConsoleLayersBackOnTop) {
    toTable();
    canvas->raiseToTop(canvas->getConsoleDialog());
    press(100, 100);
    EXPECT_EQ(canvas->indexOfSprite(canvas->getConsoleTitle(2)), top());
    EXPECT_EQ(canvas->indexOfSprite(canvas->getConsoleTitle(1)), top() - 1);
    EXPECT_EQ(canvas->indexOfSprite(canvas->getConsoleTitle(0)), top() - 2);
    EXPECT_EQ(canvas->indexOfSprite(canvas->getChallengePopUpMenu()), top() - 3);
    EXPECT_EQ(canvas->indexOfSprite(canvas->getPopUpMenu()), top() - 4);
}

// The console on top serves as the marker: had the press raised the other layers, as it does in
// the test before, the console would no longer be the last sprite. Three of the cases press the
// very spot that works there, so only the thing put up can be what prevents it.
TEST_F(CanvasPress, NothingIsRaisedOverAMenuABoxOrATransition) {
    struct Case {
        const char* what;
        int x, y;
    };
    // A closed pop-up menu takes presses on its button only (its entries lie outside their clip).
    for (const Case& c : {Case{"pop-up menu", 700, 560}, Case{"main menu", 100, 100},
                          Case{"Dim", 100, 100}, Case{"transition", 100, 100}}) {
        toTable();
        std::string what = c.what;
        if (what == "main menu")
            canvas->getMainMenuDialog()->setVisible(true);
        if (what == "Dim")
            canvas->getDimSprite()->setVisible(true);
        if (what == "transition")
            canvas->startTransition(FennimoorCanvas::TRANSITION_NONE_IN);
        // Raised last, after the case has put up its menu, Dim or transition, so that the console
        // starts as the front sprite whatever the case added.
        canvas->raiseToTop(canvas->getConsoleDialog());
        press(c.x, c.y);
        EXPECT_EQ(canvas->indexOfSprite(canvas->getConsoleDialog()), top()) << c.what;
        // Ends the transition before the next round. It runs after every case, including those
        // that started none.
        canvas->transitionHook(0);
        canvas->setTransition(nullptr);
    }
}

TEST_F(CanvasPress, AClickOnAMenuButtonTakesTheAutoplaySignDown) {
    toTable();
    canvas->getAutoplaySign()->setVisible(true);
    sprite::DialogSprite* menu = canvas->getPopUpMenu();
    // These bounds are relative to the menu, while the canvas takes presses in its own
    // coordinates. The hit test therefore gets plain button positions, and the menu's corner is
    // added only for the press.
    const util::Rectangle* button = menu->getSprite("bmenu")->getBounds();
    const util::Rectangle* area = menu->getBounds();
    // On the menu's background the press is taken, and the sign stays.
    press(area->x + area->width / 2, area->y + 10);
    EXPECT_TRUE(canvas->getAutoplaySign()->isVisible());
    // On its button (which acts on release) the sign goes: pressed on one of its opaque pixels,
    // which a drawn button has loaded.
    sprite::SpriteBase* bmenu = menu->getSprite("bmenu");
    bmenu->setName(lang::String("bmenu")); // as every sprite of a description is named
    bmenu->loadImages();
    auto* hit = dynamic_cast<sprite::ButtonMixin*>(bmenu);
    int hx = -1, hy = -1;
    // Searches row by row for the first pixel that counts as a hit. Setting hx ends both loops, so
    // hx and hy stay a matching pair; both remain -1 if nothing is hit.
    for (int y = button->y; y < button->y + button->height && hx < 0; ++y)
        for (int x = button->x; x < button->x + button->width && hx < 0; ++x)
            if (hit->hitTest(x, y)) {
                hx = x;
                hy = y;
            }
    ASSERT_GE(hx, 0) << "the button has an opaque pixel";
    // Only a press is sent, no release, so the sign must go on the press already, before the
    // button itself acts.
    press(area->x + hx, area->y + hy);
    EXPECT_FALSE(canvas->getAutoplaySign()->isVisible());
}
