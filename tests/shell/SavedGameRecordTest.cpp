// The saved-game record: exact bytes, round trips for every deck size and both card forms, a
// damaged-record table in which every fault is refused without touching the position, the
// 30000-byte limits, and the empty record.
#include "game/shell/SavedGameRecord.h"

#include "game/shell/PositionText.h"
#include "game/shell/SavedGameStore.h"
#include "platform/kernel/kernel_testing.h"
#include "tests/shell/DamagedRecords.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/shell/RecordBytes.h"
#include "tests/sprite/UserFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using record_bytes::Bytes;
using record_bytes::getInt;
using record_bytes::putInt;
using record_bytes::setInt;
using record_bytes::toBytes;

// Writes positions with SavedGameRecord::write, then checks the bytes, or reads them back through
// load and compares both states as text made by describe. Damaged records go through a profile and
// SavedGameStore instead, so that the position, the debug line and the files of the store can be
// checked after the refusal. The FakeGameContext supplies the challenge mode, current id and
// reshuffle counts that go into a record, so tests set it before they write. A record runs in the
// order deck, common fields, piles, undo list, with four-byte ints.
const PositionFormat kKlondike = {0, 12, PositionFormat::CARD_AND_SHOWN,
                                  PositionFormat::FIVE_VALUES};
// The two numbers are the first and last pile stored, both included, so 0 to 15 means sixteen
// piles. SHOWN_ONLY stores one value per card where CARD_AND_SHOWN stores two.
const PositionFormat kFreecell = {0, 15, PositionFormat::SHOWN_ONLY, PositionFormat::FIVE_VALUES};
const PositionFormat kPyramid = {0, 31, PositionFormat::CARD_AND_SHOWN, PositionFormat::SIX_VALUES};
const PositionFormat kSpider = {0, 11, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};

// Reads the bytes directly, past the profile and the store's own check of the challenge id. When
// common is given, it receives the record's common fields, including those that belong to the game
// context and not to the state.
bool load(const Bytes& bytes, SolitaireState& state, const PositionFormat& format,
          SavedGameRecord::CommonBlock* common = nullptr) {
    return SavedGameRecord::read(bytes.data(), static_cast<int>(bytes.size()), &state, format, 0,
                                 common);
}

// The whole position as text, with the deck and the common fields, to compare states.
std::string describe(const SolitaireState& state, const PositionFormat& format) {
    std::string text = PositionText::format(state, format, true);
    const SolitaireDeck* deck = state.m_deck;
    // A state without a deck is still described, by its piles and fields alone.
    if (deck != nullptr) {
        text += "deck " + std::to_string(deck->getPosition()) + ":";
        for (int i = 0; i < deck->getCardCount(); ++i) {
            text += " " + std::to_string(deck->cardAt(i));
        }
        text += "\nsaved:";
        for (int i = 0; i < deck->getSavedCount(); ++i) {
            text += " " + std::to_string(deck->savedCardAt(i));
        }
    }
    // m_restored is among the fields, so a loaded state differs from the one that was saved until
    // the test clears that flag.
    const int fields[] = {state.m_cardBack, state.m_spare1,        state.m_deadEnds,
                          state.m_wins,     state.m_spare2,        state.m_drawCount,
                          state.m_decks,    state.m_layoutValueA,  state.m_deckTurnLimit,
                          state.m_spare3,   state.m_spare4,        state.m_spare5,
                          state.getClock(), int(state.m_restored), int(state.m_upsideDown)};
    text += "\nfields:";
    for (int field : fields) {
        text += " " + std::to_string(field);
    }
    return text + "\n";
}

// Apart from the 3 used twice, the values differ from one another, so a field written or read in
// the wrong place shows up in the comparison. The negative ones check that the sign survives.
// m_decks is not set here, because it follows from the deck that newDeck made.
void setCommonFields(SolitaireState& state) {
    state.m_cardBack = 3;
    state.m_spare1 = -4;
    state.m_deadEnds = 5;
    state.m_wins = 6;
    state.m_spare2 = 7;
    state.m_drawCount = 3;
    state.m_layoutValueA = 8;
    state.m_deckTurnLimit = -1;
    state.m_spare3 = 9;
    state.m_spare4 = 10;
    state.m_spare5 = 11;
    state.setClock(120);
}

