// Freecell's layout descriptions against the layouts their boards are drawn from: the same pile
// rectangles (the two-cell board leaves out the cells that take nothing), nothing overlapping,
// the columns' full height above the console, and the layout numbers the game reads.
#include "tests/variants/LayoutText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The descriptions and layouts are read straight from the source tree, so the test needs no built
// archive.
const std::string kSource = FENNIMOOR_SOURCE_DIR;

using layout_text::Description;
using layout_text::readDescription;
using layout_text::words;

// For each board the layout file is read line by line and looked up in the description; the
// geometry is then checked on the description's own rectangles. That way the two cells missing
// from the two-cell layout are measured as well: 14 rectangles drawn, 16 described.
TEST(FreecellLayoutDataTest, RectanglesAreTheBoardsOwnAndLeaveRoom) {
    struct Case {
        const char* description;
        const char* layout;
        const char* board;
        int drawnRects;
    } cases[] = {
        {"lay_freecell.txt", "freecell.txt", "ifreecellboard", 16},
        {"lay_freecelltwo.txt", "freecelltwo.txt", "ifreecelltwofreecellboard", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Description description =
            readDescription(kSource + "/data/descriptions/games/" + c.description);
        // The name is asserted first because looking up a missing one with brackets would give an
        // empty entry, and index 1 would lie past its end.
        ASSERT_EQ(description.sprites.count("freecellboard"), 1u);
        EXPECT_EQ(description.sprites["freecellboard"][1], c.board);
        std::ifstream layout(kSource + "/data/layout/" + c.layout);
        ASSERT_TRUE(layout.good());
        std::string line;
        int rects = 0;
        while (std::getline(layout, line)) {
            std::vector<std::string> parts = words(line);
            if (parts.size() >= 2 && parts[0] == "board") {
                EXPECT_EQ(parts[1], c.board);
            }
            // A rectangle line has six words: rect, the name, x, y, width and height. Other lines
            // are passed over.
            if (parts.size() < 6 || parts[0] != "rect") {
                continue;
            }
            ++rects;
            auto sprite = description.sprites.find(parts[1]);
            ASSERT_NE(sprite, description.sprites.end()) << parts[1];
            // The numbers are compared as text, so 056 would not match 56 although the value is
            // the same.
            std::vector<std::string> expected = {"BoundsSprite", parts[2], parts[3], parts[4],
                                                 parts[5]};
            EXPECT_EQ(sprite->second, expected) << parts[1];
        }
        // Without the count, a layout with no rectangle lines would pass the loop unchecked.
        EXPECT_EQ(rects, c.drawnRects);

        // The sixteen piles: no two rectangles overlap, and a column compressed to its full
        // height still ends above the console (y 536).
        std::vector<std::vector<int>> boxes;
        for (const auto& entry : description.sprites) {
            // The length test comes before the subtraction: for a name shorter than four letters
            // size() - 4 would wrap round and compare would throw.
            if (entry.second.size() == 5 && entry.second[0] == "BoundsSprite" &&
                entry.first.size() > 4 &&
                entry.first.compare(entry.first.size() - 4, 4, "rect") == 0) {
                boxes.push_back({std::stoi(entry.second[1]), std::stoi(entry.second[2]),
                                 std::stoi(entry.second[3]), std::stoi(entry.second[4])});
            }
        }
        ASSERT_EQ(boxes.size(), 16u);
        for (size_t i = 0; i < boxes.size(); ++i) {
            // The limit is put to all sixteen boxes, not just the columns: y plus height may be
            // 316 at most, since 316 + 220 = 536.
            EXPECT_LE(boxes[i][1] + 220 + boxes[i][3], 536);
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                // Two boxes are apart when one ends at or before the start of the other on either
                // axis. Touching edges pass: x 10 with width 56 ends at 66, and a neighbour may
                // start at 66.
                bool apart = boxes[i][0] + boxes[i][2] <= boxes[j][0] ||
                             boxes[j][0] + boxes[j][2] <= boxes[i][0] ||
                             boxes[i][1] + boxes[i][3] <= boxes[j][1] ||
                             boxes[j][1] + boxes[j][3] <= boxes[i][1];
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
        // The size is asserted before the entries are read by index.
        ASSERT_EQ(description.data.size(), 8u);
        EXPECT_EQ(description.data[0], 1) << "decks to show";
        EXPECT_EQ(description.data[1], -1) << "a reshuffle left would hold off every loss";
    }
}

} // namespace
