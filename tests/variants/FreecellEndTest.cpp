// Freecell's end of game: won, lost, not yet, and what holds the verdict back.
#include "game/variants/FreecellState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/FreecellFixture.h"

#include <gtest/gtest.h>

namespace {

using freecell_fixture::text;

// Foundations 4 to 7 take clubs, spades, hearts and diamonds, so moving Kd from column 12 to pile
// 7 is the one step left to 52 cards up.
const char kAllButOneKing[] = "4: Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n"
                              "5: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n"
                              "6: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh\n"
                              "7: Ad 2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd\n"
                              "12: Kd\n";

// Every cell full, every column blocked: nothing goes up and nothing builds.
const char kBlocked[] = "0: 2c\n1: 2s\n2: 2h\n3: 2d\n"
                        "8: 5c\n9: 5s\n10: 5h\n11: 5d\n12: 9c\n13: 9s\n14: 9h\n15: 9d\n";

// The win has to come out of the move itself: nothing between moveCards and the checks on the
// context calls checkEndGame. Asking again returns false although the game is won, so a false from
// checkEndGame does not mean that play goes on.
TEST(FreecellEndTest, TheLastKingWinsOnce) {
    FakeGameContext context;
    // The id goes in before parse, because parse works out the usable cells and the movable counts
    // for the position.
    context.currentId = 7;
    FreecellState* state = freecell_fixture::parse(kAllButOneKing);
    EXPECT_FALSE(state->isWon());
    ASSERT_TRUE(state->moveCards(12, 7, 1));
    EXPECT_TRUE(state->isWon());
    EXPECT_TRUE(context.won);
    EXPECT_FALSE(context.lost);
    EXPECT_EQ(state->m_wins, 1);
    // Asked again, the decided game is not counted twice.
    EXPECT_FALSE(state->checkEndGame());
    EXPECT_EQ(state->m_wins, 1);
    state->release();
}

// The rows are mostly kBlocked with a card or two changed, so that a single way out decides the
// verdict. With 6h on column 14, for example, 5c or 5s can build on it. In the first kings-only
// row Kh can go to empty column 15, and the 8d it uncovers then fits on 9c or 9s; with Qh in its
// place nothing may enter that column and the game is lost.
TEST(FreecellEndTest, VerdictTable) {
    FakeGameContext context;
    struct Case {
        int id;
        const char* position;
        bool over;
        bool lost;
        const char* what;
    } cases[] = {
        {7, kBlocked, true, true, "no move anywhere"},
        {7,
         "0: 2c\n1: 2s\n2: 2h\n3: 2d\n8: 5c\n9: 5s\n10: 5h\n11: 5d\n12: 9c\n13: 9s\n14: 6h\n15: "
         "9d\n",
         false, false, "a card builds on another column"},
        {7,
         "0: 2c\n1: 2s\n2: 2h\n8: 5c\n9: 5s\n10: 5h\n11: 5d\n12: 9c\n13: 9s\n14: 9h\n15: Kd 9d\n",
         false, false, "an empty free cell"},
        {7,
         "0: 2c\n1: 2s\n2: 2h\n3: 2d\n8: 5c\n9: 5s\n10: 5h\n11: 5d\n12: 9c\n13: 9s\n14: Ad\n15: "
         "9d\n",
         false, false, "an ace goes up"},
        {7, "0: 2c\n1: 2s\n2: 2h\n3: 2d\n8: 5c\n9: 5s\n10: 5h\n11: 5d\n12: 9c\n13: 9s\n14: 9h\n",
         false, false, "a free cell's card can go to the empty column"},
        {42,
         "0: 2c\n1: 2s\n2: 2h\n3: 2d\n8: 5c\n9: 5s\n10: 5h\n11: 5d\n12: 9c\n13: 9s\n14: 8d Kh\n",
         false, false, "kings only: a king can leave a card behind for the empty column"},
        {42,
         "0: 2c\n1: 2s\n2: 2h\n3: 2d\n8: 5c\n9: 5s\n10: 5h\n11: 5d\n12: 9c\n13: 9s\n14: 8d Qh\n",
         true, true, "kings only: a queen has nowhere to go"},
        {45, "0: 2c\n1: 2s\n8: 5c\n9: 5s\n10: 5h\n11: 5d\n12: 9c\n13: 9s\n14: 9h\n15: 9d\n", true,
         true, "two cells, both full"},
    };
    // The context outlives a row, so the lost flag is cleared before the next position is judged,
    // and the id is set before parse reads the position under it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.currentId = c.id;
        context.lost = false;
        FreecellState* state = freecell_fixture::parse(c.position);
        EXPECT_EQ(state->checkEndGame(), c.over) << text(*state);
        EXPECT_EQ(context.lost, c.lost);
        EXPECT_FALSE(context.won);
        state->release();
    }
}

// One blocked position goes through all the holds in turn. Each hold is lifted before the next is
// tried, so a false answer can be put down to that hold alone, and the loss comes once none is
// left.
TEST(FreecellEndTest, WhatHoldsTheVerdictBackOrForcesIt) {
    FakeGameContext context;
    context.currentId = 41;
    FreecellState* state = freecell_fixture::parse(kBlocked);

    // Cards still in motion put the question off: the check answers false and posts an event to
    // have it asked again.
    context.cardsMoving = true;
    EXPECT_FALSE(state->checkEndGame());
    ASSERT_EQ(context.posted.size(), 1u);
    EXPECT_EQ(context.posted[0].name, "Delay check for engame again");
    EXPECT_EQ(context.posted[0].delay, 4);
    context.cardsMoving = false;

    // Right after an undo the first check only takes note of the change.
    state->m_changed = true;
    EXPECT_FALSE(state->checkEndGame());
    // The check clears the flag itself; left set, it would hold back the following checks too.
    EXPECT_FALSE(state->m_changed);

    // One reshuffle left is enough to keep a blocked game open, while -1 leaves nothing to wait
    // for.
    context.remainingReshuffles = 1;
    EXPECT_FALSE(state->checkEndGame());
    context.remainingReshuffles = -1;
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.lost);
    state->release();

    // The clock at 0 ends a game that still has moves.
    context.lost = false;
    FreecellState* timed = freecell_fixture::deal(3);
    timed->setClock(0);
    EXPECT_TRUE(timed->checkEndGame());
    EXPECT_TRUE(context.lost);
    // The expired clock does not stay at 0 after the verdict but is set to -1.
    EXPECT_EQ(timed->getClock(), -1);
    timed->release();
}

// Cell 3 is the last empty one. Moving 9d into it uncovers Jd, which finds no black queen and
// offers a place to no black ten, so the move itself loses the game. Undoing it must clear the
// flag in the context as well as put the card back.
TEST(FreecellEndTest, UndoTakesBackTheLoss) {
    FakeGameContext context;
    context.currentId = 7;
    FreecellState* state = freecell_fixture::parse("0: 2c\n1: 2s\n2: 2h\n8: 5c\n9: 5s\n10: 5h\n"
                                                   "11: 5d\n12: 9c\n13: 9s\n14: 9h\n15: Jd 9d\n");
    ASSERT_TRUE(state->moveCards(15, 3, 1));
    EXPECT_TRUE(context.lost) << text(*state);
    ASSERT_TRUE(state->undoLast());
    EXPECT_FALSE(context.lost);
    state->release();
}

} // namespace
