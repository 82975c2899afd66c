// Pyramid on a headless canvas over the built archive, driven with the pointer events the
// window would send: chosen on the main menu and dealt, a stock turn, a pair by two clicks and
// by a drag onto the partner, a King by one click, undo, the upside-down and face-down tables,
// and a game left for the menu and resumed by the next run of the program.
#include "game/variants/Pyramid.h"
#include "game/variants/PyramidState.h"
#include "sprite/ButtonMixin.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "tests/variants/PyramidFixture.h"

#include <set>
#include <string>
#include <utility>

namespace {

const int kSeed = 12;

class PyramidTableTest : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals, placePyramidGlobals});
    }

    void SetUp() override {
        KlondikeTableFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        game->setVisible(false);
        runOnTable("pyramidgame", "Pyramid", pyramid);
        showMainMenu();
    }

    // A game chosen on the main menu, its lights run to the end.
    void choose(const char* name) { chooseGame(name, "Pyramid", pyramid); }

    // The console's deal button under the instructions, and the deal run to its end.
    void dealFromInstructions() {
        pressDeal(pyramid, kSeed);
        runDeal();
    }

    // A running game of the id on its own table, dealt from the seed.
    void dealChallenge(int id, const char* layout) {
        startChallengeDeal(id, layout, kSeed, pyramid);
        runDeal();
    }

    void runDeal() {
        framesWhileDealing(600);
        settleAll();
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    }

    // Sprites at rest and the table's delayed notices delivered.
    void settleAll() { frames(60); }

    PyramidState* pstate() { return pyramid->getPyramidState(); }

    std::pair<int, int> cardPoint(int pile) {
        sprite::RotateCardSprite* card =
            pyramid->spriteAt(pile, pstate()->getPileSize(pile) - 1);
        EXPECT_NE(card, nullptr) << "no sprite on " << pile;
        if (card == nullptr) {
            return {-100, -100};
        }
        // Low on the card: the part no later card lies over.
        return {card->getX() + pyramid->getCardWidth() / 2,
                card->getY() + pyramid->getCardHeight() - 10};
    }

    void pointer(int id, std::pair<int, int> at) { pointerEvent(pyramid, id, at.first, at.second); }

    void clickOn(std::pair<int, int> at) {
        pointer(window::Event::MOUSE_DOWN, at);
        wait(50);
        pointer(window::Event::MOUSE_UP, at);
        frame();
    }

    // The first pair (or King, a == b) the move table offers.
    bool findMove(int& a, int& b, bool wantKing) {
        for (a = 1; a < 32; ++a) {
            for (b = a; b < 32; ++b) {
                if (pstate()->getMove(a, b) == PyramidState::MOVE && (a == b) == wantKing) {
                    return true;
                }
            }
        }
        return false;
    }

    // Turns the stock until the table offers a move of that kind.
    bool turnUntil(int& a, int& b, bool wantKing) {
        while (!findMove(a, b, wantKing)) {
            if (pstate()->getPileSize(PyramidState::STOCK) == 0) {
                return false;
            }
            clickOn(stockPoint());
            settleAll();
        }
        return true;
    }

    std::pair<int, int> stockPoint() {
        int left = 0;
        int top = 0;
        EXPECT_TRUE(pyramid->getPileRect(PyramidState::STOCK, left, top));
        return {left + 35, top + 50};
    }

    int cardsOnTable() {
        int cards = 0;
        for (int pile = 0; pile < 32; ++pile) {
            cards += pstate()->getPileSize(pile);
        }
        return cards;
    }

    // Every card of the position has one visible sprite on its pile and index, with its face
    // or back, at its place; no other sprite is visible.
    ::testing::AssertionResult tableAgrees() {
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < pyramid->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = pyramid->getCardSprite(i);
            if (!card->isVisible()) {
                continue;
            }
            if (card->pile < 0 || card->index >= pstate()->getPileSize(card->pile)) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " shows on " << card->pile << "/" << card->index;
            }
            seen.insert({card->pile, card->index});
            int shown = pstate()->getShownValue(card->pile, card->index);
            bool back = card->getColumn() == 0;
            if ((shown < 0) != back ||
                (shown >= 0 && (card->getRow() != shown / 13 || card->getColumn() != shown % 13 + 1))) {
                return ::testing::AssertionFailure()
                       << "sprite on " << card->pile << "/" << card->index << " shows the wrong face";
            }
            int x = 0;
            int y = 0;
            pyramid->placeOf(card->pile, card->index, x, y);
            if (card->getX() != x || card->getY() != y) {
                return ::testing::AssertionFailure() << "sprite on " << card->pile << " off its place";
            }
        }
        if (int(seen.size()) != cardsOnTable()) {
            return ::testing::AssertionFailure()
                   << seen.size() << " sprites for " << cardsOnTable() << " cards\n"
                   << pyramid_fixture::text(*pstate());
        }
        return ::testing::AssertionSuccess();
    }

    Pyramid* pyramid = nullptr;
};

