// TriPeaks' deal, cover relation, play rule, move table, stock, undo and the face-down
// challenge over small positions and seeded deals.
#include "game/variants/TriPeaksState.h"

#include "platform/kernel/kernel_testing.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/variants/TriPeaksFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tripeaks_fixture::text;
using tripeaks_fixture::written;

// The bottom row and a few stock cards, so a position can be played from and into.
const char kFullPeaks[] = "0: -2c -3c -4c\n1: 8d\n"
                          "2: Ac\n3: Ad\n4: Ah\n5: 2c\n6: 2d\n7: 2h\n8: 2s\n9: 3c\n10: 3d\n"
                          "11: 3h\n12: 3s\n13: 4c\n14: 4d\n15: 4h\n16: 4s\n17: 5c\n18: 5d\n19: 5h\n"
                          "20: 5s\n21: 6c\n22: 6d\n23: 6h\n24: 6s\n25: 7c\n26: 7d\n27: 7h\n"
                          "28: 7s\n29: 8c\n";

TEST(TriPeaksStateTest, DealPutsOneCardOnEachPlaceAndTheRestOnTheStock) {
    FakeGameContext context;
    struct Case {
        int id;
        // The lowest pile dealt face up: 2 when all three peaks show, 20 when the bottom row alone
        // does.
        int firstFaceUp;
    } cases[] = {{4, 2}, {28, 2}, {31, 20}, {32, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        context.currentId = c.id;
        TriPeaksState* state = tripeaks_fixture::deal(17);
        EXPECT_TRUE(tripeaks_fixture::holdsEveryCardOnce(*state));
        for (int pile = TriPeaksState::FIRST_PLACE; pile <= TriPeaksState::LAST_PLACE; ++pile) {
            ASSERT_EQ(state->getPileSize(pile), 1) << pile;
            // The places take the deck in order from its start: pile 2 holds saved card 0 and pile
            // 29 holds saved card 27.
            EXPECT_EQ(state->getCard(pile, 0), state->m_deck->savedCardAt(pile - 2)) << pile;
            EXPECT_EQ(state->getShownValue(pile, 0) != -1, pile >= c.firstFaceUp) << pile;
        }
        ASSERT_EQ(state->getPileSize(TriPeaksState::STOCK), 24);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(state->getShownValue(TriPeaksState::STOCK, i), -1);
            // The stock follows on, bottom first: index 0 is saved card 28 and index 23, the top,
            // is saved card 51. That last card is the one the opening turn shows.
            EXPECT_EQ(state->getCard(TriPeaksState::STOCK, i), state->m_deck->savedCardAt(28 + i));
        }
        EXPECT_EQ(state->getPileSize(TriPeaksState::DISCARD), 0);
        // Dealing leaves no record, so an undo cannot take the deal apart.
        EXPECT_EQ(state->getUndoCount(), 0);
        EXPECT_FALSE(state->isPlayable()) << "nothing plays onto an empty discard";

        // The table turns the first stock card once the deal is over; it opens the game and
        // cannot be taken back.
        int top = state->getCard(TriPeaksState::STOCK, 23);
        ASSERT_TRUE(state->afterDeal());
        EXPECT_EQ(state->getTopCard(TriPeaksState::DISCARD), top);
        EXPECT_EQ(state->getUndoCount(), 0);
        EXPECT_FALSE(state->undoLast());
        EXPECT_EQ(state->getTopCard(TriPeaksState::DISCARD), top);
        EXPECT_FALSE(state->afterDeal()) << "only onto an empty discard";
        // One card fewer than the 24 dealt: the refused second call took nothing from the stock.
        EXPECT_EQ(state->getPileSize(TriPeaksState::STOCK), 23);
        state->release();
    }
}

