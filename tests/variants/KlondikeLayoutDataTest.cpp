// Klondike's layout description against the layout the board is drawn from: the same pile
// rectangles, and layout numbers the game can live with (a deck-turn limit is never counted
// down, so only "no limit" or "one pass" mean what they say).
#include "tests/variants/LayoutText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSource = FENNIMOOR_SOURCE_DIR;

using layout_text::Description;
using layout_text::readDescription;
using layout_text::words;

TEST(KlondikeLayoutDataTest, RectanglesAreTheBoardsOwn) {
    Description description =
        readDescription(kSource + "/data/descriptions/games/lay_klondike.txt");
    std::ifstream layout(kSource + "/data/layout/klondike.txt");
    ASSERT_TRUE(layout.good());
    std::string line;
    int rects = 0;
    while (std::getline(layout, line)) {
        std::vector<std::string> parts = words(line);
        if (parts.size() < 6 || parts[0] != "rect") {
            continue;
        }
        ++rects;
        auto sprite = description.sprites.find(parts[1]);
        ASSERT_NE(sprite, description.sprites.end()) << parts[1];
        std::vector<std::string> expected = {"BoundsSprite", parts[2], parts[3], parts[4],
                                             parts[5]};
        EXPECT_EQ(sprite->second, expected) << parts[1];
    }
    EXPECT_EQ(rects, 13);
}

TEST(KlondikeLayoutDataTest, LayoutNumbersKeepToWhatTheGameUses) {
    Description description =
        readDescription(kSource + "/data/descriptions/games/lay_klondike.txt");
    ASSERT_EQ(description.data.size(), 8u);
    EXPECT_EQ(description.data[0], 1) << "decks to show";
    EXPECT_EQ(description.data[1], -1) << "a reshuffle left would hold off every loss";
    EXPECT_TRUE(description.data[2] == -1 || description.data[2] == 1) << "deck-turn limit";
    EXPECT_TRUE(description.data[3] == 1 || description.data[3] == 3) << "draw count";
}

} // namespace
