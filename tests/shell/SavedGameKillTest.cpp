// A process killed while it saves a game: the saved game it leaves loads whole, and it is the last
// save the process saw finish or the one it had under way.
#include "game/shell/SavedGameStore.h"

#include "platform/registry/registry_testing.h"
#include "sprite/User.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/shell/RecordBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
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

// The child: saves game after game as the window thread would, telling the parent of each save
// it saw finish. It never returns into the test program.
[[noreturn]] void saveUntilKilled(int reports, const std::vector<Bytes>& records) {
    sprite::User* profile = new sprite::User();
    profile->open(lang::String("Game"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 1; std::chrono::steady_clock::now() < deadline; ++i) {
        const Bytes& bytes = records[i % kRecordKinds];
        lang::ByteArray record(static_cast<int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), record.data);
        SavedGameStore::store(profile, 0, true, record);
        if (write(reports, &i, sizeof i) != sizeof i) {
            break;
        }
    }
    _exit(0);
}

TEST(SavedGameKillTest, AKilledSaveLeavesTheLastGameOrTheOneBeforeWhole) {
    FakeGameContext context;
    context.inProgress = true;
    const std::vector<Bytes> records = makeRecords();
    test_support::TempFolder folder;
    const std::string path = folder.file("registry.sqlite");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A fresh store connection for each child, none open in this process when it forks.
        registry_testing::StoreRedirect store(path);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(pipeEnds[0]);
            saveUntilKilled(pipeEnds[1], records);
        }
        close(pipeEnds[1]);
        int reported = 0;
        ASSERT_EQ(read(pipeEnds[0], &reported, sizeof reported), ssize_t(sizeof reported))
            << "the child saved nothing";
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        for (int next = 0; read(pipeEnds[0], &next, sizeof next) == ssize_t(sizeof next);) {
            reported = next;
        }
        close(pipeEnds[0]);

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
    }
}

} // namespace
