// The dealer's hands deal from a deck of the player's card back, and the frames that end every
// deal, whatever the back, show none: a deck of one fixed back there turned the player's red,
// green or purple deck blue as the hands went down.
#include <gtest/gtest.h>

#include "tools/assetgen/DealerArt.h"

#include <cstdint>
#include <string>

namespace {

using assetgen::DealerArt;
using assetgen::Picture;

// The hue of each back design's ground (blue, red, green, purple), told apart from the hands'
// skin, cuffs and sleeves.
bool ofBack(int design, int r, int g, int b) {
    switch (design) {
    case 0:
        return b - r > 60;
    case 1:
        return r - g > 90 && r - b > 80;
    case 2:
        return g - r > 50 && g - b > 20;
    default:
        return b - g > 40 && r - g > 20;
    }
}

// Opaque pixels of the frame that show a back design's hue.
int backPixels(const Picture& strip, int frame, int design) {
    const std::vector<uint8_t> rgba = strip.rgba();
    const int left = (frame % 6) * DealerArt::kFrameWidth;
    const int top = (frame / 6) * DealerArt::kFrameHeight;
    int count = 0;
    for (int y = top; y < top + DealerArt::kFrameHeight; ++y)
        for (int x = left; x < left + DealerArt::kFrameWidth; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * strip.width() + x) * 4];
            count += p[3] > 200 && ofBack(design, p[0], p[1], p[2]);
        }
    return count;
}

TEST(DealerArtTest, HandsDealFromThePlayersBackAndEndEveryDealEmpty) {
    const Picture strip = DealerArt::paintStrip();
    ASSERT_EQ(strip.width(), 6 * DealerArt::kFrameWidth);
    ASSERT_EQ(strip.height(), 6 * DealerArt::kFrameHeight);
    // The canvas turns the player's back into the row of dealing frames.
    for (int design = 0; design < 4; ++design)
        for (int step = 0; step < 6; ++step)
            EXPECT_GT(backPixels(strip, design * 6 + step, design), 50)
                << "design " << design << ", frame " << design * 6 + step;
    for (int frame = 30; frame < 36; ++frame)
        for (int design = 0; design < 4; ++design)
            EXPECT_EQ(backPixels(strip, frame, design), 0)
                << "frame " << frame << " shows design " << design;
}

} // namespace
