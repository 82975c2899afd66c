// Klondike's deal, stock, moves and undo over small positions and seeded deals.
#include "game/variants/KlondikeState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/KlondikeFixture.h"

#include <gtest/gtest.h>

namespace {

using klondike_fixture::text;

// KlondikeState takes its pile ranges from the context's current id. Stock and discard are piles 0
// and 1, the foundations start at 2 with four per deck, and the columns follow: one deck gives
// foundations 2 to 5 and columns 6 to 12, two decks give 2 to 9 and 10 to 18.
TEST(KlondikeStateTest, PileRangesFollowTheRunningGame) {
    FakeGameContext context;
    struct Case {
        int currentId;
        int decks;
        int lastPile;
        int lastFoundation;
        int firstTableau;
    } cases[] = {{0, 1, 12, 5, 6}, {15, 1, 12, 5, 6}, {12, 2, 18, 9, 10}};
    for (const Case& c : cases) {
        // The id has to be in place before the state is constructed, because the ranges are read
        // straight afterwards with no deal or other call between.
        context.currentId = c.currentId;
        KlondikeState state;
        EXPECT_EQ(state.m_decks, c.decks);
        EXPECT_EQ(state.m_pileCount, c.lastPile + 1);
        EXPECT_EQ(state.m_firstFoundation, 2);
        EXPECT_EQ(state.m_lastFoundation, c.lastFoundation);
        EXPECT_EQ(state.m_firstTableau, c.firstTableau);
        EXPECT_EQ(state.m_lastTableau, c.lastPile);
        EXPECT_TRUE(state.isInstanceOf("KlondikeState"));
        EXPECT_TRUE(state.isInstanceOf("SolitaireState"));
    }
}

// The stock gets what the columns leave over: 7 columns take 1 + 2 + ... + 7 = 28 of 52 cards,
// leaving 24, and 9 columns take 45 of 104, leaving 59.
TEST(KlondikeStateTest, DealFillsTheColumnsInRowsWithTheirTopsUp) {
    FakeGameContext context;
    struct Case {
        int currentId;
        int columns;
        int stock;
    } cases[] = {{0, 7, 24}, {12, 9, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentId);
        context.currentId = c.currentId;
        KlondikeState* state = klondike_fixture::deal(31);
        EXPECT_TRUE(klondike_fixture::holdsEveryCardOnce(*state));
        for (int column = 0; column < c.columns; ++column) {
            int pile = state->m_firstTableau + column;
            ASSERT_EQ(state->getPileSize(pile), column + 1);
            // Column n holds n + 1 cards, so a first face-up index of n means that just the top
            // card shows.
            EXPECT_EQ(state->firstFaceUpIndex(pile), column);
        }
        EXPECT_EQ(state->getPileSize(KlondikeState::STOCK), c.stock);
        // An index equal to the pile size means no card in the pile is face up.
        EXPECT_EQ(state->firstFaceUpIndex(KlondikeState::STOCK), c.stock);
        EXPECT_EQ(state->getUndoCount(), 0);
        // Row by row: the second card of the deck is the first of the second column.
        EXPECT_EQ(state->getCard(state->m_firstTableau + 1, 0), state->m_deck->savedCardAt(1));
        // The first row uses deck cards 0 to columns - 1. The second row skips the first column,
        // which is already full, so its first card, number 7 or 9, lands on the second column.
        EXPECT_EQ(state->getCard(state->m_firstTableau + 1, 1),
                  state->m_deck->savedCardAt(c.columns));
        state->release();
    }
}

// One state is dealt twice under different ids, so the deal must clear the flag as well as set it.
TEST(KlondikeStateTest, ReverseOrderIsSetFromTheIdOnEveryDeal) {
    FakeGameContext context;
    context.currentId = 15;
    KlondikeState* state = klondike_fixture::deal(8);
    EXPECT_TRUE(state->m_upsideDown);
    context.currentId = 0;
    state->m_deck->resetDeck();
    state->deal();
    EXPECT_FALSE(state->m_upsideDown);
    state->release();
}

TEST(KlondikeStateTest, DealClearsTheMoveMarksAndBuildsTheTable) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("1: 4c\n6: 7h\n");
    // Set by hand, as if left over from an earlier game.
    state->m_moveFound = true;
    state->m_moveFoundSaved = true;
    state->newDeck(0, 8);
    state->deal();
    // The table of the new deal decides the marks.
    EXPECT_EQ(state->m_moveFound, state->hasAnyMove());
    EXPECT_EQ(state->m_moveFoundSaved, state->hasAnyMove());
    state->release();
}