TEST(TriPeaksStateTest, APlaceIsExposedOnceBothItsCoversAreGone) {
    FakeGameContext context;
    TriPeaksState* state = tripeaks_fixture::parse(kFullPeaks);
    for (int pile = TriPeaksState::FIRST_PLACE; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        // With the peaks full, the bottom row, piles 20 to 29, is open and the rows above it are
        // covered.
        EXPECT_EQ(state->isExposed(pile), pile >= 20) << pile;
    }
    // Pile numbers that are no place answer false: -1 and the numbers past 29 are out of range, 0
    // and 1 are the stock and the discard.
    for (int pile : {-1, 0, 1, 30, 51}) {
        EXPECT_FALSE(state->isExposed(pile)) << pile;
    }
    state->release();

    struct Case {
        // The piles to empty, as numbers with spaces between them.
        const char* removed;
        int place;
        bool exposed;
    } cases[] = {
        {"5", 2, false},           {"6", 2, false},     {"5 6", 2, true},    {"7 8", 3, true},
        {"8 9", 3, false},         {"9 10", 4, true},   {"11 12", 5, true},  {"12 13", 6, true},
        {"11 13", 6, false},       {"14 15", 7, true},  {"27 28", 18, true}, {"28 29", 19, true},
        {"20", 11, false},         {"20 21", 11, true}, {"21 22", 12, true}, {"26 27", 17, true},
        {"20 21 22 23", 13, true},
    };
    // Place 3 lies under 7 and 8, so "7 8" opens it and "8 9" does not. The two direct covers
    // alone count: "5 6" opens place 2 although the lower rows still hold their cards, a position
    // that play could not reach.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.removed) + " -> " + std::to_string(c.place));
        std::string position = kFullPeaks;
        std::istringstream removed(c.removed);
        int pile = 0;
        while (removed >> pile) {
            // The newline in front keeps "5: " from matching inside "15: " or "25: ". It also
            // means that the first line, the stock's, could not be found this way.
            std::string line = "\n" + std::to_string(pile) + ": ";
            size_t at = position.find(line);
            ASSERT_NE(at, std::string::npos);
            // Erases from the pile's number through its own newline and leaves the newline before
            // it, so the next search still finds its line start.
            position.erase(at + 1, position.find('\n', at + 1) - at);
        }
        TriPeaksState* cleared = tripeaks_fixture::parse(position);
        EXPECT_EQ(cleared->isExposed(c.place), c.exposed);
        cleared->release();
    }
}

// Ranks one apart fit in either direction, and suits do not matter. King and ace are joined in
// game 4 but not in game 32, so "Ah" on "Kc" plays in the first and is refused in the second,
// while "Qd" on "Kc" plays in both.
TEST(TriPeaksStateTest, AnExposedCardOneRankFromTheDiscardPlays) {
    FakeGameContext context;
    struct Case {
        const char* discard;
        const char* card;
        int id;
        bool plays;
    } cases[] = {
        {"Kc", "Ah", 4, true},  {"Kc", "Ah", 32, false}, {"Kc", "Qd", 4, true},
        {"Kc", "Qd", 32, true}, {"Ac", "Kh", 4, true},   {"Ac", "Kh", 32, false},
        {"Ac", "2h", 32, true}, {"8d", "7s", 4, true},   {"8d", "9s", 4, true},
        {"8d", "8s", 4, false}, {"8d", "6s", 4, false},  {"8d", "Ts", 4, false},
        {"Kc", "Ks", 4, false}, {"Qc", "Ah", 4, false},  {"2c", "Kh", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " on " + c.discard + " in " + std::to_string(c.id));
        // The id has to be set before the parse, which builds the move table under the running
        // game's rule.
        context.currentId = c.id;
        TriPeaksState* state = tripeaks_fixture::parse(std::string("0: -2c\n1: ") + c.discard +
                                                       "\n20: " + c.card + "\n");
        EXPECT_EQ(state->canPlay(20), c.plays);
        // For a place the table holds 0 when its card plays and -1 when it does not, so a playable
        // entry must be compared with -1 and not tested as a truth value.
        EXPECT_EQ(state->getMove(20, TriPeaksState::DISCARD), c.plays ? 0 : -1);
        EXPECT_EQ(state->isPlayable(), c.plays);
        state->release();
    }
    // A covered card that fits, a face-down card and an empty discard give no move.
    context.currentId = 4;
    // Each card fails for its own reason: the seven fits the eight but lies under 20 and 21, the
    // king is open but does not fit, and the nine is open and fits but is face down.
    TriPeaksState* state = tripeaks_fixture::parse("1: 8d\n11: 7d\n20: Kc\n21: -9h\n");
    EXPECT_EQ(state->getMove(11, 1), -1);
    EXPECT_EQ(state->getMove(21, 1), -1);
    EXPECT_FALSE(state->isPlayable());
    state->release();
    // An open seven with no discard pile to lie on.
    state = tripeaks_fixture::parse("20: 7d\n");
    EXPECT_FALSE(state->canPlay(20));
    EXPECT_FALSE(state->isPlayable());
    state->release();
}

