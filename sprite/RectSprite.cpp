// sprite::RectSprite.
#include "sprite/RectSprite.h"

#include "lang/IntArray.h"
#include "window/Graphics.h"

#include <algorithm>
#include <cstring>

namespace sprite {

lang::StartupGlobal<RectSprite::RectSpriteClass> RectSprite::classObject;

lang::Object* RectSprite::RectSpriteClass::newInstance() {
    return new RectSprite(0, 0, 0, false);
}

RectSprite::RectSprite(int w, int h, uint32_t fill, bool flag)
    : BoundsSprite(0, 0, w, h), fillColour(fill), surfaceFlag(flag ? 1 : 0) {}

RectSprite::~RectSprite() = default;

bool RectSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "RectSprite") == 0 || BoundsSprite::isInstanceOf(className);
}

// An unchanged colour returns early, so setting it every frame causes no repainting.
void RectSprite::setFillColour(uint32_t argb) {
    if (argb == fillColour)
        return;
    fillColour = argb;
    markDirtyIfVisible();
}

void RectSprite::setSurfaceFlag(bool on) {
    // Reduced to 0 or 1 so that the comparison with the stored byte is exact.
    unsigned char value = on ? 1 : 0;
    if (value == surfaceFlag)
        return;
    surfaceFlag = value;
    markDirtyIfVisible();
}

uint32_t RectSprite::modulatedFill() const {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t fill = (fillColour >> shift) & 0xFF;
        uint32_t modulation = (colour.value >> shift) & 0xFF;
        // A modulation of 128 leaves the fill as it is: 200 stays 200, 64 gives 100, and 255 gives
        // 398, held to 255. Without the cap the excess would spill into the next channel. Alpha
        // goes through the same sum, which lets the sprite's colour fade the rectangle.
        result |= std::min<uint32_t>(255, fill * modulation / 128) << shift;
    }
    return result;
}

void RectSprite::paint(window::Graphics* g) {
    // The rectangle's top-left corner, whatever point the anchor speaks of.
    g->fillRectColor(x - (width >> 1), y - (height >> 1), width, height, modulatedFill());
}

bool RectSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    // The null and length tests stand before the base's init, so a short description fails with
    // the sprite unchanged.
    if (numbers == nullptr || numbers->length < 5 || !BoundsSprite::init(images, numbers))
        return false;
    setFillColour(uint32_t(numbers->data[4]));
    if (numbers->length > 5)
        setVisible(numbers->data[5] != 0);
    if (numbers->length >= 7)
        setSurfaceFlag(numbers->data[6] != 0);
    return true;
}

SpriteBase* RectSprite::clone() {
    RectSprite* copy = new RectSprite(0, 0, 0, false);
    copyBoundsInto(copy);
    // Written directly, not through the setters, so no repaint is marked for the new copy.
    copy->fillColour = fillColour;
    copy->surfaceFlag = surfaceFlag;
    return copy;
}

} // namespace sprite
