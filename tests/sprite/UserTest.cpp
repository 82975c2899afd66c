// sprite::User's settings: numbers and texts, sub-key paths, removal of values and profiles,
// values stored in pieces, credits, what open reads, writes held while the store refuses them,
// and its value names among the start-up globals.
#include "lang/ProcessSettings.h"
#include "lang/Startup.h"
#include "platform/kernel/kernel_testing.h"
#include "sprite/UserGlobals.h"
#include "tests/sprite/UserFixture.h"

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using lang::String;

using UserTest = UserFixture;

// The length is passed along, so zero bytes in the data don't end the string early and two arrays
// compare equal only if every byte does.
std::string bytesOf(const lang::ByteArray& array) {
    return std::string(reinterpret_cast<const char*>(array.data), size_t(array.length));
}

TEST_F(UserTest, SettingsComeBackAfterARestartAndMissingOnesGiveTheirDefaults) {
    user->setInt(String("NORMALEXIT"), 0);
    user->setInt(String("MIXBUFFER"), -1);
    user->setString(String("LASTPROFILE"), String("Alice"));
    // A stored empty text is a value of its own: it comes back as empty, not as the default "XK".
    user->setString(String("Debug"), String(""));
    restart();
    EXPECT_EQ(user->getInt(String("NORMALEXIT"), 1), 0);
    // The stored -1 must not be mistaken for a missing value, which would give 7.
    EXPECT_EQ(user->getInt(String("MIXBUFFER"), 7), -1);
    // Names are matched without regard to case.
    EXPECT_EQ(user->getInt(String("normalexit"), 1), 0);
    EXPECT_STREQ(user->getString(String("LASTPROFILE"), String("Player")).getBytes(), "Alice");
    EXPECT_STREQ(user->getString(String("Debug"), String("XK")).getBytes(), "");
    EXPECT_EQ(user->getInt(String("FULLSCREEN"), 5), 5);
    EXPECT_STREQ(user->getString(String("VISITURL"), String("none")).getBytes(), "none");
}

// A number kept as text is read as a decimal number, wrapped to 32 bits; text that does not fit
// the 20-byte buffer, or a value of another kind, gives the default.
TEST_F(UserTest, NumbersStoredAsTextAreReadAsDecimals) {
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit. Text without digits gives 0, not the default. Values wrap at 32 bits: 4294967295
    // becomes -1, 4294967296 becomes 0, and -2147483649 becomes INT_MAX. Nineteen digits and the
    // terminator just fill the 20 bytes; twenty digits don't fit and give 99.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {" 42 and more", 42},
        {"+3", 3},
        {"", 0},
        {"abc", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"-2147483649", INT_MAX},
        {"1234567890123456789", int(1234567890123456789LL & 0xFFFFFFFF)},
        {"12345678901234567890", 99}, // 21 bytes with its terminator
    };
    for (const auto& c : cases) {
        user->setString(String("number"), String(c.text));
        EXPECT_EQ(user->getInt(String("number"), 99), c.expected) << '"' << c.text << '"';
    }
    // Four bytes are as long as a stored number, yet the kind of the value decides, so the default
    // is given. The same holds the other way round for a number read as text.
    lang::ByteArray four(4);
    user->setBinary(String("binary"), four);
    EXPECT_EQ(user->getInt(String("binary"), 99), 99);
    user->setInt(String("dword"), 12);
    EXPECT_STREQ(user->getString(String("dword"), String("default")).getBytes(), "default");
}

TEST_F(UserTest, TextsUpTo1022CharactersFitTheirBuffer) {
    const std::string longest(1022, 'a');
    user->setString(String("text"), String(longest.c_str()));
    EXPECT_EQ(user->getString(String("text"), String("default")).length(), 1022);
    // One character more and the read gives the default, not a shortened text. The value before it
    // under this name was readable, so the default can't come from a missing value.
    const std::string tooLong(1023, 'b');
    user->setString(String("text"), String(tooLong.c_str()));
    EXPECT_STREQ(user->getString(String("text"), String("default")).getBytes(), "default");
}