// In position text a minus marks a face-down card, and the last card of a pile is its top. An undo
// record starts with source pile, target pile and card count, so "0 1 3 0 0" is three cards from
// stock to discard.
struct StockCase {
    const char* what;
    const char* position;
    int drawCount;
    // The cases turn the discard back with -1 or with 2, and refuse it with 0 or 1.
    int deckTurnLimit;
    bool turns;
    const char* after;
    // The records the click leaves, oldest first.
    const char* undo;
};

TEST(KlondikeStateTest, StockTurnsDrawCountCardsAndTurnsTheDiscardBack) {
    FakeGameContext context;
    // Cards leave the stock one at a time from the top, so drawing three from 2c 3c 4c 5c leaves
    // 5c 4c 3c on the discard. A turn-back draws in the same call and leaves two records: 2c 3c 4c
    // becomes a stock of 4c 3c 2c, then 2c is drawn.
    const StockCase cases[] = {
        {"draw one", "0: -2c -3c -4c\n", 1, -1, true, "0: -2c -3c\n1: 4c\n", "0 1 1 0 0"},
        {"draw three, the top card first", "0: -2c -3c -4c -5c\n", 3, -1, true,
         "0: -2c\n1: 5c 4c 3c\n", "0 1 3 0 0"},
        {"draw three with two left turns both", "0: -2c -3c\n1: 9h\n", 3, -1, true, "1: 9h 3c 2c\n",
         "0 1 2 0 0"},
        {"an empty stock turns back, the discard's top to the bottom", "1: 2c 3c 4c\n", 1, -1, true,
         "0: -4c -3c\n1: 2c\n", "1 0 3 0 0; 0 1 1 0 0"},
        {"a limit above one turns back too", "1: 2c 3c\n", 3, 2, true, "1: 2c 3c\n",
         "1 0 2 0 0; 0 1 2 0 0"},
        {"a limit of one never turns back", "1: 2c 3c\n", 1, 1, false, "1: 2c 3c\n", ""},
        {"nor does a limit of none", "1: 2c 3c\n", 1, 0, false, "1: 2c 3c\n", ""},
        {"a limit of one still turns the stock", "0: -5c\n1: 2c\n", 1, 1, true, "1: 2c 5c\n",
         "0 1 1 0 0"},
        {"nothing to turn with both piles empty", "6: 5c\n", 1, -1, false, "6: 5c\n", ""},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.what);
        KlondikeState* state = klondike_fixture::parse(c.position, c.drawCount, c.deckTurnLimit);
        KlondikeState* expected =
            klondike_fixture::parse(c.after + std::string("undo: ") + c.undo + "\n");
        EXPECT_EQ(state->turnStock(), c.turns);
        // With true the text includes the undo list, so piles and records are compared together.
        EXPECT_EQ(text(*state, true), text(*expected, true));
        // The undo puts every card back where it was.
        while (state->undoMove()) {
        }
        KlondikeState* before = klondike_fixture::parse(c.position);
        EXPECT_EQ(text(*state), text(*before));
        state->release();
        expected->release();
        before->release();
    }
}

TEST(KlondikeStateTest, TurningBackClearsTheMoveMarks) {
    FakeGameContext context;
    // The card turned after the turn-back has no move, so the marks stay clear.
    KlondikeState* state = klondike_fixture::parse("1: 5h\n6: 6h\n");
    // Both marks start true so that only turnStock can account for their being false afterwards.
    state->m_moveFound = true;
    state->m_moveFoundSaved = true;
    ASSERT_TRUE(state->turnStock());
    EXPECT_FALSE(state->m_moveFound);
    EXPECT_FALSE(state->m_moveFoundSaved);
    state->release();
}

