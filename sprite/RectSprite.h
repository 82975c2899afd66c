// sprite::RectSprite, a filled rectangle whose fill colour is modulated by the sprite's colour, so
// that it fades and tints like any other sprite (a dimming layer, a coloured panel).
#pragma once

#include "sprite/BoundsSprite.h"

#include <cstdint>

namespace sprite {

class RectSprite : public BoundsSprite {
public:
    // Creates RectSprite(0, 0, 0, 0) by name ("RectSprite").
    class RectSpriteClass : public lang::Class {
    public:
        RectSpriteClass() : lang::Class("RectSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<RectSpriteClass> classObject;

    RectSprite(int width, int height, uint32_t fillColour, bool surfaceFlag);
    ~RectSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "RectSprite"; }
    // Its only motion is the base's, announced by the setters.
    bool announcesMotion() override { return isExactly<RectSprite>(); }

    void paint(window::Graphics* g) override;
    // Numbers [0] to [3] as a BoundsSprite, [4] the fill colour 0xAARRGGBB (fewer than five
    // fail); with more than five [5] visible when not 0; with seven or more [6] the surface flag.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    SpriteBase* clone() override;

    void setFillColour(uint32_t argb);
    void setSurfaceFlag(bool on);
    uint32_t getFillColour() const { return fillColour; }
    bool getSurfaceFlag() const { return surfaceFlag != 0; }
    // The fill with each channel multiplied by the sprite's colour over 128, capped at 255.
    uint32_t modulatedFill() const;

protected:
    uint32_t fillColour;
    unsigned char surfaceFlag;
};

} // namespace sprite