TEST_F(UserTest, NamesWithBackslashesLiveInSubKeys) {
    user->setInt(String("Alice\\VOLUMEFX"), 128);
    user->setString(String("Alice\\Stats\\Klondike_Won"), String("3"));
    user->setInt(String("Zoe\\VOLUMEFX"), 1);
    // Case doesn't matter in the path either, and the next line reads a number kept as text in a
    // nested sub-key.
    EXPECT_EQ(user->getInt(String("ALICE\\volumefx"), 0), 128);
    EXPECT_EQ(user->getInt(String("alice\\stats\\KLONDIKE_WON"), 0), 3);
    // Only the first level is listed: Alice\Stats is a sub-key of Alice and doesn't appear.
    EXPECT_EQ(listedKeys(user), (std::vector<std::string>{"Alice", "Zoe"}));
    // Reading makes a missing sub-key too, as the store always has.
    EXPECT_EQ(user->getInt(String("Bob\\VOLUMEFX"), 255), 255);
    EXPECT_EQ(listedKeys(user), (std::vector<std::string>{"Alice", "Bob", "Zoe"}));
}

TEST_F(UserTest, RemoveTakesTheValueElseTheWholeSubKeyOfThatName) {
    user->setInt(String("Alice"), 1);
    user->setInt(String("Alice\\VOLUMEFX"), 2);
    user->setInt(String("Alice\\Saves\\Deep\\x"), 3);
    // The value and the sub-key share a name, and the value goes first. The sub-key with its
    // settings is still listed afterwards, so it takes a second call to remove the profile.
    user->remove(String("Alice"));
    EXPECT_EQ(user->getInt(String("Alice"), -1), -1);
    EXPECT_EQ(listedKeys(user), std::vector<std::string>{"Alice"});
    user->remove(String("ALICE"));
    // The list is checked before the next read, because reading a value in a missing sub-key makes
    // that sub-key again and the list would no longer be empty.
    EXPECT_TRUE(listedKeys(user).empty());
    EXPECT_EQ(user->getInt(String("Alice\\Saves\\Deep\\x"), -1), -1);
    // A value in a sub-key.
    user->setInt(String("Bob\\VOLUMEFX"), 2);
    user->remove(String("Bob\\VOLUMEFX"));
    EXPECT_EQ(user->getInt(String("Bob\\VOLUMEFX"), -1), -1);
}

TEST_F(UserTest, RemoveKeyDeletesOnlyTheProfileAndNeverASettingOfItsName) {
    user->setString(String("Alice"), String("a setting named like the profile"));
    user->setInt(String("Alice\\VOLUMEFX"), 2);
    user->setBinaryChunked(String("Alice\\Klondike_Current"), patternBytes(9000, 1));
    user->setInt(String("Bob\\VOLUMEFX"), 3);
    // Unlike remove(), this goes straight to the sub-key and passes over the value of the same
    // name. The different case shows that the profile is found without regard to it.
    user->removeKey(String("alice"));
    EXPECT_EQ(listedKeys(user), std::vector<std::string>{"Bob"});
    EXPECT_STREQ(user->getString(String("Alice"), String("")).getBytes(),
                 "a setting named like the profile");
    lang::ByteArray saved;
    EXPECT_FALSE(user->getBinaryChunked(String("Alice\\Klondike_Current"), &saved));
    // Neither an unknown profile nor an empty name may delete anything. An empty name that was
    // taken for the store's own key would remove Bob's settings with it.
    user->removeKey(String("Nobody"));
    user->removeKey(String(""));
    EXPECT_EQ(user->getInt(String("Bob\\VOLUMEFX"), 0), 3);
}