TEST(SavedGameRecordTest, FixedPartIsByteExactForOneTwoAndThreeDecks) {
    FakeGameContext context;
    context.challengeMode = true;
    context.configuredReshuffles = 2;
    context.remainingReshuffles = 1;
    // A single pile that stays empty adds just one count after the fixed part, which keeps the
    // expected bytes short.
    const PositionFormat onePile = {0, 0, PositionFormat::CARD_AND_SHOWN,
                                    PositionFormat::FIVE_VALUES};
    struct Case {
        int currentId;
        int gameId;
        int decks;
        size_t fixedPart;
    } cases[] = {{11, 0, 1, 500}, {51, 9, 2, 916}, {54, 54, 3, 1332}};
    // The fixed part is the opening int, the deck position, two counted lists of 52 cards per deck
    // and 17 common fields. For one deck that makes 4 + 4 + (4 + 208) + (4 + 208) + 68 = 500
    // bytes; each further deck adds 2 * 208 = 416, giving 916 and 1332.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decks << " decks");
        context.currentId = c.currentId;
        TableState state(0);
        // The game id decides how many decks are made: here 0 gives one, 9 gives two and 54 gives
        // three.
        state.newDeck(c.gameId, 77);
        setCommonFields(state);
        state.m_deck->nextCard(); // a position other than 0
        Bytes bytes = toBytes(SavedGameRecord::write(&state, onePile));

        Bytes expected;
        putInt(expected, 1955);
        const SolitaireDeck* deck = state.m_deck;
        // The deck position, after the one card taken by nextCard above.
        putInt(expected, 1);
        putInt(expected, 52 * c.decks);
        for (int i = 0; i < deck->getCardCount(); ++i) {
            putInt(expected, deck->cardAt(i));
        }
        // The deck's saved cards follow as a second list with a count of its own, equal in length
        // to the first.
        putInt(expected, 52 * c.decks);
        for (int i = 0; i < deck->getSavedCount(); ++i) {
            putInt(expected, deck->savedCardAt(i));
        }
        // State and context values are mixed in this order. After the first five state fields come
        // the challenge mode (1) and the current id, then the draw count (3), the configured and
        // remaining reshuffles (2 and 1), the number of decks, and the rest of the state fields,
        // ending with the clock (120).
        for (int value :
             {3, -4, 5, 6, 7, 1, c.currentId, 3, 2, 1, c.decks, 8, -1, 9, 10, 11, 120}) {
            putInt(expected, value);
        }
        ASSERT_EQ(expected.size(), c.fixedPart);
        putInt(expected, 0); // the one pile, empty
        putInt(expected, 0); // no undo records
        EXPECT_EQ(bytes, expected);
    }
}

