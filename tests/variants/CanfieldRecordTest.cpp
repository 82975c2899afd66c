// Canfield's saved record: eleven piles and the base rank in the common block come back as they
// were written, and damaged records are refused with the state left as it was.
#include "game/shell/SavedGameRecord.h"
#include "game/variants/CanfieldState.h"

#include "tests/shell/FakeGameContext.h"
#include "tests/shell/RecordBytes.h"
#include "tests/variants/CanfieldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using record_bytes::Bytes;
using record_bytes::getInt;
using record_bytes::setInt;

// A dealt game a few moves on: turns, and every move the rules allow to the foundations.
CanfieldState* playedGame(int seed) {
    // Six turns of three take at most 18 of the 37 stock cards this game deals, so no turn has to
    // recycle the discard.
    CanfieldState* state = canfield_fixture::deal(seed);
    for (int turn = 0; turn < 6; ++turn) {
        state->turnStock();
        int from = -1;
        int to = -1;
        // The search fills in from and to afresh each time; the loop ends when no card can go up.
        while (state->findAutoplayMove(from, to)) {
            state->moveCards(from, to, 1);
        }
    }
    return state;
}

Bytes recordOf(CanfieldState* state) {
    return record_bytes::toBytes(SavedGameRecord::write(state, state->getFormat()));
}

bool readInto(const Bytes& bytes, CanfieldState* state) {
    // The common block that is read is dropped: the tests judge by the result and the state alone.
    SavedGameRecord::CommonBlock common;
    return SavedGameRecord::read(bytes.data(), int(bytes.size()), state, state->getFormat(), 6,
                                 &common);
}

TEST(CanfieldRecordTest, APlayedGameComesBackWithItsBaseRank) {
    FakeGameContext context;
    context.currentId = 6;
    for (int seed : {3, 14, 27}) {
        SCOPED_TRACE(seed);
        CanfieldState* state = playedGame(seed);
        ASSERT_GT(state->getUndoCount(), 0);
        Bytes bytes = recordOf(state);
        CanfieldState* loaded = new CanfieldState();
        ASSERT_TRUE(readInto(bytes, loaded));
        EXPECT_EQ(canfield_fixture::text(*loaded, true), canfield_fixture::text(*state, true));
        // The text holds the piles and the undo list but not the base rank or the draw count, so
        // these are compared by themselves.
        EXPECT_EQ(loaded->getBaseRank(), state->getBaseRank());
        EXPECT_EQ(loaded->m_drawCount, state->m_drawCount);
        // Play goes on from the loaded position as from the saved one.
        EXPECT_TRUE(loaded->undoMove());
        EXPECT_TRUE(state->undoMove());
        EXPECT_EQ(canfield_fixture::text(*loaded, true), canfield_fixture::text(*state, true));
        loaded->release();
        state->release();
    }
}

// Finds the byte offsets of a good record by walking its counted lists, then spoils one thing at a
// time in a fresh copy.
TEST(CanfieldRecordTest, DamagedRecordsAreRefused) {
    FakeGameContext context;
    context.currentId = 6;
    CanfieldState* state = playedGame(9);
    const Bytes good = recordOf(state);
    // The count at byte 8 is followed by its four-byte entries, and a second counted list comes
    // after them. A count of 52 would put saved at 12 + 208 = 220.
    const int deckCount = getInt(good, 8);
    const size_t saved = 12 + 4 * size_t(deckCount);
    const size_t common = saved + 4 + 4 * size_t(getInt(good, saved));
    const size_t reserve = common + 68;
    size_t undo = reserve;
    // A pile is a count and then eight bytes for each card, the card and its shown value; ten
    // cards take 84 bytes. After pile 10 the offset stands on the undo count.
    for (int pile = 0; pile <= 10; ++pile) {
        undo += 4 + 8 * size_t(getInt(good, undo));
    }
    // Without an undo record there would be no pile number at undo + 4 to damage.
    ASSERT_GT(getInt(good, undo), 0);
    // The shown value is moved on modulo 52, so it remains a real card and only its disagreement
    // with the card beside it is wrong. The last case leaves the bytes alone and changes the
    // context's current id.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"cut short", [](Bytes& b) { b.resize(b.size() - 9); }},
        {"a card beyond the deck", [&](Bytes& b) { setInt(b, reserve + 4, 60); }},
        {"a shown value of another card",
         [&](Bytes& b) { setInt(b, reserve + 8, (getInt(b, reserve + 4) + 1) % 52); }},
        {"a reserve longer than the record", [&](Bytes& b) { setInt(b, reserve, 5000); }},
        {"an undo record naming pile 11", [&](Bytes& b) { setInt(b, undo + 4, 11); }},
        {"a record of another challenge", [&](Bytes&) { context.currentId = 37; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set back before the damage, because the last case changes it and the change has to hold
        // during the read.
        context.currentId = 6;
        Bytes bytes = good;
        c.damage(bytes);
        CanfieldState* fresh = new CanfieldState();
        std::string before = canfield_fixture::text(*fresh, true);
        EXPECT_FALSE(readInto(bytes, fresh));
        EXPECT_EQ(canfield_fixture::text(*fresh, true), before);
        fresh->release();
    }
    state->release();
}

} // namespace
