// Spider's deal, move rule, stock deal, turning, undo and end test over small positions and seeded
// deals.
#include "game/variants/SpiderState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/variants/SpiderFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using spider_fixture::text;

// Each game id is dealt once and checked against one row of expected counts. The rows differ in
// two ways: id 54 plays with three decks, and ids 51 and 52 build their decks from two suits and
// one suit.
TEST(SpiderStateTest, DealGivesEachIdItsColumnsFacesStockAndSuits) {
    FakeGameContext context;
    struct Case {
        int id;
        int decks;
        // The numbers in a row hang together. Two decks are 104 cards: four columns of 6 and six
        // of 5 take 54 and leave 50 in the stock, and with one face-up top per column 4 * 5 + 6 *
        // 4 = 44 stay hidden. Three decks are 156: 4 * 7 + 6 * 6 = 64 dealt, 92 left, 4 * 6 + 6 *
        // 5 = 54 hidden.
        int faceDownAfterTurning;
        int stock;
        int columnOne;
        int columnFive;
        std::set<int> suits;
    } cases[] = {
        {9, 2, 44, 50, 6, 5, {0, 1, 2, 3}},  {51, 2, 44, 50, 6, 5, {0, 2}},
        {52, 2, 44, 50, 6, 5, {0}},          {53, 2, 44, 50, 6, 5, {0, 1, 2, 3}},
        {55, 2, 44, 50, 6, 5, {0, 1, 2, 3}}, {54, 3, 54, 92, 7, 6, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        context.currentId = c.id;
        SpiderState* state = spider_fixture::deal(c.id, 17);
        EXPECT_EQ(state->m_decks, c.decks);
        EXPECT_EQ(state->m_deck->getCardCount(), c.decks * 52);
        EXPECT_TRUE(spider_fixture::holdsTheDeck(*state));
        EXPECT_EQ(state->getPileSize(SpiderState::STOCK), c.stock);
        // The face-down count comes out one short of the stock's size, yet the loop below wants
        // the shown value -1 at every stock index, the top included. Code that needs to know
        // whether a stock card shows must not mix up the two answers.
        EXPECT_EQ(state->countFaceDown(SpiderState::STOCK), c.stock - 1);
        for (int i = 0; i < c.stock; ++i) {
            EXPECT_EQ(state->getShownValue(SpiderState::STOCK, i), -1);
        }
        int faceDown = 0;
        for (int pile = SpiderState::FIRST_COLUMN; pile <= SpiderState::LAST_COLUMN; ++pile) {
            // The deal runs in rows of ten, and the last row has only four cards (54 = 5 * 10 + 4,
            // 64 = 6 * 10 + 4), so columns one to four are one card taller.
            int expected = pile <= 4 ? c.columnOne : c.columnFive;
            ASSERT_EQ(state->getPileSize(pile), expected) << "column " << pile;
            // Every top lies face up, nothing else does.
            EXPECT_EQ(state->countFaceDown(pile), expected - 1) << "column " << pile;
            faceDown += state->countFaceDown(pile);
        }
        EXPECT_EQ(faceDown, c.faceDownAfterTurning);
        EXPECT_EQ(state->getPileSize(SpiderState::COMPLETED), 0);
        EXPECT_EQ(state->getUndoCount(), 0);
        std::set<int> suits;
        // Dividing a card number by 13 gives its suit, and the set drops repeats. A deck for fewer
        // suits must hold no card of any other suit, wherever it ended up after the deal.
        for (int i = 0; i < state->m_deck->getCardCount(); ++i) {
            suits.insert(state->m_deck->savedCardAt(i) / 13);
        }
        EXPECT_EQ(suits, c.suits);
        // Row by row: the deck's eleventh card is the second of column one.
        EXPECT_EQ(state->getCard(1, 1), state->m_deck->savedCardAt(10));
        // The deck's second card opens column two; a deal that filled one column at a time would
        // have put it in column one.
        EXPECT_EQ(state->getCard(2, 0), state->m_deck->savedCardAt(1));
        state->release();
    }
}

// One position for the whole table: a hearts run on a hidden King, single cards, a column that
// is no run, an empty column and one with a face-down top.
const char kRulePosition[] = "0: -2c\n"
                             "1: -Kc 9h 8h 7h\n"
                             "2: 8s\n"
                             "3: Th\n"
                             "4:\n"
                             "5: -4d\n"
                             "6: 9c 7c\n"
                             "7: Ad\n"
                             "8: 2h\n"
                             "9: 3s\n"
                             "10: 5c\n"
                             "11: Ks Qs Js Ts 9s 8s 7s 6s 5s 4s 3s 2s As\n";

// All rows run against the same position, so a row may not leave a trace: a legal move is undone
// at once, and a refused one must change nothing.
TEST(SpiderStateTest, MoveRuleTakesAnySuitOneRankHigherAndOnlySameSuitRuns) {
    FakeGameContext context;
    SpiderState* state = spider_fixture::parse(kRulePosition);
    // Piles are numbered 0 for the stock, 1 to 10 for the columns and 11 for the completed pile,
    // and n counts cards from the top. The lowest card taken decides the fit: from column one, n =
    // 1 takes 7h, which goes on the 8s, while n = 2 takes 8h 7h, and an eight does not go on an
    // eight.
    struct Case {
        const char* name;
        int from;
        int to;
        int n;
        bool legal;
    } cases[] = {
        {"a run onto a card one rank above its lowest card", 1, 3, 3, true},
        {"a card of another suit one rank lower", 1, 2, 1, true},
        {"a run whose lowest card is not one below", 1, 2, 2, false},
        {"a run into an empty column", 1, 4, 3, true},
        {"a run that takes a face-down card", 1, 4, 4, false},
        {"cards of one colour but not a run", 6, 2, 2, false},
        {"the top card of a column that is no run", 6, 2, 1, true},
        {"onto a face-down top", 1, 5, 1, false},
        {"onto itself", 1, 1, 1, false},
        {"from the stock", 0, 4, 1, false},
        {"to the stock", 2, 0, 1, false},
        {"fewer than thirteen to the completed pile", 1, 11, 3, false},
        {"from the completed pile", 11, 4, 1, false},
        {"no cards", 2, 4, 0, false},
        {"more cards than the column holds", 2, 4, 2, false},
        {"an ace onto a two", 7, 8, 1, true},
        {"a two onto an ace", 8, 7, 1, false},
        {"a king has nothing above it", 3, 7, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state->canMove(c.from, c.to, c.n), c.legal) << c.name;
        if (c.legal) {
            std::string before = text(*state, true);
            // An ASSERT, because a move that fails or cannot be undone would leave a different
            // position and make the remaining rows meaningless.
            ASSERT_TRUE(state->moveCards(c.from, c.to, c.n)) << c.name;
            ASSERT_TRUE(state->undoLast()) << c.name;
            EXPECT_EQ(text(*state, true), before) << c.name;
        } else {
            std::string before = text(*state, true);
            // canMove has already said no; moveCards must come to the same answer by itself, since
            // callers may try a move without asking first.
            EXPECT_FALSE(state->moveCards(c.from, c.to, c.n)) << c.name;
            EXPECT_EQ(text(*state, true), before) << c.name;
        }
    }
    // Column one gives 3 for 9h 8h 7h above the hidden King. Column six gives 1, because 9c and 7c
    // share a suit but skip a rank. A face-down top and an empty column both give 0.
    EXPECT_EQ(state->movableRunLength(1), 3);
    EXPECT_EQ(state->movableRunLength(6), 1);
    EXPECT_EQ(state->movableRunLength(5), 0);
    EXPECT_EQ(state->movableRunLength(4), 0);
    state->release();
}

// Moving cards away does not turn the card beneath; that is a separate step with its own undo
// record. The move only notes in m_flag what kind of source it left behind.
TEST(SpiderStateTest, AMoveLeavesTheUncoveredCardFaceDownAndFlagsAnAllHiddenSource) {
    FakeGameContext context;
    SpiderState* state = spider_fixture::parse("0: -2c\n1: -Kc 9h 8h 7h\n2: -4d 5d Ts\n3: 8c\n");
    ASSERT_TRUE(state->moveCards(1, 2, 3));
    EXPECT_EQ(text(*state), "0: -2c\n1: -Kc\n2: -4d 5d Ts 9h 8h 7h\n3: 8c\n4:\n5:\n6:\n7:\n8:\n"
                            "9:\n10:\n11:\n");
    const Undo* record = state->getUndo(0);
    EXPECT_EQ(record->m_from, 1);
    EXPECT_EQ(record->m_to, 2);
    EXPECT_EQ(record->m_count, 3);
    // Only the hidden King is left in column one, so the flag is 1.
    EXPECT_EQ(record->m_flag, 1);
    // The 7h goes on the 8c and leaves 8h, a face-up card, on top of column two, so this second
    // record has flag 0.
    ASSERT_TRUE(state->moveCards(2, 3, 1));
    EXPECT_EQ(state->getUndo(1)->m_flag, 0);
    state->release();
}

TEST(SpiderStateTest, AClickTurnsAHiddenTopUpAndUndoTurnsItDown) {
    FakeGameContext context;
    SpiderState* state = spider_fixture::parse("0: -2c\n1: 5h -Kc\n2: 8s\n");
    EXPECT_FALSE(state->turnUpAndRecord(2)) << "a face-up top";
    EXPECT_FALSE(state->turnUpAndRecord(4)) << "an empty column";
    EXPECT_FALSE(state->turnUpAndRecord(0)) << "the stock";
    std::string before = text(*state, true);
    ASSERT_TRUE(state->turnUpAndRecord(1));
    // getCard names a card even while it lies face down, so it can serve as the expected value;
    // getTopCard agrees with it now that the King is turned.
    EXPECT_EQ(state->getTopCard(1), state->getCard(1, 1));
    // Exactly one record: the three refused calls above must not have added any.
    ASSERT_EQ(state->getUndoCount(), 1);
    // A turn is stored as a one-card move from a column to itself. canMove refuses such a move, so
    // equal column numbers cannot be mistaken for a real one.
    const Undo* record = state->getUndo(0);
    EXPECT_EQ(record->m_from, 1);
    EXPECT_EQ(record->m_to, 1);
    EXPECT_EQ(record->m_count, 1);
    EXPECT_EQ(record->m_flag, 1);
    ASSERT_TRUE(state->undoLast());
    EXPECT_EQ(text(*state, true), before);
    // The single record is used up, so a further undo reports false.
    EXPECT_FALSE(state->undoLast());
    state->release();
}

TEST(SpiderStateTest, AColumnKeepsToTwentyFiveCardsButAFullRunStillLeavesIt) {
    FakeGameContext context;
    // Column 1: 12 hidden cards under a spades run King to Ace (25 cards); column 2: 23 hidden
    // cards and a nine (24); column 6: 24 hidden cards and a nine (25).
    auto hidden = [](int count) {
        // Each card comes with a leading space, so the result can follow a column's colon or
        // another card directly: hidden(2) gives " -5d -5d".
        std::string cards;
        for (int i = 0; i < count; ++i) {
            cards += " -5d";
        }
        return cards;
    };
    SpiderState* state = spider_fixture::parse(
        "0: -2c\n1:" + hidden(12) + " Ks Qs Js Ts 9s 8s 7s 6s 5s 4s 3s 2s As\n2:" + hidden(23) +
        " 9c\n3: 8h 7h\n4: 8d\n6:" + hidden(24) + " 9d\n");
    // Suit and rank would allow this move, 8h 7h onto 9c, so only the cap can refuse it: 24 + 2 =
    // 26, one more than 25. The single 8d below brings the column to exactly 25 and is allowed.
    EXPECT_FALSE(state->canMove(3, 2, 2)) << "24 + 2 cards";
    EXPECT_TRUE(state->canMove(4, 2, 1)) << "24 + 1 cards";
    EXPECT_FALSE(state->canMove(4, 6, 1)) << "onto a column of 25";
    // The cap looks at the pile that receives cards, so a column already at 25 can still give up
    // its run. The completed pile takes thirteen cards and refuses twelve.
    EXPECT_TRUE(state->canMove(1, SpiderState::COMPLETED, 13));
    EXPECT_FALSE(state->canMove(1, SpiderState::COMPLETED, 12));
    ASSERT_TRUE(state->moveCards(1, SpiderState::COMPLETED, 13));
    EXPECT_EQ(state->getPileSize(1), 12);
    EXPECT_EQ(state->getPileSize(SpiderState::COMPLETED), 13);
    // Twelve hidden cards remain in column one, so a run taken to the completed pile sets the flag
    // just as a move between columns does.
    EXPECT_EQ(state->getUndo(0)->m_flag, 1);
    state->release();
}

TEST(SpiderStateTest, AStockDealPutsOneCardOnEveryColumnEvenAnEmptyOne) {
    FakeGameContext context;
    context.currentId = 9;
    SpiderState* state = spider_fixture::deal(9, 5);
    // Empty column 3 (its cards to the completed pile's end, which the deal never reads).
    while (state->getPileSize(3) > 0) {
        // Cards are taken from the end, so no index shifts under the loop. The card list and the
        // shown list are cut at the same index because they must stay equally long. Working on the
        // lists directly adds no undo record, which is why the deal below is record 0.
        int last = state->getPileSize(3) - 1;
        state->appendCard(SpiderState::COMPLETED, state->getCard(3, last), state->getCard(3, last));
        state->m_cardLists[3]->removeElementAt(last);
        state->m_shownLists[3]->removeElementAt(last);
    }
    std::string before = text(*state, true);
    // The stock holds 50 cards with its top at index 49. The deal takes them from the top down, so
    // column ten gets index 49 - 9 = 40.
    int top = state->getCard(SpiderState::STOCK, 49);
    int tenth = state->getCard(SpiderState::STOCK, 40);
    ASSERT_TRUE(state->dealRow());
    EXPECT_EQ(state->getPileSize(SpiderState::STOCK), 40);
    EXPECT_EQ(state->getTopCard(1), top) << "the stock's top card goes to column one";
    EXPECT_EQ(state->getTopCard(10), tenth);
    EXPECT_EQ(state->getPileSize(3), 1);
    for (int pile = 1; pile <= 10; ++pile) {
        EXPECT_NE(state->getTopCard(pile), -1) << "dealt cards lie face up";
    }
    // A stock deal is recorded as 0, 0, 0. The zero count sets it apart from a move or a turn,
    // which both carry at least one card.
    const Undo* record = state->getUndo(0);
    EXPECT_EQ(record->m_from, 0);
    EXPECT_EQ(record->m_to, 0);
    EXPECT_EQ(record->m_count, 0);
    ASSERT_TRUE(state->undoLast());
    EXPECT_EQ(text(*state, true), before);
    // Five deals empty the stock; a sixth is refused.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(state->dealRow());
    }
    EXPECT_FALSE(state->dealRow());
    // The undo removed the first deal's record and the refused sixth deal added none, so five
    // records remain for the five deals.
    EXPECT_EQ(state->getUndoCount(), 5);
    state->release();
}