TEST_F(PyramidTableTest, TheMenuStartsPyramidWhichDealsThePyramidAndTheStock) {
    choose("bStartGame_Pyramid");
    EXPECT_EQ(canvas->getCurrentId(), 3);
    EXPECT_FALSE(menu->isVisible());
    dealFromInstructions();
    for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE; ++pile) {
        EXPECT_EQ(pstate()->getPileSize(pile), 1);
    }
    EXPECT_EQ(pstate()->getPileSize(PyramidState::STOCK), 24);
    EXPECT_TRUE(tableAgrees());
    EXPECT_FALSE(pyramid->hasSelection());
}

TEST_F(PyramidTableTest, ThePointerTurnsTheStockPairsByClickAndByDragAndTakesKings) {
    choose("bStartGame_Pyramid");
    dealFromInstructions();
    clickOn(stockPoint());
    settleAll();
    for (int pile = 1; pile <= 3; ++pile) {
        EXPECT_EQ(pstate()->getPileSize(pile), 1);
    }
    EXPECT_EQ(pstate()->getPileSize(PyramidState::STOCK), 21);
    EXPECT_TRUE(tableAgrees());

    // Two clicks: the first picks the card up, the second pairs it.
    int a;
    int b;
    ASSERT_TRUE(turnUntil(a, b, false));
    int before = cardsOnTable();
    clickOn(cardPoint(a));
    EXPECT_TRUE(pyramid->hasSelection());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING);
    clickOn(cardPoint(b));
    EXPECT_FALSE(pyramid->hasSelection());
    settleAll();
    EXPECT_EQ(cardsOnTable(), before - 2);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(tableAgrees());

    // A drag: pressed on one card, released over its partner, which the highlight marks.
    if (turnUntil(a, b, false)) {
        before = cardsOnTable();
        std::pair<int, int> partner = cardPoint(b);
        pointer(window::Event::MOUSE_DOWN, cardPoint(a));
        wait(300);
        pointer(window::Event::MOUSE_MOVE, partner);
        EXPECT_TRUE(pyramid->getSelectionHighlight()->isVisible());
        pointer(window::Event::MOUSE_UP, partner);
        settleAll();
        EXPECT_EQ(cardsOnTable(), before - 2);
        EXPECT_TRUE(tableAgrees());
    }

    // A card that does not pair puts the selection back.
    if (findMove(a, b, false)) {
        int other = -1;
        for (int pile = 1; pile < 32 && other < 0; ++pile) {
            if (pile != a && pstate()->getVisibleTop(pile) != -1 && pstate()->isExposed(pile) &&
                !pstate()->isPair(a, pile)) {
                other = pile;
            }
        }
        if (other >= 0) {
            before = cardsOnTable();
            clickOn(cardPoint(a));
            clickOn(cardPoint(other));
            settleAll();
            EXPECT_FALSE(pyramid->hasSelection());
            EXPECT_EQ(cardsOnTable(), before);
            EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
            EXPECT_TRUE(tableAgrees());
        }
    }

    // A King goes with one click.
    if (turnUntil(a, b, true)) {
        before = cardsOnTable();
        clickOn(cardPoint(a));
        settleAll();
        EXPECT_EQ(cardsOnTable(), before - 1);
        EXPECT_TRUE(tableAgrees());
    }

    // Undo brings the last removal back, face up and in place.
    std::string afterMoves = pyramid_fixture::text(*pstate(), true);
    int undoBefore = pstate()->getUndoCount();
    pyramid->undo();
    settleAll();
    EXPECT_EQ(pstate()->getUndoCount(), undoBefore - 1);
    EXPECT_NE(pyramid_fixture::text(*pstate(), true), afterMoves);
    EXPECT_TRUE(tableAgrees());
    EXPECT_TRUE(pstate()->isWhole());
}

