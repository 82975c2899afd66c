// sprite::BoundsSprite, a sprite with a width and height of its own and no drawing: the base of
// every sprite whose size is not given by an image, and an invisible box in description files.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/SpriteBase.h"

namespace sprite {

class BoundsSprite : public SpriteBase {
public:
    // Creates BoundsSprite(0, 0, 0, 0) by name ("BoundsSprite").
    class BoundsSpriteClass : public lang::Class {
    public:
        BoundsSpriteClass() : lang::Class("BoundsSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<BoundsSpriteClass> classObject;

    // The top-left corner is (left, top); the anchor is the top-left corner.
    BoundsSprite(int left, int top, int width, int height);
    ~BoundsSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "BoundsSprite"; }
    // Its only motion is the base's, announced by the setters.
    bool announcesMotion() override { return isExactly<BoundsSprite>(); }

    // numbers[0], [1] the anchor point, [2], [3] the size; fewer than four numbers fail.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    SpriteBase* clone() override;
    int getWidth() override { return width; }
    int getHeight() override { return height; }

    // Keeps the anchor point where it is while the size changes.
    void setSize(int newWidth, int newHeight);

protected:
    // The fields a clone of a derived class takes over from this class.
    void copyBoundsInto(BoundsSprite* copy) const;

    int width;
    int height;
};

} // namespace sprite
