// The dealer's hands strip: 36 frames of 160x100 in 6 columns. Frames d*6 to d*6+5 deal from a
// deck showing back design d (row 4 repeats design 0); frames 30 to 35, which every back shares,
// lower the emptied hands once the deal is done; the resting loop plays frames 0 to 4.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <cairo.h>

namespace assetgen {

class DealerArt {
public:
    static constexpr int kFrameWidth = 160;
    static constexpr int kFrameHeight = 100;
    static constexpr int kFrames = 36;

    static void paintAll(Catalog& catalog);
    // The whole strip, as the item "idealerhands" holds it.
    static Picture paintStrip();

private:
    static void paintFrame(cairo_t* cr, int frame);
    static void hand(cairo_t* cr, double x, double y, double angle, bool left);
};

} // namespace assetgen
