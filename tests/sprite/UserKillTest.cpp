// A process killed in the middle of writing settings: the store still opens, every value is
// whole (a value in pieces is the old one or the new one, never a mix), and every write the
// process had seen finish is there.
#include "platform/registry/registry_testing.h"
#include "sprite/User.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

using lang::String;

// Sizes from 50 to 11050 bytes, one to three pieces, changing from one write to the next.
int sizeFor(int i) {
    return 50 + static_cast<int>((static_cast<uint32_t>(i) * 2654435761u >> 8) % 12) * 1000;
}

// The bytes of write i: its number, then a pattern that depends on it.
lang::ByteArray contentFor(int i) {
    lang::ByteArray bytes(sizeFor(i));
    std::memcpy(bytes.data, &i, sizeof i);
    for (int p = 4; p < bytes.length; ++p) {
        bytes.data[p] = static_cast<unsigned char>((i * 7 + p) & 0xFF);
    }
    return bytes;
}

// Which write a stored value in pieces is, or -1 when it is not whole.
int wholeContent(const lang::ByteArray& bytes) {
    int i = -1;
    if (bytes.length < 4) {
        return -1;
    }
    std::memcpy(&i, bytes.data, sizeof i);
    const lang::ByteArray expected = contentFor(i);
    return expected.length == bytes.length &&
                   std::memcmp(expected.data, bytes.data, size_t(bytes.length)) == 0
               ? i
               : -1;
}

// The child: writes round after round and tells the parent of each round it saw finish. It never
// returns into the test program; it is killed (or gives up after a while if the parent is gone).
[[noreturn]] void writeUntilKilled(int reports) {
    sprite::User* user = new sprite::User();
    user->open(String("Game"));
    int i = user->getInt(String("counter"), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        ++i;
        user->setBinaryChunked(String("Profile\\Save"), contentFor(i));
        user->setString(String("text"), String("value ") + i);
        user->setInt(String("counter"), i);
        if (write(reports, &i, sizeof i) != sizeof i) {
            break;
        }
    }
    _exit(0);
}

TEST(UserKillTest, AKilledWriterLeavesEveryValueWholeAndEveryFinishedWriteStored) {
    test_support::TempFolder folder;
    const std::string path = folder.file("registry.sqlite");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 15000);
    int previous = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A fresh store connection for each child, none open in this process when it forks.
        registry_testing::StoreRedirect store(path);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(pipeEnds[0]);
            writeUntilKilled(pipeEnds[1]);
        }
        close(pipeEnds[1]);
        int reported = 0;
        ASSERT_EQ(read(pipeEnds[0], &reported, sizeof reported), ssize_t(sizeof reported))
            << "the child wrote nothing";
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        for (int next = 0; read(pipeEnds[0], &next, sizeof next) == ssize_t(sizeof next);) {
            reported = next;
        }
        close(pipeEnds[0]);
        EXPECT_GT(reported, previous);

        // Round reported + 1 was under way: each value is of that round or of the one before,
        // and, written in this order, the pieces are never older than the text, nor the text
        // than the counter.
        sprite::User* user = new sprite::User();
        user->open(String("Game"));
        const int counter = user->getInt(String("counter"), -1);
        const String text = user->getString(String("text"), String("none"));
        lang::ByteArray saved;
        ASSERT_TRUE(user->getBinaryChunked(String("Profile\\Save"), &saved));
        const int savedRound = wholeContent(saved);
        EXPECT_TRUE(counter == reported || counter == reported + 1) << counter << " " << reported;
        EXPECT_TRUE(text.equals(String("value ") + counter) ||
                    text.equals(String("value ") + (counter + 1)))
            << text.getBytes() << " " << counter;
        EXPECT_TRUE(savedRound == counter || savedRound == counter + 1)
            << "pieces of round " << savedRound << ", counter " << counter << ", " << saved.length
            << " bytes";
        user->release();
        previous = counter;
    }
}

} // namespace