TEST(SpiderStateTest, TheThreeDeckGameEndsWithTwoCardsOnColumnsFiveAndSix) {
    FakeGameContext context;
    context.currentId = SpiderState::THREE_DECK_ID;
    SpiderState* state = spider_fixture::deal(SpiderState::THREE_DECK_ID, 23);
    // Nine full rows take 90 of the 92 stock cards and leave two, too few for another row.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(state->dealRow());
    }
    ASSERT_EQ(state->getPileSize(SpiderState::STOCK), 2);
    std::string before = text(*state, true);
    // Eleven entries so that pile numbers 1 to 10 index the array directly; entry 0 is not used.
    int sizes[11];
    for (int pile = 1; pile <= 10; ++pile) {
        sizes[pile] = state->getPileSize(pile);
    }
    // Index 1 is the top of the two-card stock and goes to column five; index 0, beneath it, goes
    // to column six.
    int top = state->getCard(SpiderState::STOCK, 1);
    int under = state->getCard(SpiderState::STOCK, 0);
    ASSERT_TRUE(state->dealRow());
    EXPECT_EQ(state->getPileSize(SpiderState::STOCK), 0);
    for (int pile = 1; pile <= 10; ++pile) {
        EXPECT_EQ(state->getPileSize(pile), sizes[pile] + (pile == 5 || pile == 6 ? 1 : 0))
            << "column " << pile;
    }
    EXPECT_EQ(state->getTopCard(5), top);
    EXPECT_EQ(state->getTopCard(6), under);
    // This undo has to take back two cards from the middle columns and not one from each of the
    // ten, and return them to the stock in their old order.
    ASSERT_TRUE(state->undoLast());
    EXPECT_EQ(text(*state, true), before);
    EXPECT_TRUE(spider_fixture::holdsTheDeck(*state));
    state->release();
}

