// sprite::ImageSprite draws one image, or a rectangle of it, transformed with the sprite. It is
// the plain picture of the description files (class name "Sprite") and the base of the strip
// animation and the image button; its hit test can be pixel exact.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/SpriteBase.h"

namespace window {
class ImageBase;
}

namespace sprite {

class ImageSprite : public SpriteBase {
public:
    // Creates an empty ImageSprite by the name "Sprite".
    class ImageSpriteClass : public lang::Class {
    public:
        ImageSpriteClass() : lang::Class("Sprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ImageSpriteClass> classObject;

    // No image; anchored at its top-left corner.
    ImageSprite();
    // Releases the image.
    ~ImageSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ImageSprite"; }
    // Its only motion is the base's, announced by the setters.
    bool announcesMotion() override { return isExactly<ImageSprite>(); }

    void paint(window::Graphics* g) override;
    // Images: none; one, the picture; two or more, the first masked by the second. Numbers [0],
    // [1]: the top-left corner; fewer than two numbers fail.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    SpriteBase* clone() override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    int getWidth() override { return sourceRect.width; }
    int getHeight() override { return sourceRect.height; }
    bool isShowing() override;
    // An untransformed picture whose source part is opaque throughout covers its bounds.
    bool coversOpaquely(const util::Rectangle& area) override;
    void unloadImages() override;
    void loadImages() override;

    // ---- Virtual operations added here, in slot order ----
    virtual bool imageCheck(lang::Object* argument);
    virtual void imageHook(lang::Object* argument);
    // The whole image becomes the source; the anchor point stays where it is. Null drops it.
    virtual void setImage(window::ImageBase* newImage);
    // Searches one line of the sprite for its first opaque pixel from the given side: "B" from
    // the bottom up at column *x (writes *y), "T" from the top down, "L" from the left at row *y
    // (writes *x), "R" from the right. False for another side, no image, or nothing found.
    virtual bool findEdge(int* px, int* py, char side, int minAlpha);
    // Whether the pixel under (x, y), through the sprite's rotation, scale and mirroring, has at
    // least minAlpha; the bounds test when there is no image or the test is by bounds.
    virtual bool containsOpaque(int px, int py, int minAlpha);

    // Draws only this part of the image; the anchor point stays where it is.
    void setSourceRect(const util::Rectangle* rect);
    const util::Rectangle& getSourceRect() const { return sourceRect; }
    window::ImageBase* getImage() const { return image; }
    void setKeepLoaded(bool on) { keepLoaded = on ? 1 : 0; }
    void setUnloadPending(bool on) { unloadPending = on ? 1 : 0; }
    void setBoundsHitTest(bool on) { boundsHitTest = on ? 1 : 0; }

protected:
    // The image a description entry's images make (one reference, the caller's), or null.
    static window::ImageBase* imageFromEntry(lang::ObjectArray* images);
    // Copies this class's fields into a fresh copy.
    void copyImageInto(ImageSprite* copy) const;
    // After the size changed: bounds recomputed and the anchor point moved back to (anchorX,
    // anchorY).
    void keepAnchorAt(int anchorX, int anchorY);

    window::ImageBase* image;
    util::Rectangle sourceRect;
    unsigned char unloadPending;
    unsigned char keepLoaded;
    unsigned char boundsHitTest;

private:
    // Every pixel of the source part has full alpha; the answer is kept for the image and part
    // it was found for.
    bool isSourceOpaque();
    const window::ImageBase* opacityImage;
    util::Rectangle opacitySource;
    bool opacitySolid;
};

} // namespace sprite
