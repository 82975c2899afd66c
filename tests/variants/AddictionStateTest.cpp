// Addiction's rules over small grids and seeded deals: the deal and its gaps, the move rule,
// undo, the reshuffle that keeps the rows' leading runs, the end test and the saved game.
#include "game/variants/AddictionState.h"

#include "game/shell/PositionText.h"
#include "game/shell/SavedGameRecord.h"
#include "tests/shell/FakeGameContext.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These tests drive the rules without a table. A position comes either from card text through
// grid() or from a seeded deal through dealt(). Positions are compared as strings made by text(),
// and holdsTheDeckWithFourGaps() checks the rule that deals, moves and reshuffles have to keep.
// Wins, losses and remaining reshuffles pass through a FakeGameContext, which each test creates
// before its first state. States, clones and saved records are reference counted, so whoever makes
// one releases it.
typedef AddictionState A;

// Four rows of thirteen cells, "." for a gap; the caller keeps the reference.
A* grid(const std::vector<std::string>& rows) {
    A* state = new A();
    for (int row = 0; row < A::ROWS && row < static_cast<int>(rows.size()); ++row) {
        std::istringstream words(rows[row]);
        std::string word;
        for (int column = 0; column < A::COLUMNS && words >> word; ++column) {
            if (word != ".") {
                int card = PositionText::cardValue(word);
                EXPECT_GE(card, 0) << word;
                state->appendCard(row * A::COLUMNS + column, card, card);
            }
        }
    }
    // The cards are laid one by one rather than dealt, and a test may read the moveable cells
    // before it makes any move, so the list is computed here.
    state->findMoveableCards();
    return state;
}

// Two positions give the same string only when their cells match one by one. The undo history is
// not part of it and has to be compared separately.
std::string text(const A& state) {
    std::string out;
    for (int cell = 0; cell < A::CELL_COUNT; ++cell) {
        out += state.isEmpty(cell) ? "." : PositionText::cardName(state.cardAt(cell));
        out += cell % A::COLUMNS == A::COLUMNS - 1 ? "\n" : " ";
    }
    return out;
}

// newDeck fixes the card order from the seed and newDeal lays it out, so the order of the two
// calls matters. The caller keeps the reference.
A* dealt(int seed) {
    A* state = new A();
    state->newDeck(5, seed);
    state->newDeal();
    return state;
}

// Every card but the aces exactly once, each face up; exactly four gaps.
::testing::AssertionResult holdsTheDeckWithFourGaps(const A& state) {
    int counts[52] = {0};
    int gaps = 0;
    for (int cell = 0; cell < A::CELL_COUNT; ++cell) {
        if (state.isEmpty(cell)) {
            ++gaps;
            continue;
        }
        if (state.getPileSize(cell) != 1 || state.getShownValue(cell, 0) != state.cardAt(cell))
            return ::testing::AssertionFailure() << "cell " << cell << " is not one face-up card";
        ++counts[state.cardAt(cell)];
    }
    for (int card = 0; card < 52; ++card) {
        // Cards are numbered suit * 13 + rank with the ace as rank 0, so 0, 13, 26 and 39 must be
        // counted zero times and the others once. A duplicate shows as 2, a lost card as 0.
        if (counts[card] != (card % 13 == 0 ? 0 : 1))
            return ::testing::AssertionFailure()
                   << PositionText::cardName(card) << " lies " << counts[card] << " times\n"
                   << text(state);
    }
    if (gaps != 4)
        return ::testing::AssertionFailure() << gaps << " gaps\n" << text(state);
    return ::testing::AssertionSuccess();
}

// With the aces gone a suit has twelve cards, so a finished row runs from the two to the King and
// its gap is in the last column.
const std::vector<std::string> kDone = {
    "2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc .", "2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks .",
    "2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh .", "2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd Kd ."};

TEST(AddictionStateTest, DealLeavesFourGapsWhereTheAcesWere) {
    FakeGameContext context;
    context.currentId = 5;
    for (int seed : {4, 88, 1234}) {
        SCOPED_TRACE(seed);
        A* state = dealt(seed);
        EXPECT_TRUE(holdsTheDeckWithFourGaps(*state));
        // Fatal on purpose: the loop below indexes four entries.
        ASSERT_EQ(state->getRemovedAceCells().size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            int cell = state->getRemovedAceCells()[i];
            EXPECT_TRUE(state->isEmpty(cell));
            // The deck still holds the full order of the deal, aces included, and its index
            // matches the cell number, so the deck tells what lay in a gap.
            EXPECT_EQ(state->m_deck->savedCardAt(cell) % 13, 0) << "an ace was dealt there";
        }
        EXPECT_EQ(state->getUndoCount(), 0);
        std::string first = text(*state);
        // No newDeck comes before this, so the second deal has to reuse the stored order.
        state->newDeal();
        EXPECT_EQ(text(*state), first) << "the same deal again";
        state->release();
    }
}

