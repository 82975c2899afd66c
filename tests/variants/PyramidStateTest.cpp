// Pyramid's deal, cover relation, pairs, stock turns, undo, face-down turning and end test over
// small positions and seeded deals.
#include "game/variants/PyramidState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/PyramidFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pyramid_fixture::text;

// Every place holds a card (place p the card p - 4, all face up) but the listed ones.
PyramidState* pyramidWithout(const std::vector<int>& emptyPlaces) {
    // Empty places are left out of the text. The stock and the discard piles get no line either,
    // so only the pyramid matters in these positions.
    std::string position;
    for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE; ++pile) {
        bool empty = false;
        for (int e : emptyPlaces) {
            empty = empty || e == pile;
        }
        if (!empty) {
            position += std::to_string(pile) + ": " + PositionText::cardName(pile - 4) + "\n";
        }
    }
    return pyramid_fixture::parse(position);
}

// The pair or King that the move table offers first, or false.
bool firstMove(const PyramidState& state, int& a, int& b) {
    // The results are written through a and b even when nothing is found, and both then stand at
    // PILE_COUNT, so the return value must be checked first. The lowest a wins, which makes a the
    // lower pile of a pair.
    for (a = 0; a < PyramidState::PILE_COUNT; ++a) {
        for (b = 0; b < PyramidState::PILE_COUNT; ++b) {
            if (state.getMove(a, b) == PyramidState::MOVE) {
                return true;
            }
        }
    }
    return false;
}

// A failed ASSERT leaves only this helper; the calling test records the failure and goes on.
void play(PyramidState& state, int a, int b) {
    ASSERT_TRUE(a == b ? state.removeKing(a) : state.removePair(a, b)) << text(state);
}

// The saved deck is dealt in order: cards 0 to 27 to places 4 to 31, then 28 to 51 to the stock
// from the bottom, so card 51 is the first one turned. In game 27 only the bottom row, places 25
// to 31, starts face up.
TEST(PyramidStateTest, DealFillsThePyramidThenTheStock) {
    FakeGameContext context;
    struct Case {
        int currentId;
        int firstFaceUpPlace;
    } cases[] = {{3, 4}, {24, 4}, {26, 4}, {27, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentId);
        context.currentId = c.currentId;
        PyramidState* state = pyramid_fixture::deal(17);
        const SolitaireDeck* deck = state->m_deck;
        // One counter for each card; all must end at 1, which catches a doubled card and a lost
        // one alike.
        std::vector<int> seen(52, 0);
        for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE; ++pile) {
            ASSERT_EQ(state->getPileSize(pile), 1);
            int card = state->getCard(pile, 0);
            EXPECT_EQ(card, deck->savedCardAt(pile - 4));
            EXPECT_EQ(state->getShownValue(pile, 0), pile >= c.firstFaceUpPlace ? card : -1);
            ++seen[card];
        }
        ASSERT_EQ(state->getPileSize(PyramidState::STOCK), 24);
        for (int i = 0; i < 24; ++i) {
            int card = state->getCard(PyramidState::STOCK, i);
            EXPECT_EQ(card, deck->savedCardAt(28 + i));
            EXPECT_EQ(state->getShownValue(PyramidState::STOCK, i), -1);
            ++seen[card];
        }
        for (int pile = PyramidState::FIRST_DISCARD; pile <= PyramidState::LAST_DISCARD; ++pile) {
            EXPECT_EQ(state->getPileSize(pile), 0);
        }
        EXPECT_EQ(seen, std::vector<int>(52, 1));
        EXPECT_EQ(state->getUndoCount(), 0);
        EXPECT_TRUE(state->isWhole());
        state->release();
    }
}

