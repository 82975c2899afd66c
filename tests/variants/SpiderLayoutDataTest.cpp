// Spider's two layout descriptions against the layouts their boards are drawn from: the same pile
// rectangles, layout numbers the game can live with, and tables that keep every card on the
// screen above the console at the tallest a column can be.
#include "tests/variants/LayoutText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSource = FENNIMOOR_SOURCE_DIR;
// The console covers the screen from here down.
const int kConsoleTop = 536;

using layout_text::words;

struct Table {
    const char* description;
    const char* layout;
    int decks;
    int cardWidth;
    int cardHeight;
    // The farthest a column reaches below its rectangle's top, and the completed pile's width.
    int columnReach;
    int completedReach;
};

TEST(SpiderLayoutDataTest, RectanglesNumbersAndReachFitTheTable) {
    const Table tables[] = {
        // A column reaches its height limit and a card; the completed pile fans out eight runs
        // (twelve with three decks).
        {"lay_spider.txt", "spider.txt", 2, 70, 100, 290 + 100, 5 * 103 + 8 * 7 + 70},
        {"lay_spiderthreedeck.txt", "spiderthreedeck.txt", 3, 56, 80, 310 + 80,
         3 * 155 + 8 * 11 + 56},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.description);
        layout_text::Description description =
            layout_text::readDescription(kSource + "/data/descriptions/games/" + table.description);
        const std::map<std::string, std::vector<std::string>>& sprites = description.sprites;
        const std::vector<int>& numbers = description.data;
        ASSERT_EQ(numbers.size(), 8u);
        EXPECT_EQ(numbers[0], table.decks) << "decks to show";
        EXPECT_EQ(numbers[1], -1) << "no reshuffles";

        std::ifstream layout(kSource + "/data/layout/" + table.layout);
        ASSERT_TRUE(layout.good());
        int rects = 0;
        std::string line;
        while (std::getline(layout, line)) {
            std::vector<std::string> parts = words(line);
            if (parts.size() < 6 || parts[0] != "rect") {
                continue;
            }
            ++rects;
            auto sprite = sprites.find(parts[1]);
            ASSERT_NE(sprite, sprites.end()) << parts[1];
            EXPECT_EQ(sprite->second, (std::vector<std::string>{"BoundsSprite", parts[2], parts[3],
                                                                parts[4], parts[5]}))
                << parts[1];
            int x = std::stoi(parts[2]);
            int y = std::stoi(parts[3]);
            EXPECT_EQ(std::stoi(parts[4]), table.cardWidth) << parts[1];
            EXPECT_EQ(std::stoi(parts[5]), table.cardHeight) << parts[1];
            bool column = parts[1] != "istockpilerect" && parts[1] != "icompleterect";
            int reach = column ? table.columnReach : table.cardHeight;
            EXPECT_LE(y + reach, kConsoleTop) << parts[1];
            int width = parts[1] == "icompleterect" ? table.completedReach : table.cardWidth;
            EXPECT_LE(x + width, 800) << parts[1];
        }
        EXPECT_EQ(rects, 12);
    }
}

} // namespace
