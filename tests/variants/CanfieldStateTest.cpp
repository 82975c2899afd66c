// Canfield's deal, move rules, stock, reserve fill and undo over small positions and seeded
// deals.
#include "game/variants/CanfieldState.h"

#include "game/shell/Cards.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/variants/CanfieldFixture.h"

#include <gtest/gtest.h>

namespace {

using canfield_fixture::text;

// In each row the reserve, the base card, the four tableau cards and the stock add up to one deck:
// 10 + 1 + 4 + 37 and 13 + 1 + 4 + 34 are both 52.
TEST(CanfieldStateTest, DealLaysOutReserveBaseCardTableauAndStock) {
    FakeGameContext context;
    struct Case {
        int currentId;
        int reserve;
        int stock;
    } cases[] = {{6, 10, 37}, {38, 10, 37}, {37, 13, 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentId);
        context.currentId = c.currentId;
        // Clubs have the first foundation, where an error in the suit's offset would not show. The
        // two flags make sure that the twelve seeds also bring up a base card of another suit.
        bool clubBaseSeen = false;
        bool otherBaseSeen = false;
        for (int seed = 1; seed <= 12; ++seed) {
            CanfieldState* state = canfield_fixture::deal(seed);
            EXPECT_TRUE(canfield_fixture::holdsEveryCardOnce(*state));
            ASSERT_EQ(state->getPileSize(CanfieldState::RESERVE), c.reserve);
            // The reserve takes the first cards of the deck in order, and its last card is the
            // top, the only one shown.
            for (int i = 0; i < c.reserve; ++i) {
                EXPECT_EQ(state->getCard(CanfieldState::RESERVE, i), state->m_deck->savedCardAt(i));
                bool top = i == c.reserve - 1;
                EXPECT_EQ(state->getShownValue(CanfieldState::RESERVE, i),
                          top ? state->getCard(CanfieldState::RESERVE, i) : -1);
            }
            // The card after the reserve is the base card, already on its suit's foundation.
            int base = state->m_deck->savedCardAt(c.reserve);
            int foundation = suitOfCard(base) + CanfieldState::FIRST_FOUNDATION;
            EXPECT_EQ(state->getFoundationCount(), 1);
            ASSERT_EQ(state->getPileSize(foundation), 1);
            EXPECT_EQ(state->getShownValue(foundation, 0), base);
            // Card numbers run through thirteen ranks in each suit, and the base rank counts from
            // 1: card 25 gives 25 % 13 + 1 = 13, a King.
            EXPECT_EQ(state->getBaseRank(), base % 13 + 1);
            (foundation == CanfieldState::FIRST_FOUNDATION ? clubBaseSeen : otherBaseSeen) = true;
            for (int pile = CanfieldState::FIRST_TABLEAU; pile <= CanfieldState::LAST_TABLEAU;
                 ++pile) {
                ASSERT_EQ(state->getPileSize(pile), 1);
                // Piles 5 to 8 take the cards after the base card in order. With a reserve of ten
                // these are deck positions 11 to 14.
                EXPECT_EQ(state->getShownValue(pile, 0),
                          state->m_deck->savedCardAt(c.reserve + 1 + pile - 5));
            }
            EXPECT_EQ(state->getPileSize(CanfieldState::STOCK), c.stock);
            // An index equal to the pile's size means that no card in the stock is face up.
            EXPECT_EQ(state->firstFaceUpIndex(CanfieldState::STOCK), c.stock);
            EXPECT_EQ(state->getPileSize(CanfieldState::DISCARD), 0);
            // Dealing leaves no undo records, so undo cannot reach back into the deal.
            EXPECT_EQ(state->getUndoCount(), 0);
            EXPECT_FALSE(state->isMoveMarkSet());
            state->release();
        }
        EXPECT_TRUE(clubBaseSeen && otherBaseSeen);
    }
}

// The Queen of hearts starts on pile 1, the clubs foundation, and has to move to pile 3. The call
// answers the rank counted from 0, here 11, while getBaseRank counts from 1 and gives 12.
TEST(CanfieldStateTest, BaseCardIsPlacedOnceAndItsRankAnswered) {
    FakeGameContext context;
    CanfieldState* state = canfield_fixture::parse("1: Qh\n", 0);
    EXPECT_EQ(state->placeBaseCard(), 11);
    EXPECT_EQ(state->getBaseRank(), 12);
    EXPECT_EQ(text(*state), "0:\n1:\n2:\n3: Qh\n4:\n5:\n6:\n7:\n8:\n9:\n10:\n");
    // Placed already: the rank is answered again and nothing moves.
    EXPECT_EQ(state->placeBaseCard(), 11);
    EXPECT_EQ(state->getPileSize(3), 1);
    state->release();
}

// In a position the cards of a pile run from bottom to top, and a minus sign marks a face-down
// card. The next three fields are the arguments of canMove and moveCards.
struct MoveCase {
    const char* what;
    const char* position;
    int from;
    int to;
    int count;
    bool legal;
};

// All cases run with base rank 5, so an empty foundation opens only with the Five of its suit and
// a foundation passes from King to Ace on its way up. Tableau piles build down in alternating
// colours, with a King going on an Ace.
TEST(CanfieldStateTest, MoveRules) {
    FakeGameContext context;
    const MoveCase cases[] = {
        {"reserve top onto a black eight", "0: 7h\n5: 8s\n6: 3c\n7: 3c\n8: 3c\n", 0, 5, 1, true},
        {"same colour refused", "0: 7h\n5: 8h\n", 0, 5, 1, false},
        {"two ranks apart refused", "0: 6h\n5: 8s\n", 0, 5, 1, false},
        {"a King on an Ace wraps", "0: Kh\n5: As\n", 0, 5, 1, true},
        {"a King on an Ace of its colour does not", "0: Kh\n5: Ad\n", 0, 5, 1, false},
        {"an Ace on a Two", "0: Ah\n5: 2c\n", 0, 5, 1, true},
        {"an empty tableau pile takes anything", "5: 5s\n10: Jd\n", 10, 6, 1, true},
        {"a whole pile onto a fitting top", "5: 8s 7h\n6: 9d\n", 5, 6, 2, true},
        {"a tableau top alone only as the whole pile", "5: 8s 7h\n6: 8c\n", 5, 6, 1, false},
        {"a tableau top to its foundation", "3: 6h\n5: 8s 7h\n", 5, 3, 1, true},
        {"two cards never to a foundation", "3: 6h\n5: 8s 7h\n", 5, 3, 2, false},
        {"the reserve's base rank to its foundation", "0: 5d\n1: 5c\n", 0, 4, 1, true},
        {"nor to another suit's empty foundation", "0: 5d\n1: 5c\n", 0, 2, 1, false},
        {"a foundation goes up by suit", "3: 5h\n10: 6h\n", 10, 3, 1, true},
        {"not by another suit", "3: 5h\n10: 6d\n", 10, 3, 1, false},
        {"an Ace on a King's foundation", "1: 5c 6c 7c 8c 9c Tc Jc Qc Kc\n10: Ac\n", 10, 1, 1,
         true},
        {"a face-down reserve card stays", "0: -2c 9d\n5: Ts\n", 0, 5, 2, false},
        {"the discard gives its top only", "5: Ts\n10: 9d 9h\n", 10, 5, 2, false},
        {"nothing onto the reserve", "0: 9d\n5: 8s\n", 5, 0, 1, false},
        {"nothing onto the discard", "5: 8s\n10: 9d\n", 5, 10, 1, false},
        {"nothing from the stock", "5: 8s\n9: 7h\n", 9, 5, 1, false},
        {"nothing from a foundation", "3: 5h\n5: 6s\n", 3, 5, 1, false},
        {"a pile to itself", "5: 8s\n", 5, 5, 1, false},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        CanfieldState* state = canfield_fixture::parse(c.position, 5);
        // The question and the move must give the same answer, so canMove is asked first, while
        // the position is still untouched.
        EXPECT_EQ(state->canMove(c.from, c.to, c.count), c.legal);
        std::string before = text(*state);
        EXPECT_EQ(state->moveCards(c.from, c.to, c.count), c.legal);
        // A refused move must leave every pile as it was. For a legal one only the answer is
        // checked here.
        if (!c.legal) {
            EXPECT_EQ(text(*state), before);
        }
        state->release();
    }
}

// The reserve's top is its last card, so the King, the Ace and the Two come off in that order. The
// Nines keep all four tableau piles occupied, so no empty pile draws on the reserve between the
// steps.
TEST(CanfieldStateTest, FoundationFromAQueenBaseTakesKingThenAceThenTwo) {
    FakeGameContext context;
    CanfieldState* state = canfield_fixture::parse(
        "0: -3d 2s As Ks\n2: Qs\n5: 9h\n6: 9h\n7: 9h\n8: 9h\n9: -4d\n", 12);
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(state->moveCards(CanfieldState::RESERVE, 2, 1)) << step;
    }
    EXPECT_EQ(text(*state), "0: 3d\n1:\n2: Qs Ks As 2s\n3:\n4:\n5: 9h\n6: 9h\n7: 9h\n8: 9h\n9: -4d\n10:\n");
    // The reserve's next card, the Three of diamonds, is now face up, but it does not belong on
    // the spades foundation.
    EXPECT_FALSE(state->canMove(CanfieldState::RESERVE, 2, 1));
    state->release();
}