TEST_F(UserTest, ChunkedValuesArePiecesOf4096BytesInASubKey) {
    const lang::ByteArray data = patternBytes(9000, 5);
    user->setBinaryChunked(String("Klondike_Current"), data);
    // 9000 bytes make two full pieces of 4096 and a last one of 9000 - 8192 = 808. They are stored
    // under the names 0, 1 and 2 in the sub-key, and a reader can tell the end by the missing 3.
    const int expectedPieces[] = {4096, 4096, 808};
    lang::ByteArray piece;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(user->getBinary(String("Klondike_Current\\") + i, &piece)) << i;
        EXPECT_EQ(piece.length, expectedPieces[i]);
        EXPECT_EQ(std::memcmp(piece.data, data.data + i * 4096, size_t(piece.length)), 0);
    }
    EXPECT_FALSE(user->getBinary(String("Klondike_Current\\3"), &piece));
    // The pieces are joined again by a new User on a new connection, so the bytes compared come
    // from the store.
    restart();
    lang::ByteArray back;
    ASSERT_TRUE(user->getBinaryChunked(String("Klondike_Current"), &back));
    EXPECT_EQ(bytesOf(back), bytesOf(data));
}

// Each size written over the one before it under the same name: a shorter value leaves no piece
// of a longer one behind (a saved game read back with stale bytes after it).
TEST_F(UserTest, AShorterChunkedValueLeavesNoStalePieces) {
    // The sizes jump between one and four pieces and sit on the edges: 4096 fills one piece
    // exactly, 4097 needs a second, and 12289 is one byte more than three pieces. The 0 after 8192
    // has to remove both pieces.
    const int sizes[] = {9000, 100, 12289, 4096, 4097, 1, 8192, 0, 5000};
    for (int size : sizes) {
        const lang::ByteArray data = patternBytes(size, size);
        user->setBinaryChunked(String("Save"), data);
        // The array starts with three other bytes, so a read that added to it instead of replacing
        // its content would fail the comparison.
        lang::ByteArray back = patternBytes(3, 0);
        const bool found = user->getBinaryChunked(String("Save"), &back);
        // An empty value leaves no piece at all, so reading it answers false, just as for a name
        // that was never written.
        EXPECT_EQ(found, size > 0) << size;
        if (size > 0) {
            EXPECT_EQ(bytesOf(back), bytesOf(data)) << size;
        }
        lang::ByteArray piece;
        // Rounding up gives the number of pieces, which is also the first index that must be
        // absent: 1 for 4096 bytes, 2 for 4097, 0 for none.
        EXPECT_FALSE(user->getBinary(String("Save\\") + (size + 4095) / 4096, &piece)) << size;
    }
}

TEST_F(UserTest, BinaryValuesRoundTripWhole) {
    // Size 0 counts as found here, unlike a value in pieces, and empties the array passed in. The
    // 30000 bytes are read back as a single value.
    for (int size : {0, 1, 30000}) {
        const lang::ByteArray data = patternBytes(size, 9);
        user->setBinary(String("Profile\\Freecell_SameDeal"), data);
        lang::ByteArray back = patternBytes(17, 1);
        ASSERT_TRUE(user->getBinary(String("Profile\\Freecell_SameDeal"), &back)) << size;
        EXPECT_EQ(bytesOf(back), bytesOf(data));
    }
    lang::ByteArray untouched = patternBytes(5, 2);
    // A failed read answers false and leaves the caller's array alone, so its five bytes are still
    // there after both calls.
    EXPECT_FALSE(user->getBinary(String("absent"), &untouched));
    EXPECT_FALSE(user->getBinaryChunked(String("absent"), &untouched));
    EXPECT_EQ(untouched.length, 5);
}

