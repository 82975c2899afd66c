// A process killed while it saves a game: the saved game it leaves loads whole, and it is the last
// save the process saw finish or the one it had under way.
#include "game/shell/SavedGameStore.h"

#include "sprite/User.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/shell/RecordBytes.h"
#include "tests/support/KillAtRandom.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using record_bytes::Bytes;

const PositionFormat kKlondike = {0, 12, PositionFormat::CARD_AND_SHOWN,
                                  PositionFormat::FIVE_VALUES};
const int kRecordKinds = 7;

// Seven games of different deals and lengths; save i stores game i % 7.
std::vector<Bytes> makeRecords() {
    std::vector<Bytes> records;
    for (int k = 0; k < kRecordKinds; ++k) {
        TableState state;
        state.newDeck(0, 100 + k);
        record_bytes::dealAcross(state, kKlondike, 1 + k * 2);
        records.push_back(record_bytes::toBytes(SavedGameRecord::write(&state, kKlondike)));
    }
    return records;
}

// The child: saves game after game as the window thread would; save i stores game i % 7.
[[noreturn]] void saveUntilKilled(int reports, const std::vector<Bytes>& records) {
    sprite::User* profile = new sprite::User();
    profile->open(lang::String("Game"));
    int i = 0;
    test_support::stepUntilKilled(reports, [&] {
        const Bytes& bytes = records[++i % kRecordKinds];
        lang::ByteArray record(static_cast<int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), record.data);
        SavedGameStore::store(profile, 0, true, record);
        return i;
    });
}

TEST(SavedGameKillTest, AKilledSaveLeavesTheLastGameOrTheOneBeforeWhole) {
    FakeGameContext context;
    context.inProgress = true;
    const std::vector<Bytes> records = makeRecords();
    test_support::TempFolder folder;
    test_support::killAtRandom(
        folder.file("registry.sqlite"), 100, 4000,
        [&](int reports) { saveUntilKilled(reports, records); },
        [&](int reported) {
            sprite::User* profile = new sprite::User();
            profile->open(lang::String("Game"));
            lang::ByteArray stored;
            ASSERT_TRUE(profile->getBinary(SavedGameStore::valueName(0, true), &stored));
            const Bytes bytes(stored.data, stored.data + stored.length);
            EXPECT_TRUE(bytes == records[reported % kRecordKinds] ||
                        bytes == records[(reported + 1) % kRecordKinds])
                << stored.length << " bytes after save " << reported;
            TableState state;
            EXPECT_TRUE(SavedGameStore::loadGame(profile, &state, kKlondike, 0, 0, true, nullptr))
                << "the record does not load whole";
            profile->release();
        });
}

} // namespace
