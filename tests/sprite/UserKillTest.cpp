// A process killed in the middle of writing settings: the store still opens, every value is
// whole (a value in pieces is the old one or the new one, never a mix), and every write the
// process had seen finish is there.
#include "sprite/User.h"
#include "tests/support/KillAtRandom.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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

// The child: writes round after round, each value changed in every round.
[[noreturn]] void writeUntilKilled(int reports) {
    sprite::User* user = new sprite::User();
    user->open(String("Game"));
    int i = user->getInt(String("counter"), 0);
    test_support::stepUntilKilled(reports, [&] {
        ++i;
        user->setBinaryChunked(String("Profile\\Save"), contentFor(i));
        user->setString(String("text"), String("value ") + i);
        user->setInt(String("counter"), i);
        return i;
    });
}

TEST(UserKillTest, AKilledWriterLeavesEveryValueWholeAndEveryFinishedWriteStored) {
    test_support::TempFolder folder;
    int previous = 0;
    test_support::killAtRandom(
        folder.file("registry.sqlite"), 20, 15000, writeUntilKilled, [&](int reported) {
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
            EXPECT_TRUE(counter == reported || counter == reported + 1)
                << counter << " " << reported;
            EXPECT_TRUE(text.equals(String("value ") + counter) ||
                        text.equals(String("value ") + (counter + 1)))
                << text.getBytes() << " " << counter;
            EXPECT_TRUE(savedRound == counter || savedRound == counter + 1)
                << "pieces of round " << savedRound << ", counter " << counter << ", "
                << saved.length << " bytes";
            user->release();
            previous = counter;
        });
}

} // namespace
