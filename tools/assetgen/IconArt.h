// The program's own resources: the window icon (102) and the hand (104) and open-hand (106)
// cursors with their hot spots. They are embedded in the program, not packed in the archive.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <cairo.h>

namespace assetgen {

struct HotSpot {
    int x, y;
};

class IconArt {
public:
    static constexpr int kCursorSize = 32;
    // The fingertip of the pointing hand and the middle of the open palm's fingertips.
    static constexpr HotSpot kHandHotSpot = {12, 1};
    static constexpr HotSpot kOpenHandHotSpot = {15, 3};

    static void paintAll(Catalog& catalog);

private:
    static void paintHand(cairo_t* cr, bool open);
};

} // namespace assetgen
