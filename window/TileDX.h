// window::TileDX: the placement of one texture tile in one image draw: the part of the tile's
// source rectangle that is drawn (image pixels) and which texture of the grid it is.
#pragma once

#include "lang/Object.h"

namespace window {

class TileDX : public lang::Object {
public:
    TileDX() : left(0), top(0), right(0), bottom(0), column(0), row(0) {}

    int left;
    int top;
    int right;
    int bottom;
    int column;
    int row;
};

} // namespace window
