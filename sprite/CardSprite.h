// sprite::CardSprite draws one playing card from strips shared by every card: the value strip
// (a cell per rank and suit), the back strip (a row per design), an optional blank face under the
// value and overlay over it, and an optional drop shadow that widens the card's box.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/BoundsSprite.h"

namespace window {
class ImageBase;
}

namespace sprite {

class CardSprite : public BoundsSprite {
public:
    enum ShadowMode { SHADOW_NONE = 0, SHADOW_SOLID = 1, SHADOW_SILHOUETTE = 2 };

    // Creates an empty card by the name "CardSprite".
    class CardSpriteClass : public lang::Class {
    public:
        CardSpriteClass() : lang::Class("CardSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<CardSpriteClass> classObject;

    CardSprite();
    // Releases the four images.
    ~CardSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "CardSprite"; }
    // Its only motion is the base's, announced by the setters.
    bool announcesMotion() override { return isExactly<CardSprite>(); }

    void paint(window::Graphics* g) override;
    bool isShowing() override;
    SpriteBase* clone() override { return cloneCard(); }

    // ---- Virtual operations added here, in slot order ----
    // A new card of the same class with every field copied and references on the images.
    virtual CardSprite* cloneCard();
    virtual void setTranslucent(bool on);
    virtual void setCard(int newRow, int newColumn);
    virtual void setShadow(int dx, int dy, int insetTop, int insetBottom);

    void setValueImage(window::ImageBase* image);
    void setBackImage(window::ImageBase* backs, bool withExtraColumn);
    void setFaceImage(window::ImageBase* image);
    void setOverlayImage(window::ImageBase* image);
    // true: a solid black box; false: a darkened silhouette.
    void setShadowStyle(bool solid);
    void setShowBack(bool on) { showBack = on ? 1 : 0; }
    void setBackDesign(int design) { backDesign = design; }

    int getRow() const { return row; }
    int getColumn() const { return column; }
    int getCellWidth() const { return cellWidth; }
    int getCellHeight() const { return cellHeight; }
    int getShadowMode() const { return shadowMode; }
    bool hasExtraColumn() const { return extraColumn != 0; }
    bool isTranslucent() const { return translucent != 0; }
    int getBackDesign() const { return backDesign; }
    bool isShowBack() const { return showBack != 0; }

    // Where the card game keeps the card: its pile and its place in the pile; -1 when on none.
    // No drawing reads them.
    int pile;
    int index;

protected:
    // Copies this class's fields into a fresh card, taking references on the images.
    void copyCardInto(CardSprite* copy) const;
    // Cell size from the value strip and the card's size from the cell and the shadow.
    void recomputeSize();
    // The value cell of the value strip, with the extra-column shift.
    util::Rectangle valueCell() const;

    int cellWidth;
    int cellHeight;
    int row;
    int column;
    window::ImageBase* valueImage;
    window::ImageBase* backImage;
    window::ImageBase* faceImage;
    window::ImageBase* overlayImage;
    int shadowDx;
    int shadowDy;
    int shadowInsetTop;
    int shadowInsetBottom;
    int shadowMode;
    unsigned char extraColumn;
    unsigned char translucent;
    unsigned char showBack;
    int backDesign;

private:
    void paintShadow(window::Graphics* g, int shadowX, int shadowY);
};

} // namespace sprite