TEST(SpiderStateTest, EndTestDecidesWonLostAndNotYet) {
    // Ten single cards whose ranks never meet one above another: no move once the stock is
    // empty.
    const std::string stuck = "1: Ac\n2: 3d\n3: 5h\n4: 7s\n5: 9c\n6: Jd\n7: Kh\n8: As\n9: 3c\n"
                              "10: 5d\n";
    // A clock of -1 means none is running, and 0 means it has run out. The "stuck" columns hold
    // only odd ranks, so no card is one below another. Its first five characters are "1: Ac", so
    // substr(5) starts at the line break and lets a row put a hidden 4h on column one. Columns a
    // position does not name are empty, which is why the "card that fits" row fills all ten.
    struct Case {
        const char* name;
        std::string position;
        int clock;
        bool over;
        bool won;
        bool lost;
    } cases[] = {
        {"stock empty and no move", stuck, -1, true, false, true},
        {"cards left in the stock", "0: -2c\n" + stuck, -1, false, false, false},
        {"a face-down top can still be turned", "1: Ac -4h" + stuck.substr(5), -1, false, false,
         false},
        {"an empty column beside a face-up card", "1: Ac\n2: 3d\n", -1, false, false, false},
        {"a card that fits",
         "1: Ac\n2: 2d\n3: 9c\n4: 9c\n5: 9c\n6: 9c\n7: 9c\n8: 9c\n9: 9c\n"
         "10: 9c\n",
         -1, false, false, false},
        {"the clock run out with moves left", "1: Ac\n2: 3d\n", 0, true, false, true},
        {"everything on the completed pile", "11: Ks Qs Js Ts 9s 8s 7s 6s 5s 4s 3s 2s As\n", -1,
         true, true, false},
    };
    for (const Case& c : cases) {
        // A fresh context for each row, since the won and lost marks of one row would otherwise
        // show up in the next.
        FakeGameContext context;
        SpiderState* state = spider_fixture::parse(c.position);
        state->setClock(c.clock);
        EXPECT_EQ(state->checkEndGame(), c.over) << c.name;
        EXPECT_EQ(context.won, c.won) << c.name;
        EXPECT_EQ(context.lost, c.lost) << c.name;
        EXPECT_EQ(state->m_wins, c.won ? 1 : 0) << c.name;
        // Losing by the clock also sets it back to -1, so the same timeout is not seen again.
        if (c.clock == 0) {
            EXPECT_EQ(state->getClock(), -1) << c.name;
        }
        state->release();
    }
}

