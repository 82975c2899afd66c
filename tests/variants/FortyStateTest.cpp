// Forty Thieves' deal, move rules, stock, undo and clone over small positions and seeded deals.
#include "game/variants/FortyState.h"

#include "game/shell/PositionText.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/variants/FortyFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using forty_fixture::text;

// The position strings below write these piles as 18 and 19.
const int kStock = FortyState::STOCK;
const int kDiscard = FortyState::DISCARD;

int card(const char* name) {
    return PositionText::cardValue(name);
}

TEST(FortyStateTest, ConstructionMakesTwentyOnePilesAndClearsTheGameFields) {
    FakeGameContext context;
    // Lives on the stack, unlike the fixture's states, so it is not released by hand.
    FortyState state;
    EXPECT_EQ(state.m_spare2, 0);
    EXPECT_EQ(state.m_deckTurnLimit, 0);
    EXPECT_EQ(state.m_drawCount, 0);
    EXPECT_EQ(state.m_decks, 2);
    for (int pile = 0; pile < FortyState::PILE_COUNT; ++pile) {
        EXPECT_NE(state.m_cardLists[pile], nullptr) << pile;
        EXPECT_NE(state.m_shownLists[pile], nullptr) << pile;
    }
    EXPECT_TRUE(state.isInstanceOf("FortyState"));
    EXPECT_TRUE(state.isInstanceOf("SolitaireState"));
    EXPECT_FALSE(state.redealShuffle());
}

// Ten tableau piles take four cards each, 40 in all, which leaves 64 of the 104 for the stock. Of
// the ids tried, 50 alone deals the lower three cards of each pile face down.
TEST(FortyStateTest, DealGivesFourCardsToEachTableauPileInPassesAndTheRestToTheStock) {
    FakeGameContext context;
    struct Case {
        int id;
        bool onlyTopsUp;
    } cases[] = {{8, false}, {47, false}, {48, false}, {50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        context.currentId = c.id;
        FortyState* state = forty_fixture::deal(41);
        EXPECT_TRUE(forty_fixture::holdsEveryCardTwice(*state));
        for (int pile = FortyState::FIRST_TABLEAU; pile <= FortyState::LAST_TABLEAU; ++pile) {
            // An assertion rather than an expectation, because the loop below reads four cards
            // from the pile.
            ASSERT_EQ(state->getPileSize(pile), 4);
            for (int i = 0; i < 4; ++i) {
                // Pass i gives pile 8 + k the deck's card 10 i + k.
                EXPECT_EQ(state->getCard(pile, i),
                          state->m_deck->savedCardAt(10 * i + pile - FortyState::FIRST_TABLEAU));
                // Index 3 is the top of a four-card pile. As an example of the deal order, index 2
                // of pile 10 must be the deck's saved card 10 * 2 + 10 - 8 = 22.
                bool up = i == 3 || !c.onlyTopsUp;
                EXPECT_EQ(state->getShownValue(pile, i), up ? state->getCard(pile, i) : -1);
            }
        }
        ASSERT_EQ(state->getPileSize(kStock), 64);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(state->getShownValue(kStock, i), -1);
        }
        for (int pile : {0, 1, 2, 3, 4, 5, 6, 7, kDiscard, FortyState::UNUSED_PILE}) {
            EXPECT_EQ(state->getPileSize(pile), 0) << pile;
        }
        EXPECT_EQ(state->getUndoCount(), 0);
        // The stock counts as a move; the movable counts follow the piles.
        EXPECT_TRUE(state->findMoves());
        // One, although four cards lie there: just the top of a pile can move. The empty discard
        // and foundation give 0.
        EXPECT_EQ(state->m_movableCounts[8], 1);
        EXPECT_EQ(state->m_movableCounts[kStock], 1);
        EXPECT_EQ(state->m_movableCounts[kDiscard], 0);
        EXPECT_EQ(state->m_movableCounts[0], 0);
        state->release();
    }
}

