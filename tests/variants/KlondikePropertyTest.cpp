// Properties of Klondike's rules over many seeded random games of each one-deck id: every card
// lies exactly once after every move and undo, an undo gives back the position before the
// action, undoing everything gives back the deal, and a saved game read back in mid-game is
// the same position with the same undo list and common fields.
#include "game/variants/KlondikeState.h"

#include "game/shell/SavedGameRecord.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/variants/KlondikeFixture.h"
#include "tests/variants/KlondikePlayer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using klondike_fixture::text;
using klondike_player::Action;

// These two numbers bound the work: five ids of 1000 games with at most 150 actions each, so no
// more than 750,000 actions, each followed by checks on the whole position.
const int kGamesPerId = 1000;
const int kActionsPerGame = 150;

// Every legal move and the stock's turn, and now and then an undo.
std::vector<Action> legalActions(const KlondikeState& state) {
    // Undos are not listed here, playRandomGames chooses them. An empty list therefore means that
    // no pile gives a move and the stock cannot be turned.
    std::vector<Action> actions;
    for (int from = state.m_firstPile; from <= state.m_lastPile; ++from) {
        for (int to = state.m_firstPile; to <= state.m_lastPile; ++to) {
            int index = state.getMove(from, to);
            if (index != KlondikeState::NO_MOVE) {
                Action move;
                move.kind = Action::MOVE;
                move.from = from;
                move.to = to;
                move.index = index;
                actions.push_back(move);
            }
        }
    }
    if (state.canTurnStock()) {
        // A default Action is already a TURN, with its piles and index at -1.
        actions.push_back(Action());
    }
    return actions;
}

// The clone after the action, with the records the action pushed taken back, shows the
// position before it.
::testing::AssertionResult undoGivesBack(const KlondikeState& after, int recordsBefore,
                                         const std::string& before) {
    // The undo runs on a clone, so the game being played keeps its position and its records.
    KlondikeState* copy = static_cast<KlondikeState*>(after.clone());
    // One action may push several records: with 5 before and 7 after, two undos are taken. If it
    // pushed none, the loop is skipped and the text must be unchanged as it stands.
    while (copy->getUndoCount() > recordsBefore) {
        copy->undoMove();
    }
    std::string undone = text(*copy, true);
    copy->release();
    if (undone == before) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "before:\n" << before << "after undo:\n" << undone;
}

::testing::AssertionResult savedGameReadsBack(KlondikeState& state) {
    lang::ByteArray* record = SavedGameRecord::write(&state, state.getFormat());
    KlondikeState* loaded = new KlondikeState();
    SavedGameRecord::CommonBlock common;
    bool read = SavedGameRecord::read(record->data, record->length, loaded, loaded->getFormat(), 0,
                                      &common);
    record->release();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (!read) {
        result = ::testing::AssertionFailure() << "the record was refused";
    } else if (text(*loaded, true) != text(state, true)) {
        result = ::testing::AssertionFailure() << "saved:\n"
                                               << text(state, true) << "loaded:\n"
                                               << text(*loaded, true);
    } else if (loaded->m_drawCount != state.m_drawCount ||
               loaded->m_deckTurnLimit != state.m_deckTurnLimit ||
               loaded->getClock() != state.getClock() || loaded->m_wins != state.m_wins ||
               loaded->m_deadEnds != state.m_deadEnds || loaded->m_decks != state.m_decks ||
               loaded->m_deck->getPosition() != state.m_deck->getPosition()) {
        result = ::testing::AssertionFailure() << "the common fields differ";
    }
    loaded->release();
    return result;
}

void playRandomGames(int id) {
    FakeGameContext context;
    context.currentId = id;
    context.challengeMode = id > 10;
    // One generator serves all games of an id, so the actions of game 7 depend on the draws of
    // games 0 to 6: to repeat a failure, run the id from its first game. The seed for id 11 is
    // 87110.
    std::mt19937 random(static_cast<unsigned>(id) * 7919u + 1);
    for (int game = 0; game < kGamesPerId; ++game) {
        SCOPED_TRACE(testing::Message() << "id " << id << " game " << game);
        // The context is shared by the games. A flag left from the last one would end the next
        // before its first step.
        context.lost = false;
        context.won = false;
        // The game number is also the deal's seed. Draw count and limit repeat every six games:
        // game 0 draws one with limit 1, game 1 draws three with limit -1, game 3 draws three with
        // limit 1.
        int drawCount = game % 2 == 0 ? 1 : 3;
        int limit = game % 3 == 0 ? 1 : -1;
        KlondikeState* state = klondike_fixture::deal(game, drawCount, limit);
        if (id == 14) {
            state->setClock(600);
        }
        const std::string dealt = text(*state, true);
        // The step is between 0 and 149. A game that ends before it, or is lost on it, gets no
        // saved-game check.
        int saveAt = static_cast<int>(random() % kActionsPerGame);
        for (int step = 0; step < kActionsPerGame && !context.lost && !context.won; ++step) {
            std::vector<Action> actions = legalActions(*state);
            Action action;
            // An undo comes about one time in ten, or whenever nothing else is left. Without
            // records to take back, the game stops below.
            if (state->getUndoCount() > 0 && (actions.empty() || random() % 10 == 0)) {
                action.kind = Action::UNDO;
            } else if (actions.empty()) {
                break;
            } else {
                action = actions[random() % actions.size()];
            }
            std::string before = text(*state, true);
            int records = state->getUndoCount();
            klondike_player::apply(*state, action);
            ASSERT_TRUE(klondike_fixture::holdsEveryCardOnce(*state)) << action.describe();
            // An undo is left out because it lowers the record count: from 5 to 4, say,
            // undoGivesBack would take nothing back and compare two different positions.
            if (action.kind != Action::UNDO) {
                ASSERT_TRUE(undoGivesBack(*state, records, before)) << action.describe();
            }
            if (step == saveAt && !context.lost) {
                ASSERT_TRUE(savedGameReadsBack(*state));
            }
        }
        // This also runs after a win or a loss, so the decisive action must be undoable too.
        while (state->undoMove()) {
            ASSERT_TRUE(klondike_fixture::holdsEveryCardOnce(*state));
        }
        ASSERT_EQ(text(*state, true), dealt);
        state->release();
    }
}

class KlondikePropertyTest : public ::testing::TestWithParam<int> {};

TEST_P(KlondikePropertyTest, RandomGamesKeepCardsUndoAndSavedGames) {
    playRandomGames(GetParam());
}

// GoogleTest numbers the instances by place, not by id: id 15 runs as /4.
INSTANTIATE_TEST_SUITE_P(OneDeckIds, KlondikePropertyTest, ::testing::Values(0, 11, 13, 14, 15));

} // namespace