TEST(SpiderStateTest, TheLastRunToTheCompletedPileWinsAndAStuckMoveLoses) {
    {
        FakeGameContext context;
        // Only 26 cards are in play, so the win must come from nothing being left outside the
        // completed pile and not from a fixed total of 104.
        SpiderState* state = spider_fixture::parse("3: Kh Qh Jh Th 9h 8h 7h 6h 5h 4h 3h 2h Ah\n"
                                                   "11: Ks Qs Js Ts 9s 8s 7s 6s 5s 4s 3s 2s As\n");
        // No call to checkEndGame here: moveCards has to bring about the end test by itself, both
        // for this win and for the loss below.
        ASSERT_TRUE(state->moveCards(3, SpiderState::COMPLETED, 13));
        EXPECT_TRUE(context.won);
        EXPECT_FALSE(context.lost);
        state->release();
    }
    {
        FakeGameContext context;
        // The Qs onto the Kh is the only move there is. Afterwards the tops are A, 3, 5, 7, 9, 9,
        // Q, A, 3 and 5, with no two ranks next to each other, no empty column and no stock.
        SpiderState* state = spider_fixture::parse("1: Ac\n2: 3d\n3: 5h\n4: 7s\n5: 9c\n6: 9d\n"
                                                   "7: Kh\n8: As\n9: 3c\n10: 5d Qs\n");
        EXPECT_TRUE(state->hasMove());
        ASSERT_TRUE(state->moveCards(10, 7, 1));
        EXPECT_TRUE(context.lost) << "the move left nothing to do";
        EXPECT_FALSE(context.won);
        state->release();
    }
}