TEST(CanfieldStateTest, ATableauPileHoldsAtMostFifteenCards) {
    FakeGameContext context;
    // Fifteen cards alternate down from a black King with the wrap.
    const char* full = "5: Ks Qh Jc Td 9s 8h 7c 6d 5s 4h 3c 2d As Kh Qc\n";
    CanfieldState* state = canfield_fixture::parse(std::string(full) + "10: Jd\n", 5);
    // The red Jack fits the black Queen in rank and colour, so only the fifteen cards already
    // there can refuse it.
    EXPECT_FALSE(state->canMove(CanfieldState::DISCARD, 5, 1));
    state->release();
    // With fourteen cards in the pile the Queen still goes on and makes the fifteenth.
    state = canfield_fixture::parse("5: Ks Qh Jc Td 9s 8h 7c 6d 5s 4h 3c 2d As Kh\n10: Qc\n", 5);
    EXPECT_TRUE(state->canMove(CanfieldState::DISCARD, 5, 1));
    state->release();
}

// The after field names only the piles that hold cards. The undo field lists the expected records,
// each starting with from, to and count; an empty string means that nothing was recorded.
struct StockCase {
    const char* what;
    int currentId;
    const char* position;
    int drawCount;
    int deckTurnLimit;
    bool turns;
    const char* after;
    const char* undo;
};