// The last number of an undo record is 1 when the move turned up the card beneath, which tells
// undo to hide it again. For -9d 6h, moving 6h turns 9d up and records 6 7 1 0 1.
TEST(KlondikeStateTest, MoveRecordsTurningUpExactlyWhenItUncoveredACard) {
    FakeGameContext context;
    struct Case {
        const char* what;
        const char* position;
        int from;
        int to;
        // The lowest card to move; everything above it goes along. Index 0 in the column Kh Qs
        // therefore records a count of 2.
        int index;
        const char* after;
    } cases[] = {
        {"uncovers a face-down card", "6: -9d 6h\n7: 7s\n", 6, 7, 1,
         "6: 9d\n7: 7s 6h\nundo: 6 7 1 0 1\n"},
        {"the card below already lay face up", "6: -9d 7c 6h\n8: 7s\n", 6, 8, 2,
         "6: -9d 7c\n8: 7s 6h\nundo: 6 8 1 0 0\n"},
        {"empties its column", "6: Kh Qs\n", 6, 9, 0, "9: Kh Qs\nundo: 6 9 2 0 0\n"},
        {"from the discard", "1: 2d 6h\n7: 7s\n", 1, 7, 1, "1: 2d\n7: 7s 6h\nundo: 1 7 1 0 0\n"},
        {"to a foundation", "6: -4c Ah\n", 6, 4, 1, "4: Ah\n6: 4c\nundo: 6 4 1 0 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KlondikeState* state = klondike_fixture::parse(c.position);
        ASSERT_EQ(state->getMove(c.from, c.to), c.index);
        state->moveCards(c.from, c.to, c.index);
        KlondikeState* expected = klondike_fixture::parse(c.after);
        EXPECT_EQ(text(*state, true), text(*expected, true));
        // Undo gives back the position, faces included.
        ASSERT_TRUE(state->undoMove());
        KlondikeState* before = klondike_fixture::parse(c.position);
        // The undo list is compared too, so the record must be gone once the cards are back.
        EXPECT_EQ(text(*state, true), text(*before, true));
        state->release();
        expected->release();
        before->release();
    }
}

TEST(KlondikeStateTest, UndoMarksTheChangeClearsTheLossAndRebuildsTheTable) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("6: -9d 6h\n7: 7s\n");
    state->moveCards(6, 7, 1);
    // Pile 6 now shows 9d and pile 7 ends in 6h, which leaves no move between them.
    EXPECT_EQ(state->getMove(6, 7), -1);
    // The loss is held by the context, not the position, so undo has to reach outside the state to
    // clear it.
    context.lost = true;
    state->m_changed = false;
    state->m_moveFound = false;
    ASSERT_TRUE(state->undoMove());
    EXPECT_TRUE(state->m_changed);
    EXPECT_FALSE(context.lost);
    EXPECT_TRUE(state->m_moveFound);
    EXPECT_TRUE(state->m_moveFoundSaved);
    // The table offers the undone move again, with 6h back at index 1.
    EXPECT_EQ(state->getMove(6, 7), 1);
    // An empty list changes nothing but the change mark.
    state->m_changed = false;
    EXPECT_FALSE(state->undoMove());
    EXPECT_TRUE(state->m_changed);
    state->release();
}

// The return value tells whether a card was turned: true for the hidden 9d, then false once it is
// up, and false for the empty pile 8.
TEST(KlondikeStateTest, TurnTopFaceUpOnlyTurnsAHiddenTop) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("6: 5c -9d\n7: 7s\n");
    EXPECT_TRUE(state->turnTopFaceUp(6));
    EXPECT_FALSE(state->turnTopFaceUp(6));
    EXPECT_FALSE(state->turnTopFaceUp(8));
    EXPECT_EQ(state->getTopCard(6), state->getCard(6, 1));
    state->turnTopFaceDown(6);
    // getTopCard gives -1 for a face-down top, although the pile still holds cards.
    EXPECT_EQ(state->getTopCard(6), -1);
    state->release();
}

TEST(KlondikeStateTest, CloneCopiesPilesUndoMarksAndCommonFields) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::deal(12, 3, -1);
    // Drawing first gives the copy a changed stock, a discard and an undo record to carry over.
    state->turnStock();
    state->m_clock = 90;
    state->m_wins = 4;
    SolitaireState* copy = state->clone();
    ASSERT_TRUE(copy->isInstanceOf("KlondikeState"));
    KlondikeState* klondike = static_cast<KlondikeState*>(copy);
    EXPECT_EQ(text(*klondike, true), text(*state, true));
    // The deck is shared between original and copy, while the piles are separate.
    EXPECT_EQ(klondike->m_deck, state->m_deck);
    EXPECT_EQ(klondike->m_drawCount, 3);
    EXPECT_EQ(klondike->m_clock, 90);
    EXPECT_EQ(klondike->m_wins, 4);
    EXPECT_EQ(klondike->m_moveFound, state->m_moveFound);
    // Every pair of the 13 one-deck piles is compared, so the copy must answer moves without its
    // table being built by the caller.
    for (int from = 0; from <= 12; ++from) {
        for (int to = 0; to <= 12; ++to) {
            EXPECT_EQ(klondike->getMove(from, to), state->getMove(from, to));
        }
    }
    // The copy is its own: a move in it leaves the original alone.
    klondike->turnStock();
    EXPECT_NE(text(*klondike), text(*state));
    // The clone is released separately from the original, since each holds its own reference.
    copy->release();
    state->release();
}

} // namespace
