// Canfield's two layout descriptions against the layouts their boards are drawn from: the same
// pile rectangles, a base-rank marker in the corner of each foundation, and layout numbers that
// give the plain game three cards a turn without a limit and the one-deck-turn challenge one
// card and one pass.
#include "tests/variants/LayoutText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each row of kTables pairs a description file with a layout file and the two numbers expected of
// it, and both tests run over the same rows. The first reads the layout line by line, matches each
// rectangle with the sprite of the same name and keeps it for the marker check that follows. The
// second looks only at the description's list of numbers.
const std::string kSource = FENNIMOOR_SOURCE_DIR;

using layout_text::Description;
using layout_text::readDescription;
using layout_text::words;

struct Table {
    const char* description;
    const char* layout;
    int deckTurnLimit;
    int drawCount;
};

const Table kTables[] = {
    {"lay_canfield.txt", "canfield.txt", -1, 3},
    {"lay_canfieldonedeckturn.txt", "canfieldonedeckturn.txt", 1, 1},
};

TEST(CanfieldLayoutDataTest, RectanglesAreTheBoardsOwnAndMarkersSitOnTheFoundations) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.description);
        Description description =
            readDescription(kSource + "/data/descriptions/games/" + table.description);
        std::ifstream layout(kSource + "/data/layout/" + table.layout);
        ASSERT_TRUE(layout.good());
        std::string line;
        int rects = 0;
        std::map<std::string, std::vector<int>> places;
        while (std::getline(layout, line)) {
            std::vector<std::string> parts = words(line);
            // Shorter lines and lines of other kinds are passed over, so a rectangle line cut
            // short shows up only in the count below.
            if (parts.size() < 6 || parts[0] != "rect") {
                continue;
            }
            ++rects;
            auto sprite = description.sprites.find(parts[1]);
            ASSERT_NE(sprite, description.sprites.end()) << parts[1];
            std::vector<std::string> expected = {"BoundsSprite", parts[2], parts[3], parts[4],
                                                 parts[5]};
            EXPECT_EQ(sprite->second, expected) << parts[1];
            places[parts[1]] = {std::stoi(parts[2]), std::stoi(parts[3]), std::stoi(parts[4]),
                                std::stoi(parts[5])};
        }
        // One rectangle for each pile from 0 to 10. The count also fails a layout in which no
        // rectangle was found, where the loop would have compared nothing.
        EXPECT_EQ(rects, 11);
        const char* foundations[] = {"iclubsfoundationrect", "ispadesfoundationrect",
                                     "iheartsfoundationrect", "idiamondsfoundationrect"};
        for (int i = 0; i < 4; ++i) {
            // Marker names count from 1 and the array from 0, so cardsuitid1 belongs to the clubs
            // rectangle and cardsuitid4 to the diamonds.
            auto marker = description.sprites.find("cardsuitid" + std::to_string(i + 1));
            ASSERT_NE(marker, description.sprites.end());
            ASSERT_GE(marker->second.size(), 4u);
            EXPECT_EQ(marker->second[0], "AnimateSprite");
            int x = std::stoi(marker->second[2]);
            int y = std::stoi(marker->second[3]);
            // A name the layout lacks gives an empty vector here, which the size check stops
            // before it is indexed.
            const std::vector<int>& rect = places[foundations[i]];
            ASSERT_EQ(rect.size(), 4u);
            // The marker's point must lie in the upper left quarter: a rectangle at x 20 and 100
            // wide accepts 20 to 69.
            EXPECT_TRUE(x >= rect[0] && x < rect[0] + rect[2] / 2 && y >= rect[1] &&
                        y < rect[1] + rect[3] / 2)
                << "marker " << i + 1 << " at " << x << "," << y;
        }
    }
}

TEST(CanfieldLayoutDataTest, LayoutNumbersKeepToWhatTheGameUses) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.description);
        Description description =
            readDescription(kSource + "/data/descriptions/games/" + table.description);
        ASSERT_EQ(description.data.size(), 8u);
        EXPECT_EQ(description.data[0], 1) << "decks to show";
        EXPECT_EQ(description.data[1], -1) << "a reshuffle left would hold off every loss";
        EXPECT_EQ(description.data[2], table.deckTurnLimit);
        EXPECT_EQ(description.data[3], table.drawCount);
    }
}

} // namespace
