// sprite::User's high-score tables: insertion by score, the ten entries kept per table, the five
// values of each stored entry, loading them back, clearing and erasing.
#include "sprite/UserGlobals.h"
#include "tests/sprite/UserFixture.h"

#include <vector>

namespace {

using lang::String;

using UserScoresTest = UserFixture;

// Reads by index until the answer is -1, which is what an index past the end gives. A stored score
// of -1 would therefore cut the list short, so the tests use other values.
std::vector<int> scoresOf(sprite::User* user, const String& table) {
    std::vector<int> scores;
    for (int i = 0; user->getScore(table, i) != -1; ++i) {
        scores.push_back(user->getScore(table, i));
    }
    return scores;
}

// Each row: the scores already in the table (best first), the new score, its expected index.
TEST_F(UserScoresTest, ANewScoreGoesBeforeTheFirstLowerOne) {
    // An equal score goes after the ones already there: 300 into 500, 300 gets index 2. In a full
    // table of ten, a tie with the last entry would land at index 10 and is refused with -1, while
    // the same 50 gets index 9 when nine entries are present.
    const struct {
        std::vector<int> before;
        int score;
        int index;
    } cases[] = {
        {{}, 300, 0},
        {{500, 300}, 300, 2},
        {{500, 300}, 400, 1},
        {{500, 300}, 600, 0},
        {{500, 300}, 100, 2},
        {{900, 800, 700, 600, 500, 400, 300, 200, 100, 50}, 10, -1},
        {{900, 800, 700, 600, 500, 400, 300, 200, 100, 50}, 50, -1},
        {{900, 800, 700, 600, 500, 400, 300, 200, 100}, 50, 9},
    };
    int tableNumber = 0;
    for (const auto& c : cases) {
        // Each case has a table of its own, so the scores of earlier cases can't shift the index
        // expected here.
        const String table = String("table") + tableNumber++;
        for (int score : c.before) {
            user->addScore(String("earlier"), table, 1, score, 0);
        }
        EXPECT_EQ(user->addScore(String("new"), table, 2, c.score, 7), c.index) << table.getBytes();
        if (c.index >= 0) {
            EXPECT_STREQ(user->getScoreName(table, c.index)->getBytes(), "new");
            EXPECT_EQ(user->getScoreLevel(table, c.index), 2);
            EXPECT_EQ(user->getScoreSetting(table, c.index), 7);
        } else {
            // A refused score must leave the table exactly as it was, neither longer nor
            // reordered.
            EXPECT_EQ(scoresOf(user, table), c.before);
        }
    }
}

TEST_F(UserScoresTest, AbsentEntriesAnswerTheirDefaults) {
    const String table("Klondike");
    EXPECT_STREQ(user->getScoreName(table, 0)->getBytes(), "");
    // Compares the pointers: an absent entry answers with the shared emptyKey object itself, not
    // with a new string of the same content.
    EXPECT_EQ(user->getScoreName(table, 0), &*sprite::emptyKey);
    EXPECT_EQ(user->getScore(table, 0), -1);
    EXPECT_EQ(user->getScoreLevel(table, 0), 0);
    EXPECT_EQ(user->getScoreSetting(table, 0), 0);
    user->addScore(String("Alice"), table, 3, 100, 1);
    // Both sides of the valid range are tried; with one entry only index 0 exists. The default
    // table checked last is separate from "Klondike" and stays empty.
    EXPECT_EQ(user->getScore(table, -1), -1);
    EXPECT_EQ(user->getScore(table, 1), -1);
    EXPECT_EQ(user->getScoreDefault(0), -1);
}

TEST_F(UserScoresTest, TablesAreStoredAsFiveValuesPerEntryAndLoadBack) {
    // The arguments run name, level, score, setting, so 4 is the level and 1000 the score. A table
    // other than the default one takes its name as the second argument.
    user->addScoreDefault(String("Alice"), 4, 1000, 2);
    user->addScore(String("Bob"), String("Spider"), 1, 50, 0);
    user->addScore(String("Carol"), String("Spider"), 2, 70, 1);
    restart();
    EXPECT_STREQ(user->getScoreNameDefault(0)->getBytes(), "Alice");
    EXPECT_EQ(user->getScoreDefault(0), 1000);
    EXPECT_EQ(user->getScoreLevelDefault(0), 4);
    EXPECT_EQ(scoresOf(user, String("Spider")), (std::vector<int>{70, 50}));
    EXPECT_STREQ(user->getScoreName(String("Spider"), 1)->getBytes(), "Bob");

    // Three entries were stored, numbered across the tables; entry 3 does not exist.
    int spiderEntries = 0;
    // The test counts entries instead of expecting a certain number for each table, since the
    // order in which tables are numbered is not part of what it promises. The fallback "?" can't
    // be taken for "Spider".
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(user->getInt(String("SCORE") + k, -1), -1) << k;
        if (user->getString(String("SCOREMODE") + k, String("?")).equals("Spider")) {
            ++spiderEntries;
        }
    }
    EXPECT_EQ(spiderEntries, 2);
    EXPECT_EQ(user->getInt(String("SCORE3"), -1), -1);
}

