// The playing cards: the value strip (13 ranks by 4 suits), the blank face, the four back designs
// and the selection and movable-card highlights, for the normal (70x100) and small (56x80) sets.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <cairo.h>

namespace assetgen {

class CardArt {
public:
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 100;
    static constexpr int kBackDesigns = 4;

    static void paintAll(Catalog& catalog);

    // One card drawn at 70x100 units (scaled by the context): blank face, value, or back design.
    static void paintFace(cairo_t* cr);
    static void paintValue(cairo_t* cr, int suit, int rank);
    static void paintBack(cairo_t* cr, int design);

private:
    static void paintSet(Catalog& catalog, double scale, const char* valueName,
                         const char* backName, const char* faceName);
    static void paintHighlight(Catalog& catalog, const char* name, double scale, uint32_t colour);
    static void paintSamples(Catalog& catalog);
    static void cardShape(cairo_t* cr, double inset = 0.5);
    static void cornerIndex(cairo_t* cr, int suit, int rank);
    static void pips(cairo_t* cr, int suit, int rank);
};

} // namespace assetgen
