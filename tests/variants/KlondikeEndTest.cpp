// Klondike's end of game: won, lost when no move is left and no turn of the stock can bring one,
// lost when the clock runs out, and the waits for flying cards and changed positions.
#include "game/variants/KlondikeState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/KlondikeFixture.h"

#include <gtest/gtest.h>

namespace {

const char kCompleteFoundations[] = "2: Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n"
                                    "3: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n"
                                    "4: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh\n"
                                    "5: Ad 2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd Kd\n";

TEST(KlondikeEndTest, CompleteFoundationsWin) {
    FakeGameContext context;
    context.lost = true;
    KlondikeState* state = klondike_fixture::parse(kCompleteFoundations);
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.won);
    EXPECT_FALSE(context.lost);
    EXPECT_EQ(state->m_wins, 1);
    // Decided once: a won game is not judged again.
    EXPECT_FALSE(state->checkEndGame());
    EXPECT_EQ(state->m_wins, 1);
    state->release();
}

// Turns the stock once and asks the end test, as a click on the stock does.
bool turnAndCheck(KlondikeState* state) {
    EXPECT_TRUE(state->turnStock());
    return state->checkEndGame();
}

TEST(KlondikeEndTest, APlayableCardUnderTheDiscardsTopKeepsTheGameWhileTheDiscardMayTurnBack) {
    // The eight of clubs fits on the nine of hearts; the pass buries it under the two of
    // diamonds and empties the stock.
    const char position[] = "0: -2d -8c -3d\n6: 9h\n";
    struct Case {
        int deckTurnLimit;
        bool lost;
    } cases[] = {{-1, false}, {2, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deckTurnLimit);
        FakeGameContext context;
        KlondikeState* state = klondike_fixture::parse(position, 1, c.deckTurnLimit);
        EXPECT_FALSE(turnAndCheck(state));
        EXPECT_FALSE(turnAndCheck(state));
        ASSERT_NE(state->getMove(KlondikeState::DISCARD, 6), -1);
        EXPECT_EQ(turnAndCheck(state), c.lost);
        ASSERT_EQ(state->getPileSize(KlondikeState::STOCK), 0);
        EXPECT_FALSE(state->hasAnyMove());
        EXPECT_EQ(context.lost, c.lost);
        EXPECT_EQ(state->m_deadEnds, c.lost ? 1 : 0);
        state->release();
    }
}

TEST(KlondikeEndTest, APassWithoutAMoveSinceTheTurnBackLoses) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("1: 3d 2d\n6: 9h\n", 1, -1);
    state->m_moveFound = true;
    state->m_moveFoundSaved = true;
    EXPECT_FALSE(turnAndCheck(state)); // back, and the three of diamonds turned again
    EXPECT_TRUE(turnAndCheck(state));  // the two: the pass found nothing
    EXPECT_TRUE(context.lost);
    state->release();
}

TEST(KlondikeEndTest, OutOfMovesCases) {
    struct Case {
        const char* what;
        const char* position;
        int deckTurnLimit;
        int remainingReshuffles;
        bool lost;
    } cases[] = {
        {"stock and discard empty, no move", "6: 9h\n7: 9c\n", -1, 0, true},
        {"a move left", "6: 9h\n7: 8c\n", -1, 0, false},
        {"cards left in the stock", "0: -4d\n6: 9h\n", 1, 0, false},
        {"a reshuffle left holds off the loss", "6: 9h\n7: 9c\n", -1, 2, false},
        {"no reshuffles at all (-1) does not", "6: 9h\n7: 9c\n", -1, -1, true},
        {"a discard that may not turn back", "1: 4d\n6: 9h\n", 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGameContext context;
        context.remainingReshuffles = c.remainingReshuffles;
        KlondikeState* state = klondike_fixture::parse(c.position, 1, c.deckTurnLimit);
        EXPECT_EQ(state->checkEndGame(), c.lost);
        EXPECT_EQ(context.lost, c.lost);
        EXPECT_EQ(state->m_deadEnds, c.lost ? 1 : 0);
        state->release();
    }
}

TEST(KlondikeEndTest, AClockRunOutLosesWithMovesLeft) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("0: -4d\n6: 9h\n7: 8c\n");
    state->setClock(1);
    EXPECT_FALSE(state->checkEndGame());
    state->setClock(0);
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.lost);
    EXPECT_EQ(state->getClock(), -1);
    EXPECT_EQ(state->m_deadEnds, 0);
    state->release();
}