// The stacked deck starts with eight aces and then eight twos. Dealt in passes of ten, the first
// pass puts the aces on piles 8..15 and two twos on 16 and 17, and the second puts the other six
// twos on 8..13.
TEST(FortyStateTest, AcesAndTwosFirstPutsThemAtTheBottomAndKeepsThePlainShuffleSaved) {
    FakeGameContext context;
    context.currentId = 49;
    FortyState* state = forty_fixture::deal(7);
    EXPECT_TRUE(forty_fixture::holdsEveryCardTwice(*state));
    for (int pile = 8; pile <= 15; ++pile) {
        // A card's value modulo 13 is its rank counted from 0, so an ace gives 0 and a two gives
        // 1.
        EXPECT_EQ(state->getCard(pile, 0) % 13, 0) << "an ace at the bottom of " << pile;
    }
    for (int pile : {16, 17}) {
        EXPECT_EQ(state->getCard(pile, 0) % 13, 1) << "a two at the bottom of " << pile;
    }
    for (int pile = 8; pile <= 13; ++pile) {
        EXPECT_EQ(state->getCard(pile, 1) % 13, 1) << "a two second on " << pile;
    }
    // The same seed's plain deal: the saved order is that shuffle, not the stacked one.
    context.currentId = 8;
    // Only the id differs from the first deal, so equal saved orders show that the stacking is
    // applied after the shuffle was saved.
    FortyState* plain = forty_fixture::deal(7);
    for (int i = 0; i < 104; ++i) {
        ASSERT_EQ(state->m_deck->savedCardAt(i), plain->m_deck->savedCardAt(i));
    }
    state->release();
    plain->release();
}

// One attempt to move a single card from pile `from` to pile `to`; `legal` is the answer expected
// from both the query and the move itself.
struct MoveCase {
    const char* what;
    const char* position;
    int from;
    int to;
    bool legal;
};

// The query and the move must agree on each row. Foundations 0..3 take clubs, spades, hearts and
// diamonds, and 4..7 repeat that order, which is why Ah may go to 2 or 6 but not to 1. The last
// two rows isolate the size limit: 3d fits on 4d both times, yet it is refused when the target
// holds 15 cards and accepted when it holds 14.
TEST(FortyStateTest, MoveRules) {
    FakeGameContext context;
    const MoveCase cases[] = {
        {"an ace to the empty foundation of its suit", "8: 5d Ah\n", 8, 2, true},
        {"an ace to the suit's second foundation", "2: Ah\n8: 5d Ah\n", 8, 6, true},
        {"an ace to a foundation of another suit", "8: 5d Ah\n", 8, 1, false},
        {"a two onto its ace", "3: Ad\n9: 2d\n", 9, 3, true},
        {"a two onto the ace of the second foundation", "7: Ad\n9: 2d\n", 9, 7, true},
        {"a three onto an ace", "3: Ad\n9: 3d\n", 9, 3, false},
        {"a two onto the ace of another suit", "3: Ad\n9: 2h\n", 9, 3, false},
        {"a two to an empty foundation", "9: 2d\n", 9, 3, false},
        {"one lower in suit onto a tableau pile", "8: 9c\n9: 8c\n", 9, 8, true},
        {"one lower of another suit", "8: 9c\n9: 8s\n", 9, 8, false},
        {"one higher in suit", "8: 9c\n9: Tc\n", 9, 8, false},
        {"a King onto an Ace of its suit (no wrapping)", "8: Ac\n9: Kc\n", 9, 8, false},
        {"any card to an empty tableau pile", "9: 5c Kh\n", 9, 12, true},
        {"the discard's top to a tableau pile", "8: 9c\n19: 2d 8c\n", 19, 8, true},
        {"the discard's top to a foundation", "19: 2d Ac\n", 19, 0, true},
        {"a card below the top moves with it: refused", "8: 9c\n9: 8c 3d\n", 9, 8, false},
        {"the stock to the discard", "18: -Kc\n", 18, 19, true},
        {"the stock to an empty tableau pile", "18: -Kc\n", 18, 8, false},
        {"a tableau card onto the discard", "8: 7h\n19: 8h\n", 8, 19, false},
        {"a card onto the stock", "8: 7h\n", 8, 18, false},
        {"a card to the unused pile", "8: 7h\n", 8, 20, false},
        {"a foundation card back to the tableau", "0: Ac 2c\n8: 3c\n", 0, 8, false},
        {"an empty pile gives nothing", "8: 3c\n", 9, 12, false},
        {"a face-down top gives nothing", "8: -3c\n", 8, 12, false},
        {"onto itself", "8: 3c\n", 8, 8, false},
        {"a pile of 15 takes no more", "8: 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc 2d 3d 4d\n9: 3d\n",
         9, 8, false},
        {"a pile of 14 takes its fifteenth",
         "8: 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc 2d 3d 4d\n9: 3d\n", 9, 8, true},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        FortyState* state = forty_fixture::parse(c.position);
        EXPECT_EQ(state->canMove(c.from, c.to, 1), c.legal);
        // Taken without undo records, so the comparison below sees the piles alone and the record
        // count is checked separately.
        std::string before = text(*state);
        EXPECT_EQ(state->moveCards(c.from, c.to, 1), c.legal);
        if (c.legal) {
            EXPECT_NE(text(*state), before);
            EXPECT_EQ(state->getUndoCount(), 1);
        } else {
            EXPECT_EQ(text(*state), before);
            EXPECT_EQ(state->getUndoCount(), 0);
        }
        state->release();
    }
    // Only single cards: two cards at once are refused even where one would go.
    FortyState* state = forty_fixture::parse("8: 9c\n9: 8c 7c\n");
    // 8c 7c would continue the 9c in suit, so just the count of two stands in the way. The lines
    // after it try a count of 0 and pile numbers on either side of the valid 0..20.
    EXPECT_FALSE(state->canMove(9, 8, 2));
    EXPECT_FALSE(state->canMove(9, 8, 0));
    EXPECT_FALSE(state->canMove(-1, 8, 1));
    EXPECT_FALSE(state->canMove(9, 21, 1));
    state->release();
}