// Cards are turned one by one from the top, so a stock of 2c 3c 4c 5c puts 5c, 4c and 3c on the
// discard. When a discard of 2c 3c 4c 5c is recycled, 2c ends on top of the stock, so the turn
// brings 2c, 3c and 4c and leaves 5c.
TEST(CanfieldStateTest, StockTurnsDrawCountCardsAndRecyclesTheDiscard) {
    FakeGameContext context;
    const StockCase cases[] = {
        {"draw three, top card first", 6, "9: -2c -3c -4c -5c\n", 3, -1, true,
         "9: -2c\n10: 5c 4c 3c\n", "9 10 3 0 0"},
        {"draw three with two left turns two", 6, "9: -2c -3c\n10: 9h\n", 3, -1, true,
         "10: 9h 3c 2c\n", "9 10 2 0 0"},
        {"an empty stock takes the discard back reversed, then turns", 6, "10: 2c 3c 4c 5c\n", 3,
         -1, true, "9: -5c\n10: 2c 3c 4c\n", "10 9 4 0 0; 9 10 3 0 0"},
        {"the one-deck-turn challenge never recycles", 40, "10: 2c 3c\n", 1, 1, false,
         "10: 2c 3c\n", ""},
        {"nor does a limit of one", 6, "10: 2c 3c\n", 1, 1, false, "10: 2c 3c\n", ""},
        {"the challenge still turns its stock one at a time", 40, "9: -5c -6c\n10: 2c\n", 1, 1,
         true, "9: -5c\n10: 2c 6c\n", "9 10 1 0 0"},
        {"nothing to turn", 6, "5: 5c\n", 3, -1, false, "5: 5c\n", ""},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.what);
        context.currentId = c.currentId;
        CanfieldState* state = canfield_fixture::parse(c.position, 9, c.drawCount, c.deckTurnLimit);
        EXPECT_EQ(state->turnStock(), c.turns);
        // The expected text goes through the same writer, which adds the empty piles that the case
        // leaves out.
        EXPECT_EQ(text(*state), canfield_fixture::normalized(c.after));
        std::string undo = text(*state, true);
        // The five characters of the heading are skipped. A list with records begins with a space,
        // while an empty one leaves only the line end.
        EXPECT_EQ(undo.substr(undo.find("undo:") + 5), std::string(*c.undo ? " " : "") + c.undo + "\n");
        state->release();
    }
}