TEST(KlondikeEndTest, FlyingCardsPostARecheckAndAChangeIsConsumedOnce) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("6: 9h\n7: 9c\n");
    context.cardsMoving = true;
    EXPECT_FALSE(state->checkEndGame());
    ASSERT_EQ(context.posted.size(), 1u);
    EXPECT_EQ(context.posted[0].name, "Delay check for engame again");
    EXPECT_EQ(context.posted[0].delay, 4);
    EXPECT_FALSE(context.lost);
    // After an undo the change is noticed first, whether or not cards fly.
    state->m_changed = true;
    EXPECT_FALSE(state->checkEndGame());
    EXPECT_EQ(context.posted.size(), 1u);
    EXPECT_FALSE(state->m_changed);
    context.cardsMoving = false;
    EXPECT_TRUE(state->checkEndGame());
    // A lost game is not judged again.
    EXPECT_FALSE(state->checkEndGame());
    EXPECT_EQ(state->m_deadEnds, 1);
    state->release();
}

TEST(KlondikeEndTest, AMoveThatLeavesNothingToTurnOrPlayEndsTheGameAtOnce) {
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("6: 9h\n7: Tc 9d\n8: Ts\n");
    state->moveCards(6, 8, 0);
    EXPECT_TRUE(context.lost);
    EXPECT_EQ(state->m_deadEnds, 1);
    state->release();
}

TEST(KlondikeEndTest, TheMoveThatCompletesTheFoundationsWinsInsteadOfLosing) {
    FakeGameContext context;
    std::string position = kCompleteFoundations;
    position.replace(position.find(" Kd"), 3, "");
    position += "6: Kd\n";
    KlondikeState* state = klondike_fixture::parse(position);
    ASSERT_EQ(state->getMove(6, 5), 0);
    state->moveCards(6, 5, 0);
    EXPECT_FALSE(context.lost);
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.won);
    EXPECT_EQ(state->m_deadEnds, 0);
    state->release();
}

// A dead game is lost even though the move table still lists moves that change nothing: a King
// from the bottom of its column into an empty one, or a run taken off a card of the rank and
// colour of the card it goes onto. Such a move still counts when the card it uncovers could go
// to a foundation or lies face down.
TEST(KlondikeEndTest, MovesThatChangeNothingDoNotKeepADeadGameGoing) {
    struct Case {
        const char* what;
        const char* position;
        int from, to; // the move the table lists
        bool lost;
    } cases[] = {
        {"a run between two sevens of one colour", "6: 7c 6h\n7: 7s\n", 6, 7, true},
        {"a King from the bottom into an empty column", "6: Kh\n7: 9c\n", 6, 8, true},
        {"a King over a hidden card", "6: -3d Kh\n7: 9c\n", 6, 8, false},
        {"a run over a hidden card", "6: -3d 6h\n7: 7s\n", 6, 7, false},
        {"the uncovered seven goes up", "2: Ac 2c 3c 4c 5c 6c\n6: 7c 6h\n7: 7s\n", 6, 7, false},
        {"a run off a card of another rank", "6: 8d 6h\n7: 7s\n", 6, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGameContext context;
        KlondikeState* state = klondike_fixture::parse(c.position);
        EXPECT_NE(state->getMove(c.from, c.to), +KlondikeState::NO_MOVE) << "the table keeps it";
        EXPECT_EQ(state->checkEndGame(), c.lost);
        EXPECT_EQ(context.lost, c.lost);
        state->release();
    }
}

// The same in the double decker, and for a pass through the stock that offers only such moves.
TEST(KlondikeEndTest, APassOfMovesThatChangeNothingLosesOnceTheStockIsThrough) {
    {
        FakeGameContext context;
        context.currentId = 12;
        KlondikeState* state = klondike_fixture::parse("10: 7c 6h\n11: 7s\n12: Kd\n");
        EXPECT_TRUE(state->checkEndGame());
        EXPECT_TRUE(context.lost);
        state->release();
    }
    FakeGameContext context;
    KlondikeState* state = klondike_fixture::parse("1: 3d 2d\n6: 7c 6h\n7: 7s\n", 1, -1);
    state->m_moveFound = true;
    state->m_moveFoundSaved = true;
    EXPECT_FALSE(turnAndCheck(state)); // back, and the three of diamonds turned again
    EXPECT_TRUE(turnAndCheck(state));  // the two: the pass offered nothing that helps
    EXPECT_TRUE(context.lost);
    state->release();
}

} // namespace