// The five-value form is four ints and one byte for the flag, 4 * 4 + 1 = 17 bytes; the six-value
// form is six ints, 24 bytes. Ints are stored lowest byte first, so the -1 in the second case
// becomes four bytes of 0xFF.
TEST(SavedGameRecordTest, UndoRecordsTakeSeventeenOrTwentyFourBytes) {
    FakeGameContext context;
    struct Case {
        const PositionFormat* format;
        Bytes recordBytes;
    } cases[] = {
        {&kKlondike, {6, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1}},
        {&kPyramid,
         {6, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TableState state(c.format->lastPile);
        state.newDeck(0, 5);
        // The last argument is the number of undo records to make, so this position starts with an
        // empty undo list.
        record_bytes::dealAcross(state, *c.format, 0);
        Bytes none = toBytes(SavedGameRecord::write(&state, *c.format));
        Undo* record = c.format->undoForm == PositionFormat::SIX_VALUES
                           ? new Undo(6, 2, 3, 0, -1, 9)
                           : new Undo(6, 2, 3, 0, true);
        // The list keeps a reference of its own, so the test gives up the one it got from new and
        // the record is still there for the second write.
        state.addUndo(record);
        record->release();
        Bytes one = toBytes(SavedGameRecord::write(&state, *c.format));
        ASSERT_EQ(one.size(), none.size() + c.recordBytes.size());
        // With no undo records the count is the last int of the record. Its offset is therefore
        // the size of none less 4, and in the longer record the same place must now hold 1.
        EXPECT_EQ(getInt(one, none.size() - 4), 1);
        EXPECT_EQ(Bytes(one.end() - c.recordBytes.size(), one.end()), c.recordBytes);
    }
}

TEST(SavedGameRecordTest, RoundTripsForEveryDeckSizeAndCardForm) {
    FakeGameContext context;
    struct Case {
        const char* name;
        int currentId;
        bool challenge;
        int gameId;
        const PositionFormat* format;
    } cases[] = {
        {"one deck", 0, false, 0, &kKlondike},
        {"Freecell, shown values only", 43, true, 7, &kFreecell},
        {"two decks, two suits", 51, true, 9, &kSpider},
        {"three decks", 54, true, 54, &kSpider},
        {"Pyramid's six-value undo", 3, false, 3, &kPyramid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.currentId = c.currentId;
        context.challengeMode = c.challenge;
        context.configuredReshuffles = 3;
        context.remainingReshuffles = 2;
        TableState state(c.format->lastPile);
        state.newDeck(c.gameId, 1234);
        setCommonFields(state);
        record_bytes::dealAcross(state, *c.format, 9);
        Bytes bytes = toBytes(SavedGameRecord::write(&state, *c.format));

        TableState loaded(c.format->lastPile);
        loaded.newDeck(c.gameId, 99); // another shuffle, replaced by the record's
        SavedGameRecord::CommonBlock common;
        ASSERT_TRUE(load(bytes, loaded, *c.format, &common));
        // A load marks the state as restored. The flag is checked and then cleared, because
        // describe prints it and the saved state never had it set.
        EXPECT_TRUE(loaded.m_restored);
        loaded.m_restored = false;
        EXPECT_EQ(describe(loaded, *c.format), describe(state, *c.format));
        typedef SavedGameRecord::CommonBlock Block;
        // These values come from the context and describe does not print them, so they are checked
        // through the common block.
        EXPECT_EQ(common.values[Block::CHALLENGE_MODE], c.challenge ? 1 : 0);
        EXPECT_EQ(common.values[Block::CURRENT_ID], c.currentId);
        EXPECT_EQ(common.values[Block::CONFIGURED_RESHUFFLES], 3);
        EXPECT_EQ(common.values[Block::REMAINING_RESHUFFLES], 2);
        // Written again, the loaded position gives the same bytes.
        EXPECT_EQ(toBytes(SavedGameRecord::write(&loaded, *c.format)), bytes);
    }
}

// Writes the same deal in both card forms. Dropping one int for each of the 52 cards must save
// exactly 52 * 4 = 208 bytes, since nothing else in the two records differs in size.
TEST(SavedGameRecordTest, FreecellPilesHoldOneValuePerCard) {
    FakeGameContext context;
    context.currentId = 7;
    TableState state(15);
    state.newDeck(7, 8);
    record_bytes::dealAcross(state, kFreecell, 0);
    TableState both(15);
    both.newDeck(7, 8);
    record_bytes::dealAcross(both, kFreecell, 0);
    // A copy with just the card form changed, so the piles covered and the undo form stay equal in
    // both writes.
    PositionFormat twoValues = kFreecell;
    twoValues.cardForm = PositionFormat::CARD_AND_SHOWN;
    EXPECT_EQ(toBytes(SavedGameRecord::write(&both, twoValues)).size() -
                  toBytes(SavedGameRecord::write(&state, kFreecell)).size(),
              52u * 4);
}

// The damaged records are stored in a profile beside other values, as the game finds them.
class DamagedRecordTest : public UserFixture {
protected:
    // The context has to be set before the record is made, because write takes the id 11 and the
    // challenge mode from it. The tests then load under the same context, so a mismatch of games
    // cannot be what refuses a record.
    void SetUp() override {
        m_context.currentId = 11;
        m_context.challengeMode = true;
        m_good = makeRecord();
    }

    Bytes makeRecord() {
        TableState state;
        state.newDeck(0, 2024);
        setCommonFields(state);
        record_bytes::dealAcross(state, kKlondike, 5);
        return toBytes(SavedGameRecord::write(&state, kKlondike));
    }

    // Every file of the store, byte for byte; the database's shared-memory index is left out, as
    // a reader updates its read marks there.
    std::map<std::string, std::string> storeFiles() {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path())) {
            const std::string name = entry.path().filename().string();
            // The length is tested first: for a name shorter than four characters, size() - 4
            // would wrap round to a huge position and compare would throw.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    // A position that must come through a refused load unchanged, and a profile whose values
    // (the record among them) stay as they were.
    void expectRefused(const Bytes& bytes, const std::string& reason, const std::string& row,
                       const std::string& orReason = "", int debugLines = 1) {
        lang::ByteArray record(static_cast<int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), record.data);
        // The stored id agrees with the running challenge, so the load gets past the store's check
        // of the id and the record itself has to be refused.
        user->setInt(lang::String("ChallengeModeSavedGame"), 11);
        user->setBinary(lang::String("ChallengeModeSavedGame_Current"), record);
        // The other values are neighbours that the load has no reason to touch; a change to them
        // would show in the store's files.
        user->setBinary(lang::String("ChallengeModeSavedGame_SameDeal"), record);
        user->setBinary(lang::String("Klondike_Current"), record);
        user->setInt(lang::String("Kartenruckseite"), 2);
        // Taken after the last write to the profile and before the load, so any difference found
        // later was made by the load.
        std::map<std::string, std::string> before = storeFiles();

        TableState state;
        state.newDeck(0, 31);
        std::string error;
        // The position has cards in two piles and an undo record, so a load that cleared or half
        // filled the state before refusing would be noticed.
        ASSERT_TRUE(
            PositionText::parse("0: -Kc 3h\n6: Ad\nundo: 0 6 1 0 0\n", state, kKlondike, &error));
        std::string position = describe(state, kKlondike);
        kernel_testing::DebugCapture capture;
        EXPECT_FALSE(SavedGameStore::loadGame(user, &state, kKlondike, 0, 0, true, nullptr)) << row;
        EXPECT_EQ(describe(state, kKlondike), position) << row;
        std::string lines = capture.text();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), debugLines) << row << ": " << lines;
        // An orReason that was not given must be ruled out first, because find succeeds at once
        // for an empty text and any line would then pass.
        bool named = lines.find(reason) != std::string::npos ||
                     (!orReason.empty() && lines.find(orReason) != std::string::npos);
        EXPECT_TRUE(named) << row << ": " << lines;
        if (debugLines > 0) {
            EXPECT_NE(lines.find("\"ChallengeModeSavedGame_Current\""), std::string::npos)
                << row << ": the line names no value: " << lines;
        }

        EXPECT_TRUE(storeFiles() == before) << row << ": the store changed";
        // A refused record stays in the profile as it was: loading neither clears nor replaces it.
        lang::ByteArray stored;
        ASSERT_TRUE(user->getBinary(lang::String("ChallengeModeSavedGame_Current"), &stored));
        EXPECT_EQ(Bytes(stored.data, stored.data + stored.length), bytes) << row;
        EXPECT_EQ(user->getInt(lang::String("ChallengeModeSavedGame"), -1), 11) << row;
        EXPECT_EQ(user->getInt(lang::String("Kartenruckseite"), -1), 2) << row;
    }

    FakeGameContext m_context;
    // The undamaged record, made afresh for each test; damage is done to copies of it.
    Bytes m_good;
};

