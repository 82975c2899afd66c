// The games' miniatures (menu tiles, previews, rule-book pictures) show the table as a deal
// leaves it.
#include "tools/assetgen/MiniLayout.h"

#include <gtest/gtest.h>

#include <cairo.h>

namespace {

// Pixels painted in the colour of a card back, in a miniature of 800x560 (the table's scale).
int cardBackPixels(int game) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 560);
    cairo_t* cr = cairo_create(surface);
    assetgen::MiniLayout::paint(cr, game, 800, 560, false);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int count = 0;
    for (int y = 0; y < 560; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < 800; ++x)
            count += (row[x] & 0xFFFFFF) == 0x2A5BC0;
    }
    cairo_surface_destroy(surface);
    return count;
}

TEST(MiniLayout, TriPeaksShowsItsPeaksFaceUpAsTheDealDoes) {
    // The stock is the only face-down card of a TriPeaks deal (face-down peaks are a challenge).
    const int oneCard = 70 * 100;
    const int backs = cardBackPixels(4);
    EXPECT_GT(backs, oneCard / 2) << "the stock shows its back";
    EXPECT_LT(backs, oneCard * 3 / 2) << "peak cards are drawn face down";
}

} // namespace
