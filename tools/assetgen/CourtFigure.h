// The drawn figures of the jack, queen and king: a double-headed portrait in a framed panel,
// costumed per suit so that the twelve court cards are told apart at a glance.
#pragma once

#include <cairo.h>

namespace assetgen {

class CourtFigure {
public:
    // Draws the panel for rank 11, 12 or 13 of `suit` into the box (x, y, w, h).
    static void paint(cairo_t* cr, int suit, int rank, double x, double y, double w, double h);

private:
    static void halfFigure(cairo_t* cr, int suit, int rank, double w, double h);
};

} // namespace assetgen
