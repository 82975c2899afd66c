// Forty Thieves' saved record: a game in progress reads back whole (two decks, piles 0..20,
// faces and undo records), and records that do not fit a Forty game are refused with the
// position left as it was.
#include "game/shell/SavedGameRecord.h"
#include "game/variants/FortyState.h"

#include "lang/ByteArray.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/shell/RecordBytes.h"
#include "tests/variants/FortyFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using forty_fixture::text;
using record_bytes::Bytes;
using record_bytes::setInt;

// A game of the running id played a few moves in: the stock turned, cards moved.
FortyState* playedGame(int seed) {
    FortyState* state = forty_fixture::deal(seed);
    for (int step = 0; step < 12; ++step) {
        bool moved = false;
        for (int from = 8; from <= 19 && !moved; ++from) {
            for (int to = 0; to <= 17 && !moved; ++to) {
                moved = from != FortyState::STOCK && state->moveCards(from, to, 1);
            }
        }
        if (!moved) {
            state->turnStock();
        }
    }
    return state;
}

Bytes record(FortyState* state) {
    lang::ByteArray* bytes = SavedGameRecord::write(state, state->getFormat());
    Bytes out(bytes->data, bytes->data + bytes->length);
    bytes->release();
    return out;
}

bool load(const Bytes& bytes, FortyState* state) {
    return SavedGameRecord::read(bytes.data(), static_cast<int>(bytes.size()), state,
                                 state->getFormat(), 8, nullptr);
}

TEST(FortyRecordTest, AGameInProgressReadsBackWhole) {
    for (int id : {8, 49, 50}) {
        SCOPED_TRACE(id);
        FakeGameContext context;
        context.currentId = id;
        context.challengeMode = id != 8;
        FortyState* state = playedGame(id);
        state->m_clock = 77;
        ASSERT_GT(state->getUndoCount(), 0);
        Bytes bytes = record(state);
        ASSERT_GT(bytes.size(), 1u);
        FortyState* loaded = new FortyState();
        ASSERT_TRUE(load(bytes, loaded));
        EXPECT_EQ(text(*loaded, true), text(*state, true));
        EXPECT_EQ(loaded->m_decks, 2);
        EXPECT_EQ(loaded->m_clock, 77);
        ASSERT_NE(loaded->m_deck, nullptr);
        EXPECT_EQ(loaded->m_deck->getCardCount(), 104);
        for (int i = 0; i < 104; ++i) {
            ASSERT_EQ(loaded->m_deck->savedCardAt(i), state->m_deck->savedCardAt(i));
        }
        // The undo list reads back usable: every move undoes to the deal.
        while (loaded->undoLastMove()) {
        }
        while (state->undoLastMove()) {
        }
        EXPECT_EQ(text(*loaded), text(*state));
        state->release();
        loaded->release();
    }
}

TEST(FortyRecordTest, RecordsThatDoNotFitAreRefusedAndChangeNothing) {
    FakeGameContext context;
    context.currentId = 8;
    FortyState* state = playedGame(5);
    Bytes good = record(state);
    // Offsets: magic, position, N, N cards, M, M cards, 17 common ints, then the piles.
    const size_t common = 12 + 4 * 104 + 4 + 4 * 104;
    const size_t firstPile = common + 17 * 4;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"cut short", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"a one-deck record", [](Bytes& b) { setInt(b, 8, 52); }},
        {"another game's id", [=](Bytes& b) { setInt(b, common + 6 * 4, 0); }},
        {"a pile longer than the record", [=](Bytes& b) { setInt(b, firstPile, 5000); }},
        {"a shown value that is not its card",
         [=](Bytes& b) {
             size_t at = firstPile;
             for (int pile = 0; pile < 8; ++pile) {
                 at += 4 + 8 * record_bytes::getInt(b, at);
             }
             // Pile 8's first card: its shown value becomes another card.
             setInt(b, at + 8, (record_bytes::getInt(b, at + 4) + 1) % 52);
         }},
        {"nothing but the magic", [](Bytes& b) { b.resize(4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.damage(bad);
        FortyState* target = forty_fixture::deal(9);
        std::string before = text(*target, true);
        EXPECT_FALSE(load(bad, target));
        EXPECT_EQ(text(*target, true), before);
        target->release();
    }
    // The good record still loads: the cases damaged copies only.
    FortyState* target = new FortyState();
    EXPECT_TRUE(load(good, target));
    target->release();
    state->release();
}

} // namespace