TEST(SpiderStateTest, TheEndTestWaitsForMovingCardsAndForTheChangeAfterAnUndo) {
    FakeGameContext context;
    SpiderState* state = spider_fixture::parse("1: Ac\n2: 3d\n3: 5h\n4: 7s\n5: 9c\n6: Jd\n"
                                               "7: Kh\n8: As\n9: 3c\n10: 5d\n");
    // While cards are moving the end test decides nothing, even on this lost position. It posts
    // itself a delayed message to try again and reports false.
    context.cardsMoving = true;
    EXPECT_FALSE(state->checkEndGame());
    ASSERT_EQ(context.posted.size(), 1u);
    EXPECT_EQ(context.posted[0].name, "Delay check for engame again");
    EXPECT_EQ(context.posted[0].delay, 4);
    EXPECT_FALSE(context.lost);
    context.cardsMoving = false;
    // Set by hand to stand for a change just made. The next test only clears the mark, so the loss
    // is announced by the second call on the same position.
    state->m_changed = true;
    EXPECT_FALSE(state->checkEndGame()) << "the first test after a change only clears it";
    EXPECT_FALSE(context.lost);
    EXPECT_TRUE(state->checkEndGame());
    EXPECT_TRUE(context.lost);
    state->release();
}

TEST(SpiderStateTest, ACloneCarriesPilesUndoAndDeck) {
    FakeGameContext context;
    context.currentId = SpiderState::THREE_DECK_ID;
    SpiderState* state = spider_fixture::deal(SpiderState::THREE_DECK_ID, 3);
    // One deal before cloning, so that the copy has piles changed since the start and an undo
    // record to take over.
    state->dealRow();
    SolitaireState* copy = state->clone();
    // The class name is checked before the static_cast, which does no check of its own.
    ASSERT_TRUE(copy->isInstanceOf("SpiderState"));
    SpiderState* spider = static_cast<SpiderState*>(copy);
    EXPECT_EQ(text(*spider, true), text(*state, true));
    // The pointers themselves are compared: the copy shares the original's deck and does not get
    // one of its own.
    EXPECT_EQ(spider->m_deck, state->m_deck);
    EXPECT_TRUE(spider->isThreeDecks());
    copy->release();
    state->release();
}

} // namespace
