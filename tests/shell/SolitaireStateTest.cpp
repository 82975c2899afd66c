// SolitaireState: defaults, the deck each game id gets, top cards, the base end test and clones.
#include "game/shell/SolitaireState.h"

#include "game/shell/PositionText.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/shell/TableState.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks the shared solitaire model through TableState, a position with piles 0 to 12 and no rules
// of its own. Two of the tests fill the piles by parsing text in the layout below instead of
// dealing, so the exact cards are known. Tests that make a deck or ask whether the game is over
// create a FakeGameContext first, because the current id and the won and lost answers are set
// through it.
const PositionFormat kTable = {0, 12, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};

TEST(SolitaireStateTest, StartsWithTheStatedDefaults) {
    TableState state;
    EXPECT_EQ(state.m_cardBack, 1);
    EXPECT_EQ(state.m_decks, 1);
    EXPECT_EQ(state.getClock(), -1);
    EXPECT_FALSE(state.m_changed);
    EXPECT_FALSE(state.m_restored);
    EXPECT_FALSE(state.m_upsideDown);
    EXPECT_EQ(state.m_deck, nullptr);
    EXPECT_EQ(state.getUndoCount(), 0);
    EXPECT_TRUE(state.isInstanceOf("SolitaireState"));
    EXPECT_STREQ(state.getClassName(), "SolitaireState");
}

// The card total is decks * 52 whatever the suits, so fewer suits only repeat values: game 9 under
// current id 52 has 104 cards but 13 values. The deck count follows the game id alone, which is
// why game 9 under current id 54 gets two decks and game 54 gets three.
TEST(SolitaireStateTest, NewDeckTakesDecksFromTheGameAndSuitsFromTheCurrentId) {
    FakeGameContext context;
    struct Case {
        int gameId;
        int currentId;
        int decksBefore;
        int decks;
        // Distinct values the deck holds.
        int distinct;
    } cases[] = {
        {0, 0, 1, 1, 52},   {0, 12, 2, 2, 52}, {8, 8, 1, 2, 52},   {9, 9, 1, 2, 52},
        {9, 51, 1, 2, 26},  {9, 52, 1, 2, 13}, {51, 51, 1, 2, 26}, {52, 52, 1, 2, 13},
        {54, 54, 1, 3, 52}, {9, 54, 1, 2, 52}, {7, 43, 1, 1, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.gameId << " current " << c.currentId);
        context.currentId = c.currentId;
        TableState state;
        // Preset because game 0 keeps the count it finds, 1 or 2, while games 8 and 9 turn 1 into
        // 2 and game 54 turns it into 3.
        state.m_decks = c.decksBefore;
        state.newDeck(c.gameId, 5);
        ASSERT_NE(state.m_deck, nullptr);
        EXPECT_EQ(state.m_decks, c.decks);
        EXPECT_EQ(state.m_deck->getCardCount(), c.decks * 52);
        EXPECT_EQ(state.m_deck->getGameId(), c.gameId);
        std::map<int, int> values;
        for (int i = 0; i < state.m_deck->getCardCount(); ++i) {
            ++values[state.m_deck->cardAt(i)];
        }
        EXPECT_EQ(static_cast<int>(values.size()), c.distinct);
    }
}

TEST(SolitaireStateTest, TopCardIsTheLastShownValue) {
    TableState state;
    std::string error;
    // A leading minus marks a face-down card. Clubs count from 0 at the ace, so 2c reads as 1.
    // Pile 1 ends in a hidden queen, and the open king beneath it must not be reported instead.
    ASSERT_TRUE(PositionText::parse("0: Ac 2c\n1: Kd -Qh\n", state, kTable, &error)) << error;
    EXPECT_EQ(state.getTopCard(0), 1);
    EXPECT_EQ(state.getTopCard(1), -1); // face down
    EXPECT_EQ(state.getTopCard(2), -1); // empty
}