// The numbers are piles, so the first place is 4. In the normal pyramid 4 lies under 5 and 6, and
// 19, the first of the sixth row, under 25 and 26. Upside down the first row is 4 to 10: place 4
// lies under 11 alone, 5 under 11 and 12, and 25, the last of its row, under 28 alone.
TEST(PyramidStateTest, ExposureFollowsTheCoverRelationOfTheRunningGame) {
    FakeGameContext context;
    struct Case {
        int currentId;
        std::vector<int> empty;
        int pile;
        bool exposed;
    } cases[] = {
        {3, {}, 4, false},
        {3, {5}, 4, false},
        {3, {5, 6}, 4, true},
        {3, {}, 25, true},
        {3, {}, 31, true},
        {3, {31}, 31, false}, // an empty bottom place
        {3, {25}, 19, false},
        {3, {25, 26}, 19, true},
        {3, {23, 24}, 18, true},
        {26, {}, 4, false},
        {26, {11}, 4, true},
        {26, {11}, 5, false},
        {26, {11, 12}, 5, true},
        {26, {}, 31, true},
        {26, {31}, 31, true}, // nothing ever covers the bottom of the upside-down pyramid
        {26, {}, 25, false},
        {26, {28}, 25, true},
        {26, {29}, 27, false},
        {26, {29, 30}, 27, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.currentId << " place " << c.pile);
        // The id has to be in place before the position is built, because the same places have
        // other covers in another game.
        context.currentId = c.currentId;
        PyramidState* state = pyramidWithout(c.empty);
        EXPECT_EQ(state->isExposed(c.pile), c.exposed);
        state->release();
    }
    // The loop ends on the upside-down game, so the normal one is set again. The stock is never
    // exposed, whatever it holds, and a discard pile is exposed only while it has a card.
    context.currentId = 3;
    PyramidState* state = pyramid_fixture::parse("0: -Kc -Kd\n2: 5h\n");
    EXPECT_FALSE(state->isExposed(PyramidState::STOCK));
    EXPECT_FALSE(state->isExposed(1));
    EXPECT_TRUE(state->isExposed(2));
    state->release();
}