// The control for the refusals below: the same id, value name and context load when the record is
// whole, so it is the damage that makes the others fail.
TEST_F(DamagedRecordTest, TheGoodRecordLoads) {
    lang::ByteArray record(static_cast<int>(m_good.size()));
    std::copy(m_good.begin(), m_good.end(), record.data);
    user->setInt(lang::String("ChallengeModeSavedGame"), 11);
    user->setBinary(lang::String("ChallengeModeSavedGame_Current"), record);
    TableState state;
    EXPECT_TRUE(SavedGameStore::loadGame(user, &state, kKlondike, 0, 0, true, nullptr));
}

TEST_F(DamagedRecordTest, EveryBrokenRuleIsRefused) {
    for (const damaged_records::Row& row : damaged_records::rows(m_good)) {
        // Every row starts from a fresh copy, so faults do not pile up and each reason belongs to
        // one fault.
        Bytes bytes = m_good;
        row.damage(bytes);
        expectRefused(bytes, row.reason, row.name);
    }
}

// Cut at every length, read straight from the bytes (the store adds nothing per length).
TEST_F(DamagedRecordTest, EveryTruncationIsRefused) {
    // One state serves for all lengths. Anything a refused load left behind would stay in it and
    // show in the comparison after the loop.
    TableState state;
    state.newDeck(0, 31);
    ASSERT_TRUE(PositionText::parse("6: Ad\nundo: 0 6 1 0 0\n", state, kKlondike, nullptr));
    std::string position = describe(state, kKlondike);
    // Runs from no bytes at all to one byte short; the full length is left out because that record
    // is good.
    for (size_t length = 0; length < m_good.size(); ++length) {
        kernel_testing::DebugCapture capture;
        Bytes bytes(m_good.begin(), m_good.begin() + length);
        ASSERT_FALSE(load(bytes, state, kKlondike)) << length;
        // Below four bytes not even the first int is there, which is reported as no saved game;
        // from four bytes on the record counts as begun and then cut.
        std::string line = capture.text();
        // A count that the bytes left cannot hold is refused before its cards are read.
        EXPECT_TRUE(line.find(length < 4 ? "no saved game" : "cut short") != std::string::npos ||
                    line.find("claims") != std::string::npos)
            << length << ": " << line;
    }
    EXPECT_EQ(describe(state, kKlondike), position);
}

