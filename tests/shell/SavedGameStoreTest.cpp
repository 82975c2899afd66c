// Saved games in a profile: value names per mode, the stored challenge, records of another
// challenge, and the empty record replacing an old game.
#include "game/shell/SavedGameStore.h"

#include "game/shell/PositionText.h"
#include "platform/kernel/kernel_testing.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/shell/RecordBytes.h"
#include "tests/shell/TextTable.h"
#include "tests/sprite/UserFixture.h"

namespace {

using lang::String;

const PositionFormat kKlondike = {0, 12, PositionFormat::CARD_AND_SHOWN,
                                  PositionFormat::FIVE_VALUES};
const PositionFormat kPyramid = {0, 31, PositionFormat::CARD_AND_SHOWN, PositionFormat::SIX_VALUES};

class SavedGameStoreTest : public UserFixture {
protected:
    SavedGameStoreTest()
        : m_texts({{"IDS_KLONDIKE_REG", "Klondike"}, {"IDS_PYRAMID_REG", "Pyramid"}}) {}

    std::string stored(const char* name) {
        lang::ByteArray bytes;
        if (!user->getBinary(String(name), &bytes)) {
            return "(none)";
        }
        return std::string(reinterpret_cast<const char*>(bytes.data), size_t(bytes.length));
    }

    TextTable m_texts;
    FakeGameContext m_context;
};

TEST_F(SavedGameStoreTest, ValueNamesFollowTheMode) {
    struct Case {
        bool challenge;
        int game;
        bool current;
        const char* name;
    } cases[] = {
        {false, 0, true, "Klondike_Current"},
        {false, 3, false, "Pyramid_SameDeal"},
        {false, 5, true, "_Current"}, // a text the archive lacks
        {true, 0, true, "ChallengeModeSavedGame_Current"},
        {true, 9, false, "ChallengeModeSavedGame_SameDeal"},
    };
    for (const Case& c : cases) {
        m_context.challengeMode = c.challenge;
        EXPECT_STREQ(SavedGameStore::valueName(c.game, c.current).getBytes(), c.name);
    }
}

TEST_F(SavedGameStoreTest, APlainGameComesBackFromItsOwnValues) {
    m_context.currentId = 0;
    TableState state;
    state.newDeck(0, 40);
    record_bytes::dealAcross(state, kKlondike, 4);
    SavedGameStore::saveGame(user, &state, kKlondike, 0, true);
    TableState snapshot;
    snapshot.newDeck(0, 41);
    record_bytes::dealAcross(snapshot, kKlondike, 0);
    SavedGameStore::saveGame(user, &snapshot, kKlondike, 0, false);
    EXPECT_EQ(user->getInt(String("ChallengeModeSavedGame"), -1), -1);
    restart();

    TableState current;
    ASSERT_TRUE(SavedGameStore::loadGame(user, &current, kKlondike, 0, 0, true, nullptr));
    EXPECT_EQ(PositionText::format(current, kKlondike, true),
              PositionText::format(state, kKlondike, true));
    TableState sameDeal;
    ASSERT_TRUE(SavedGameStore::loadGame(user, &sameDeal, kKlondike, 0, 0, false, nullptr));
    EXPECT_EQ(PositionText::format(sameDeal, kKlondike, true),
              PositionText::format(snapshot, kKlondike, true));
}

// Klondike's challenge 11 and Pyramid's challenge 24 both play one deck: the deck block alone
// would let one read the other's record.
TEST_F(SavedGameStoreTest, ARecordLoadsOnlyIntoTheChallengeThatSavedIt) {
    m_context.challengeMode = true;
    m_context.currentId = 11;
    TableState klondike;
    klondike.newDeck(0, 50);
    record_bytes::dealAcross(klondike, kKlondike, 3);
    SavedGameStore::saveGame(user, &klondike, kKlondike, 0, true);
    EXPECT_EQ(user->getInt(String("ChallengeModeSavedGame"), -1), 11);
    std::string record = stored("ChallengeModeSavedGame_Current");

    m_context.currentId = 24;
    TableState pyramid(31);
    pyramid.newDeck(3, 51);
    kernel_testing::DebugCapture capture;
    EXPECT_FALSE(SavedGameStore::loadGame(user, &pyramid, kPyramid, 3, 3, true, nullptr));
    EXPECT_EQ(capture.text(), "Saved game \"ChallengeModeSavedGame_Current\" refused: stored for "
                              "challenge 11, playing 24\n");
    EXPECT_EQ(pyramid.getPileSize(4), 0);
    EXPECT_EQ(stored("ChallengeModeSavedGame_Current"), record);
    EXPECT_EQ(user->getInt(String("ChallengeModeSavedGame"), -1), 11);

    // A stored id that agrees with the running game but a record of another game is refused
    // by the record's own id.
    user->setInt(String("ChallengeModeSavedGame"), 24);
    capture.clear();
    EXPECT_FALSE(SavedGameStore::loadGame(user, &pyramid, kPyramid, 3, 3, true, nullptr));
    EXPECT_NE(capture.text().find("record of game 11"), std::string::npos) << capture.text();

    user->setInt(String("ChallengeModeSavedGame"), -1);
    capture.clear();
    EXPECT_FALSE(SavedGameStore::loadGame(user, &pyramid, kPyramid, 3, 3, true, nullptr));
    EXPECT_EQ(capture.text(), "");

    m_context.currentId = 11;
    user->setInt(String("ChallengeModeSavedGame"), 11);
    TableState resumed;
    EXPECT_TRUE(SavedGameStore::loadGame(user, &resumed, kKlondike, 0, 0, true, nullptr));
}

// A snapshot that is missing (a failed load of the deal left none) used to store nothing, so
// the older game stayed and came back at the next start.
TEST_F(SavedGameStoreTest, NothingToSaveReplacesTheOldGameWithTheEmptyRecord) {
    m_context.currentId = 0;
    TableState state;
    state.newDeck(0, 60);
    record_bytes::dealAcross(state, kKlondike, 2);
    SavedGameStore::saveGame(user, &state, kKlondike, 0, true);
    SavedGameStore::saveGame(user, &state, kKlondike, 0, false);

    TableState noDeck;
    SavedGameStore::saveGame(user, nullptr, kKlondike, 0, false);
    SavedGameStore::saveGame(user, &noDeck, kKlondike, 0, true);
    EXPECT_EQ(stored("Klondike_Current"), std::string(1, '\0'));
    EXPECT_EQ(stored("Klondike_SameDeal"), std::string(1, '\0'));
    restart();
    TableState next;
    EXPECT_FALSE(SavedGameStore::loadGame(user, &next, kKlondike, 0, 0, true, nullptr));
    EXPECT_FALSE(SavedGameStore::loadGame(user, &next, kKlondike, 0, 0, false, nullptr));
}

TEST_F(SavedGameStoreTest, TraceMoveSpeaksOnlyInTheDebugMode) {
    TableState* state = new TableState(12, user);
    kernel_testing::DebugCapture capture;
    state->traceMove(6, 2);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(user->getInt(String("Valid move from"), -1), -1);
    m_context.debugMode = true;
    state->traceMove(6, 2);
    EXPECT_EQ(capture.text(), "Move available from 6 to 2 stack.\n");
    EXPECT_EQ(user->getInt(String("Valid move from"), -1), 6);
    EXPECT_EQ(user->getInt(String("Valid move to"), -1), 2);
    state->release();
}

} // namespace

