// Freecell through the canvas: chosen on the main menu and dealt, moved by drag, click and
// double click, taken back, left for the menu and resumed; the two-cell challenge's drops and
// autoplay's pace.
#include "sprite/ButtonMixin.h"
#include "tests/variants/FreecellTableFixture.h"

#include <string>

namespace {

using freecell_fixture::text;

class FreecellTableTest : public FreecellTableFixture {
protected:
    void toMainMenu() { showMainMenu(); }

    // The main menu's button, its lights run to the end.
    void chooseFreecell() { ASSERT_EQ(chooseOnMenu("bStartGame_Freecell"), freecell); }

    // The first column whose top card some other column takes.
    bool findColumnMove(int& from, int& to) {
        for (from = FreecellState::FIRST_COLUMN; from <= FreecellState::LAST_COLUMN; ++from) {
            for (to = FreecellState::FIRST_COLUMN; to <= FreecellState::LAST_COLUMN; ++to) {
                if (position()->canMove(from, to, 1) && position()->getPileSize(to) > 0) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(FreecellTableTest, FromTheMenuThroughMovesUndoAndBackAfterLeaving) {
    toMainMenu();
    chooseFreecell();
    EXPECT_EQ(canvas->getCurrentId(), 7);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    freecell->setDeckSeed(24);
    lang::String deal("Start game");
    canvas->onNamedEvent(nullptr, &deal);
    for (int i = 0; i < 800 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
        frame();
    }
    settleFreecell();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_NE(position(), nullptr);
    EXPECT_TRUE(freecell_fixture::holdsEveryCardOnce(*position()));
    for (int pile = FreecellState::FIRST_COLUMN; pile <= FreecellState::LAST_COLUMN; ++pile) {
        EXPECT_EQ(position()->getPileSize(pile), pile < 12 ? 7 : 6);
    }
    EXPECT_TRUE(freecellSpritesAgree());
    std::string dealt = text(*position());

    // A drag of a column's top card into the first free cell.
    int top = position()->getPileSize(8) - 1;
    dragTo(8, top, freecellPilePoint(0));
    ASSERT_EQ(position()->getPileSize(0), 1) << text(*position());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(freecellSpritesAgree());
    EXPECT_TRUE(canvas->isGameInProgress());

    std::string oneMove = text(*position());

    // A drop on a cell that holds a card goes on to the next free cell.
    top = position()->getPileSize(9) - 1;
    dragTo(9, top, freecellPilePoint(0));
    EXPECT_EQ(position()->getPileSize(1), 1) << text(*position());
    EXPECT_TRUE(freecellSpritesAgree());
    std::string twoMoves = text(*position());

    // Click to pick up, click on the target to put down.
    int from = 0;
    int to = 0;
    ASSERT_TRUE(findColumnMove(from, to)) << text(*position());
    int fromSize = position()->getPileSize(from);
    clickAt(freecellCardPoint(from, fromSize - 1));
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING) << "held after a click";
    clickAt(freecellCardPoint(to, position()->getPileSize(to) - 1));
    EXPECT_EQ(position()->getPileSize(from), fromSize - 1) << text(*position());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(freecellSpritesAgree());

    // Each undo takes back one move.
    for (const std::string* earlier : {&twoMoves, &oneMove, &dealt}) {
        freecell->undo();
        EXPECT_EQ(text(*position()), *earlier);
        EXPECT_TRUE(freecellSpritesAgree());
    }
    dragTo(8, position()->getPileSize(8) - 1, freecellPilePoint(1));
    ASSERT_EQ(position()->getPileSize(1), 1);
    std::string left = text(*position(), true);

    // Leaving for the menu saves the game; choosing the game again resumes it.
    lang::String leave("bmainmenupopup");
    canvas->onNamedEvent(nullptr, &leave);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    toMainMenu();
    chooseFreecell();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(text(*position(), true), left);
    EXPECT_TRUE(freecellSpritesAgree());
}

TEST_F(FreecellTableTest, ADamagedSavedGameGivesAFreshDealAndStaysInTheStore) {
    FreecellState* dealt = freecell_fixture::deal(11);
    canvas->setGameInProgress(true);
    lang::ByteArray* good = SavedGameRecord::write(dealt, dealt->getFormat());
    canvas->setGameInProgress(false);
    dealt->release();
    ASSERT_GT(good->length, 600);
    // A card value past the deck in the first column.
    good->data[500 + 8 * 4 + 4] = 60;
    lang::String name = loadText("IDS_FREECELL_REG") + "_Current";
    canvas->getProfileStore()->setBinary(name, *good);
    good->release();

    toMainMenu();
    chooseFreecell();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS) << "a fresh deal waits";
    lang::ByteArray kept;
    ASSERT_TRUE(canvas->getProfileStore()->getBinary(name, &kept));
    EXPECT_GT(kept.length, 600);
    EXPECT_EQ(kept.data[500 + 8 * 4 + 4], 60);
}

TEST_F(FreecellTableTest, DoubleClickSendsACardUpAndAutoplayWaitsBetweenSteps) {
    dealFreecell(5);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    setFreecellPosition("4: Ac\n8: 5s 2c\n9: 7h Ah\n10: Kd\n");
    pressOn(freecellCardPoint(8, 1).first, freecellCardPoint(8, 1).second, 1);
    wait(50);
    releaseOn(freecellCardPoint(8, 1).first, freecellCardPoint(8, 1).second, 1);
    std::pair<int, int> two = freecellCardPoint(8, 1);
    pressOn(two.first, two.second, 2);
    settleFreecell();
    EXPECT_EQ(position()->getPileSize(4), 2) << text(*position());
    EXPECT_FALSE(freecell->hasHeldCards());
    EXPECT_TRUE(freecellSpritesAgree());

    // One step moves one card up and asks for the next step ten frames on.
    canvas->notifications.removeAllElements();
    ASSERT_TRUE(freecell->autoplayStep());
    EXPECT_EQ(position()->getPileSize(6), 1) << text(*position());
    bool asked = false;
    for (int i = 0; i < canvas->notifications.size(); ++i) {
        auto* note =
            static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(i));
        asked = asked || (note->name.equals("Autoplay") && note->frames == 10);
    }
    EXPECT_TRUE(asked);
    EXPECT_FALSE(freecell->autoplayStep()) << "nothing more fits";
}

TEST_F(FreecellTableTest, ARunDraggedOntoAColumnLandsInOrderOnTop) {
    dealFreecell(5);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    setFreecellPosition("8: Kd 7c 6h\n9: 9s 8d\n");
    dragTo(8, 1, freecellCardPoint(9, 1));
    EXPECT_NE(text(*position()).find("9: 9s 8d 7c 6h"), std::string::npos) << text(*position());
    EXPECT_FALSE(freecell->hasHeldCards());
    EXPECT_TRUE(freecellSpritesAgree());
}

TEST_F(FreecellTableTest, TwoCellChallengeMovesADropOnAFullCellToTheOtherOne) {
    useLayout("freecelltwofreecellgame", 45, 1);
    dealFreecell(9);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(position()->m_lastUsableCell, 1);
    // The third cell takes nothing in this challenge: the card goes to the first usable one.
    dragTo(8, position()->getPileSize(8) - 1, freecellPilePoint(2));
    ASSERT_EQ(position()->getPileSize(0), 1) << text(*position());
    EXPECT_EQ(position()->getPileSize(2), 0);
    // The first cell is full: the card goes to the second.
    dragTo(9, position()->getPileSize(9) - 1, freecellPilePoint(0));
    EXPECT_EQ(position()->getPileSize(1), 1) << text(*position());
    // Both usable cells full: the card goes back to its column.
    std::string before = text(*position());
    dragTo(10, position()->getPileSize(10) - 1, freecellPilePoint(2));
    EXPECT_EQ(text(*position()), before);
    EXPECT_TRUE(freecellSpritesAgree());
}

// The undo button stayed lit after the last move had been taken back: undo did not tell the
// console that nothing was left to undo.
TEST_F(FreecellTableTest, UndoingTheLastMoveDimsTheUndoButton) {
    toMainMenu();
    chooseFreecell();
    freecell->setDeckSeed(24);
    lang::String deal("Start game");
    canvas->onNamedEvent(nullptr, &deal);
    for (int i = 0; i < 800 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
        frame();
    }
    settleFreecell();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    auto* undo =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    dragTo(8, position()->getPileSize(8) - 1, freecellPilePoint(0));
    ASSERT_EQ(position()->getUndoCount(), 1);
    EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED);
    lang::String hit("Undo button hit");
    canvas->onNamedEvent(nullptr, &hit);
    settleFreecell();
    EXPECT_EQ(position()->getUndoCount(), 0);
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
}

} // namespace