TEST_F(PyramidTableTest, AGameLeftForTheMenuIsResumedByTheNextRun) {
    choose("bStartGame_Pyramid");
    dealFromInstructions();
    int a;
    int b;
    ASSERT_TRUE(turnUntil(a, b, false));
    clickOn(cardPoint(a));
    clickOn(cardPoint(b));
    settleAll();
    std::string played = pyramid_fixture::text(*pstate(), true);

    canvas->getPopUpMenu()->setVisible(true);
    lang::String leave("bmainmenupopup");
    canvas->onNamedEvent(nullptr, &leave);
    for (int i = 0; i < 80; ++i) {
        frame();
    }

    restart();
    choose("bStartGame_Pyramid");
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(pyramid_fixture::text(*pstate(), true), played);
    EXPECT_TRUE(tableAgrees());
}

TEST_F(PyramidTableTest, TheChallengeTablesDealUpsideDownAndFaceDown) {
    dealChallenge(26, "pyramidupsidedowngame");
    EXPECT_TRUE(tableAgrees());
    // Only the bottom place of the upside-down pyramid is free at the start.
    for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE; ++pile) {
        EXPECT_EQ(pstate()->isExposed(pile), pile == 31) << pile;
    }
    int x31 = 0;
    int y31 = 0;
    int x4 = 0;
    int y4 = 0;
    pyramid->placeOf(31, 0, x31, y31);
    pyramid->placeOf(4, 0, x4, y4);
    EXPECT_GT(y31, y4) << "the single card lies lowest";

    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    pyramid->setVisible(false);
    dealChallenge(27, "pyramidgame");
    EXPECT_TRUE(tableAgrees());
    for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE; ++pile) {
        EXPECT_EQ(pstate()->getShownValue(pile, 0) != -1, pile >= 25) << pile;
    }
}

} // namespace

namespace {

// The table stays in its playing state through a turn, a removal and an undo, so the console's
// undo button must be told each time what is left to take back.
TEST_F(PyramidTableTest, TheUndoButtonFollowsTurnsRemovalsAndUndo) {
    choose("bStartGame_Pyramid");
    dealFromInstructions();
    auto* undo =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
    clickOn(stockPoint());
    settleAll();
    EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED) << "after a turn";
    pyramid->undo();
    settleAll();
    EXPECT_EQ(pstate()->getUndoCount(), 0);
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED) << "after the undo";

    int a;
    int b;
    ASSERT_TRUE(turnUntil(a, b, false));
    clickOn(cardPoint(a));
    clickOn(cardPoint(b));
    settleAll();
    EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED) << "after a pair";
    while (pstate()->getUndoCount() > 0) {
        pyramid->undo();
        settleAll();
    }
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
    if (turnUntil(a, b, true)) {
        clickOn(cardPoint(a));
        settleAll();
        EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED) << "after a King";
    }
    EXPECT_TRUE(tableAgrees());
}

} // namespace