TEST(AddictionStateTest, ACardMovesToTheFirstGapAfterItsPredecessor) {
    FakeGameContext context;
    // from and target are cell numbers. In the first case 7h lies in cell 3, and cell 2 is a gap
    // with 6h on its left, so the target is 2. In the first-column case cells 13, 26 and 39 are
    // all empty and the two of clubs must choose 13, the lowest.
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int from;
        int target;
    } cases[] = {
        {"one rank up, same suit", {"5h 6h . 7h"}, 3, 2},
        {"not another suit", {"5h 6h . 7s"}, 3, A::NO_TARGET},
        {"not two ranks up", {"5h 6h . 8h"}, 3, A::NO_TARGET},
        {"a King blocks the gap after it", {"Qs Ks . 2d"}, 3, 13},
        {"no card goes after a King, not even the next suit's two", {"Qs Ks . 2d"}, 2,
         A::NO_TARGET},
        {"a two takes the first empty first-column cell", {"5h 2c", ". 4s", ". 3d"}, 1, 13},
        {"a first-column gap takes nothing but a two", {"5h 3c", ". 4s"}, 1, A::NO_TARGET},
        {"a gap after a gap takes nothing", {"5h . . 7h"}, 3, A::NO_TARGET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A* state = grid(c.rows);
        std::string before = text(*state);
        // With false the call only reports the target. The moveable list and the card are read
        // after it and must still describe the untouched position.
        EXPECT_EQ(state->tryMoveCard(c.from, false), c.target);
        bool listed = false;
        for (int cell : state->getMoveableCells())
            listed = listed || cell == c.from;
        EXPECT_EQ(listed, c.target != A::NO_TARGET);
        // Read before the real move, which empties this cell.
        int card = state->cardAt(c.from);
        EXPECT_EQ(state->tryMoveCard(c.from, true), c.target);
        // A refused move leaves nothing to undo, so only a successful one is taken back. Both
        // paths must end at the starting text.
        if (c.target != A::NO_TARGET) {
            EXPECT_EQ(state->cardAt(c.target), card);
            EXPECT_TRUE(state->isEmpty(c.from));
            ASSERT_TRUE(state->undoLastMove());
        }
        EXPECT_EQ(text(*state), before);
        state->release();
    }
}

TEST(AddictionStateTest, ReshuffleKeepsTheLeadingRunsAndDealsNewGaps) {
    FakeGameContext context;
    // Row 0 starts with a run of clubs, row 2 with the two of spades: those cells stay.
    std::vector<std::string> rows = {
        "2c 3c 4c 5h 6c 7c 8c 9c Tc Jc Qc Kc .", "2h 3h 4h 5c 6h 7h 8h 9h Th Jh Qh Kh .",
        "2s 9d 4s 5s 6s 7s 8s 9s Ts Js Qs Ks .", "2d 3d 4d 5d 6d 7d 8d 3s Td Jd Qd Kd ."};
    A* position = grid(rows);
    // Puts one record in the undo history, so that the count of zero after the reshuffle shows
    // that the history was cleared.
    position->recordMove(0, 1, 1, true);
    // The terms are the runs of rows 0 to 3. Row 0 stops at 5h, so its later clubs do not count
    // although they lie in their final columns; row 3 stops at 3s after seven diamonds.
    EXPECT_EQ(position->markInPlace(), 3 + 3 + 1 + 7);
    util::Random random;
    random.setSeed(9);
    ASSERT_TRUE(position->redealShuffle(random));
    EXPECT_TRUE(holdsTheDeckWithFourGaps(*position));
    const int keptCells[] = {0, 1, 2, 13, 14, 15, 26, 39, 40, 41, 42, 43, 44, 45};
    for (int cell : keptCells) {
        // Each card takes two characters and a space, so a column starts at column * 3. Cell 41 is
        // row 3, column 2, offset 6, which reads 4d. The one-character gap does no harm because it
        // ends its row.
        EXPECT_EQ(position->cardAt(cell), PositionText::cardValue(
                                              std::string(rows[cell / 13], (cell % 13) * 3, 2)))
            << "cell " << cell;
    }
    EXPECT_EQ(position->getUndoCount(), 0);
    // The position was built without a deal, so these four cells come from the reshuffle.
    EXPECT_EQ(position->getRemovedAceCells().size(), 4u);
    position->release();
}

TEST(AddictionStateTest, EndTestWinsLosesOrWaits) {
    // Nothing fits here: one gap follows a King, the gaps after 5d and 3h want 6d and 4h, which
    // are absent, and the empty first cells of rows 2 and 3 want a two.
    const std::vector<std::string> stuck = {"Kc . 5d", "3h"};
    const std::vector<std::string> movable = {"5h 6h . 7h"};
    // The gap in cell 12 follows 2c and so takes 3c from cell 0. A move is left, and the game goes
    // on even with no reshuffle.
    const std::vector<std::string> notFromTwo = {
        "3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc 2c .", "2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks .",
        "2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh .", "2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd Kd ."};
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int reshuffles;
        // -1 keeps the clock out of the decision, 0 means that the time is up.
        int clock;
        bool over;
        bool won;
        bool lost;
    } cases[] = {
        {"four finished rows win with reshuffles left", kDone, 2, -1, true, true, false},
        {"a row that does not start with a two is never done", notFromTwo, 0, -1, false, false,
         false},
        {"stuck with no reshuffle left is lost", stuck, 0, -1, true, false, true},
        {"stuck with none configured is lost", stuck, -1, -1, true, false, true},
        {"stuck with a reshuffle left goes on", stuck, 1, -1, false, false, false},
        {"a move left goes on", movable, 0, -1, false, false, false},
        {"the clock at zero loses once no reshuffle is left", movable, 0, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since a won or lost flag left by one case would spoil the next.
        FakeGameContext context;
        context.currentId = 35;
        context.remainingReshuffles = c.reshuffles;
        A* state = grid(c.rows);
        state->setClock(c.clock);
        // This call decides the game and reports it to the context, so it has to come before the
        // flags are read.
        EXPECT_EQ(state->checkEndGame(), c.over);
        EXPECT_EQ(context.won, c.won);
        EXPECT_EQ(context.lost, c.lost);
        EXPECT_EQ(state->isComplete(), c.won);
        state->release();
    }
}