// Each case checks the table, the removal, its record and its undo together, so the table cannot
// offer a move that the removal refuses, or the reverse.
TEST(PyramidStateTest, PairsAddUpToThirteenAndKingsGoAlone) {
    FakeGameContext context;
    struct Case {
        const char* position;
        int first;
        int second; // equal to first for a King
        bool legal;
    } cases[] = {
        {"25: 6c\n26: 7h\n", 25, 26, true},
        {"25: 5c\n26: 5h\n", 25, 26, false},
        {"2: Qh\n30: Ac\n", 2, 30, true},
        {"1: Jd\n3: 2s\n", 1, 3, true},
        {"25: Tc\n26: 3h\n", 26, 25, true},
        {"19: 6c\n25: 7h\n26: 2c\n", 19, 25, false}, // 19 lies under 25
        {"25: -6c\n26: 7h\n", 25, 26, false},         // a face-down card takes no part
        {"0: 6c\n26: 7h\n", 0, 26, false},            // nor does the stock
        {"31: Kd\n", 31, 31, true},
        {"3: Ks\n", 3, 3, true},
        {"24: Ks\n30: 2c\n31: 3c\n", 24, 24, false}, // a covered King stays
        {"25: Qc\n", 25, 25, false},
        {"25: Kc\n26: Ac\n", 25, 26, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        PyramidState* state = pyramid_fixture::parse(c.position);
        bool king = c.first == c.second;
        EXPECT_EQ(state->getMove(c.first, c.second) == PyramidState::MOVE, c.legal);
        if (!king) {
            // The table must read the same from both piles, whichever of them is picked first.
            EXPECT_EQ(state->getMove(c.second, c.first), state->getMove(c.first, c.second));
        }
        std::string before = text(*state);
        int firstSize = state->getPileSize(c.first);
        bool removed = king ? state->removeKing(c.first) : state->removePair(c.first, c.second);
        EXPECT_EQ(removed, c.legal);
        // A refused removal must leave the position as it was and add no record, or a later undo
        // would take back a move that was never made.
        if (!removed) {
            EXPECT_EQ(text(*state), before);
            EXPECT_EQ(state->getUndoCount(), 0);
        } else {
            EXPECT_EQ(state->getPileSize(c.first), firstSize - 1);
            ASSERT_EQ(state->getUndoCount(), 1);
            // For 6c on 25 and 7h on 26 the record has from 25, to 26 and flag 0, the index the
            // first card had in its pile. A King has no second pile and no second card, so both of
            // those fields are -1.
            const Undo* record = state->getUndo(0);
            EXPECT_EQ(record->m_from, c.first);
            EXPECT_EQ(record->m_to, king ? -1 : c.second);
            EXPECT_EQ(record->m_flag, firstSize - 1);
            EXPECT_EQ(record->m_extra == -1, king);
            ASSERT_TRUE(state->undoLast());
            EXPECT_EQ(text(*state), before);
        }
        state->release();
    }
}

// 6d makes 13 with either seven, so piles 25 and 26 both match pile 1. 9c and 8c would need a four
// and a five, which are not there. Each pair appears in both orders, while the King appears once,
// as pile 2 with itself.
TEST(PyramidStateTest, TheMoveTableNamesEveryPairBothWaysAndTracesIt) {
    FakeGameContext context;
    PyramidState* state = pyramid_fixture::parse("1: 6d\n2: Ks\n25: 7c\n26: 7h\n27: 9c\n28: 8c\n");
    std::vector<std::vector<int>> moves;
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            if (state->getMove(a, b) != PyramidState::NO_MOVE) {
                EXPECT_EQ(state->getMove(a, b), PyramidState::MOVE);
                moves.push_back({a, b});
            }
        }
    }
    std::vector<std::vector<int>> expected = {{1, 25}, {1, 26}, {2, 2}, {25, 1}, {26, 1}};
    EXPECT_EQ(moves, expected);
    EXPECT_TRUE(state->isMoveAvailable());
    state->release();

    // 7 and 9 make 16, and with no stock or King nothing else is open.
    state = pyramid_fixture::parse("25: 7c\n26: 9h\n");
    EXPECT_FALSE(state->isMoveAvailable());
    state->release();
}

// 24 cards at three a turn last exactly eight turns, and each turn adds one card to each discard
// pile. Entry n of positions is the text after n turns, so undoing turn 8 has to give entry 7, and
// so on back to the deal.
TEST(PyramidStateTest, EightStockTurnsServeTheThreeDiscardPilesAndUndoInOrder) {
    FakeGameContext context;
    context.currentId = 3;
    PyramidState* state = pyramid_fixture::deal(5);
    std::vector<std::string> positions = {text(*state)};
    for (int turn = 1; turn <= 8; ++turn) {
        // The top has to be read before the turn, which takes it off the stock.
        int top = state->getCard(PyramidState::STOCK, state->getPileSize(PyramidState::STOCK) - 1);
        ASSERT_TRUE(state->turnStock());
        EXPECT_EQ(state->getPileSize(PyramidState::STOCK), 24 - 3 * turn);
        for (int pile = 1; pile <= 3; ++pile) {
            ASSERT_EQ(state->getPileSize(pile), turn);
            EXPECT_EQ(state->getVisibleTop(pile), state->getCard(pile, turn - 1));
        }
        EXPECT_EQ(state->getCard(1, turn - 1), top); // the stock's top goes to the first pile
        const Undo* record = state->getUndo(turn - 1);
        // A stock turn is recorded with all six fields at -1. That sets it apart from a removal,
        // whose from field is a pile number.
        for (int v : {record->m_from, record->m_to, record->m_count, record->m_extra,
                      record->m_flag, record->m_sixth}) {
            EXPECT_EQ(v, -1);
        }
        positions.push_back(text(*state));
    }
    // A turn of the empty stock fails and leaves no record, so the count stays at eight; a ninth
    // undo fails in the same way.
    EXPECT_FALSE(state->turnStock());
    EXPECT_EQ(state->getUndoCount(), 8);
    for (int turn = 8; turn >= 1; --turn) {
        ASSERT_TRUE(state->undoLast());
        EXPECT_EQ(text(*state), positions[turn - 1]);
    }
    EXPECT_FALSE(state->undoLast());
    state->release();
}

