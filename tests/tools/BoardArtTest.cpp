// The boards mark where a pile starts: a foundation built from the ace shows an ace's index in
// its corner and one built down from the king (Klondike's reverse order) a king's; an empty
// column that takes only an ace shows one. Each board is compared with the same rectangles drawn
// without marks (foundations whose first rank the deal decides, plain columns).
#include <gtest/gtest.h>

#include "tools/assetgen/BoardArt.h"

#include <string>

namespace {

using assetgen::BoardArt;
using assetgen::Picture;
using assetgen::TableLayout;

TableLayout readLayout(const char* file) {
    TableLayout layout;
    std::string error;
    EXPECT_TRUE(BoardArt::readLayout(std::string(FENNIMOOR_SOURCE_DIR) + "/data/layout/" + file,
                                     &layout, &error))
        << error;
    return layout;
}

// The same rectangles with every mark of a starting rank taken away.
TableLayout unmarked(TableLayout layout) {
    const char* const suits[] = {"clubs", "spades", "hearts", "diamonds"};
    for (assetgen::PileRect& r : layout.rects) {
        for (const char* suit : suits)
            if (r.kind.rfind(suit, 0) == 0)
                r.kind = std::string(suit) + "base";
        if (r.kind == "kings" || r.kind == "aces")
            r.kind = "tableau";
    }
    return layout;
}

// The pixels of a box of the board, as bytes.
std::string area(const Picture& picture, int left, int top, int width, int height) {
    const std::vector<uint8_t> rgba = picture.rgba();
    std::string bytes;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            for (int c = 0; c < 4; ++c)
                bytes += static_cast<char>(
                    rgba[(static_cast<size_t>(y) * picture.width() + x) * 4 + c]);
    return bytes;
}

TEST(BoardArtTest, FoundationsAndColumnsShowTheRankTheyStartAt) {
    const TableLayout reverse = readLayout("klondikereverseorder.txt");
    const Picture fromAce = BoardArt::paint(readLayout("klondike.txt"));
    const Picture fromKing = BoardArt::paint(reverse);
    const Picture bare = BoardArt::paint(unmarked(reverse));
    int foundations = 0, columns = 0;
    for (const assetgen::PileRect& r : reverse.rects) {
        SCOPED_TRACE(r.name);
        if (r.name.find("foundation") != std::string::npos) {
            ++foundations;
            // The index corner: a king, not nothing and not Klondike's ace.
            const std::string king = area(fromKing, r.x + 4, r.y + 2, 16, 20);
            EXPECT_NE(king, area(bare, r.x + 4, r.y + 2, 16, 20)) << "no index";
            EXPECT_NE(king, area(fromAce, r.x + 4, r.y + 2, 16, 20)) << "an ace's index";
        } else if (r.name.find("tableau") != std::string::npos) {
            ++columns;
            EXPECT_NE(area(fromKing, r.x + 15, r.y + 25, 40, 50),
                      area(bare, r.x + 15, r.y + 25, 40, 50))
                << "an empty column that takes only an ace shows none";
        }
    }
    EXPECT_EQ(foundations, 4);
    EXPECT_EQ(columns, 7);
}

} // namespace