TEST(TriPeaksStateTest, MoveTableHoldsTheStockTurnAndThePlayablePlacesAndTracesThem) {
    FakeGameContext context;
    // The capture must exist before the parse, because building the table writes the trace.
    kernel_testing::DebugCapture debug;
    TriPeaksState* state =
        tripeaks_fixture::parse("0: -2c -3c -4c\n1: 8c\n11: 7d\n20: 7h\n21: 9s\n22: Kd\n");
    // The stock's entry is the number of cards left in it, 3 here, where a playable place has 0.
    EXPECT_EQ(state->getMove(TriPeaksState::STOCK, TriPeaksState::DISCARD), 3);
    EXPECT_EQ(state->getMove(20, 1), 0);
    EXPECT_EQ(state->getMove(21, 1), 0);
    EXPECT_EQ(state->getMove(22, 1), -1);
    EXPECT_EQ(state->getMove(11, 1), -1);
    EXPECT_EQ(state->getMove(1, 20), -1) << "no other entry is used";
    // The trace has one line for each entry that holds a move: source pile, target pile, value.
    // The king on 22 and the covered seven on 11 leave no line.
    EXPECT_EQ(debug.text(), " 0 1 = 3\n 20 1 = 0\n 21 1 = 0\n");

    // Clearing here leaves just the trace of the table that the turn builds anew.
    debug.clear();
    ASSERT_TRUE(state->turnStock());
    // The notation lists the stock bottom first, so the last card named is the first one turned.
    EXPECT_EQ(state->getTopCard(TriPeaksState::DISCARD), PositionText::cardValue("4c"));
    EXPECT_EQ(debug.text(), " 0 1 = 2\n") << "nothing fits a 4 but a covered 3 or 5";
    state->release();

    state = tripeaks_fixture::parse("1: 8c\n20: 2h\n");
    // With no card left the entry is -1 and not a count of 0, which would read as a move.
    EXPECT_EQ(state->getMove(TriPeaksState::STOCK, TriPeaksState::DISCARD), -1);
    EXPECT_FALSE(state->turnStock()) << "an empty stock turns nothing";
    state->release();
}

TEST(TriPeaksStateTest, UndoPutsATurnedCardBackFaceDownAndAPlayedOneOnItsPlace) {
    FakeGameContext context;
    // The moves to come are 7h from place 20 onto the eight, a stock turn that shows 9h, then Ts
    // from place 21 onto that nine.
    const char start[] = "0: -2c -9h\n1: 8c\n11: 4d\n20: 7h\n21: Ts\n";
    TriPeaksState* state = tripeaks_fixture::parse(start);
    const std::string dealt = text(*state, true);

    state->playCard(20);
    // The record starts with the source pile 20 and the target pile 1.
    EXPECT_EQ(text(*state, true),
              written("0: -2c -9h\n1: 8c 7h\n11: 4d\n21: Ts\nundo: 20 1 1 0 1\n", true));
    // A turn needs no fitting rank: the nine lands on a seven.
    ASSERT_TRUE(state->turnStock());
    EXPECT_EQ(state->getMove(21, 1), 0) << "a ten onto the nine just turned";
    state->playCard(21);
    // With 20 and 21 gone place 11 is open, but its four does not fit the ten, so being open alone
    // gives no move.
    EXPECT_TRUE(state->isExposed(11));
    EXPECT_EQ(state->getMove(11, 1), -1);
    // Kept for the check at the end that the moves did change the text; without it, equal texts
    // after the undos would prove little.
    std::string played = text(*state, true);

    // The loss is set by hand, as no check for the end has run; the undo itself must clear it.
    context.lost = true;
    ASSERT_TRUE(state->undoLast());
    EXPECT_FALSE(context.lost) << "an undo takes a loss back";
    // Compared without the undo line, since the state still has two records and the position
    // written here has none.
    EXPECT_EQ(text(*state), written("0: -2c\n1: 8c 7h 9h\n11: 4d\n21: Ts\n"));
    ASSERT_TRUE(state->undoLast());
    EXPECT_EQ(text(*state), written("0: -2c -9h\n1: 8c 7h\n11: 4d\n21: Ts\n")) << "back face down";
    ASSERT_TRUE(state->undoLast());
    EXPECT_EQ(text(*state, true), dealt) << "back face up on its place";
    // Three moves were recorded and three taken back, so the list is empty and the fourth call
    // reports that.
    EXPECT_FALSE(state->undoLast());
    EXPECT_NE(played, dealt);
    state->release();
}

