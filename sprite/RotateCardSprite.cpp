// sprite::RotateCardSprite: the eight-frame turn-over and the card's description entry.
#include "sprite/RotateCardSprite.h"

#include "lang/IntArray.h"
#include "lang/ObjectArray.h"
#include "window/ImageBase.h"

#include <cstring>

namespace sprite {

const float RotateCardSprite::TurnScales[TurnFrames] = {0.9f, 0.7f, 0.5f, 0.1f,
                                                        0.3f, 0.5f, 0.7f, 0.9f};

lang::StartupGlobal<RotateCardSprite::RotateCardSpriteClass> RotateCardSprite::classObject;

lang::Object* RotateCardSprite::RotateCardSpriteClass::newInstance() {
    return new RotateCardSprite();
}

RotateCardSprite::RotateCardSprite()
    : flipDelay(-1), pendingRow(0), pendingColumn(0), flipping(0), flipStep(0), initFlag(0) {
    // The card games give a held card its shadow offset and nothing else: without a style the
    // offset would only grow the box. The darkened silhouette keeps the card's rounded shape.
    setShadowStyle(false);
}

bool RotateCardSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "RotateCardSprite") == 0 || CardSprite::isInstanceOf(className);
}

namespace {

window::ImageBase* imageAt(lang::ObjectArray* images, int i) {
    if (images == nullptr || i >= images->length)
        return nullptr;
    return static_cast<window::ImageBase*>(images->data[i]);
}

} // namespace

bool RotateCardSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    if (numbers == nullptr || numbers->length < 2)
        return false;
    int imageCount = images == nullptr ? 0 : images->length;
    setValueImage(imageAt(images, 0));
    if (imageCount >= 2)
        setBackImage(imageAt(images, 1), false);
    if (imageCount >= 3)
        setFaceImage(imageAt(images, 2));
    if (imageCount >= 4)
        setOverlayImage(imageAt(images, 3));
    // The numbers name the card's centre, whatever its anchor.
    translate(numbers->data[0] - x, numbers->data[1] - y);
    if (numbers->length >= 3)
        rotate(numbers->data[2] - rotation);
    if (numbers->length >= 4)
        initFlag = numbers->data[3] != 0 ? 1 : 0;
    return true;
}

void RotateCardSprite::setCard(int newRow, int newColumn) {
    if (newColumn != 0) {
        pendingRow = newRow;
        pendingColumn = newColumn;
    }
    CardSprite::setCard(newRow, newColumn);
}

void RotateCardSprite::turnOver(int newRow, int newColumn) {
    announceMotion();
    pendingRow = newRow;
    pendingColumn = newColumn;
    flipStep = 0;
    flipping = 1;
}

bool RotateCardSprite::isIdle() {
    return !flipping && CardSprite::isIdle();
}

bool RotateCardSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (flipping) {
        if (flipDelay < 0) {
            markDirtyIfVisible();
            if (flipStep == TurnFaceStep)
                setCard(pendingRow, pendingColumn);
            ++flipStep;
            // The turn ends on the frame clock, not on a paint: a stage that does not draw (or a
            // hidden card) would otherwise count the card as moving for ever.
            if (flipStep >= TurnFrames) {
                setScaleX(1.0);
                flipping = 0;
            }
        } else {
            --flipDelay;
        }
    }
    return CardSprite::tick(frame, outBounds, region);
}

void RotateCardSprite::applyTurnScale() {
    if (flipping) {
        if (flipStep >= 0 && flipStep < TurnFrames) {
            setScaleX(TurnScales[flipStep]);
        } else {
            setScaleX(1.0);
            flipping = 0;
        }
    }
}

bool RotateCardSprite::noteRepaint(const StageMapping& mapping, const RepaintBox& clip,
                                   RepaintRegion* damage) {
    // The paint narrows the card for its turn: where it is drawn is known only after that.
    if (visible && !clip.isEmpty())
        applyTurnScale();
    return CardSprite::noteRepaint(mapping, clip, damage);
}

void RotateCardSprite::paint(window::Graphics* g) {
    applyTurnScale();
    CardSprite::paint(g);
}

CardSprite* RotateCardSprite::cloneCard() {
    RotateCardSprite* copy = new RotateCardSprite();
    copyCardInto(copy);
    copy->flipDelay = flipDelay;
    copy->pendingRow = pendingRow;
    copy->pendingColumn = pendingColumn;
    copy->flipping = flipping;
    copy->flipStep = flipStep;
    copy->initFlag = initFlag;
    return copy;
}

} // namespace sprite