// A better score in a full table makes it 11 long here, but only 10 are stored.
TEST_F(UserScoresTest, TheWeakestOfElevenIsGoneAfterTheNextLoad) {
    // Scores are added from the lowest up, so each goes to the front and the table fills to ten
    // with 100 as its weakest.
    for (int score = 100; score <= 1000; score += 100) {
        user->addScoreDefault(String("p"), 0, score, 0);
    }
    EXPECT_EQ(user->addScoreDefault(String("best"), 0, 2000, 0), 0);
    // emptyKey names the default table, the same one that the calls ending in Default work on.
    EXPECT_EQ(scoresOf(user, *sprite::emptyKey).size(), 11u);
    restart();
    // Only the 100 is missing: the eleventh entry was kept in memory but was never stored.
    const std::vector<int> expected = {2000, 1000, 900, 800, 700, 600, 500, 400, 300, 200};
    EXPECT_EQ(scoresOf(user, *sprite::emptyKey), expected);
}

TEST_F(UserScoresTest, ClearingATableRemovesItsEntriesAndStoresTheRestAgain) {
    user->addScore(String("Bob"), String("Spider"), 1, 50, 0);
    user->addScore(String("Alice"), String("Klondike"), 1, 80, 0);
    user->addScore(String("Carol"), String("Spider"), 1, 60, 0);
    user->clearScores(String("Spider"));
    // Clearing a table that doesn't exist must change nothing, neither here nor in the store.
    user->clearScores(String("absent"));
    EXPECT_TRUE(scoresOf(user, String("Spider")).empty());
    restart();
    EXPECT_TRUE(scoresOf(user, String("Spider")).empty());
    EXPECT_EQ(scoresOf(user, String("Klondike")), std::vector<int>{80});
    // Three entries were stored before and one is left, which is numbered again from 0. SCORE1 has
    // to be gone, or the next load would bring back an entry of the cleared table.
    EXPECT_EQ(user->getInt(String("SCORE1"), -1), -1);
}

TEST_F(UserScoresTest, ErasingStoredScoresKeepsTheTablesHereAndProfilesOfLikeNames) {
    user->setInt(String("SCORE0\\VOLUMEFX"), 5); // a profile that happens to bear that name
    user->addScoreDefault(String("Alice"), 1, 10, 0);
    user->eraseStoredScores();
    // Erasing touches the stored values and leaves the table in memory, so the score is still
    // answered until the next run loads the store.
    EXPECT_EQ(user->getScoreDefault(0), 10);
    // The sub-key SCORE0 has the same name as the erased value. It is listed still, because
    // erasing removes values and must not fall through to a profile.
    EXPECT_EQ(listedKeys(user), std::vector<std::string>{"SCORE0"});
    restart();
    EXPECT_EQ(user->getScoreDefault(0), -1);
    EXPECT_EQ(user->getInt(String("SCORE0\\VOLUMEFX"), 0), 5);
}

TEST_F(UserScoresTest, AProductKeyPutsTheScoresInItsSubKey) {
    user->setProductKey(String("Solitaire"));
    user->addScoreDefault(String("Alice"), 1, 10, 0);
    EXPECT_EQ(user->getInt(String("Solitaire\\SCORE0"), -1), 10);
    EXPECT_EQ(user->getInt(String("SCORE0"), -1), -1);
    // A key with a trailing backslash leads to the same sub-key as one without. The scores are
    // loaded by an explicit call, as changing the key after open() is not the usual order.
    user->setProductKey(String("Solitaire\\"));
    user->loadScores();
    EXPECT_EQ(user->getScoreDefault(0), 10);
    EXPECT_STREQ(user->getString(String("Solitaire\\SCORENAME0"), String("")).getBytes(), "Alice");
}

} // namespace
