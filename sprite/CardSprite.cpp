// sprite::CardSprite: cells of the shared strips, the two shadow kinds and the back.
#include "sprite/CardSprite.h"

#include "sprite/ImageCell.h"
#include "window/Graphics.h"
#include "window/ImageBase.h"

#include <cstdlib>
#include <cstring>

namespace sprite {

namespace {

// Draws a card by cutting cells out of shared strips, with the cell size taken from the value
// strip and the sprite's size from the cell plus the shadow offset. Setters that affect the size
// go through recomputeSize, and each image slot owns one reference, which the destructor gives
// back. Painting works around the card's centre: the shadow comes first, then either the back
// alone or the face, value and overlay on top of each other. Column 0 stands for the back, so
// value columns count from 1.
constexpr uint32_t OpaqueBlack = 0xFF000000u;
// Alpha 128 and each channel 32 on the doubled modulation scale: a quarter-bright, opaque shape.
constexpr uint32_t SilhouetteColour = 0x80202020u;
constexpr int TranslucentAlpha = 64;

// Replaces *slot with image, moving the reference; false when it is already there.
bool replaceImage(window::ImageBase*& slot, window::ImageBase* image) {
    if (slot == image)
        return false;
    // The new image gains its reference before the old one loses its own, so it survives even if
    // only the old one kept it alive. A null image just empties the slot.
    if (image != nullptr)
        image->addRef();
    lang::safeRelease(slot);
    slot = image;
    return true;
}

// Takes the reference a cloned card needs for itself; without it, both destructors would give back
// the same one.
window::ImageBase* shared(window::ImageBase* image) {
    if (image != nullptr)
        image->addRef();
    return image;
}

// The whole image, when there is one, with its top-left corner at (left, top).
void drawWhole(window::Graphics* g, window::ImageBase* image, int left, int top) {
    if (image != nullptr && image->hasPicture())
        drawCell(g, image, util::Rectangle(0, 0, image->width, image->height), left, top);
}

} // namespace

lang::StartupGlobal<CardSprite::CardSpriteClass> CardSprite::classObject;

lang::Object* CardSprite::CardSpriteClass::newInstance() {
    return new CardSprite();
}

CardSprite::CardSprite()
    : BoundsSprite(0, 0, 0, 0), pile(-1), index(-1), cellWidth(0), cellHeight(0), row(0), column(0),
      valueImage(nullptr), backImage(nullptr), faceImage(nullptr), overlayImage(nullptr),
      shadowDx(0), shadowDy(0), shadowInsetTop(0), shadowInsetBottom(0), shadowMode(SHADOW_NONE),
      extraColumn(0), translucent(0), showBack(0), backDesign(0) {}

CardSprite::~CardSprite() {
    lang::safeRelease(valueImage);
    lang::safeRelease(backImage);
    lang::safeRelease(faceImage);
    lang::safeRelease(overlayImage);
}

bool CardSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "CardSprite") == 0 || BoundsSprite::isInstanceOf(className);
}

// ---- Strips and size
// ------------------------------------------------------------------------------

void CardSprite::recomputeSize() {
    if (valueImage != nullptr) {
        // The strip is 4 rows high and 13 columns wide, or 14 with the extra column. Integer
        // division drops any remainder: 1000 pixels over 13 columns give cells of 76.
        cellWidth = valueImage->width / (extraColumn ? 14 : 13);
        cellHeight = valueImage->height / 4;
    } else {
        cellWidth = 0;
        cellHeight = 0;
    }
    // The absolute value makes a shadow to the left widen the box as much as one to the right: a
    // cell of 70 with an offset of -6 gives 76. Without a cell the size is 0, whatever the shadow.
    int w = cellWidth >= 1 ? cellWidth + std::abs(shadowDx) : 0;
    int h = cellHeight >= 1 ? cellHeight + std::abs(shadowDy) : 0;
    setSize(w, h);
}

void CardSprite::setValueImage(window::ImageBase* image) {
    if (!replaceImage(valueImage, image))
        return;
    if (valueImage != nullptr)
        valueImage->hasPicture(); // the cell size comes from the strip's real size
    recomputeSize();
    markDirtyIfVisible();
}

void CardSprite::setBackImage(window::ImageBase* backs, bool withExtraColumn) {
    replaceImage(backImage, backs);
    // There is no early return for an unchanged image, because the flag alone can switch between
    // 13 and 14 columns and so change the cell width. A null back image clears the flag.
    extraColumn = backs != nullptr && withExtraColumn ? 1 : 0;
    recomputeSize();
    markDirtyIfVisible();
}

void CardSprite::setFaceImage(window::ImageBase* image) {
    replaceImage(faceImage, image);
    markDirtyIfVisible();
}

void CardSprite::setOverlayImage(window::ImageBase* image) {
    replaceImage(overlayImage, image);
    markDirtyIfVisible();
}

void CardSprite::setShadowStyle(bool solid) {
    shadowMode = solid ? SHADOW_SOLID : SHADOW_SILHOUETTE;
    recomputeSize();
    markDirtyIfVisible();
}

void CardSprite::setShadow(int dx, int dy, int insetTop, int insetBottom) {
    if (dx == shadowDx && dy == shadowDy && insetTop == shadowInsetTop &&
        insetBottom == shadowInsetBottom)
        return;
    // The offsets widen the box even in SHADOW_NONE, while paint draws a shadow only after
    // setShadowStyle has chosen a mode.
    shadowDx = dx;
    shadowDy = dy;
    shadowInsetTop = insetTop;
    shadowInsetBottom = insetBottom;
    recomputeSize();
    markDirtyIfVisible();
}

void CardSprite::setCard(int newRow, int newColumn) {
    if (newRow == row && newColumn == column)
        return;
    row = newRow;
    column = newColumn;
    markDirtyIfVisible();
}