TEST(SolitaireStateTest, BaseEndTestAnswersOnceAfterAChangeAndNeverWhenOver) {
    FakeGameContext context;
    TableState state;
    state.m_changed = true;
    // A pending change is answered with no and cleared by the same call, so the next call, with
    // nothing new, says yes.
    EXPECT_FALSE(state.checkEndGame());
    EXPECT_FALSE(state.m_changed);
    EXPECT_TRUE(state.checkEndGame());
    for (bool won : {true, false}) {
        context.won = won;
        context.lost = !won;
        // Cleared so that the no below can come only from won or lost, not from a pending change.
        state.m_changed = false;
        EXPECT_FALSE(state.checkEndGame());
    }
}

TEST(SolitaireStateTest, RecordMoveAppendsAFiveValueRecord) {
    TableState state;
    // The bool ends up as 1 or 0 in m_flag, and m_extra stays 0 because recordMove takes no value
    // for it.
    state.recordMove(6, 2, 3, true);
    state.recordMove(0, 1, 1, false);
    ASSERT_EQ(state.getUndoCount(), 2);
    const Undo* first = state.getUndo(0);
    EXPECT_EQ(first->m_from, 6);
    EXPECT_EQ(first->m_to, 2);
    EXPECT_EQ(first->m_count, 3);
    EXPECT_EQ(first->m_extra, 0);
    EXPECT_EQ(first->m_flag, 1);
    EXPECT_EQ(state.getUndo(1)->m_flag, 0);
    state.clearUndoList();
    EXPECT_EQ(state.getUndoCount(), 0);
}

TEST(SolitaireStateTest, CloneCopiesPositionAndCommonFieldsAndSharesTheDeck) {
    FakeGameContext context;
    TableState state;
    state.newDeck(0, 17);
    std::string error;
    ASSERT_TRUE(PositionText::parse("0: -Kc -3h 7d\n2: Ac\n6: -9s Th\nundo: 6 2 1 0 1; 0 1 3 0 0\n",
                                    state, kTable, &error))
        << error;
    // These values differ from the defaults, such as card back 1 and clock -1, so a field that
    // clone skipped would show up below.
    state.m_cardBack = 4;
    state.m_spare1 = 11;
    state.m_deadEnds = 2;
    state.m_wins = 3;
    state.m_spare2 = 12;
    state.m_drawCount = 3;
    state.m_layoutValueA = 3;
    state.m_deckTurnLimit = -1;
    state.m_spare3 = 13;
    state.m_spare4 = 14;
    state.m_spare5 = 15;
    state.m_upsideDown = true;
    state.setClock(240);

    SolitaireState* copy = state.clone();
    EXPECT_EQ(PositionText::format(*copy, kTable, true), PositionText::format(state, kTable, true));
    EXPECT_EQ(copy->m_deck, state.m_deck);
    EXPECT_EQ(copy->m_cardBack, 4);
    EXPECT_EQ(copy->m_spare1, 11);
    EXPECT_EQ(copy->m_deadEnds, 2);
    EXPECT_EQ(copy->m_wins, 3);
    EXPECT_EQ(copy->m_spare2, 12);
    EXPECT_EQ(copy->m_drawCount, 3);
    EXPECT_EQ(copy->m_decks, 1);
    EXPECT_EQ(copy->m_layoutValueA, 3); // Pyramid's same deal needs it
    EXPECT_EQ(copy->m_deckTurnLimit, -1);
    EXPECT_EQ(copy->m_spare3, 13);
    EXPECT_EQ(copy->m_spare4, 14);
    EXPECT_EQ(copy->m_spare5, 0); // not copied
    EXPECT_TRUE(copy->m_upsideDown);
    EXPECT_EQ(copy->getClock(), 240);

    // The copy is a position of its own: changing it leaves the original alone, and the shared
    // deck outlives the original.
    copy->appendCard(5, 20, 20);
    copy->clearUndoList();
    EXPECT_EQ(state.getPileSize(5), 0);
    EXPECT_EQ(state.getUndoCount(), 2);
    SolitaireDeck* deck = state.m_deck;
    int seed = deck->getSeed();
    // The copy goes first, and state must still reach the deck they share; the seed was read
    // beforehand to have something to compare with.
    copy->release();
    EXPECT_EQ(state.m_deck->getSeed(), seed);
}

} // namespace
