// Spider played at random from seeded deals: every action undoes to the position before it, the
// cards are all there after each step, a game undone to its start is the deal, and the saved
// record gives the same position back, while a damaged record is refused and changes nothing.
#include "game/shell/SavedGameRecord.h"
#include "game/variants/SpiderState.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/shell/RecordBytes.h"
#include "tests/variants/SpiderFixture.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using record_bytes::Bytes;
using record_bytes::getInt;
using record_bytes::setInt;
using spider_fixture::text;

struct Action {
    enum Kind { MOVE, TURN, DEAL } kind;
    int from;
    int to;
    int n;
};

// Every action the rules allow in the position.
std::vector<Action> legalActions(SpiderState& state) {
    std::vector<Action> actions;
    if (state.getPileSize(SpiderState::STOCK) > 0) {
        actions.push_back({Action::DEAL, 0, 0, 0});
    }
    for (int from = SpiderState::FIRST_COLUMN; from <= SpiderState::LAST_COLUMN; ++from) {
        if (state.getPileSize(from) > 0 && state.getTopCard(from) == -1) {
            actions.push_back({Action::TURN, from, from, 1});
        }
        for (int n = 1; n <= state.movableRunLength(from); ++n) {
            for (int to = SpiderState::FIRST_COLUMN; to <= SpiderState::COMPLETED; ++to) {
                if (state.canMove(from, to, n)) {
                    actions.push_back({Action::MOVE, from, to, n});
                }
            }
        }
    }
    return actions;
}

bool perform(SpiderState& state, const Action& action) {
    switch (action.kind) {
    case Action::DEAL:
        return state.dealRow();
    case Action::TURN:
        return state.turnUpAndRecord(action.from);
    default:
        return state.moveCards(action.from, action.to, action.n);
    }
}

// Plays up to `steps` random actions (runs to the completed pile first when one is there),
// checking each against its undo. Returns the number of actions made.
int playAtRandom(SpiderState& state, int steps, int seed) {
    util::Random random;
    random.setSeed(seed);
    int made = 0;
    for (int step = 0; step < steps; ++step) {
        std::vector<Action> actions = legalActions(state);
        EXPECT_EQ(actions.empty(), !state.hasMove()) << text(state);
        if (actions.empty()) {
            break;
        }
        Action chosen = actions[random.nextInt(static_cast<int>(actions.size()) - 1)];
        for (const Action& action : actions) {
            if (action.to == SpiderState::COMPLETED) {
                chosen = action;
            }
        }
        std::string before = text(state, true);
        EXPECT_TRUE(perform(state, chosen));
        EXPECT_TRUE(spider_fixture::holdsTheDeck(state));
        SolitaireState* copy = state.clone();
        SpiderState& undone = static_cast<SpiderState&>(*copy);
        EXPECT_TRUE(undone.undoLast());
        EXPECT_EQ(text(undone, true), before) << "after action " << chosen.kind << " "
                                              << chosen.from << " " << chosen.to << " " << chosen.n;
        copy->release();
        ++made;
    }
    return made;
}

TEST(SpiderPlayTest, EveryActionUndoesToThePositionBeforeIt) {
    for (int id : {9, 51, 52, 54}) {
        for (int seed : {3, 71}) {
            SCOPED_TRACE("id " + std::to_string(id) + " seed " + std::to_string(seed));
            FakeGameContext context;
            context.currentId = id;
            SpiderState* state = spider_fixture::deal(id, seed);
            std::string dealt = text(*state, true);
            int made = playAtRandom(*state, 400, seed);
            EXPECT_GT(made, 20);
            for (int i = 0; i < made; ++i) {
                ASSERT_TRUE(state->undoLast());
            }
            EXPECT_FALSE(state->undoLast());
            EXPECT_EQ(text(*state, true), dealt);
            state->release();
        }
    }
}

// A game of the id played for a while, its record written.
Bytes playedRecord(int id, int seed, SpiderState** played) {
    SpiderState* state = spider_fixture::deal(id, seed);
    playAtRandom(*state, 30, seed);
    EXPECT_FALSE(GameContext::get().isGameLost()) << "a lost game saves no record";
    *played = state;
    return record_bytes::toBytes(SavedGameRecord::write(state, state->getFormat()));
}

bool readInto(const Bytes& bytes, SpiderState* state, int deckId) {
    SavedGameRecord::CommonBlock common;
    return SavedGameRecord::read(bytes.data(), static_cast<int>(bytes.size()), state,
                                 state->getFormat(), deckId, &common);
}