// Random play over seeded deals with reshuffles: the deck stays whole with four gaps, an undo
// gives back the position before the move, a saved game reads back equal, and a game called
// lost has no card that can move.
TEST(AddictionStateTest, RandomPlayKeepsTheDeckUndoesAndSaves) {
    FakeGameContext context;
    context.currentId = 5;
    // The standard fixes the output of mt19937 for a given seed, and the picks use a plain
    // remainder, so a failing game can be repeated.
    std::mt19937 pick(3);
    for (int game = 0; game < 60; ++game) {
        context.lost = false;
        context.won = false;
        context.remainingReshuffles = 3;
        A* state = dealt(500 + game);
        state->setRedealSeed(game + 1);
        // The step limit ends games that are neither won nor lost within 300 steps.
        for (int step = 0; step < 300 && !context.lost && !context.won; ++step) {
            const std::vector<int>& moveable = state->getMoveableCells();
            if (moveable.empty()) {
                if (context.remainingReshuffles > 0) {
                    // The test keeps the count itself. It must drop before checkEndGame below,
                    // which treats a stuck position as lost only when no reshuffle is left.
                    --context.remainingReshuffles;
                    ASSERT_TRUE(state->redealShuffle());
                    ASSERT_TRUE(holdsTheDeckWithFourGaps(*state));
                }
                state->checkEndGame();
                continue;
            }
            std::string before = text(*state);
            // The cell number is copied out before the move, because the list behind the reference
            // belongs to the state and changes with the position.
            int from = moveable[pick() % moveable.size()];
            ASSERT_NE(state->tryMoveCard(from, true), A::NO_TARGET);
            ASSERT_TRUE(holdsTheDeckWithFourGaps(*state));
            if (step % 5 == 0) {
                // The undo is tried on a clone, which carries the history along, so the game
                // itself plays on from the moved position.
                A* copy = static_cast<A*>(state->clone());
                copy->undoLastMove();
                EXPECT_EQ(text(*copy), before);
                copy->release();
                // Makes sure that work on the clone cannot end the loop for the real game.
                context.lost = false;
            }
            if (step == 10) {
                lang::ByteArray* record = SavedGameRecord::write(state, state->getFormat());
                A* loaded = new A();
                SavedGameRecord::CommonBlock common;
                ASSERT_TRUE(SavedGameRecord::read(record->data, record->length, loaded,
                                                  loaded->getFormat(), 5, &common));
                EXPECT_EQ(text(*loaded), text(*state));
                EXPECT_EQ(loaded->getUndoCount(), state->getUndoCount());
                record->release();
                loaded->release();
            }
            state->checkEndGame();
        }
        if (context.lost) {
            // A loss may be declared only when neither a card nor a reshuffle helps; no clock is
            // set in these games.
            EXPECT_FALSE(state->hasMove()) << text(*state);
        }
        state->release();
    }
}

} // namespace

namespace {

// A same-deal snapshot read back from its saved record lost the list of the aces the deal took
// out, so the table showed no aces leaving when that deal was played again.
TEST(AddictionStateTest, ASavedDealRecallsWhereItsAcesLay) {
    FakeGameContext context;
    context.currentId = 5;
    for (int seed : {9, 77, 4321}) {
        SCOPED_TRACE(seed);
        A* state = dealt(seed);
        lang::ByteArray* record = SavedGameRecord::write(state, state->getFormat());
        A* loaded = new A();
        SavedGameRecord::CommonBlock common;
        ASSERT_TRUE(SavedGameRecord::read(record->data, record->length, loaded,
                                          loaded->getFormat(), 5, &common));
        // The record does not carry the list, so it is empty after reading until recallRemovedAces
        // rebuilds it.
        EXPECT_TRUE(loaded->getRemovedAces().empty());
        loaded->recallRemovedAces();
        // Comparing whole lists checks the order as well as the contents, and the order is that in
        // which the aces leave the table.
        EXPECT_EQ(loaded->getRemovedAceCells(), state->getRemovedAceCells());
        EXPECT_EQ(loaded->getRemovedAces(), state->getRemovedAces());
        record->release();
        loaded->release();
        state->release();
    }
}

} // namespace
