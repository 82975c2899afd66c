// Klondike's move table: which card may go where, over small positions in the notation.
#include "game/variants/KlondikeState.h"

#include "platform/kernel/kernel_testing.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/variants/KlondikeFixture.h"

#include <gtest/gtest.h>

namespace {

// These tests build small Klondike positions from text and ask the move table one question per
// position: which card of one pile, if any, may go onto another. Most are rows of a case table
// that expectMoves turns into a state and checks with getMove; the last two tests read the table's
// debug output and the search for a foundation move directly. The state is never handed the fake
// context, so a context has to exist, with its game id set, before a position is parsed.
struct MoveCase {
    const char* what;
    int currentId;
    const char* position;
    int from;
    int to;
    // Index in `from` of the lowest card that moves, -1 for no move.
    int entry;
};

// Runs the rows in order on one shared context, with a fresh state for each row. EXPECT rather
// than ASSERT lets the remaining rows run after a mismatch, and the trace names the row that
// failed.
void expectMoves(const MoveCase* cases, size_t count) {
    FakeGameContext context;
    for (size_t i = 0; i < count; ++i) {
        const MoveCase& c = cases[i];
        SCOPED_TRACE(c.what);
        // Set before parsing, because the parse already builds a table under the running id; the
        // double decker's rows need piles up to 18.
        context.currentId = c.currentId;
        KlondikeState* state = klondike_fixture::parse(c.position);
        state->setUpsideDown(c.currentId == 15);
        // parse built its table before the upside-down flag was set, so the table is built again
        // under the order that the row tests.
        state->buildMoveTable();
        EXPECT_EQ(state->getMove(c.from, c.to), c.entry) << klondike_fixture::text(*state);
        state->release();
    }
}

// The entry depends on the target as well as the source. In "-2c 8h 7s 6h" the face-down two is
// index 0, so a black nine takes the run from the eight (1), while a red eight takes it from the
// seven (2).
TEST(KlondikeMoveTableTest, TableauTakesTheOtherColourOneRankLower) {
    const MoveCase cases[] = {
        {"red six on black seven", 0, "6: 6h\n7: 7s\n", 6, 7, 0},
        {"black six on black seven", 0, "6: 6c\n7: 7s\n", 6, 7, -1},
        {"red five on black seven", 0, "6: 5h\n7: 7s\n", 6, 7, -1},
        {"red eight on black seven", 0, "6: 8d\n7: 7s\n", 6, 7, -1},
        {"a run moves from its first fitting card", 0, "6: -2c 8h 7s 6h\n7: 9c\n", 6, 7, 1},
        {"a run moves from inside the column", 0, "6: -2c 8h 7s 6h\n7: 8d\n", 6, 7, 2},
        {"a face-down card never moves", 0, "6: -6h 5c\n7: 7s\n", 6, 7, -1},
        {"a face-down top takes nothing", 0, "6: 6h\n7: 2c -7s\n", 6, 7, -1},
        {"a King goes to an empty column", 0, "6: -2c Kh Qs\n", 6, 8, 1},
        {"a Queen does not", 0, "6: -2c Qh\n", 6, 8, -1},
        {"the discard's top goes on a column", 0, "1: 4c 6h\n7: 7s\n", 1, 7, 1},
        {"the card under the discard's top stays", 0, "1: 6h 4c\n7: 7s\n", 1, 7, -1},
        {"the discard's King to an empty column", 0, "1: 4c Kd\n", 1, 9, 1},
        {"nothing leaves a foundation", 0, "2: Ac 2c\n7: 3h\n", 2, 7, -1},
        {"nothing goes onto the discard", 0, "1: 7s\n6: 6h\n", 6, 1, -1},
        {"nothing goes onto the stock", 0, "0: -7s\n6: 6h\n", 6, 0, -1},
        {"the stock's cards are not played", 0, "0: -Ac\n", 0, 2, -1},
    };
    // The function receives only a pointer, so the count has to be worked out here, where the
    // array's size is still known.
    expectMoves(cases, sizeof(cases) / sizeof(cases[0]));
}

// Piles 2 to 5 belong to clubs, spades, hearts and diamonds in that order, which is why the ace of
// hearts gets an entry for pile 4 and none for pile 2, although both are empty.
TEST(KlondikeMoveTableTest, FoundationsBuildUpBySuitFromTheAce) {
    const MoveCase cases[] = {
        {"an ace starts its suit's foundation", 0, "6: 5d Ah\n", 6, 4, 1},
        {"an ace goes nowhere else", 0, "6: 5d Ah\n", 6, 2, -1},
        {"a two follows its ace", 0, "2: Ac\n6: 2c\n", 6, 2, 0},
        {"a two of another suit does not", 0, "2: Ac\n6: 2s\n", 6, 2, -1},
        {"a three does not follow the ace", 0, "2: Ac\n6: 3c\n", 6, 2, -1},
        {"a two does not start a foundation", 0, "6: 2c\n", 6, 2, -1},
        {"only a top card goes up", 0, "6: Ac Qh\n", 6, 2, -1},
        {"the discard's top goes up", 0, "1: 9h Ad\n", 1, 5, 1},
        {"the King ends it", 0, "3: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs\n7: Ks\n", 7, 3, 0},
    };
    expectMoves(cases, sizeof(cases) / sizeof(cases[0]));
}

// Id 15 makes expectMoves turn the state upside down. Both directions flip: the six of hearts goes
// onto the five of spades, not the seven, and an empty column takes an ace instead of a King.
TEST(KlondikeMoveTableTest, ReverseOrderBuildsDownFromTheKingAndColumnsUpward) {
    const MoveCase cases[] = {
        {"a King starts a foundation", 15, "6: 5d Kh\n", 6, 4, 1},
        {"an ace does not", 15, "6: 5d Ah\n", 6, 4, -1},
        {"a Queen follows its King", 15, "2: Kc\n6: Qc\n", 6, 2, 0},
        {"a red six on a black five", 15, "6: 6h\n7: 5s\n", 6, 7, 0},
        {"not on a black seven", 15, "6: 6h\n7: 7s\n", 6, 7, -1},
        {"an ace goes to an empty column", 15, "6: -2c Ah\n", 6, 8, 1},
        {"a King does not", 15, "6: -2c Kh\n", 6, 8, -1},
    };
    expectMoves(cases, sizeof(cases) / sizeof(cases[0]));
}

// Hearts is suit 2, so its foundations are piles 4 and 8. Each pair of piles has its own entry, so
// one two can be listed for both aces at once; the same position therefore appears twice with
// different targets.
TEST(KlondikeMoveTableTest, TwoDecksOpenTheSecondFoundationOnceTheFirstHasBegun) {
    // Double decker: foundations 2..5 and 6..9 (suit s on 2 + s and 6 + s), columns 10..18.
    const MoveCase cases[] = {
        {"the first ace to the first foundation", 12, "10: Ah\n", 10, 4, 0},
        {"not yet to the second", 12, "10: Ah\n", 10, 8, -1},
        {"the second ace to the second foundation", 12, "4: Ah\n10: Ah\n", 10, 8, 0},
        {"a two goes on either ace", 12, "4: Ah\n8: Ah\n10: 2h\n", 10, 8, 0},
        {"the same two on the first", 12, "4: Ah\n8: Ah\n10: 2h\n", 10, 4, 0},
        {"columns reach 18", 12, "10: 6h\n18: 7c\n", 10, 18, 0},
    };
    expectMoves(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(KlondikeMoveTableTest, EveryEntryIsWrittenToTheDebugOutputInEveryMode) {
    FakeGameContext context;
    // Must be in place before the parse, whose table build writes the first lines compared below.
    kernel_testing::DebugCapture capture;
    KlondikeState* state = klondike_fixture::parse("1: Ad\n6: 6h\n7: 7s\n");
    EXPECT_EQ(capture.text(), " 1 5 = 0\n 6 7 = 0\n");
    context.debugMode = true;
    // Drops the lines of the first build, so that the next comparison sees the rebuild alone.
    capture.clear();
    state->buildMoveTable();
    // The debug mode adds the single-move trace before the table's lines.
    EXPECT_EQ(capture.text(), "Move available from 1 to 5 stack.\n"
                              "Move available from 6 to 7 stack.\n"
                              " 1 5 = 0\n 6 7 = 0\n");
    state->release();
}

// Three foundation moves are open here: the two of clubs from the discard and the aces from
// columns 6 and 9. The discard, pile 1, is the lowest source and is reported first.
TEST(KlondikeMoveTableTest, FirstFoundationMoveScansSourcesInOrder) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("1: 2c\n2: Ac\n6: Ah\n9: Ad\n");
    int from = -1;
    int to = -1;
    ASSERT_TRUE(state->findFoundationMove(from, to));
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    state->release();
    // With every foundation empty only an ace could go up, so neither top card has a move. The
    // variables still hold values from the first search, so only the return value is checked.
    state = klondike_fixture::parse("6: 5h\n7: 3c\n");
    EXPECT_FALSE(state->findFoundationMove(from, to));
    state->release();
}

} // namespace