namespace {

// A challenge dealt and left for the menu without a move stores the empty record, yet the
// stored challenge id still named it, so the challenge menu offered to resume a game that was
// never begun.
TEST_F(SavedGameStoreTest, AChallengeLeftWithoutAMoveIsNotOfferedForResuming) {
    m_context.challengeMode = true;
    m_context.currentId = 54;
    m_context.inProgress = false;
    TableState dealt;
    dealt.newDeck(0, 70);
    record_bytes::dealAcross(dealt, kKlondike, 2);
    SavedGameStore::saveGame(user, &dealt, kKlondike, 9, true);
    SavedGameStore::saveGame(user, &dealt, kKlondike, 9, false);
    EXPECT_EQ(stored("ChallengeModeSavedGame_Current"), std::string(1, '\0'));
    EXPECT_EQ(user->getInt(String("ChallengeModeSavedGame"), -1), -1);

    // Once a move is made the challenge is saved and named again.
    m_context.inProgress = true;
    SavedGameStore::saveGame(user, &dealt, kKlondike, 9, true);
    SavedGameStore::saveGame(user, &dealt, kKlondike, 9, false);
    EXPECT_EQ(user->getInt(String("ChallengeModeSavedGame"), -1), 54);
    m_context.inProgress = false;
    SavedGameStore::saveGame(user, &dealt, kKlondike, 9, true);
    EXPECT_EQ(user->getInt(String("ChallengeModeSavedGame"), -1), -1);
}

} // namespace
