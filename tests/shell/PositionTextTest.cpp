// The position notation: it round-trips in both directions, and refuses what it cannot read.
#include "game/shell/PositionText.h"

#include "tests/shell/TableState.h"

#include <gtest/gtest.h>

namespace {

// Checks that the position notation and the table state convert into each other without loss. Text
// is parsed into a TableState and formatted back, or a filled state is formatted and parsed into a
// second one, and the two ends are compared. Further tests cover short input, refused input and
// card names. The two layouts share piles 0 to 6 and differ in how many numbers an undo entry
// holds.
const PositionFormat kFive = {0, 6, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
const PositionFormat kSix = {0, 6, PositionFormat::CARD_AND_SHOWN, PositionFormat::SIX_VALUES};

TEST(PositionTextTest, TextRoundTripsThroughAState) {
    struct Case {
        const PositionFormat* layout;
        bool withUndo;
        std::string text;
    } cases[] = {
        {&kFive, false, "0: -Kc -3h 7d\n1:\n2: Ac 2c 3c\n3:\n4:\n5:\n6: -9s Th Jd Qs\n"},
        {&kFive, true, "0:\n1: As\n2:\n3:\n4:\n5:\n6: Kh\nundo: 6 2 1 0 1; 0 1 3 0 0\n"},
        {&kFive, true, "0:\n1:\n2:\n3:\n4:\n5:\n6:\nundo:\n"},
        {&kSix, true, "0: Qd\n1:\n2:\n3:\n4: 5c\n5:\n6:\nundo: 4 5 12 0 3 2; -1 -1 -1 -1 -1 -1\n"},
    };
    for (const Case& c : cases) {
        TableState state(6);
        std::string error;
        ASSERT_TRUE(PositionText::parse(c.text, state, *c.layout, &error)) << error;
        // Whole strings are compared, so each case must be spelled as format writes it: an empty
        // pile keeps its line, and an empty undo list still gives a bare "undo:".
        EXPECT_EQ(PositionText::format(state, *c.layout, c.withUndo), c.text);
    }
}

TEST(PositionTextTest, StateRoundTripsThroughText) {
    TableState state(6);
    for (int card = 0; card < 52; ++card) {
        // 52 cards over 7 piles put 8 cards in piles 0 to 2 and 7 in the others; every third card
        // has -1 as its shown value.
        state.appendCard(card % 7, card, card % 3 == 0 ? -1 : card);
    }
    state.recordMove(1, 2, 3, true);
    std::string text = PositionText::format(state, kFive, true);
    TableState copy(6);
    std::string error;
    ASSERT_TRUE(PositionText::parse(text, copy, kFive, &error)) << error;
    for (int pile = 0; pile <= 6; ++pile) {
        // Must stop on a mismatch, because the loop below indexes copy by the size of state.
        ASSERT_EQ(copy.getPileSize(pile), state.getPileSize(pile));
        for (int i = 0; i < state.getPileSize(pile); ++i) {
            EXPECT_EQ(copy.getCard(pile, i), state.getCard(pile, i));
            EXPECT_EQ(copy.getShownValue(pile, i), state.getShownValue(pile, i));
        }
    }
    ASSERT_EQ(copy.getUndoCount(), 1);
    EXPECT_EQ(copy.getUndo(0)->m_count, 3);
}

TEST(PositionTextTest, MissingLinesAreEmptyPiles) {
    TableState state(6);
    ASSERT_TRUE(PositionText::parse("3: 5h\n", state, kFive, nullptr));
    EXPECT_EQ(PositionText::format(state, kFive, false), "0:\n1:\n2:\n3: 5h\n4:\n5:\n6:\n");
}

TEST(PositionTextTest, RefusesWhatItCannotRead) {
    const char* texts[] = {
        "0 Kc\n",            // no colon
        "7: Kc\n",           // outside the range
        "x: Kc\n",           // not a pile number
        "0: Kc\n0: Qc\n",    // a pile twice
        "0: Kx\n",           // no such suit
        "0: 1c\n",           // no such rank
        "0: -\n",            // a mark without a card
        "undo: 1 2 3\n",     // too few numbers
        "undo: 1 2 3 4 z\n", // not a number
    };
    for (const char* text : texts) {
        TableState state(6);
        std::string error;
        EXPECT_FALSE(PositionText::parse(text, state, kFive, &error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << text;
    }
}

TEST(PositionTextTest, CardNamesCoverEveryValue) {
    for (int card = 0; card < 52; ++card) {
        EXPECT_EQ(PositionText::cardValue(PositionText::cardName(card)), card);
    }
    EXPECT_EQ(PositionText::cardName(-1), "??");
    EXPECT_EQ(PositionText::cardName(52), "??");
    // The round trip above would pass for any one-to-one naming, so these pin the order: 22 is 13
    // + 9, the tenth spade, and 51 is 39 + 12, the last diamond.
    EXPECT_EQ(PositionText::cardName(0), "Ac");
    EXPECT_EQ(PositionText::cardName(22), "Ts");
    EXPECT_EQ(PositionText::cardName(51), "Kd");
}

} // namespace