// A replayed deal is a clone of the deal as dealt, which used to lose layout value A: the undo
// of a stock turn then left discard pile 3's card behind and the stock one card short.
TEST(PyramidStateTest, AStockTurnOfAReplayedDealUndoesWhole) {
    FakeGameContext context;
    PyramidState* dealt = pyramid_fixture::deal(9);
    // The value is zeroed before the clone is made, so the clone cannot get a usable one by
    // copying it. A stock turn and its undo must still move all three cards.
    dealt->m_layoutValueA = 0;
    auto* replay = static_cast<PyramidState*>(dealt->clone());
    std::string before = text(*replay);
    ASSERT_TRUE(replay->turnStock());
    ASSERT_TRUE(replay->undoLast());
    EXPECT_EQ(text(*replay), before);
    EXPECT_TRUE(replay->isWhole());
    // The clone and the deal are separate objects, and each has to be released.
    replay->release();
    dealt->release();
}

// The loop plays whatever the table offers first and never turns the stock, so it ends when the
// pyramid and the first tops give out, or after 40 moves.
TEST(PyramidStateTest, TheFaceDownChallengeTurnsPlacesAsTheirCoversComeAndGo) {
    FakeGameContext context;
    context.currentId = 27;
    PyramidState* state = pyramid_fixture::deal(21);
    // Find a pair or King on the bottom row and follow it up.
    int removed = 0;
    for (int step = 0; step < 40 && state->isMoveAvailable(); ++step) {
        int a;
        int b;
        ASSERT_TRUE(firstMove(*state, a, b));
        std::string before = text(*state);
        play(*state, a, b);
        ++removed;
        // The rule of this game: a card still in the pyramid is face up exactly when nothing lies
        // over it. It is checked on every place, since one pair can uncover several.
        for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE; ++pile) {
            if (state->getPileSize(pile) == 1) {
                bool faceUp = state->getShownValue(pile, 0) != -1;
                EXPECT_EQ(faceUp, state->isExposed(pile)) << "place " << pile << "\n" << text(*state);
            }
        }
        // One undo puts the covers back and turns the places under them down again.
        ASSERT_TRUE(state->undoLast());
        EXPECT_EQ(text(*state), before);
        // The move is made again after its undo. Without this the loop would test the same first
        // move each time; it also shows that the undo brought the move table back.
        play(*state, a, b);
    }
    // A deal without an opening move would skip the loop and pass without testing anything.
    EXPECT_GT(removed, 0);
    state->release();

    // A fixed case: place 19 turns up when 25 and 26 leave as a pair.
    state = pyramid_fixture::parse("19: -9c\n20: -3d\n25: 6c\n26: 7h\n27: 5s\n");
    // Place 19 lies under 25 and 26 and so turns up, but 20 lies under 26 and 27, and 27 is still
    // there. The undo must turn 19 down again and bring the pair back face up.
    ASSERT_TRUE(state->removePair(26, 25));
    EXPECT_EQ(state->getShownValue(19, 0), state->getCard(19, 0));
    EXPECT_EQ(state->getShownValue(20, 0), -1);
    ASSERT_TRUE(state->undoLast());
    EXPECT_EQ(state->getShownValue(19, 0), -1);
    EXPECT_EQ(state->getShownValue(25, 0), state->getCard(25, 0));
    state->release();
}