// The question is asked of a card, not of a pile, so either foundation of its suit may say yes.
// Here 4c fits the 3c on pile 0 and 2c fits the lone ace on pile 4, while 5c fits neither. 3s has
// to wait for 2s, and 2h for an ace of hearts.
TEST(FortyStateTest, CanGoToFoundation) {
    FakeGameContext context;
    FortyState* state = forty_fixture::parse("0: Ac 2c 3c\n4: Ac\n1: As\n");
    struct Case {
        const char* card;
        bool goes;
    } cases[] = {{"Ah", true}, {"Ac", true},  {"4c", true},  {"2c", true},
                 {"2s", true}, {"3s", false}, {"5c", false}, {"2h", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(state->canGoToFoundation(card(c.card)), c.goes) << c.card;
    }
    // -1 stands for no face-up card and must be refused, not looked up.
    EXPECT_FALSE(state->canGoToFoundation(-1));
    state->release();
}

// Cards leave the stock from the top one at a time, so they land on the discard in reverse:
// turning three from 2c 3c 4c 5c leaves 2c and adds 5c 4c 3c. The whole turn makes one undo record
// whose third number is the count really turned, which is 2 when a draw of three finds two cards.
TEST(FortyStateTest, StockTurnsDrawCountCardsFaceUpOnceThrough) {
    FakeGameContext context;
    struct Case {
        const char* what;
        const char* position;
        int drawCount;
        bool turns;
        const char* after;
    } cases[] = {
        {"draw one, the top card", "18: -2c -3c -4c\n", 1, true,
         "18: -2c -3c\n19: 4c\nundo: 18 19 1 0 1\n"},
        {"draw three, top card first", "18: -2c -3c -4c -5c\n19: 9h\n", 3, true,
         "18: -2c\n19: 9h 5c 4c 3c\nundo: 18 19 3 0 1\n"},
        {"draw three with two left", "18: -2c -3c\n", 3, true, "19: 3c 2c\nundo: 18 19 2 0 1\n"},
        {"a draw count of 0 turns one", "18: -2c -3c\n", 0, true,
         "18: -2c\n19: 3c\nundo: 18 19 1 0 1\n"},
        {"an empty stock is never turned again", "19: 2c 3c\n", 1, false, "19: 2c 3c\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FortyState* state = forty_fixture::parse(c.position, c.drawCount);
        EXPECT_EQ(state->turnStock(), c.turns);
        // The expected text carries its undo line through the same notation, so one comparison
        // covers piles, faces and records.
        FortyState* expected = forty_fixture::parse(c.after);
        EXPECT_EQ(text(*state, true), text(*expected, true));
        // Runs until the undo list is empty; the comparison after it also demands that the
        // returned cards lie face down in their old order.
        while (state->undoLastMove()) {
        }
        FortyState* before = forty_fixture::parse(c.position);
        EXPECT_EQ(text(*state, true), text(*before, true));
        state->release();
        expected->release();
        before->release();
    }
}

// The last number of an undo record tells whether the move turned up the card it uncovered. The
// first two rows end with the same piles and differ in that number alone: 1 where 4s had been face
// down, 0 where it already lay face up. Undo needs it, because the piles after the move no longer
// show which case it was.
TEST(FortyStateTest, FaceDownChallengeTurnsUpWhatAMoveUncoversAndUndoTurnsItDownOnlyThen) {
    FakeGameContext context;
    context.currentId = 50;
    struct Case {
        const char* what;
        const char* position;
        int from;
        int to;
        const char* after;
    } cases[] = {
        {"uncovers a face-down card", "8: -9d -4s 6h\n9: 7h\n", 8, 9,
         "8: -9d 4s\n9: 7h 6h\nundo: 8 9 1 0 1\n"},
        {"the card below lay face up already", "8: -9d 4s 6h\n9: 7h\n", 8, 9,
         "8: -9d 4s\n9: 7h 6h\nundo: 8 9 1 0 0\n"},
        {"to a foundation, uncovering", "8: -Kd Ah\n", 8, 2, "2: Ah\n8: Kd\nundo: 8 2 1 0 1\n"},
        {"empties its pile", "8: 6h\n9: 7h\n", 8, 9, "9: 7h 6h\nundo: 8 9 1 0 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FortyState* state = forty_fixture::parse(c.position);
        ASSERT_TRUE(state->moveCards(c.from, c.to, 1));
        FortyState* expected = forty_fixture::parse(c.after);
        EXPECT_EQ(text(*state, true), text(*expected, true));
        ASSERT_TRUE(state->undoLastMove());
        FortyState* before = forty_fixture::parse(c.position);
        // For the second row this would fail if undo turned 4s down just because a card came back
        // on top of it.
        EXPECT_EQ(text(*state, true), text(*before, true));
        state->release();
        expected->release();
        before->release();
    }
}

TEST(FortyStateTest, UndoMarksTheChangeClearsTheLossAndRefusesAnEmptyList) {
    FakeGameContext context;
    FortyState* state = forty_fixture::parse("8: 9c\n9: 8c\n");
    ASSERT_TRUE(state->moveCards(9, 8, 1));
    // Set by hand to stand for a loss already declared, which the undo has to take back.
    context.lost = true;
    state->m_changed = false;
    ASSERT_TRUE(state->undoLastMove());
    EXPECT_FALSE(context.lost);
    // The undo's own end test took the change: no loss is declared on the position it left.
    EXPECT_FALSE(state->m_changed);
    EXPECT_FALSE(context.lost);
    state->m_changed = false;
    // An empty list makes undo return false, yet the change is still marked, as the next line
    // checks.
    EXPECT_FALSE(state->undoLastMove());
    EXPECT_TRUE(state->m_changed);
    // A record naming piles outside the game is dropped, not replayed.
    state->recordMove(8, 30, 1, false);
    // Pile 30 lies outside 0..20. The record must leave the list even though undo reports failure,
    // or it would block each later undo.
    EXPECT_FALSE(state->undoLastMove());
    EXPECT_EQ(state->getUndoCount(), 0);
    state->release();
}

// Plays up to 300 random steps per game, checking after each that all cards are present, then
// undoes them one by one against the stored positions.
TEST(FortyStateTest, RandomPlayKeepsEveryCardAndUndoesBackToTheDeal) {
    FakeGameContext context;
    for (int id : {8, 49, 50}) {
        context.currentId = id;
        for (int seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "id " << id << " seed " << seed);
            // One context serves all the games, so a win or loss from the previous game has to be
            // cleared before the next deal.
            context.lost = false;
            context.won = false;
            FortyState* state = forty_fixture::deal(seed);
            std::string dealt = text(*state);
            util::Random random;
            random.setSeed(seed);
            // One text per step that changed the position, taken before it, so the list grows in
            // step with the undo records and its last entry is what the next undo must restore.
            std::vector<std::string> history;
            for (int step = 0; step < 300; ++step) {
                std::string before = text(*state, true);
                // A random legal move; the stock when none comes up.
                bool moved = false;
                for (int attempt = 0; attempt < 40 && !moved; ++attempt) {
                    int from = 8 + random.nextInt(11);
                    // The stock is turned just when no move was found, so its number is given to
                    // the discard, which the random range would otherwise miss.
                    if (from == 18) {
                        from = kDiscard;
                    }
                    int to = random.nextInt(17);
                    moved = state->moveCards(from, to, 1);
                }
                // Neither a move nor a stock card: the loop stops before storing a text, because a
                // step that did nothing has no undo to match it.
                if (!moved && !state->turnStock()) {
                    break;
                }
                history.push_back(before);
                ASSERT_TRUE(forty_fixture::holdsEveryCardTwice(*state));
                for (int pile = FortyState::FIRST_TABLEAU; pile <= FortyState::LAST_TABLEAU;
                     ++pile) {
                    // Matters for id 50, which deals cards face down: whatever a move uncovers
                    // must be turned up at once, so a tableau pile that is not empty shows a real
                    // card on top.
                    ASSERT_TRUE(state->getPileSize(pile) == 0 || state->getTopCard(pile) >= 0)
                        << "a face-down top on " << pile;
                    ASSERT_LE(state->getPileSize(pile), FortyState::MAX_TABLEAU_CARDS);
                }
            }
            // Each undo gives back the position before its move, faces and records included.
            while (!history.empty()) {
                ASSERT_TRUE(state->undoLastMove());
                // The texts include undo records, so this also proves that each undo removes its
                // own record and leaves the older ones unchanged.
                ASSERT_EQ(text(*state, true), history.back());
                history.pop_back();
            }
            EXPECT_EQ(text(*state), dealt);
            state->release();
        }
    }
}

// Sets the fields to values a new state would not have, so a field the clone forgot shows up as a
// difference.
TEST(FortyStateTest, CloneCopiesPilesUndoAndCommonFields) {
    FakeGameContext context;
    FortyState* state = forty_fixture::deal(12, 3);
    state->turnStock();
    state->m_clock = 90;
    state->m_wins = 4;
    state->m_deckTurnLimit = 1;
    SolitaireState* copy = state->clone();
    // Checked before the cast below, which itself does not test the type.
    ASSERT_TRUE(copy->isInstanceOf("FortyState"));
    FortyState* forty = static_cast<FortyState*>(copy);
    EXPECT_EQ(text(*forty, true), text(*state, true));
    // The pointers are equal: the copy shares the original's deck instead of making its own, while
    // the piles are separate.
    EXPECT_EQ(forty->m_deck, state->m_deck);
    EXPECT_EQ(forty->m_drawCount, 3);
    EXPECT_EQ(forty->m_clock, 90);
    EXPECT_EQ(forty->m_wins, 4);
    EXPECT_EQ(forty->m_deckTurnLimit, 1);
    EXPECT_EQ(forty->m_decks, 2);
    // The turn moved three cards but left a single record.
    EXPECT_EQ(forty->getUndoCount(), 1);
    // The copy is its own: a turn in it leaves the original alone.
    forty->turnStock();
    EXPECT_NE(text(*forty), text(*state));
    copy->release();
    state->release();
}

} // namespace