TEST_F(UserTest, CreditsStartAt500000AndAreKeptWhenTheStoreCloses) {
    // The raw balance is read first because getCredits() changes it: finding 0, it sets the
    // starting 500000, which the raw call then shows too.
    EXPECT_EQ(user->getCreditsRaw(), 0);
    EXPECT_EQ(user->getCredits(), 500000);
    EXPECT_EQ(user->getCreditsRaw(), 500000);
    EXPECT_EQ(user->addCredits(250), 500250);
    EXPECT_EQ(user->subtractCredits(1000), 499250);
    EXPECT_EQ(user->getExtra(), 0);
    restart();
    // Nothing saved the credits explicitly: 500000 + 250 - 1000 = 499250 was written when the User
    // was released.
    EXPECT_EQ(user->getCreditsRaw(), 499250);
    EXPECT_EQ(user->subtractCredits(499250), 0);
    user->resetCredits();
    EXPECT_EQ(user->getCreditsRaw(), 500000);
    // Brings the balance to 0 before closing. The 500000 set by resetCredits() was never stored
    // either, so the next run finds the 499250 of the close before.
    user->subtractCredits(500000);
    // A balance of 0 is not written: the stored one stays.
    restart();
    EXPECT_EQ(user->getCreditsRaw(), 499250);
}

TEST_F(UserTest, OpenReadsTheFontSettingsOfTheProduct) {
    user->setString(String("fontName"), String("Liberation Serif"));
    user->setInt(String("nonAscentDescent"), 5);
    // The font settings are read while opening, so the same product is opened again to pick up the
    // two values just written.
    user->open(String("Game"));
    EXPECT_STREQ(getDefaultFontName().getBytes(), "Liberation Serif");
    EXPECT_EQ(getNonAscentDescent(), 5);
    // Another product: an empty font name changes nothing, the metrics setting falls back on 2.
    user->open(String("Other"));
    EXPECT_STREQ(getDefaultFontName().getBytes(), "Liberation Serif");
    EXPECT_EQ(getNonAscentDescent(), 2);
    // The 2 is only a fallback for reading; it must not be written into the other product's
    // settings.
    EXPECT_EQ(user->getInt(String("nonAscentDescent"), -1), -1);
    // The default font name belongs to the whole process, not to this User, so it is set again
    // here for the tests that run afterwards.
    setDefaultFontName(String("Arial"));
}

// While the store refuses writes, what the game writes is held and read back from memory, so it
// plays on as if saved; the first refusal says so once; a write after the store comes back gets
// every held write through, in order, and nothing of the session is lost.
TEST_F(UserTest, WritesTheStoreRefusesAreHeldReadBackAndWrittenLater) {
    user->setInt(String("NORMALEXIT"), 0);
    user->setString(String("Old"), String("kept"));
    user->setBinaryChunked(String("Save"), patternBytes(9000, 2));
    // Capturing starts before the store fails, so the message of the first refusal is in the text
    // read below.
    kernel_testing::DebugCapture capture;
    {
        // Writes are refused as long as this object lives, that is, to the end of the block. The
        // reads inside the block are therefore answered with what is held in memory.
        registry_testing::StoreFailure failure;
        user->setInt(String("NORMALEXIT"), 3);
        // A value of two pieces goes over a stored one of three. The read below must not put the
        // old third piece, still in the store, after the two held ones.
        user->setBinaryChunked(String("Save"), patternBytes(5000, 1));
        user->setString(String("Ann\\Klondike\\Played"), String("12"));
        user->remove(String("Old"));
        user->removeKey(String("Gone"));
        EXPECT_EQ(user->addScoreDefault(String("Alice"), 1, 100, 0), 0);
        EXPECT_EQ(user->getInt(String("NORMALEXIT"), 1), 3);
        EXPECT_EQ(user->getInt(String("Ann\\Klondike\\Played"), 0), 12);
        // A held removal counts as well: the stored "kept" is hidden although it couldn't be
        // deleted yet.
        EXPECT_STREQ(user->getString(String("Old"), String("none")).getBytes(), "none");
        lang::ByteArray back;
        ASSERT_TRUE(user->getBinaryChunked(String("Save"), &back));
        EXPECT_EQ(bytesOf(back), bytesOf(patternBytes(5000, 1)));
        // "Save" is in the store already and "Ann" exists only among the held writes, which follow
        // the stored names in the list.
        EXPECT_EQ(listedKeys(user), (std::vector<std::string>{"Save", "Ann"}));
    }
    const std::string text = capture.text();
    EXPECT_NE(text.find("could not be written to the store; it is held"), std::string::npos)
        << text;
    // The first and the last place where the words occur are the same, so the message appears once
    // although several writes were refused.
    EXPECT_EQ(text.find("it is held"), text.rfind("it is held")) << "said more than once";
    user->setInt(String("After"), 1); // the store is back; held with the rest until a try is due
    restart();                        // closing the store is the last try
    EXPECT_EQ(user->getInt(String("NORMALEXIT"), 1), 3);
    EXPECT_EQ(user->getInt(String("Ann\\Klondike\\Played"), 0), 12);
    EXPECT_EQ(user->getInt(String("After"), 0), 1);
    EXPECT_STREQ(user->getString(String("Old"), String("none")).getBytes(), "none");
    EXPECT_EQ(user->getScoreDefault(0), 100);
    lang::ByteArray back;
    ASSERT_TRUE(user->getBinaryChunked(String("Save"), &back));
    EXPECT_EQ(bytesOf(back), bytesOf(patternBytes(5000, 1)));
}

