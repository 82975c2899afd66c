// The console on the archive's own description: its reshuffle counter and button in each table
// state, the title frame over mode and width, its buttons' events and sounds, the reshuffle press.
#include "game/dialogs/ConsoleDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NumberSprite.h"
#include "tests/dialogs/StillGame.h"
#include "tests/dialogs/TableDialogFixture.h"

#include <fstream>

namespace {

// Drives a real ConsoleDialog through the fixture's canvas and checks what it shows and answers.
// Each test sets the table's state, reshuffles left and game on the canvas with playing(), calls a
// console method such as updateReshuffles() or fitTitleFrame(), then reads the sprites back by
// name or getter. Presses go through pressOn(), which aims at a button's centre, and are judged by
// the return value, the result name and the queued notifications. The StillGame belongs to the
// test and stands in for the running game, so its moves and held card can be set by hand.
class ConsoleDialogTest : public TableDialogFixture {
protected:
    // The base SetUp may mark the test skipped. The early return then leaves game and console
    // null, and GoogleTest still runs TearDown but not the test body.
    void SetUp() override {
        TableDialogFixture::SetUp();
        if (IsSkipped())
            return;
        game = new StillGame();
        console = loadConsole();
    }
    // The fixture is torn down first, so the test's own reference to the game outlives the
    // fixture's cleanup. After a skipped SetUp the pointer given to safeRelease is null.
    void TearDown() override {
        TableDialogFixture::TearDown();
        lang::safeRelease(game);
    }
    // Places the console at x 0, y 536 with size 800 by 64, so it ends at y 600. Calling it again
    // gives a freshly loaded console with none of the visibility left by earlier steps.
    ConsoleDialog* loadConsole() {
        return load<ConsoleDialog>("ConsoleDialog", "+dlg_console", "0 536 800 64 0 1");
    }
    // Sets only the canvas. The console's sprites follow at the next updateReshuffles(), so tests
    // call that afterwards when they look at the counter.
    void playing(int state, int reshuffles) {
        canvas->putState(state);
        canvas->setRemainingReshuffles(reshuffles);
        canvas->putCurrentGame(game);
    }
    // A name that the description lacks counts as not shown, so a false answer does not tell a
    // hidden sprite from an absent one.
    bool shown(const std::string& name) {
        sprite::SpriteBase* sprite = console->getSprite(name.c_str());
        return sprite != nullptr && sprite->isVisible();
    }
    // Button positions are relative to the console, while press() takes canvas coordinates, hence
    // the console's own position is added. The centre is used because a corner of a picture may
    // not count as a hit.
    int pressOn(sprite::SpriteBase* button) {
        return press(console->getX() + button->getX() + button->getWidth() / 2,
                     console->getY() + button->getY() + button->getHeight() / 2);
    }

