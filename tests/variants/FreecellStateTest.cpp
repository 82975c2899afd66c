// Freecell's deal, move rule, movable counts and undo over small positions and seeded deals.
#include "game/variants/FreecellState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/FreecellFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

namespace {

using freecell_fixture::text;

// The deck is dealt across the columns, so the card at row r of column c is number r * 8 + c of
// the kept order. Row 6 of column 3 gives 51, the last card, which is why the first four columns
// hold seven cards and the others six.
TEST(FreecellStateTest, DealPutsTheDeckFaceUpRowByRowOnTheColumns) {
    FakeGameContext context;
    context.currentId = 7;
    FreecellState* state = freecell_fixture::deal(24);
    EXPECT_TRUE(freecell_fixture::holdsEveryCardOnce(*state));
    const int sizes[8] = {7, 7, 7, 7, 6, 6, 6, 6};
    for (int column = 0; column < 8; ++column) {
        int pile = FreecellState::FIRST_COLUMN + column;
        ASSERT_EQ(state->getPileSize(pile), sizes[column]) << text(*state);
        for (int row = 0; row < sizes[column]; ++row) {
            EXPECT_EQ(state->getShownValue(pile, row),
                      state->m_deck->savedCardAt(row * 8 + column));
        }
    }
    // Piles 0 to 3 are the cells and 4 to 7 the foundations; all of them start empty.
    for (int pile = 0; pile < FreecellState::FIRST_COLUMN; ++pile) {
        EXPECT_EQ(state->getPileSize(pile), 0);
    }
    EXPECT_EQ(state->getUndoCount(), 0);
    // Dealt again from the kept deck: the same deal.
    std::string first = text(*state);
    // Moves the first column's top card to a cell, so that the second deal has a changed position
    // to put right.
    state->moveCards(8, 0, 1);
    state->deal();
    EXPECT_EQ(text(*state), first);
    state->release();
}

TEST(FreecellStateTest, AcesAndTwosChallengeDealsThemFirstEveryTime) {
    FakeGameContext context;
    context.currentId = 43;
    for (int seed : {1, 77, 4096}) {
        SCOPED_TRACE(seed);
        FreecellState* state = freecell_fixture::deal(seed);
        EXPECT_TRUE(freecell_fixture::holdsEveryCardOnce(*state));
        // The first card of each column is checked: aces on columns 8 to 11, twos on 12 to 15.
        // Ranks count from 1 within each thirteen values, so value 14 gives 14 % 13 + 1 = 2.
        for (int pile = FreecellState::FIRST_COLUMN; pile <= FreecellState::LAST_COLUMN; ++pile) {
            int rank = state->getShownValue(pile, 0) % 13 + 1;
            EXPECT_EQ(rank, pile < 12 ? 1 : 2) << text(*state);
        }
        std::string dealt = text(*state);
        state->deal(); // the same deal: the kept order stacked again
        EXPECT_EQ(text(*state), dealt);
        state->release();
    }
}

// Cells 0 and 1 hold cards, 2 and 3 are empty; column 11 is empty; column 13 ends in a run of
// five alternating cards; the clubs foundation holds its ace, spades a card of its own.
const char kPosition[] = "0: Qd\n"
                         "1: 8d\n"
                         "4: Ac\n"
                         "5: As\n"
                         "8: Kd 5s Jd\n"
                         "9: 3s 2c\n"
                         "10: 6h Tc\n"
                         "12: Qs 9h\n"
                         "13: Jh Ts 9d 8c 7h\n"
                         "14: Kh\n"
                         "15: 8s Ad\n";

// Each case starts from a fresh copy of the position and asks the same question twice, by canMove
// and by moveCards, which must agree. The foundations are tied to suits: 4 takes clubs, 5 spades,
// 6 hearts and 7 diamonds.
TEST(FreecellStateTest, MoveRuleTable) {
    FakeGameContext context;
    struct Case {
        // The id picks the rule set: 42 lets only kings into an empty column, 45 leaves only cells
        // 0 and 1 usable.
        int id;
        int from;
        int to;
        // Counted from the top of the pile: three cards from column 13 are 9d 8c 7h, which fit on
        // the Tc of column 10. Four would be Ts 9d 8c 7h, which fit the Jd of column 8 by rank and
        // colour, so only the capacity refuses them.
        int count;
        bool legal;
        const char* what;
    } cases[] = {
        {7, 9, 4, 1, true, "a two onto its ace"},
        {7, 15, 7, 1, true, "an ace to its own foundation"},
        {7, 15, 6, 1, false, "an ace to another suit's foundation"},
        {7, 10, 4, 1, false, "a ten onto an ace"},
        {7, 5, 2, 1, false, "a card leaving a foundation"},
        {7, 13, 12, 2, true, "a run onto a card of the other colour one rank up"},
        {7, 13, 12, 1, false, "a card two ranks below"},
        {7, 1, 12, 1, false, "a card of the same colour"},
        {7, 13, 10, 3, true, "three cards with two empty cells"},
        {7, 13, 8, 4, false, "four cards with two empty cells"},
        {7, 13, 11, 3, true, "an empty column takes a run"},
        {7, 13, 11, 4, false, "an empty column adds nothing to the capacity"},
        {7, 0, 11, 1, true, "an empty column takes a queen"},
        {42, 0, 11, 1, false, "kings only: a queen to an empty column"},
        {42, 14, 11, 1, true, "kings only: a king to an empty column"},
        {42, 13, 10, 3, true, "kings only: other moves stay"},
        {7, 14, 2, 1, true, "a card to an empty cell"},
        {7, 14, 0, 1, false, "a card to an occupied cell"},
        {7, 13, 2, 2, false, "two cards to a cell"},
        {45, 14, 2, 1, false, "two cells: the third cell takes nothing"},
        {45, 13, 11, 2, false, "two cells, both full: one card at a time"},
        {45, 13, 11, 1, true, "two cells: the top card still moves"},
        {7, 13, 13, 1, false, "a pile onto itself"},
        {7, 13, 12, 0, false, "no cards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The id is set before the position is built, so that the state is made under the rules of
        // this case.
        context.currentId = c.id;
        FreecellState* state = freecell_fixture::parse(kPosition);
        std::string before = text(*state);
        // Asked before the move is made, as moveCards changes the piles.
        EXPECT_EQ(state->canMove(c.from, c.to, c.count), c.legal);
        EXPECT_EQ(state->moveCards(c.from, c.to, c.count), c.legal);
        if (c.legal) {
            // A move of several cards is one entry in the undo list, so a single undo has to bring
            // the whole run back.
            EXPECT_EQ(state->getUndoCount(), 1);
            state->undoLast();
        }
        // Holds for both outcomes: a refused move must not touch the piles, and a legal one has
        // been undone.
        EXPECT_EQ(text(*state), before);
        state->release();
    }
}

// The capacity is the number of empty usable cells plus one. Ids 7 and 42 have cells 2 and 3
// empty, which gives 3; id 45 has both of its cells full, which gives 1. A column's movable count
// is the smaller of its top run and the capacity, so the five-card run of column 13 yields 3 or 1.
TEST(FreecellStateTest, MovableCountsFollowCellsAndRuns) {
    FakeGameContext context;
    struct Case {
        int id;
        int capacity;
        int run; // column 13's five-card run
    } cases[] = {{7, 3, 3}, {42, 3, 3}, {45, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        context.currentId = c.id;
        FreecellState* state = freecell_fixture::parse(kPosition);
        EXPECT_EQ(state->getCapacity(), c.capacity);
        EXPECT_EQ(state->getMovableCount(13), c.run);
        EXPECT_EQ(state->getMovableCount(0), 1);
        // An empty cell, a foundation and an empty column all offer nothing to move.
        EXPECT_EQ(state->getMovableCount(2), 0);
        EXPECT_EQ(state->getMovableCount(4), 0);
        EXPECT_EQ(state->getMovableCount(11), 0);
        // Qs 9h is no run, so only the 9h counts.
        EXPECT_EQ(state->getMovableCount(12), 1);
        state->release();
    }
}

// With cell 3 empty the capacity is 2, and 8c 7h may move together. Once the king sits there it is
// 1, so a movable count kept from before the move would be wrong, and so would one kept from
// before the undo.
TEST(FreecellStateTest, AMoveThatFillsTheLastCellShrinksTheNextRunAtOnce) {
    FakeGameContext context;
    context.currentId = 7;
    // One empty cell: two cards may move, until the king takes that cell.
    FreecellState* state = freecell_fixture::parse("0: 2c\n1: 2s\n2: 2h\n"
                                                   "12: Qs 9h\n13: Jh 8c 7h\n14: Qc Kh\n");
    EXPECT_EQ(state->getMovableCount(13), 2);
    ASSERT_TRUE(state->moveCards(14, 3, 1));
    EXPECT_EQ(state->getMovableCount(13), 1);
    // The 8c fits on the 9h, so only the lost capacity refuses this. The refused move must leave
    // no undo entry, or the undo below would not take back the king.
    EXPECT_FALSE(state->moveCards(13, 12, 2)) << text(*state);
    ASSERT_TRUE(state->undoLast());
    EXPECT_EQ(state->getMovableCount(13), 2);
    EXPECT_TRUE(state->moveCards(13, 12, 2));
    state->release();
}

// The moves come in a fixed order, by source, target and count, so a seeded random index picks the
// same move on each run.
std::vector<std::tuple<int, int, int>> legalMoves(const FreecellState& state) {
    std::vector<std::tuple<int, int, int>> moves;
    for (int from = 0; from < FreecellState::PILE_COUNT; ++from) {
        for (int to = 0; to < FreecellState::PILE_COUNT; ++to) {
            for (int n = 1; n <= 13; ++n) {
                if (state.canMove(from, to, n)) {
                    moves.emplace_back(from, to, n);
                }
            }
        }
    }
    return moves;
}

TEST(FreecellStateTest, EachUndoRestoresThePreviousPositionAndAllOfThemTheDeal) {
    FakeGameContext context;
    for (int id : {7, 42, 45}) {
        context.currentId = id;
        for (int seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(testing::Message() << "id " << id << " seed " << seed);
            // The context outlives each game, so a loss from an earlier seed would fail the check
            // after an undo.
            context.lost = false;
            FreecellState* state = freecell_fixture::deal(seed);
            std::string dealt = text(*state);
            std::mt19937 random(seed);
            for (int step = 0; step < 150; ++step) {
                auto moves = legalMoves(*state);
                if (moves.empty()) {
                    break;
                }
                auto move = moves[random() % moves.size()];
                std::string before = text(*state);
                ASSERT_TRUE(
                    state->moveCards(std::get<0>(move), std::get<1>(move), std::get<2>(move)));
                // Catches a card dropped or doubled at the very move that does it, rather than at
                // the end of the game.
                ASSERT_TRUE(freecell_fixture::holdsEveryCardOnce(*state));
                // On steps 0, 7, 14 and so on, the move is undone, compared and then made again,
                // so that the game goes on as if it had not been taken back.
                if (step % 7 == 0) {
                    ASSERT_TRUE(state->undoLast());
                    ASSERT_EQ(text(*state), before);
                    // Holds even when the move just undone had ended the game: taking it back must
                    // leave the game not lost.
                    EXPECT_FALSE(context.lost);
                    state->moveCards(std::get<0>(move), std::get<1>(move), std::get<2>(move));
                }
            }
            // Runs until undoLast reports an empty list, which must be exactly at the deal. A
            // further call must again return false and change nothing.
            while (state->undoLast()) {
            }
            EXPECT_EQ(text(*state), dealt);
            EXPECT_FALSE(state->undoLast());
            state->release();
        }
    }
}

TEST(FreecellStateTest, CloneCopiesPilesUndoAndCellRange) {
    FakeGameContext context;
    context.currentId = 45;
    FreecellState* state = freecell_fixture::parse(kPosition);
    // Puts an entry in the undo list before the clone is made, so that there is something to copy.
    // With both cells full a single card may still go to the empty column 11.
    state->moveCards(13, 11, 1);
    FreecellState* copy = static_cast<FreecellState*>(state->clone());
    EXPECT_EQ(text(*copy, true), text(*state, true));
    // The id 45 rules leave cells 0 and 1 usable, so the last usable index is 1, and the clone has
    // to carry it over.
    EXPECT_EQ(copy->m_lastUsableCell, 1);
    EXPECT_EQ(copy->getMovableCount(13), state->getMovableCount(13));
    // The static_cast above checks nothing at run time, so the class is asked for here.
    EXPECT_TRUE(copy->isInstanceOf("FreecellState"));
    copy->release();
    state->release();
}

} // namespace