TEST_F(UserTest, ManyThreadsShareOneStore) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, as the loop changes t while the threads are
        // running.
        threads.emplace_back([this, t] {
            for (int i = 0; i < 40; ++i) {
                // Each thread writes to its own sub-key, and with i below 40 the values t * 100 +
                // i are different for each pair, so a mix-up between threads would show.
                user->setInt(String("T") + t + "\\V" + i, t * 100 + i);
                user->addScoreDefault(String("player"), t, i, 0);
            }
        });
    }
    // All four threads must be done before anything is checked, and before the fixture releases
    // the User they share.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(user->getInt(String("T") + t + "\\V" + i, -1), t * 100 + i);
        }
    }
    // Each score from 0 to 39 is offered four times. The best ten are four of 39, four of 38 and
    // two of 37, so index 0 holds 39 and index 9 holds 37, in whatever order the threads ran.
    EXPECT_EQ(user->getScoreDefault(0), 39);
    EXPECT_EQ(user->getScoreDefault(9), 37);
}

TEST(UserGlobalsTest, ValueNamesTakeSpriteUnits12To18) {
    lang::StartupTable table;
    // Placing only enters the names in the table; buildAll() then makes them in the order of their
    // places, so the keys may be read only after it.
    sprite::placeUserGlobals(table);
    table.buildAll();
    const std::vector<std::string> order(table.buildOrder().begin(), table.buildOrder().end());
    // Units 12 to 18 are seven places, one for each name. The order is compared as a whole, so a
    // name that moved, went missing or was added would fail.
    EXPECT_EQ(order,
              (std::vector<std::string>{"\"CREDITS\"", "\"SCORE\"", "\"LEVEL\"", "\"SCORENAME\"",
                                        "\"SCOREMODE\"", "\"SCORESETTING\"", "\"\" (empty name)"}));
    EXPECT_STREQ(sprite::creditsKey->getBytes(), "CREDITS");
    EXPECT_STREQ(sprite::scoreSettingKey->getBytes(), "SCORESETTING");
    EXPECT_TRUE(sprite::emptyKey->isEmpty());
    // Nothing else may take their places.
    lang::StartupEntry intruder = {lang::StartupRun::SpriteUnits, lang::startup::UserValueLevel,
                                   "intruder", [] {}, nullptr};
    // place() refuses an entry whose place is already taken, and its answer tells the caller so.
    EXPECT_FALSE(table.place(intruder));
}

} // namespace
