// Freecell's saved-game record: one int per card (every card lies face up), read back to the
// same position and undo list, and damaged records refused without touching the position.
#include "game/shell/SavedGameRecord.h"
#include "game/variants/FreecellState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/shell/RecordBytes.h"
#include "tests/variants/FreecellFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using freecell_fixture::text;
using record_bytes::Bytes;
using record_bytes::getInt;
using record_bytes::setInt;

// A challenge game a few moves in.
FreecellState* playedGame(FakeGameContext& context) {
    // The id and the challenge mode are set before the deal, which is made for the running id.
    context.currentId = 41;
    context.challengeMode = true;
    FreecellState* state = freecell_fixture::deal(24);
    int moves = 0;
    // Each column gives up at most one card, to the first pile that accepts it. Targets run upward
    // from 0, so the free cells are tried before the foundations and the columns. The caller
    // releases the state.
    for (int from = 8; from <= 15 && moves < 4; ++from) {
        for (int to = 0; to < 16 && moves < 4; ++to) {
            if (state->moveCards(from, to, 1)) {
                ++moves;
                break;
            }
        }
    }
    EXPECT_EQ(moves, 4);
    return state;
}

Bytes recordOf(FreecellState* state) {
    return record_bytes::toBytes(SavedGameRecord::write(state, state->getFormat()));
}

bool readInto(const Bytes& bytes, FreecellState* state) {
    return SavedGameRecord::read(bytes.data(), static_cast<int>(bytes.size()), state,
                                 state->getFormat(), FreecellState::DECK_GAME_ID, nullptr);
}

TEST(FreecellRecordTest, RoundTripKeepsPositionUndoAndTheFixedSize) {
    FakeGameContext context;
    FreecellState* state = playedGame(context);
    // With four undo records the size is 500 + 64 + 208 + 4 + 68 = 844 bytes.
    Bytes bytes = recordOf(state);
    // The fixed part of one deck, 16 pile counts, 52 single-int cards, the undo list.
    EXPECT_EQ(bytes.size(), 500u + 16 * 4 + 52 * 4 + 4 + 17 * state->getUndoCount());
    // Piles follow the fixed part as a count and then their cards. Offset 504 is a card only while
    // pile 0 holds one; were it empty, the count of pile 1 would stand there.
    EXPECT_EQ(getInt(bytes, 500), state->getPileSize(0));
    EXPECT_EQ(getInt(bytes, 504), state->getShownValue(0, 0));

    FreecellState* loaded = new FreecellState();
    ASSERT_TRUE(readInto(bytes, loaded));
    EXPECT_EQ(text(*loaded, true), text(*state, true));
    EXPECT_TRUE(freecell_fixture::holdsEveryCardOnce(*loaded));
    // The deal as dealt comes back from the record's deck.
    loaded->deal();
    // The played state is dealt afresh too, which wipes out its moves, so this has to follow the
    // comparison of the played positions.
    state->deal();
    EXPECT_EQ(text(*loaded), text(*state));
    loaded->release();
    state->release();
}

TEST(FreecellRecordTest, DamagedRecordsAreRefusedAndChangeNothing) {
    FakeGameContext context;
    FreecellState* state = playedGame(context);
    const Bytes good = recordOf(state);
    // Walks over piles 0 to 7, four bytes for the count and four per card, then over the count of
    // pile 8. With four filled cells and empty foundations that gives 500 + 32 + 16 + 4 = 552.
    size_t firstColumnCard = 500;
    for (int pile = 0; pile < 8; ++pile) {
        firstColumnCard += 4 + 4 * getInt(good, firstColumnCard);
    }
    firstColumnCard += 4;
    // The bad values sit just past the valid ones: cards end at 51 and piles at 15. An undo record
    // takes 17 bytes, so size - 17 is the start of the last one.
    struct Row {
        const char* what;
        std::function<void(Bytes&)> damage;
    } rows[] = {
        {"a card value past the deck", [&](Bytes& b) { setInt(b, firstColumnCard, 52); }},
        {"a face-down card", [&](Bytes& b) { setInt(b, firstColumnCard, -1); }},
        {"a card twice",
         [&](Bytes& b) { setInt(b, firstColumnCard, getInt(b, firstColumnCard + 4)); }},
        {"cut short", [](Bytes& b) { b.resize(b.size() - 10); }},
        {"a pile claiming the whole deck", [&](Bytes& b) { setInt(b, firstColumnCard - 4, 52); }},
        {"an undo record from outside the piles", [](Bytes& b) { setInt(b, b.size() - 17, 16); }},
        {"the wrong magic", [](Bytes& b) { setInt(b, 0, 1956); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh copy per row keeps one row's damage out of the next.
        Bytes bytes = good;
        row.damage(bytes);
        // The target comes from another seed than the record, so even a partly applied read would
        // show in the text, undo list included.
        FreecellState* target = freecell_fixture::deal(5);
        std::string before = text(*target, true);
        EXPECT_FALSE(readInto(bytes, target));
        EXPECT_EQ(text(*target, true), before);
        target->release();
    }
    state->release();
}

TEST(FreecellRecordTest, NothingToSaveGivesTheEmptyRecord) {
    FakeGameContext context;
    FreecellState* state = playedGame(context);
    // The lost flag is cleared before inProgress is dropped, so each condition is shown to give
    // the empty record by itself. Bytes(1, 0) is a single byte of value 0.
    context.lost = true;
    EXPECT_EQ(recordOf(state), Bytes(1, 0));
    context.lost = false;
    context.inProgress = false;
    EXPECT_EQ(recordOf(state), Bytes(1, 0));
    state->release();
}

} // namespace