TEST(SpiderPlayTest, TheSavedRecordGivesTheSamePositionBack) {
    for (int id : {9, 52, 54}) {
        SCOPED_TRACE(id);
        FakeGameContext context;
        context.currentId = id;
        SpiderState* played = nullptr;
        Bytes bytes = playedRecord(id, 12, &played);
        // 1955, the deck of 104 or 156 cards (twice), the common block, twelve piles.
        EXPECT_EQ(getInt(bytes, 0), int{SavedGameRecord::MAGIC});
        EXPECT_EQ(getInt(bytes, 8), played->m_decks * 52);
        SpiderState* loaded = new SpiderState();
        ASSERT_TRUE(readInto(bytes, loaded, id));
        EXPECT_EQ(text(*loaded, true), text(*played, true));
        EXPECT_EQ(loaded->m_deck->getCardCount(), played->m_deck->getCardCount());
        EXPECT_EQ(loaded->m_deck->getPosition(), played->m_deck->getPosition());
        // The game goes on the same way after the load.
        std::string before = text(*loaded, true);
        ASSERT_TRUE(loaded->undoLast());
        ASSERT_TRUE(played->undoLast());
        EXPECT_EQ(text(*loaded, true), text(*played, true));
        EXPECT_NE(text(*loaded, true), before);
        loaded->release();
        played->release();
    }
}

TEST(SpiderPlayTest, ALongThreeDeckGameStillFitsItsRecord) {
    FakeGameContext context;
    context.currentId = SpiderState::THREE_DECK_ID;
    SpiderState* state = spider_fixture::deal(SpiderState::THREE_DECK_ID, 9);
    // Column 1: a six and a five of clubs; column 2: a six of spades; the rest of the three
    // decks face down on columns 3 to 10. The five moving back and forth between the sixes piles
    // up undo records past the record's room.
    const int fiveOfClubs = 4;
    const int sixOfClubs = 5;
    const int sixOfSpades = 18;
    state->initPiles(SpiderState::STOCK, SpiderState::COMPLETED);
    std::vector<int> rest;
    for (int i = 0; i < state->m_deck->getCardCount(); ++i) {
        rest.push_back(state->m_deck->savedCardAt(i));
    }
    for (int card : {fiveOfClubs, sixOfClubs, sixOfSpades}) {
        rest.erase(std::find(rest.begin(), rest.end(), card));
    }
    for (size_t i = 0; i < rest.size(); ++i) {
        state->appendCard(3 + static_cast<int>(i % 8), rest[i], -1);
    }
    state->appendCard(1, sixOfClubs, sixOfClubs);
    state->appendCard(1, fiveOfClubs, fiveOfClubs);
    state->appendCard(2, sixOfSpades, sixOfSpades);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(state->moveCards(i % 2 == 0 ? 1 : 2, i % 2 == 0 ? 2 : 1, 1));
    }
    Bytes bytes = record_bytes::toBytes(SavedGameRecord::write(state, state->getFormat()));
    EXPECT_LE(bytes.size(), size_t{SavedGameRecord::MAX_BYTES});
    SpiderState* loaded = new SpiderState();
    ASSERT_TRUE(readInto(bytes, loaded, SpiderState::THREE_DECK_ID));
    EXPECT_EQ(text(*loaded), text(*state));
    EXPECT_GT(loaded->getUndoCount(), 1000);
    EXPECT_LT(loaded->getUndoCount(), 2000);
    loaded->release();
    state->release();
}

TEST(SpiderPlayTest, ADamagedRecordIsRefusedAndChangesNothing) {
    FakeGameContext context;
    context.currentId = 9;
    SpiderState* played = nullptr;
    const Bytes good = playedRecord(9, 40, &played);
    played->release();
    const int deckCards = getInt(good, 8);
    const size_t common = 12 + 4 * deckCards + 4 + 4 * deckCards;
    const size_t firstPile = common + 17 * 4;
    struct Row {
        const char* name;
        std::function<void(Bytes&)> damage;
        int runningId;
    } rows[] = {
        {"cut short", [](Bytes& b) { b.resize(b.size() / 2); }, 9},
        {"no magic number", [](Bytes& b) { setInt(b, 0, 1956); }, 9},
        {"a card value past the deck", [=](Bytes& b) { setInt(b, firstPile + 4, 120); }, 9},
        {"a pile count past the record", [=](Bytes& b) { setInt(b, firstPile, 5000); }, 9},
        {"a two-deck record in the three-deck game", [](Bytes&) {}, SpiderState::THREE_DECK_ID},
        {"an undo record naming pile 12",
         [](Bytes& b) {
             // The last record's from pile (17 bytes a record, the flag byte last).
             setInt(b, b.size() - 17, 12);
         },
         9},
        {"one byte too many", [](Bytes& b) { b.push_back(0); }, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        context.currentId = row.runningId;
        Bytes bytes = good;
        row.damage(bytes);
        SpiderState* state = spider_fixture::deal(row.runningId, 8);
        std::string before = text(*state, true);
        EXPECT_FALSE(readInto(bytes, state, row.runningId));
        EXPECT_EQ(text(*state, true), before);
        state->release();
    }
}

} // namespace