    StillGame* game = nullptr;
    // Points at the console under test. Tests may replace it with a fresh load, and TearDown
    // releases only game, not this.
    ConsoleDialog* console = nullptr;
};

TEST_F(ConsoleDialogTest, StartsWithTheTableHiddenAndTheUndoArrowHitOnItsPixels) {
    // The give-up button stands in place of the deal button, disabled until a deal ends.
    EXPECT_TRUE(shown("btngiveupfromconsole"));
    EXPECT_EQ(console->getGiveUpButton()->getState(), sprite::ButtonMixin::DISABLED);
    EXPECT_FALSE(shown("btn_deal"));
    EXPECT_FALSE(shown("inumberconsolereshuffle"));
    EXPECT_FALSE(shown("imovesremainingfont"));
    EXPECT_FALSE(shown("reshuffleshimmer"));
    for (int i = 0; i < ConsoleDialog::SidePieceCount; ++i) {
        EXPECT_FALSE(shown("ileftside_" + std::to_string(i)));
        EXPECT_FALSE(shown("irightside_" + std::to_string(i)));
    }
    // A corner of the round arrow's picture lets a press through.
    sprite::ButtonSprite* undo = console->getUndoButton();
    // Set to normal first, so that the two answers below differ only by the point tested and not
    // by the button's state.
    undo->setState(sprite::ButtonMixin::NORMAL);
    EXPECT_FALSE(undo->hitTest(undo->getX(), undo->getY()));
    EXPECT_TRUE(
        undo->hitTest(undo->getX() + undo->getWidth() / 2, undo->getY() + undo->getHeight() / 2));
}

// The counter and the button follow different rules. While dealing (8 and 9) a fresh console shows
// the button disabled if the game has reshuffles, but does not raise the counter; in state 11 both
// appear from zero reshuffles upwards. A count of -1 means the game has none, so both stay hidden.
// Alpha 70 is the greyed counter and 128 the one with reshuffles to spend.
TEST_F(ConsoleDialogTest, ReshuffleCounterAndButtonFollowStateAndReshufflesLeft) {
    struct Case {
        int state;
        int left;
        bool counterShown;
        int counterAlpha; // -1: not looked at
        bool buttonShown;
        // Zero is the disabled state, which is also what hidden buttons are expected to hold.
        int buttonState;
        bool shimmer;
    } cases[] = {
        {3, -1, false, -1, false, 0, false},  {3, 0, false, -1, false, 0, false},
        {3, 2, false, -1, false, 0, false},   {8, -1, false, 70, false, 0, false},
        {8, 0, false, 70, true, 0, false},    {8, 2, false, 70, true, 0, false},
        {9, -1, false, 70, false, 0, false},  {9, 2, false, 70, true, 0, false},
        {11, -1, false, -1, false, 0, false}, {11, 0, true, 70, true, 0, false},
        {11, 2, true, 128, true, 1, true},
    };
    // The last row is the only one that expects the shimmer: state 11, two reshuffles left and a
    // game with no moves.
    game->outOfMoves = true;
    for (const Case& c : cases) {
        // A new console for each row keeps one row's counter from leaking into the next. This
        // matters in states 8 and 9, where a counter that is already up may stay up.
        console = loadConsole();
        playing(c.state, c.left);
        console->updateReshuffles();
        std::string where = "state " + std::to_string(c.state) + ", left " + std::to_string(c.left);
        sprite::NumberSprite* counter = console->getReshuffleCounter();
        // The value is stored even when the counter is hidden, -1 included.
        EXPECT_EQ(counter->getValue(), c.left) << where;
        EXPECT_EQ(counter->isVisible(), c.counterShown) << where;
        if (c.counterAlpha >= 0) {
            EXPECT_EQ(counter->getAlpha(), c.counterAlpha) << where;
        }
        EXPECT_EQ(console->getReshuffleButton()->isVisible(), c.buttonShown) << where;
        EXPECT_EQ(console->getReshuffleButton()->getState(), c.buttonState) << where;
        EXPECT_EQ(shown("reshuffleshimmer"), c.shimmer) << where;
    }
    // A selected button stays selected when the counter refreshes.
    playing(11, 2);
    // In state 11 with two left the refresh would otherwise set state 1, as in the last row of the
    // table, so this catches a refresh that overwrites a button being pressed.
    console->getReshuffleButton()->setState(sprite::ButtonMixin::SELECTED);
    console->updateReshuffles();
    EXPECT_EQ(console->getReshuffleButton()->getState(), sprite::ButtonMixin::SELECTED);
}

// The counter of a game with reshuffles stayed up through the next game's deal, showing "-1" for
// a game that has none.
TEST_F(ConsoleDialogTest, DealOfAGameWithoutReshufflesDropsTheCounterOfTheGameBefore) {
    playing(11, 2);
    console->updateReshuffles();
    ASSERT_TRUE(console->getReshuffleCounter()->isVisible());
    for (int dealing : {8, 9}) {
        // Raises the counter again for each dealing state, since the pass before has just hidden
        // it; otherwise the second pass would prove nothing.
        playing(11, 2);
        console->updateReshuffles();
        playing(dealing, -1);
        console->updateReshuffles();
        EXPECT_FALSE(console->getReshuffleCounter()->isVisible()) << dealing;
        EXPECT_FALSE(console->getReshuffleButton()->isVisible()) << dealing;
    }
    // A game with reshuffles keeps its greyed counter while it deals.
    playing(11, 2);
    console->updateReshuffles();
    playing(8, 2);
    console->updateReshuffles();
    EXPECT_TRUE(console->getReshuffleCounter()->isVisible());
}

// The rule page before a deal (and the other menus) showed the counter the game before left up:
// "-1" half behind the menu button for a game without reshuffles, a lone number for one with them.
TEST_F(ConsoleDialogTest, MenusAndTheRulePageDropTheCounterOfTheGameBefore) {
    // In these states the number of reshuffles makes no difference: -1, 0 and 3 must all hide both
    // counter and button. The counter is put up and asserted before each combination, so every
    // check sees a real change.
    for (int menu : {3, 4, 7}) {
        for (int left : {-1, 0, 3}) {
            playing(11, 2);
            console->updateReshuffles();
            ASSERT_TRUE(console->getReshuffleCounter()->isVisible());
            playing(menu, left);
            console->updateReshuffles();
            const std::string where = "state " + std::to_string(menu) + ", left " +
                                      std::to_string(left);
            EXPECT_FALSE(console->getReshuffleCounter()->isVisible()) << where;
            EXPECT_FALSE(console->getReshuffleButton()->isVisible()) << where;
        }
    }
}

// The span the canvas asks for before placing a title is the one the frame then shows.
TEST_F(ConsoleDialogTest, TitleFrameSpanIsWhereTheShownFrameEnds) {
    sprite::SpriteBase* plain = console->getSprite("frameAlacarte");
    sprite::SpriteBase* leftEnd = console->getSprite("ileft_titleendpiece");
    sprite::SpriteBase* rightEnd = console->getSprite("iright_titleendpiece");
    // Widths 238 and 239 lie on either side of the point where the frame starts to grow, and 2000
    // is far beyond what the side pieces can cover. Mode 0 keeps the plain frame at every width.
    for (int width : {100, 238, 239, 300, 420, 2000}) {
        for (int mode : {0, 1}) {
            int left = 0, right = 0;
            ASSERT_TRUE(console->getTitleFrameSpan(mode, width, &left, &right));
            console->fitTitleFrame(mode, 0, width);
            // The left end piece is visible only on a grown frame, so it decides whether the outer
            // edges are those of the end pieces or of the plain frame.
            const bool grown = leftEnd->isVisible();
            const int shownLeft = grown ? leftEnd->getX() : plain->getX();
            const int shownRight =
                grown ? rightEnd->getX() + rightEnd->getWidth() : plain->getX() + plain->getWidth();
            // The span comes back in canvas coordinates while sprites are placed relative to the
            // console, so its x is added before comparing.
            EXPECT_EQ(left, console->getX() + shownLeft) << mode << " " << width;
            EXPECT_EQ(right, console->getX() + shownRight) << mode << " " << width;
        }
    }
}

TEST_F(ConsoleDialogTest, TitleFrameGrowsWithTheTitleOnlyInChallengeMode) {
    // Widths in the table are built from the real piece width, so the cases hold for whatever
    // picture the archive supplies. A width of zero would make them meaningless, hence the
    // assertion.
    const int piece = console->getLeftSide(0)->getWidth();
    ASSERT_GT(piece, 0);
    struct Case {
        int mode;
        int width;
        // The first right piece comes at 239, one past 238, and the second at 238 plus two piece
        // widths, as each step widens both sides. At 238 plus 24 piece widths that rule would ask
        // for 13, but the row stops at 10.
        int pieces; // right pieces shown; the left side shows one more
    } cases[] = {{1, 238, 0}, {1, 239, 1}, {1, 238 + 2 * piece, 2}, {1, 238 + 2 * piece * 12, 10},
                 {0, 600, 0}, {0, 239, 0}};
    for (const Case& c : cases) {
        console->fitTitleFrame(c.mode, 0, c.width);
        std::string where = "mode " + std::to_string(c.mode) + ", width " + std::to_string(c.width);
        EXPECT_TRUE(shown("frameAlacarte")) << where;
        for (int i = 0; i < ConsoleDialog::SidePieceCount; ++i) {
            // Right pieces fill from index 0 outwards, so a count of 2 shows indices 0 and 1,
            // while the left side shows 0, 1 and 2.
            EXPECT_EQ(shown("irightside_" + std::to_string(i)), i < c.pieces) << where << " " << i;
            // The test for a count above zero is needed because the left side has one piece more:
            // without it, a plain frame would be expected to show left piece 0.
            EXPECT_EQ(shown("ileftside_" + std::to_string(i)), c.pieces > 0 && i <= c.pieces)
                << where << " " << i;
        }
        EXPECT_EQ(shown("ileft_titleendpiece"), c.pieces > 0) << where;
        EXPECT_EQ(shown("iright_titleendpiece"), c.pieces > 0) << where;
        if (c.pieces == 0)
            continue;
        sprite::SpriteBase* leftEnd = console->getSprite("ileft_titleendpiece");
        // With one more piece on the left, the outermost left index equals the count, while the
        // outermost right index is the count less one.
        sprite::SpriteBase* lastLeft = console->getLeftSide(c.pieces);
        EXPECT_EQ(leftEnd->getX() + leftEnd->getWidth(), lastLeft->getX()) << where;
        EXPECT_EQ(leftEnd->getY(), lastLeft->getY()) << where;
        sprite::SpriteBase* rightEnd = console->getSprite("iright_titleendpiece");
        sprite::SpriteBase* lastRight = console->getRightSide(c.pieces - 1);
        EXPECT_EQ(rightEnd->getX(), lastRight->getX() + lastRight->getWidth()) << where;
        // Compares with the piece after the last one shown, which is hidden but has a position, so
        // the end piece must sit at the height of the slot it takes.
        EXPECT_EQ(rightEnd->getY(), console->getRightSide(c.pieces)->getY()) << where;
    }
}

// A frame that would reach past the limit gives up right pieces and shows as many more on the
// left, as far as the left pieces go; a frame already short of the limit is the one it always was.
TEST_F(ConsoleDialogTest, TitleFrameKeptShortOfALimitMovesItsPiecesLeft) {
    const int piece = console->getLeftSide(0)->getWidth();
    ASSERT_GT(piece, 0);
    sprite::SpriteBase* leftEnd = console->getSprite("ileft_titleendpiece");
    sprite::SpriteBase* rightEnd = console->getSprite("iright_titleendpiece");
    const int cx = console->getX();
    // Lists left and right visibility in turn for every index, so two frames compare equal only if
    // exactly the same pieces show on both sides.
    auto shownPieces = [&] {
        std::vector<bool> pieces;
        for (int i = 0; i < ConsoleDialog::SidePieceCount; ++i) {
            pieces.push_back(console->getLeftSide(i)->isVisible());
            pieces.push_back(console->getRightSide(i)->isVisible());
        }
        return pieces;
    };
    for (int width : {239, 300, 340, 380, 420, 2000}) {
        for (int limit : {560, 580, 630}) {
            const std::string where = std::to_string(width) + " up to " + std::to_string(limit);
            console->fitTitleFrame(1, 0, width);
            // The frame is first fitted without a limit and its pieces and edges recorded, as the
            // measure for the limited fit below. Both fits use the same console, so the second
            // must also hide pieces the first one showed.
            const std::vector<bool> free = shownPieces();
            const int freeLeft = cx + leftEnd->getX();
            const int freeRight = cx + rightEnd->getX() + rightEnd->getWidth();
            int left = 0, right = 0;
            ASSERT_TRUE(console->getTitleFrameSpan(1, width, &left, &right, limit));
            console->fitTitleFrame(1, 0, width, limit);
            ASSERT_TRUE(leftEnd->isVisible() && rightEnd->isVisible()) << where;
            const int shownLeft = cx + leftEnd->getX();
            const int shownRight = cx + rightEnd->getX() + rightEnd->getWidth();
            EXPECT_EQ(left, shownLeft) << where;
            EXPECT_EQ(right, shownRight) << where;
            // A frame ending exactly at the limit counts as fitting and must keep the same pieces.
            if (freeRight <= limit) {
                EXPECT_EQ(shownPieces(), free) << where;
                continue;
            }
            EXPECT_LE(shownRight, limit) << where;
            // Together with the check above this pins the right edge to within one piece of the
            // limit: no further than it, and no more pieces given up than needed.
            EXPECT_GT(shownRight + piece, limit) << where << ": a piece more would still fit";
            // Once the last left piece is showing there may be no room to take over all the right
            // pieces given up, so the total width is only compared while that piece is still
            // hidden.
            const bool leftRanOut =
                console->getLeftSide(ConsoleDialog::SidePieceCount - 1)->isVisible();
            if (!leftRanOut) {
                EXPECT_EQ(shownRight - shownLeft, freeRight - freeLeft) << where;
            }
            // The pieces shown still join up: the end pieces close the row on either side.
            int lastLeft = 0, rightCount = 0;
            // Finds the outermost piece on each side. The left starts at 0 because a grown frame
            // shows at least that piece; the right is a count, so 0 can mean that none is left.
            for (int i = 0; i < ConsoleDialog::SidePieceCount; ++i) {
                if (console->getLeftSide(i)->isVisible())
                    lastLeft = i;
                if (console->getRightSide(i)->isVisible())
                    rightCount = i + 1;
            }
            EXPECT_EQ(leftEnd->getX() + leftEnd->getWidth(), console->getLeftSide(lastLeft)->getX())
                << where;
            // With every right piece given up, the right end piece closes directly against the
            // plain frame.
            sprite::SpriteBase* lastRight = rightCount > 0 ? console->getRightSide(rightCount - 1)
                                                           : console->getSprite("frameAlacarte");
            EXPECT_EQ(rightEnd->getX(), lastRight->getX() + lastRight->getWidth()) << where;
        }
    }
}

// The left side's entry names no picture, which gives it a width of zero. The number of pieces
// depends on that width, so fitting a title of 700 in challenge mode must fall back to the plain
// frame alone. The temporary stream is closed at the end of its statement, so the file is complete
// before load() reads it.
TEST_F(ConsoleDialogTest, SidePieceWithoutWidthShowsNoSidesAndDividesNothing) {
    std::ofstream(folder.file("flat_console.txt"), std::ios::binary)
        << "<sprites>\r\n"
           " frameAlacarte Sprite iframeAlacarte 280 12\r\n"
           " ileftside_0   Sprite 256 12\r\n"
           " irightside_0  Sprite irightside 520 12\r\n"
           "<end>\r\n";
    auto* flat = load<ConsoleDialog>("ConsoleDialog", "flat_console.txt", "0 536 800 64 0 1");
    ASSERT_EQ(flat->getLeftSide(0)->getWidth(), 0);
    flat->fitTitleFrame(1, 0, 700);
    EXPECT_TRUE(flat->getSprite("frameAlacarte")->isVisible());
    EXPECT_FALSE(flat->getLeftSide(0)->isVisible());
    EXPECT_FALSE(flat->getRightSide(0)->isVisible());
}

TEST_F(ConsoleDialogTest, UndoButtonGoesForIdsWithoutUndo) {
    int noUndo = -1;
    // Searches the ladder for an id whose undo button is not shown, keeping the last one found, so
    // the test does not depend on a fixed id. The assertion stops the test if there is none.
    for (int id = ChallengeLadder::FIRST_CHALLENGE; id <= ChallengeLadder::LAST_CHALLENGE; ++id)
        if (!FennimoorCanvas::showsUndoButton(id))
            noUndo = id;
    ASSERT_NE(noUndo, -1);
    console->getUndoButton()->setVisible(true);
    // Id 0 leaves the button alone, which shows that the hiding below comes from the id and not
    // from refitting the frame.
    console->fitTitleFrame(1, 0, 100);
    EXPECT_TRUE(console->getUndoButton()->isVisible());
    console->fitTitleFrame(1, noUndo, 100);
    EXPECT_FALSE(console->getUndoButton()->isVisible());
}

TEST_F(ConsoleDialogTest, ButtonsBecomeTheCanvasEventsWithTheClickSound) {
    playing(11, 2);
    console->getUndoButton()->setState(sprite::ButtonMixin::NORMAL);
    // The deal and give-up buttons share one place, so showing one hides the other. The case order
    // relies on this: deal is pressed while it is up, and give-up is brought back only for its own
    // turn.
    console->showDealButton(true);
    EXPECT_FALSE(console->getGiveUpButton()->isVisible());
    struct Case {
        sprite::SpriteBase* button;
        const char* event;
    } cases[] = {{console->getUndoButton(), "Undo button hit"},
                 {console->getDealButton(), "Start game"},
                 {console->getGiveUpButton(), "bgiveup"}};
    for (const Case& c : cases) {
        if (c.button == console->getGiveUpButton()) {
            console->showDealButton(false);
            EXPECT_EQ(console->getGiveUpButton()->getState(), 0) << "disabled until the deal ends";
            // showDealButton(false) brings the button back disabled, so it is enabled by hand to
            // let the press through.
            console->getGiveUpButton()->setState(sprite::ButtonMixin::NORMAL);
        }
        // Emptied before each press, so the comparison below proves that one press queues exactly
        // one sound.
        canvas->notifications.removeAllElements();
        EXPECT_EQ(pressOn(c.button), 1) << c.event;
        EXPECT_STREQ(console->getResultName().getBytes(), c.event);
        EXPECT_EQ(pending(), std::vector<std::string>{"Sound:  button clicked"}) << c.event;
    }
}

// A held card does not turn the press away: it returns 1 but leaves the result name empty and the
// shimmer running. Once the card is let go, the same press reports the reshuffle and stops the
// shimmer.
TEST_F(ConsoleDialogTest, ReshufflePressIsTakenWithoutAReshuffleWhileCardsAreHeld) {
    playing(11, 2);
    game->outOfMoves = true;
    console->updateReshuffles();
    ASSERT_TRUE(shown("reshuffleshimmer"));
    game->holdCard(true);
    EXPECT_EQ(pressOn(console->getReshuffleButton()), 1);
    EXPECT_STREQ(console->getResultName().getBytes(), "");
    EXPECT_TRUE(shown("reshuffleshimmer"));
    game->holdCard(false);
    EXPECT_EQ(pressOn(console->getReshuffleButton()), 1);
    EXPECT_STREQ(console->getResultName().getBytes(), "Shuffle cards in playarea");
    EXPECT_FALSE(shown("reshuffleshimmer"));
    // While dealing the button is disabled: the press reshuffles nothing.
    playing(8, 2);
    console->updateReshuffles();
    EXPECT_NE(pressOn(console->getReshuffleButton()), 1);
    // With none left the button is disabled too.
    playing(11, 0);
    console->updateReshuffles();
    EXPECT_NE(pressOn(console->getReshuffleButton()), 1);
    // The earlier reshuffle had set a result name, so an empty one here shows that it does not
    // linger after a press that did nothing.
    EXPECT_STREQ(console->getResultName().getBytes(), "");
    // A hidden console returns 0 even for a point on one of its buttons.
    console->setVisible(false);
    EXPECT_EQ(pressOn(console->getReshuffleButton()), 0);
}

TEST_F(ConsoleDialogTest, MovesRemainingEndsHiddenAndResetForGameShowsTheFrame) {
    console->hideMovesRemaining();
    EXPECT_FALSE(shown("imovesremainingfont"));
    // The frame is hidden and the deal button shown beforehand, so resetForGame() has to change
    // both for the checks to pass.
    console->getSprite("frameAlacarte")->setVisible(false);
    console->showDealButton(true);
    console->resetForGame();
    EXPECT_TRUE(shown("frameAlacarte"));
    EXPECT_FALSE(shown("btn_deal"));
    EXPECT_TRUE(shown("btngiveupfromconsole"));
}

} // namespace
