// Pyramid's layout descriptions against the layouts the pictures are drawn from, and against
// the rules: a place's covers are exactly the later places whose cards lie over its card, in
// the normal pyramid and in the upside-down one.
#include "game/variants/Pyramid.h"
#include "game/variants/PyramidState.h"
#include "tests/shell/FakeGameContext.h"
#include "tests/variants/LayoutText.h"
#include "tests/variants/PyramidFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// FENNIMOOR_SOURCE_DIR has to come from the build as something a string can be made from. The data
// files are opened below it at run time, and each use adds the slash itself.
const std::string kSource = FENNIMOOR_SOURCE_DIR;

using layout_text::Description;
using layout_text::readDescription;
using layout_text::words;

struct Rect {
    int x;
    int y;
};

// The rectangles of the layout files the pictures are drawn from, by name.
std::map<std::string, Rect> readLayout(const std::vector<std::string>& files, int* count) {
    // Only lines of the form "rect name x y 70 100" count. A name met twice keeps its last
    // rectangle but raises the count twice, so the count can show a duplicate that the map hides.
    // The count is added to and not reset, so the caller starts it at zero.
    std::map<std::string, Rect> rects;
    for (const std::string& file : files) {
        std::ifstream in(kSource + "/data/layout/" + file);
        EXPECT_TRUE(in.good()) << file;
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> parts = words(line);
            if (parts.size() >= 6 && parts[0] == "rect") {
                EXPECT_EQ(parts[4], "70");
                EXPECT_EQ(parts[5], "100");
                rects[parts[1]] = Rect{std::stoi(parts[2]), std::stoi(parts[3])};
                ++*count;
            }
        }
    }
    return rects;
}

// The id picks the running game for the cover test; the rectangle test needs only the two file
// names.
struct Table {
    int currentId;
    const char* description;
    const char* places;
};

const Table kTables[] = {
    {3, "lay_pyramid.txt", "pyramidplaces.txt"},
    {26, "lay_pyramidupsidedown.txt", "pyramidupsidedownplaces.txt"},
};

TEST(PyramidLayoutDataTest, EveryPileRectangleIsThePicturesOwn) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.description);
        Description description =
            readDescription(kSource + "/data/descriptions/games/" + table.description);
        int count = 0;
        std::map<std::string, Rect> rects = readLayout({"pyramid.txt", table.places}, &count);
        // 28 places, the stock and three discard piles make 32. Together with the lookup of each
        // name below, an exact count rules out extra or doubled rectangles.
        EXPECT_EQ(count, 32);
        for (const char* name : Pyramid::PILE_RECT_NAMES) {
            auto sprite = description.sprites.find(name);
            ASSERT_NE(sprite, description.sprites.end()) << name;
            // This has to come before rects[name], which would quietly insert a rectangle at 0, 0
            // for a missing name.
            ASSERT_TRUE(rects.count(name)) << name;
            std::vector<std::string> expected = {"BoundsSprite", std::to_string(rects[name].x),
                                                 std::to_string(rects[name].y), "70", "100"};
            EXPECT_EQ(sprite->second, expected) << name;
        }
        ASSERT_EQ(description.data.size(), 9u);
        EXPECT_EQ(description.data[0], 1) << "decks to show";
        EXPECT_EQ(description.data[1], 3) << "discard piles";
        EXPECT_EQ(description.data[2], -1) << "a reshuffle left would hold off every loss";
        // Piles 0 to 3 are the stock and the discard piles, which must stay clear of everything.
        // Places are not compared with each other, because they overlap by design. Rectangles that
        // only touch pass: with the same y, x values of 10 and 80 differ by exactly 70.
        for (int pile = 0; pile < 4; ++pile) {
            for (int other = pile + 1; other < 32; ++other) {
                const Rect& a = rects[Pyramid::PILE_RECT_NAMES[pile]];
                const Rect& b = rects[Pyramid::PILE_RECT_NAMES[other]];
                EXPECT_TRUE(std::abs(a.x - b.x) >= 70 || std::abs(a.y - b.y) >= 100)
                    << "pile " << pile << " overlaps pile " << other;
            }
        }
    }
}

TEST(PyramidLayoutDataTest, ACardIsCoveredByTheLaterCardsLyingOverIt) {
    FakeGameContext context;
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.description);
        // The cover relation depends on the running id, so it is set before any position is
        // parsed.
        context.currentId = table.currentId;
        int count = 0;
        std::map<std::string, Rect> rects = readLayout({table.places}, &count);
        for (int place = PyramidState::FIRST_PLACE; place <= PyramidState::LAST_PLACE; ++place) {
            SCOPED_TRACE(place);
            const Rect& mine = rects[Pyramid::PILE_RECT_NAMES[place]];
            std::vector<int> over;
            for (int later = place + 1; later <= PyramidState::LAST_PLACE; ++later) {
                const Rect& other = rects[Pyramid::PILE_RECT_NAMES[later]];
                // Both distances must be strictly smaller than the card's size, the exact opposite
                // of the test for piles that lie apart.
                if (std::abs(mine.x - other.x) < 70 && std::abs(mine.y - other.y) < 100) {
                    over.push_back(later);
                }
            }
            // Exposed once exactly those are gone; covered while any one of them remains.
            for (int kept = -1; kept < int(over.size()); ++kept) {
                std::string position;
                for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE;
                     ++pile) {
                    // With covers 5 and 6, kept -1 removes both and the place must be exposed;
                    // kept 0 leaves 5 and kept 1 leaves 6, and either must cover it. A place
                    // without covers gets the single round with kept -1. The place itself is never
                    // removed, since its covers all have higher numbers.
                    bool gone = false;
                    for (size_t k = 0; k < over.size(); ++k) {
                        gone = gone || (over[k] == pile && int(k) != kept);
                    }
                    if (!gone) {
                        position += std::to_string(pile) + ": " +
                                    PositionText::cardName(pile - 4) + "\n";
                    }
                }
                PyramidState* state = pyramid_fixture::parse(position);
                EXPECT_EQ(state->isExposed(place), kept == -1) << "kept " << kept;
                state->release();
            }
        }
    }
}

} // namespace