TEST(TriPeaksStateTest, FaceDownPlacesTurnUpAsTheirCoversGoAndDownAgainOnUndo) {
    FakeGameContext context;
    // Set before the deal, which turns the covered places down under this id alone.
    context.currentId = 31;
    TriPeaksState* state = tripeaks_fixture::deal(5);
    ASSERT_TRUE(state->afterDeal());
    // Place 11 lies under 20 and 21.
    state->playCard(20);
    // One cover, place 21, is still there.
    EXPECT_EQ(state->getShownValue(11, 0), -1);
    state->playCard(21);
    EXPECT_EQ(state->getShownValue(11, 0), state->getCard(11, 0)) << "up at once";
    EXPECT_EQ(state->getShownValue(12, 0), -1) << "12 is still under 22";
    // Whether the card fits depends on the seed, so the table is compared with the rule itself;
    // this shows that the table was built after the card turned up.
    EXPECT_EQ(state->getMove(11, 1) == 0, state->canPlay(11));
    // The undo brings back place 21, which covers 11 and 12 again. The returned card is in the
    // bottom row and stays face up.
    ASSERT_TRUE(state->undoLast());
    EXPECT_EQ(state->getShownValue(11, 0), -1) << "covered again";
    EXPECT_EQ(state->getShownValue(21, 0), state->getCard(21, 0));
    state->release();

    // Outside the challenge nothing turns down, covered or not.
    context.currentId = 4;
    state = tripeaks_fixture::parse(kFullPeaks);
    // Place 2 is covered in this position, so the same call under id 31 would have a card to turn
    // down; in game 4 it leaves the card up.
    state->updateFaceDown();
    EXPECT_NE(state->getShownValue(2, 0), -1);
    state->release();
}

TEST(TriPeaksStateTest, EndOfGameWinsWithThePeaksClearedAndLosesWhenNothingIsLeft) {
    struct Case {
        const char* what;
        const char* position;
        // Zero is a clock that has run out; -1 is used where the clock plays no part.
        int clock;
        // One reshuffle left keeps a game without moves open; -1 does not.
        int remainingReshuffles;
        bool over;
        bool won;
        bool lost;
    } cases[] = {
        {"peaks cleared, stock left", "0: -2c -3c\n1: 8c\n", -1, -1, true, true, false},
        {"peaks cleared, stock empty", "1: 8c\n", -1, 0, true, true, false},
        {"stock empty, nothing plays", "1: 8c\n20: 2h\n", -1, -1, true, false, true},
        {"stock empty, a card plays", "1: 8c\n20: 9h\n", -1, -1, false, false, false},
        {"stock left, nothing plays", "0: -Kd\n1: 8c\n20: 2h\n", -1, -1, false, false, false},
        {"stock empty, a covered fit", "1: 8c\n11: 9h\n20: 2h\n", -1, -1, true, false, true},
        {"clock run out", "0: -Kd\n1: 8c\n20: 9h\n", 0, -1, true, false, true},
        {"clock run out, peaks cleared", "0: -Kd\n1: 8c\n", 0, -1, true, true, false},
        {"a reshuffle left holds it off", "1: 8c\n20: 2h\n", -1, 1, false, false, false},
    };
    // Cleared peaks are judged before the clock: with the clock at 0 and no place filled the game
    // is won, while with 9h still playable on the eight it is lost. A stock card counts as a move,
    // so "0: -Kd" keeps the game open, but a fitting card under a cover does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each case, so a verdict set by one does not reach the next.
        FakeGameContext context;
        context.remainingReshuffles = c.remainingReshuffles;
        TriPeaksState* state = tripeaks_fixture::parse(c.position);
        state->setClock(c.clock);
        EXPECT_EQ(state->checkEndGame(), c.over);
        EXPECT_EQ(context.won, c.won);
        EXPECT_EQ(context.lost, c.lost);
        EXPECT_EQ(state->m_wins, c.won ? 1 : 0);
        // The check changes the clock from 0 to -1 whether the game was won or lost.
        if (c.clock == 0) {
            EXPECT_EQ(state->getClock(), -1) << "the run-out clock is used up";
        }
        state->release();
    }
}

