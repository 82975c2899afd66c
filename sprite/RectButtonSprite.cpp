// sprite::RectButtonSprite.
#include "sprite/RectButtonSprite.h"

#include "lang/IntArray.h"

#include <cstring>

namespace sprite {

lang::StartupGlobal<RectButtonSprite::RectButtonSpriteClass> RectButtonSprite::classObject;

lang::Object* RectButtonSprite::RectButtonSpriteClass::newInstance() {
    return new RectButtonSprite();
}

RectButtonSprite::RectButtonSprite() : BoundsSprite(0, 0, 0, 0) {}

RectButtonSprite::~RectButtonSprite() = default;

bool RectButtonSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "RectButtonSprite") == 0 || BoundsSprite::isInstanceOf(className);
}

// The base checks the array first. The state is optional: with four numbers the button keeps the
// state it was built with.
bool RectButtonSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    if (!BoundsSprite::init(images, numbers))
        return false;
    if (numbers->length >= 5)
        setState(numbers->data[4]);
    return true;
}

// Two copies are needed because the sprite's fields and the button's come from separate bases.
SpriteBase* RectButtonSprite::clone() {
    RectButtonSprite* copy = new RectButtonSprite();
    copyBoundsInto(copy);
    copyButtonInto(copy);
    return copy;
}

bool RectButtonSprite::hitTest(int px, int py) {
    return state != DISABLED && contains(px, py);
}

bool RectButtonSprite::mouseOver(int px, int py) {
    if (state == DISABLED)
        return false;
    // The hover state is set on a miss too, so it ends when the pointer leaves. A disabled button
    // returns earlier and keeps its hover state untouched.
    bool inside = contains(px, py);
    setHover(inside);
    return inside;
}

} // namespace sprite