// Won needs every pile empty, so a single card on a discard pile is a loss once nothing else can
// be done. A stock that still holds cards keeps the game open even without a pair. A clock of -1
// is not running; at 0 the game is lost although 5 and 8 would still make 13.
TEST(PyramidStateTest, TheEndTestTellsWonLostAndNotYet) {
    FakeGameContext context;
    struct Case {
        const char* name;
        const char* position;
        int clock;
        bool over;
        bool won;
        bool lost;
    } cases[] = {
        {"every pile empty", "", -1, true, true, false},
        {"discard piles still hold cards", "2: 5c\n", -1, true, false, true},
        {"no pair but the stock", "0: -Kc\n25: 5c\n", -1, false, false, false},
        {"a pair left", "1: 5c\n25: 8h\n26: 5d\n", -1, false, false, false},
        {"a King left", "1: 5c\n25: Kh\n", -1, false, false, false},
        {"no pair or King", "1: 5c\n25: 9h\n26: 5d\n", -1, true, false, true},
        {"the clock has run out", "1: 5c\n25: 8h\n", 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.won = false;
        context.lost = false;
        PyramidState* state = pyramid_fixture::parse(c.position);
        state->setClock(c.clock);
        // The wins are compared with the count before the check, so the test does not depend on
        // where it starts.
        int wins = state->m_wins;
        EXPECT_EQ(state->checkEndGame(), c.over);
        EXPECT_EQ(context.won, c.won);
        EXPECT_EQ(context.lost, c.lost);
        EXPECT_EQ(state->m_wins, wins + (c.won ? 1 : 0));
        if (c.won) {
            EXPECT_FALSE(state->checkEndGame()); // a win is counted once
            EXPECT_EQ(state->m_wins, wins + 1);
        }
        if (c.clock == 0) {
            // The loss on time also stops the clock, setting it back to -1.
            EXPECT_EQ(state->getClock(), -1);
        }
        state->release();
    }
}

// 5, 9 and 5 give no pair and there is no stock, so the position is lost from the start. Each
// false below therefore comes from the waiting and not from the state of play.
TEST(PyramidStateTest, TheEndTestWaitsForMovingCardsAndForAnUndoneMove) {
    FakeGameContext context;
    PyramidState* state = pyramid_fixture::parse("1: 5c\n25: 9h\n26: 5d\n");
    context.cardsMoving = true;
    EXPECT_FALSE(state->checkEndGame());
    // While cards move, the check gives no verdict and posts itself to run again later.
    ASSERT_EQ(context.posted.size(), 1u);
    EXPECT_EQ(context.posted[0].name, "Delay check for engame again");
    EXPECT_EQ(context.posted[0].delay, 4);
    context.cardsMoving = false;
    // An undo leaves the changed mark: the next check only clears it.
    state->m_changed = true;
    // The first check uses up the mark and returns false; only the second looks at the position
    // and reports the loss.
    EXPECT_FALSE(state->checkEndGame());
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.lost);
    state->release();
}

TEST(PyramidStateTest, APositionIsWholeOnlyWithEachCardOnceOnTheTableOrTakenAway) {
    FakeGameContext context;
    PyramidState* state = pyramid_fixture::deal(2);
    int a;
    int b;
    ASSERT_TRUE(state->turnStock());
    // The work is done in the condition, so the body is empty. The stock is turned only while no
    // move is open, and the loop also ends once it runs out, which is why a move is asked for
    // again below.
    while (!firstMove(*state, a, b) && state->turnStock()) {
    }
    ASSERT_TRUE(firstMove(*state, a, b));
    play(*state, a, b);
    // The cards just removed lie on no pile; they still count because the undo record names them.
    EXPECT_TRUE(state->isWhole());
    // A removal record naming a card that still lies on the table would double it on undo.
    Undo* twice = new Undo(25, -1, state->getCard(4, 0), -1, 0, -1);
    // The test gives up its own reference right after adding the record, so the state has to hold
    // one of its own until isWhole looks at the history.
    state->addUndo(twice);
    twice->release();
    EXPECT_FALSE(state->isWhole());
    state->release();

    state = pyramid_fixture::parse("4: Kc Qc\n");
    EXPECT_FALSE(state->isWhole()); // a place holds one card
    state->release();
}

} // namespace
