// sprite::BoundsSprite.
#include "sprite/BoundsSprite.h"

#include "lang/IntArray.h"

#include <cstring>

namespace sprite {

// Implements a sprite that stores its width and height itself. One created by name starts as an
// empty box at the origin, and init then places it before sizing it, because setSize holds the
// anchor point still.
lang::StartupGlobal<BoundsSprite::BoundsSpriteClass> BoundsSprite::classObject;

lang::Object* BoundsSprite::BoundsSpriteClass::newInstance() {
    return new BoundsSprite(0, 0, 0, 0);
}

// The base takes the centre: left 10 and width 5 give 12. It is built before width and height are
// set, so the bounds are computed in the body.
BoundsSprite::BoundsSprite(int left, int top, int w, int h)
    : SpriteBase(left + (w >> 1), top + (h >> 1)), width(w), height(h) {
    anchor = ANCHOR_TOP_LEFT;
    targetX = left;
    targetY = top;
    recomputeBounds();
}

BoundsSprite::~BoundsSprite() = default;

bool BoundsSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "BoundsSprite") == 0 || SpriteBase::isInstanceOf(className);
}

bool BoundsSprite::init(lang::ObjectArray*, lang::IntArray* numbers) {
    if (numbers == nullptr || numbers->length < 4)
        return false;
    setLocation(numbers->data[0], numbers->data[1]);
    setSize(numbers->data[2], numbers->data[3]);
    return true;
}

SpriteBase* BoundsSprite::clone() {
    BoundsSprite* copy = new BoundsSprite(0, 0, 0, 0);
    copyBoundsInto(copy);
    return copy;
}

void BoundsSprite::copyBoundsInto(BoundsSprite* copy) const {
    copyInto(copy);
    copy->width = width;
    copy->height = height;
}

void BoundsSprite::setSize(int newWidth, int newHeight) {
    if (newWidth == width && newHeight == height)
        return;
    // Read before the size changes: growing from 20 to 30 about a fixed centre moves a left edge
    // of 10 to 5, and translate moves it back.
    int anchorX = getX();
    int anchorY = getY();
    width = newWidth;
    height = newHeight;
    recomputeBounds();
    markDirtyIfVisible();
    translate(anchorX - getX(), anchorY - getY());
}

} // namespace sprite