// Undoing a recycle and a turn gives the discard back in its order, face up.
TEST(CanfieldStateTest, UndoTakesBackTurnsAndRecycles) {
    FakeGameContext context;
    CanfieldState* state = canfield_fixture::parse("10: 2c 3c 4c 5c\n", 9, 3, -1);
    std::string before = text(*state);
    ASSERT_TRUE(state->turnStock());
    ASSERT_TRUE(state->undoMove());
    // One turnStock call made two records, the recycle and the turn. The first undo takes back
    // only the turn, so all four cards lie face down in the stock.
    EXPECT_EQ(text(*state), canfield_fixture::normalized("9: -5c -4c -3c -2c\n"));
    ASSERT_TRUE(state->undoMove());
    EXPECT_EQ(text(*state), before);
    // Both records are used up, so a third undo has nothing to take back and answers false.
    EXPECT_FALSE(state->undoMove());
    state->release();
}

// The Five of spades goes onto the red Six and empties pile 5. The reserve's Four of diamonds
// fills the gap, and the Three under it turns face up.
TEST(CanfieldStateTest, AnEmptiedTableauPileIsFilledFromTheReserveAndUndoneWithItsMove) {
    FakeGameContext context;
    CanfieldState* state =
        canfield_fixture::parse("0: -2c -3d 4d\n1: 5c\n5: 5s\n6: 6h\n7: Kc\n8: Kc\n9: -9s\n", 5);
    std::string before = text(*state);
    ASSERT_TRUE(state->moveCards(5, 6, 1));
    EXPECT_EQ(text(*state),
              canfield_fixture::normalized("0: -2c 3d\n1: 5c\n5: 4d\n6: 6h 5s\n7: Kc\n8: Kc\n9: -9s\n"));
    std::string withUndo = text(*state, true);
    // The fill is a record of its own, ending in 1 where the player's move ends in 0. The single
    // undo below must take back both.
    EXPECT_EQ(withUndo.substr(withUndo.find("undo:")), "undo: 5 6 1 0 0; 0 5 1 0 1\n");
    ASSERT_TRUE(state->undoMove());
    EXPECT_EQ(text(*state), before);
    EXPECT_EQ(state->getUndoCount(), 0);
    state->release();
}

// With the reserve spent a tableau pile stays empty: an undo of a later turn must not take back
// the move that emptied it as well.
TEST(CanfieldStateTest, UndoAfterTheReserveIsSpentTakesBackOneMove) {
    FakeGameContext context;
    // There is no reserve in this position, so moving the Five leaves pile 5 empty and adds one
    // record instead of two.
    CanfieldState* state = canfield_fixture::parse("1: 5c\n5: 5s\n6: 6h\n9: -9s -8d\n", 5, 1);
    ASSERT_TRUE(state->moveCards(5, 6, 1));
    std::string afterMove = text(*state);
    ASSERT_TRUE(state->turnStock());
    ASSERT_TRUE(state->undoMove());
    EXPECT_EQ(text(*state), afterMove);
    // The record that remains is the move of the Five; only the turn was undone.
    EXPECT_EQ(state->getUndoCount(), 1);
    state->release();
}

// The turn before the copy gives the undo list a record to carry over. The deck is compared by
// pointer: the copy shares it with the original and has none of its own.
TEST(CanfieldStateTest, CloneKeepsTheBaseRankAndTheUndoList) {
    FakeGameContext context;
    CanfieldState* state = canfield_fixture::deal(17);
    state->turnStock();
    CanfieldState* copy = static_cast<CanfieldState*>(state->clone());
    EXPECT_EQ(text(*copy, true), text(*state, true));
    EXPECT_EQ(copy->getBaseRank(), state->getBaseRank());
    EXPECT_EQ(copy->m_deck, state->m_deck);
    EXPECT_TRUE(copy->isInstanceOf("CanfieldState"));
    copy->release();
    state->release();
}

} // namespace