void CardSprite::setTranslucent(bool on) {
    unsigned char value = on ? 1 : 0;
    if (value == translucent)
        return;
    translucent = value;
    markDirtyIfVisible();
}

bool CardSprite::isShowing() {
    // Column 0 has no value cell to show, so without a back strip such a card counts as not
    // showing.
    return SpriteBase::isShowing() && valueImage != nullptr && valueImage->hasPicture() &&
           (backImage != nullptr || column != 0);
}

// ---- Copying
// --------------------------------------------------------------------------------------

CardSprite* CardSprite::cloneCard() {
    CardSprite* copy = new CardSprite();
    copyCardInto(copy);
    return copy;
}

void CardSprite::copyCardInto(CardSprite* copy) const {
    copyBoundsInto(copy);
    copy->pile = pile;
    copy->index = index;
    copy->cellWidth = cellWidth;
    copy->cellHeight = cellHeight;
    copy->row = row;
    copy->column = column;
    // The slots are overwritten without a release, so copy must be a fresh card whose images are
    // still null.
    copy->valueImage = shared(valueImage);
    copy->backImage = shared(backImage);
    copy->faceImage = shared(faceImage);
    copy->overlayImage = shared(overlayImage);
    copy->shadowDx = shadowDx;
    copy->shadowDy = shadowDy;
    copy->shadowInsetTop = shadowInsetTop;
    copy->shadowInsetBottom = shadowInsetBottom;
    copy->shadowMode = shadowMode;
    copy->extraColumn = extraColumn;
    copy->translucent = translucent;
    copy->showBack = showBack;
    copy->backDesign = backDesign;
}

// ---- Drawing
// --------------------------------------------------------------------------------------

util::Rectangle CardSprite::valueCell() const {
    // A 13-column strip has no cell for column 0, so everything shifts one cell left. With cells
    // 70 wide, column 5 starts at 280, or at 350 with the extra column.
    int cellX = column * cellWidth - (extraColumn ? 0 : cellWidth);
    return util::Rectangle(cellX, row * cellHeight, cellWidth, cellHeight);
}

void CardSprite::paintShadow(window::Graphics* g, int shadowX, int shadowY) {
    // The clip and colour are set on this second Graphics, so g keeps its own for the card drawn
    // afterwards. If there is none, only the shadow is left out.
    window::Graphics* state = g->create();
    if (state == nullptr)
        return;
    // The insets trim the shadow by clipping, not by scaling: a cell 100 high with insets 10 and
    // 20 leaves a band of 70 that starts 10 down.
    if (shadowInsetTop != 0 || shadowInsetBottom != 0)
        state->clipRect(shadowX, shadowY + shadowInsetTop, cellWidth,
                        cellHeight - shadowInsetTop - shadowInsetBottom);
    if (shadowMode == SHADOW_SOLID) {
        state->setColor(OpaqueBlack);
        state->fillRect(shadowX, shadowY, cellWidth, cellHeight);
    } else if (shadowMode == SHADOW_SILHOUETTE) {
        state->setModulationColor(SilhouetteColour);
        if (faceImage != nullptr) {
            // The face is one card's picture: its whole outline is the card's shape.
            drawWhole(state, faceImage, shadowX, shadowY);
        } else {
            util::Rectangle rankAndSuit(column * cellWidth, row * cellHeight, cellWidth,
                                        cellHeight);
            drawCell(state, valueImage, rankAndSuit, shadowX, shadowY);
        }
    }
    state->dispose();
    state->release();
}

void CardSprite::paint(window::Graphics* g) {
    // Moving to the centre first makes rotation and scaling turn about it. From there the box
    // starts at minus half its size, so a width of 75 gives a left edge of -37.
    g->translate(x, y);
    g->rotate(rotation);
    g->scale(scaleX, scaleY);
    int left = -(width >> 1);
    int top = -(height >> 1);
    if (translucent)
        g->setAlpha(TranslucentAlpha);
    g->setModulationColor(colour);
    if (shadowMode != SHADOW_NONE && shadowDx != 0 && shadowDy != 0) {
        // The shadow and the card share the box: a shadow to the left or above takes the box's
        // edge and pushes the card the other way.
        int shadowX = left + shadowDx;
        int shadowY = top + shadowDy;
        int cardLeft = left;
        int cardTop = top;
        // With left at -40 and an offset of -6, the shadow starts at -40 and the card at -34. With
        // an offset of 6 the two places swap.
        if (shadowDx < 0) {
            shadowX = left;
            cardLeft = left - shadowDx;
        }
        if (shadowDy < 0) {
            shadowY = top;
            cardTop = top - shadowDy;
        }
        // Painted before the card, which then covers the part they share.
        paintShadow(g, shadowX, shadowY);
        left = cardLeft;
        top = cardTop;
    }
    if (backImage != nullptr && (column == 0 || showBack)) {
        int design = backDesign;
        // The test keeps a cell height of 0 out of the division. A design beyond the strip is
        // limited to its ends: with 5 designs, 7 becomes 4 and -1 becomes 0.
        int designs = cellHeight > 0 ? backImage->height / cellHeight : 0;
        if (design < 0 || design >= designs)
            design = design < 0 ? 0 : designs - 1;
        drawCell(g, backImage, util::Rectangle(0, design * cellHeight, cellWidth, cellHeight), left,
                 top);
        return;
    }
    // The order matters: the face lies under the value and the overlay over it. drawWhole skips a
    // null image, but valueImage is passed on unchecked, so this path relies on what isShowing
    // requires.
    drawWhole(g, faceImage, left, top);
    drawCell(g, valueImage, valueCell(), left, top);
    drawWhole(g, overlayImage, left, top);
}

} // namespace sprite