TEST(TriPeaksStateTest, EndOfGameWaitsForMovingCardsAndForAChangeToBeSeen) {
    FakeGameContext context;
    // The stock is empty and the two does not fit the eight, so this position is a loss as soon as
    // the check may decide.
    TriPeaksState* state = tripeaks_fixture::parse("1: 8c\n20: 2h\n");
    context.cardsMoving = true;
    EXPECT_FALSE(state->checkEndGame());
    // While cards move the check gives no verdict but posts one notification, to be run again
    // after a delay of 4.
    ASSERT_EQ(context.posted.size(), 1u);
    EXPECT_EQ(context.posted[0].name, "Delay check for engame again");
    EXPECT_EQ(context.posted[0].delay, 4);
    EXPECT_FALSE(context.lost);

    // After an undo the first check only notes the change; the next one decides.
    state->m_changed = true;
    // The cards are still marked as moving, yet nothing more is posted: the change is looked at
    // first, and this call uses it up.
    EXPECT_FALSE(state->checkEndGame());
    EXPECT_EQ(context.posted.size(), 1u) << "a change does not wait for the cards";
    context.cardsMoving = false;
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.lost);
    // False therefore has two meanings, not over yet and already decided; a caller has to look at
    // the won and lost flags to tell them apart.
    EXPECT_FALSE(state->checkEndGame()) << "a decided game is not decided again";
    state->release();
}

// Random legal play from seeded deals: every card stays once on the table, each undo gives
// back the position before its move, and undoing everything gives back the deal.
TEST(TriPeaksStateTest, RandomPlayUndoesBackToTheDeal) {
    FakeGameContext context;
    for (int id : {4, 31, 32}) {
        context.currentId = id;
        for (int seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE("id " + std::to_string(id) + " seed " + std::to_string(seed));
            // The picks are seeded like the deal, so the id and seed in the trace are enough to
            // repeat a failing line of play.
            std::mt19937 pick(seed);
            TriPeaksState* state = tripeaks_fixture::deal(seed);
            ASSERT_TRUE(state->afterDeal());
            // The first entry is the position after the opening turn, the furthest back that undo
            // can go.
            std::vector<std::string> history{text(*state, true)};
            // A move takes one card from the stock or from a place and none returns, so the loop
            // ends after at most 23 + 28 = 51 moves.
            for (;;) {
                std::vector<int> moves;
                for (int pile = 0; pile <= TriPeaksState::LAST_PLACE; ++pile) {
                    if (state->getMove(pile, TriPeaksState::DISCARD) != -1) {
                        moves.push_back(pile);
                    }
                }
                if (moves.empty()) {
                    break;
                }
                int pile = moves[pick() % moves.size()];
                if (pile == TriPeaksState::STOCK) {
                    ASSERT_TRUE(state->turnStock());
                } else {
                    // Asks the cover relation directly, so that a table entry for a covered place
                    // would be caught before it is played.
                    ASSERT_TRUE(state->isExposed(pile));
                    state->playCard(pile);
                }
                ASSERT_TRUE(tripeaks_fixture::holdsEveryCardOnce(*state));
                // The undo line is kept in the text too, so the way back compares the records as
                // well as the piles.
                history.push_back(text(*state, true));
            }
            EXPECT_TRUE(state->checkEndGame()) << "no move left: decided";
            EXPECT_TRUE(context.won || context.lost);
            EXPECT_EQ(context.won, state->arePlacesCleared());
            // The context serves all the deals, and a flag left standing would make the next
            // deal's check answer false as already decided.
            context.won = false;
            context.lost = false;
            // Undoing move k must give entry k - 1. The index is unsigned, and stopping at 0 keeps
            // k - 1 from wrapping round.
            for (size_t k = history.size() - 1; k > 0; --k) {
                ASSERT_TRUE(state->undoLast());
                ASSERT_EQ(text(*state, true), history[k - 1]);
            }
            state->release();
        }
    }
}

