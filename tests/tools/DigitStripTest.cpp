// The digit strips set numbers as text sets them: two digits side by side stand a few pixels
// apart (a wide sign in the strip does not widen every cell), and every sign stays inside its
// cell, so no neighbour shows a sliver of it.
#include <gtest/gtest.h>

#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/DigitStrip.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Ink {
    int left = -1;  // first inked column of the cell, -1 when blank
    int right = -1; // last inked column
};

Ink inkOf(const assetgen::Picture& strip, const std::vector<uint8_t>& rgba, int cell, int cellW) {
    Ink ink;
    for (int x = 0; x < cellW; ++x)
        for (int y = 0; y < strip.height(); ++y)
            if (rgba[(static_cast<size_t>(y) * strip.width() + cell * cellW + x) * 4 + 3] > 40) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

TEST(DigitStripTest, DigitsStandCloseAndEverySignKeepsToItsCell) {
    std::string pattern = (fs::temp_directory_path() / "digits-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    assetgen::Catalog catalog(pattern, pattern);
    assetgen::DigitStrip::paintAll(catalog);
    const struct {
        const char* name;
        int cells;
    } strips[] = {{"dig_stats", 15},        {"dig_console", 15}, {"dig_clock", 15},
                  {"dig_instructions", 15}, {"dig_counter", 10}, {"dig_money", 15}};
    for (const auto& s : strips) {
        SCOPED_TRACE(s.name);
        const assetgen::Picture* strip = catalog.find(s.name);
        ASSERT_NE(strip, nullptr);
        ASSERT_EQ(strip->width() % s.cells, 0);
        const int cellW = strip->width() / s.cells;
        const std::vector<uint8_t> rgba = strip->rgba();
        const int firstDigit = s.cells - 10;
        for (int cell = 0; cell < s.cells; ++cell) {
            const Ink ink = inkOf(*strip, rgba, cell, cellW);
            if (ink.left < 0)
                continue;
            EXPECT_GT(ink.left, 0) << "cell " << cell << " reaches its left edge";
            EXPECT_LT(ink.right, cellW - 1) << "cell " << cell << " reaches its right edge";
        }
        // The widest gap between the inks of two digits drawn next to each other.
        int widestGap = 0;
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b) {
                const Ink left = inkOf(*strip, rgba, firstDigit + a, cellW);
                const Ink right = inkOf(*strip, rgba, firstDigit + b, cellW);
                widestGap = std::max(widestGap, cellW - 1 - left.right + right.left);
            }
        EXPECT_LE(widestGap, 7) << "digits of one number drift apart";
    }
    fs::remove_all(pattern);
}

} // namespace