TEST_F(DamagedRecordTest, TheEmptyRecordIsNoSavedGame) {
    Bytes empty = toBytes(SavedGameRecord::emptyRecord());
    // The empty record is a single zero byte, too short to hold the first int of a real one.
    EXPECT_EQ(empty, Bytes{0});
    // It marks a cleared game, not a damaged one: refused without a word.
    expectRefused(empty, "", "empty record", "", 0);
}

// Both games use one deck, so the deck block would fit either. What tells them apart is the id
// inside the record, 11, against the id now played, 24. Calling load directly leaves out the
// store's own id check, so the record's check is the one that has to catch this.
TEST(SavedGameRecordTest, RecordsOfAnotherChallengeOfTheSameDeckSizeAreRefused) {
    FakeGameContext context;
    context.challengeMode = true;
    context.currentId = 11; // Klondike, no undos
    TableState klondike;
    klondike.newDeck(0, 3);
    record_bytes::dealAcross(klondike, kKlondike, 2);
    Bytes bytes = toBytes(SavedGameRecord::write(&klondike, kKlondike));

    context.currentId = 24; // Pyramid, no undos: one deck as well
    TableState pyramid(31);
    pyramid.newDeck(3, 4);
    kernel_testing::DebugCapture capture;
    EXPECT_FALSE(load(bytes, pyramid, kPyramid));
    EXPECT_NE(capture.text().find("record of game 11"), std::string::npos) << capture.text();
}

// Each row fails one condition and meets the others, so each condition must give the empty record
// by itself. A null state is allowed and has to be answered before anything is read from it.
TEST(SavedGameRecordTest, WhatIsNotAGameInProgressSavesTheEmptyRecord) {
    FakeGameContext context;
    TableState dealt;
    dealt.newDeck(0, 1);
    TableState noDeck;
    struct Case {
        const char* name;
        SolitaireState* state;
        bool inProgress;
        bool lost;
    } cases[] = {
        {"no move made", &dealt, false, false},
        {"lost", &dealt, true, true},
        {"no state", nullptr, true, false},
        {"no deck", &noDeck, true, false},
    };
    for (const Case& c : cases) {
        context.inProgress = c.inProgress;
        context.lost = c.lost;
        EXPECT_EQ(toBytes(SavedGameRecord::write(c.state, kKlondike)), Bytes{0}) << c.name;
    }
}

// Pins the upper limit as inclusive for both sides: write keeps every undo record at exactly 30000
// bytes, and read accepts that size.
TEST(SavedGameRecordTest, ARecordOfExactlyThirtyThousandBytesLoads) {
    FakeGameContext context;
    TableState state;
    state.newDeck(0, 6);
    state.initPiles(0, 12);
    // 500 + 13 empty piles + the undo count + 1732 records of 17 bytes = 30000.
    for (int i = 0; i < 1732; ++i) {
        // All the numbers are 0, so the records ask for no cards and hold good against the empty
        // piles when they are read back.
        state.addUndo(new Undo(0, 0, 0, 0, false));
        // Gives up the reference from new; the list's own reference keeps the record alive.
        state.getUndo(i)->release();
    }
    Bytes bytes = toBytes(SavedGameRecord::write(&state, kKlondike));
    ASSERT_EQ(bytes.size(), 30000u);
    // No newDeck is called here: the load supplies the deck from the record.
    TableState loaded;
    ASSERT_TRUE(load(bytes, loaded, kKlondike));
    EXPECT_EQ(loaded.getUndoCount(), 1732);
}