TEST(TriPeaksStateTest, CloneCopiesThePositionAndItsMoves) {
    FakeGameContext context;
    TriPeaksState* state = tripeaks_fixture::deal(9);
    state->afterDeal();
    SolitaireState* copy = state->clone();
    // The clone comes back as the base type, so its class is asserted before the cast below.
    ASSERT_TRUE(copy->isInstanceOf("TriPeaksState"));
    auto* peaks = static_cast<TriPeaksState*>(copy);
    EXPECT_EQ(text(*peaks, true), text(*state, true));
    EXPECT_EQ(peaks->isPlayable(), state->isPlayable());
    for (int pile = 0; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        // No table is built on the copy here, so its entries have to come with the clone.
        EXPECT_EQ(peaks->getMove(pile, 1), state->getMove(pile, 1)) << pile;
    }
    EXPECT_EQ(peaks->m_deck, state->m_deck) << "the deck is shared";
    // The copy and the original are released one by one, since each holds a reference of its own
    // although they share a deck.
    copy->release();
    state->release();
}

TEST(TriPeaksStateTest, OnlyRecordsOfTheGamesOwnShapeAreValid) {
    FakeGameContext context;
    struct Case {
        const char* undo;
        bool valid;
    } cases[] = {
        {"", true},
        {"0 1 1 0 1", true},
        {"29 1 1 0 1; 2 1 1 0 1", true},
        {"1 0 1 0 0", false},
        {"5 20 1 0 1", false},
        {"0 1 2 0 1", false},
        {"30 1 1 0 1", false},
    };
    // The accepted records run from the stock or a place to the discard. The refused ones start at
    // the discard, end on a place, carry a 2 as third number, or name pile 30, one past the last
    // place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.undo);
        TriPeaksState* state =
            tripeaks_fixture::parse(std::string("1: 8c 9c 2d\n20: 2h\n") +
                                    (*c.undo != 0 ? std::string("undo: ") + c.undo + "\n" : ""));
        EXPECT_EQ(state->hasValidUndoList(), c.valid);
        state->release();
    }
    // A record that cannot be taken back is dropped without touching the piles.
    TriPeaksState* state = tripeaks_fixture::parse("1: 8c\n20: 2h\nundo: 20 1 1 0 1\n");
    EXPECT_FALSE(state->undoLast()) << "place 20 is not empty";
    // The expected text has no undo line, so equality shows both that the piles are as before and
    // that the record is gone.
    EXPECT_EQ(text(*state, true), written("1: 8c\n20: 2h\n", true));
    state->release();
}

// A game saved while the opening card was still recorded loses that record, so an undo cannot
// empty the discard; once older records were trimmed away, or the opening was never recorded,
// the list stays as it is.
TEST(TriPeaksStateTest, AnOldRecordOfTheOpeningCardIsForgotten) {
    FakeGameContext context;
    struct Case {
        const char* position;
        int undoLeft;
    } cases[] = {
        {"0: -4c\n1: 8c 9c\n21: 2h\nundo: 0 1 1 0 1; 20 1 1 0 1\n", 1},
        {"0: -4c\n1: 8c 9c\n21: 2h\nundo: 20 1 1 0 1\n", 1},
        {"0: -4c\n1: 8c 9c 7d\n21: 2h\nundo: 0 1 1 0 1; 20 1 1 0 1\n", 2},
    };
    // The number of records is weighed against the discard. Two cards with two records, the first
    // from the stock, mean that the opening was recorded, and one record stays. Three cards with
    // two records mean that the stock record belongs to the second card, so both stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TriPeaksState* state = tripeaks_fixture::parse(c.position);
        state->forgetOpeningTurn();
        EXPECT_EQ(state->getUndoCount(), c.undoLeft);
        // Undoes until nothing is left to take back; the opening card must still be on the discard
        // then, as play needs a card to fit.
        while (state->undoLast()) {
        }
        EXPECT_GT(state->getPileSize(TriPeaksState::DISCARD), 0);
        state->release();
    }
}

} // namespace
