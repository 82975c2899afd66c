// Nestor's layout descriptions against the layouts the pictures are drawn from: the same pile
// rectangles, none overlapping another, and layout numbers the game can live with.
#include "game/variants/Nestor.h"
#include "tests/variants/LayoutText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSource = FENNIMOOR_SOURCE_DIR;

using layout_text::words;

// Builds two maps of the same shape, one from the picture files and one from the description, and
// compares them whole.
TEST(NestorLayoutDataTest, EveryPileRectangleIsThePicturesOwn) {
    struct Table {
        const char* description;
        std::vector<std::string> pictures;
        int rects;
    } tables[] = {
        {"lay_nestor.txt", {"nestor.txt", "nestorreserve.txt"}, 17},
        {"lay_nestorlimitedreserve.txt", {"nestor.txt"}, 13},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.description);
        std::map<std::string, std::vector<std::string>> drawn;
        for (const std::string& file : table.pictures) {
            std::ifstream in(kSource + "/data/layout/" + file);
            ASSERT_TRUE(in.good()) << file;
            std::string line;
            while (std::getline(in, line)) {
                std::vector<std::string> parts = words(line);
                // A usable line has six words: rect, a name and four numbers. The stored value
                // copies the form of a description's sprite line, so "rect rect3 10 20 70 100"
                // becomes rect3 with BoundsSprite, 10, 20, 70, 100. The numbers stay text, so they
                // must match as written.
                if (parts.size() >= 6 && parts[0] == "rect") {
                    drawn[parts[1]] = {"BoundsSprite", parts[2], parts[3], parts[4], parts[5]};
                }
            }
        }
        layout_text::Description description =
            layout_text::readDescription(kSource + "/data/descriptions/games/" + table.description);
        const std::vector<int>& data = description.data;
        std::map<std::string, std::vector<std::string>> described;
        for (const auto& sprite : description.sprites) {
            if (!sprite.second.empty() && sprite.second[0] == "BoundsSprite" &&
                sprite.first.find("rect") != std::string::npos) {
                described.insert(sprite);
            }
        }
        EXPECT_EQ(described, drawn);
        // Two empty maps would compare equal above; the count rules that out.
        EXPECT_EQ(int(drawn.size()), table.rects);
        for (const auto& a : drawn) {
            for (const auto& b : drawn) {
                // Comparing names takes each pair of rectangles once and leaves out a rectangle
                // against itself.
                if (a.first < b.first) {
                    // A distance of 70 across or 100 down is enough. At the same height, 10 and 80
                    // are apart, 10 and 79 overlap.
                    bool apart = std::abs(std::stoi(a.second[1]) - std::stoi(b.second[1])) >= 70 ||
                                 std::abs(std::stoi(a.second[2]) - std::stoi(b.second[2])) >= 100;
                    EXPECT_TRUE(apart) << a.first << " overlaps " << b.first;
                }
            }
        }
        // Fatal, because the lines below index into data.
        ASSERT_EQ(data.size(), 8u);
        EXPECT_EQ(data[0], 1) << "decks to show";
        EXPECT_EQ(data[1], -1) << "a reshuffle left would hold off every loss";
    }
}

} // namespace