// A long game used to write a record that no reader would take back; now the oldest undo
// records give way and the game in progress survives.
TEST(SavedGameRecordTest, ALongGameDropsItsOldestUndoRecordsToFit) {
    FakeGameContext context;
    context.currentId = 54;
    context.challengeMode = true;
    TableState state(11);
    state.newDeck(54, 8);
    record_bytes::dealAcross(state, kSpider, 2500);
    Bytes bytes = toBytes(SavedGameRecord::write(&state, kSpider));
    EXPECT_LE(bytes.size(), 30000u);
    // Undo records are dropped whole, 17 bytes each. More than 29983 bytes means that no further
    // record would have fitted, so no more were dropped than needed.
    EXPECT_GT(bytes.size(), 30000u - 17);

    TableState loaded(11);
    loaded.newDeck(54, 9);
    ASSERT_TRUE(load(bytes, loaded, kSpider));
    // With false the text leaves out the undo list, the one part that may differ; every pile must
    // still match.
    EXPECT_EQ(PositionText::format(loaded, kSpider, false),
              PositionText::format(state, kSpider, false));
    int kept = loaded.getUndoCount();
    ASSERT_GT(kept, 1000);
    ASSERT_LT(kept, 2500);
    for (int i = 0; i < kept; ++i) {
        const Undo* a = loaded.getUndo(i);
        // The newest records are the ones kept, in their old order. With 1600 kept, for example,
        // record 0 of the loaded list is record 900 of the original. The original list still has
        // all 2500, as writing shortens the record and not the game.
        const Undo* b = state.getUndo(2500 - kept + i);
        ASSERT_EQ(a->m_from, b->m_from);
        ASSERT_EQ(a->m_to, b->m_to);
        ASSERT_EQ(a->m_flag, b->m_flag);
    }
}

// Uses the deck and undo blocks by themselves, without the rest of a record around them, and reads
// them in the order in which they were written, since both share one stream.
TEST(SavedGameRecordTest, ReadDeckAndReadUndoListCheckTheirBlocks) {
    FakeGameContext context;
    TableState state;
    state.newDeck(0, 12);
    record_bytes::dealAcross(state, kKlondike, 3);
    io::ByteArrayOutputStream* out = new io::ByteArrayOutputStream(100);
    SavedGameRecord::writeDeck(out, state.m_deck);
    SavedGameRecord::writeUndoList(out, &state, kKlondike);
    // Copies only up to the write position, as the buffer may be longer than what was written, and
    // does so before the stream is released.
    Bytes bytes(out->getBuffer().data, out->getBuffer().data + out->getPosition());
    out->release();

    TableState loaded;
    std::string text = PositionText::format(state, kKlondike, false);
    // The piles must be in place before the undo list is read, because its records are checked
    // against the cards there. The text has no undo list, so the one compared below can come only
    // from the stream.
    ASSERT_TRUE(PositionText::parse(text, loaded, kKlondike, nullptr));
    // Another shuffle, so the comparison succeeds only if readDeck replaces it.
    loaded.newDeck(0, 13);
    io::ByteArrayInputStream* in =
        new io::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(SavedGameRecord::readDeck(in, loaded.m_deck));
    EXPECT_TRUE(SavedGameRecord::readUndoList(in, &loaded, kKlondike));
    in->release();
    EXPECT_EQ(describe(loaded, kKlondike), describe(state, kKlondike));

    // The same undo block against empty piles asks for cards that are not there.
    TableState empty;
    empty.newDeck(0, 13);
    // The undo block ends the bytes: a count of 4 bytes and three records of 17, 55 in all, so it
    // starts 55 bytes before the end.
    size_t undoAt = bytes.size() - (4 + 3 * 17);
    in = new io::ByteArrayInputStream(bytes.data() + undoAt, static_cast<int>(4 + 3 * 17));
    kernel_testing::DebugCapture capture;
    EXPECT_FALSE(SavedGameRecord::readUndoList(in, &empty, kKlondike));
    // A refused list leaves no records behind, not even those read before the fault.
    EXPECT_EQ(empty.getUndoCount(), 0);
    in->release();
}

} // namespace
