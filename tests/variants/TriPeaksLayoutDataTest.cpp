// TriPeaks' layout description against the layout the board is drawn from, and the peaks'
// geometry against the cover relation: each covered card rests half a step over its two covers,
// so a click on a card's visible strip hits that card.
#include "game/variants/TriPeaks.h"
#include "game/variants/TriPeaksState.h"
#include "tests/variants/LayoutText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both tests read the plain text sources under this root, which the build passes in as a macro.
const std::string kSource = FENNIMOOR_SOURCE_DIR;

struct Rect {
    int x;
    int y;
    int w;
    int h;
};

// The words of each line without its comment, in file order.
std::vector<std::vector<std::string>> lines(const std::string& path) {
    // A file that does not open fails one expectation and gives an empty list; in the first test
    // the count of rectangles then stops the run.
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> parts = layout_text::words(line);
        // A line left without words is dropped, so callers may read the first word without asking
        // for its size.
        if (!parts.empty()) {
            out.push_back(parts);
        }
    }
    return out;
}

TEST(TriPeaksLayoutDataTest, DescriptionAndBoardHoldTheSameRectanglesAndUsableNumbers) {
    std::map<std::string, Rect> board;
    for (const auto& parts : lines(kSource + "/data/layout/tripeaks.txt")) {
        if (parts[0] == "board") {
            EXPECT_EQ(parts[1], "gameboard_tripeaks") << "the picture the canvas shows";
        } else if (parts.size() >= 6 && parts[0] == "rect") {
            board[parts[1]] = {std::stoi(parts[2]), std::stoi(parts[3]), std::stoi(parts[4]),
                               std::stoi(parts[5])};
        }
    }
    // The map is keyed by name, so two lines with one name fill one entry and the count shows it.
    // Thirty are the stock, the discard and the 28 places.
    ASSERT_EQ(board.size(), 30u);
    std::string section;
    std::vector<int> numbers;
    int rects = 0;
    for (const auto& parts : lines(kSource + "/data/descriptions/games/lay_tripeaks.txt")) {
        // A word that begins with '<' opens a section, and the lines after it belong to that
        // section until the next such word.
        if (parts[0][0] == '<') {
            section = parts[0];
        } else if (section == "<data>") {
            // The numbers of the section run into one list, so their index does not depend on how
            // the file breaks its lines.
            for (const std::string& number : parts) {
                numbers.push_back(std::stoi(number));
            }
        } else if (section == "<sprites>" && parts[1] == "BoundsSprite" && parts[0][0] == 'i') {
            ++rects;
            auto it = board.find(parts[0]);
            ASSERT_NE(it, board.end()) << parts[0];
            Rect r = it->second;
            // The words are compared as text with the board's numbers written out, so the order x,
            // y, width, height and the plain decimal form must both match.
            EXPECT_EQ(parts[2] + " " + parts[3] + " " + parts[4] + " " + parts[5],
                      std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) +
                          " " + std::to_string(r.h))
                << parts[0];
        }
    }
    // A found name says nothing of one left out; this count does.
    EXPECT_EQ(rects, 30);
    for (const char* name : TriPeaks::PILE_RECT_NAMES) {
        EXPECT_EQ(board.count(name), 1u) << name;
    }
    // Asserted before the list is indexed. The first four numbers are checked by value, the other
    // four by their presence alone.
    ASSERT_EQ(numbers.size(), 8u);
    EXPECT_EQ(numbers[0], 1) << "decks to show";
    EXPECT_EQ(numbers[1], -1) << "a reshuffle left would hold off every loss";
    EXPECT_EQ(numbers[2], -1) << "the stock is never turned back";
    EXPECT_EQ(numbers[3], 1) << "one card a turn";
}

// A card at x 100 with covers at 70 and 130 passes: 30 to either side, and a width above 50 keeps
// the right cover's edge less than 10 beyond the left cover's end.
TEST(TriPeaksLayoutDataTest, EachCoveredCardRestsOnItsTwoCovers) {
    std::map<std::string, Rect> board;
    for (const auto& parts : lines(kSource + "/data/layout/tripeaks.txt")) {
        if (parts.size() >= 6 && parts[0] == "rect") {
            board[parts[1]] = {std::stoi(parts[2]), std::stoi(parts[3]), std::stoi(parts[4]),
                               std::stoi(parts[5])};
        }
    }
    // A name missing from the map would yield a rectangle of zeros here instead of an error; the
    // test above is what proves that the names are present.
    auto rectOf = [&](int pile) { return board[TriPeaks::PILE_RECT_NAMES[pile]]; };
    // The loop stops before the bottom row, whose places have no covers to ask for.
    for (int pile = TriPeaksState::FIRST_PLACE; pile < TriPeaksState::FIRST_OPEN_PLACE; ++pile) {
        SCOPED_TRACE(pile);
        int first = 0;
        int second = 0;
        ASSERT_TRUE(TriPeaksState::coversOf(pile, first, second));
        Rect card = rectOf(pile);
        Rect left = rectOf(first);
        Rect right = rectOf(second);
        EXPECT_EQ(left.y, right.y);
        EXPECT_GT(left.y, card.y) << "covers lie lower";
        EXPECT_LT(left.y, card.y + card.h) << "and overlap the card";
        EXPECT_LT(left.x, card.x);
        EXPECT_GT(right.x, card.x);
        EXPECT_EQ(card.x - left.x, right.x - card.x) << "centred over its covers";
        EXPECT_LT(right.x, left.x + left.w + 10) << "covers side by side";
    }
    // Nothing of the peaks lies over the stock or the discard, and all is above the console.
    for (int pile = 0; pile < TriPeaks::RECT_COUNT; ++pile) {
        Rect r = rectOf(pile);
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.w, 800);
        EXPECT_LE(r.y + r.h, 536) << pile;
        // The stock and the discard are left out, since the stock cannot lie above its own top.
        if (pile >= TriPeaksState::FIRST_PLACE) {
            EXPECT_LT(r.y + r.h, rectOf(TriPeaksState::STOCK).y) << pile;
        }
    }
}

} // namespace
