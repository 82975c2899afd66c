// sprite::RectButtonSprite, an invisible rectangular hot spot with the button behaviour: a
// description places it over a picture that should answer clicks.
#pragma once

#include "sprite/BoundsSprite.h"
#include "sprite/ButtonMixin.h"

namespace sprite {

class RectButtonSprite : public BoundsSprite, public ButtonMixin {
public:
    // Creates a disabled RectButtonSprite of size 0 by name ("RectButtonSprite").
    class RectButtonSpriteClass : public lang::Class {
    public:
        RectButtonSpriteClass() : lang::Class("RectButtonSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<RectButtonSpriteClass> classObject;

    RectButtonSprite();
    ~RectButtonSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "RectButtonSprite"; }
    // Its only motion is the base's, announced by the setters.
    bool announcesMotion() override { return isExactly<RectButtonSprite>(); }
    // Both meanings of release: dropping a reference, and letting go of the button.
    using lang::Object::release;
    using ButtonMixin::release;

    // numbers[0] to [3] as a BoundsSprite (fewer fail); [4] the state.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    // A rectangle button of the same place, size and state.
    SpriteBase* clone() override;
    void paint(window::Graphics*) override {}
    bool isShowing() override { return false; }
    // Buttons follow the pointer for their hover state.
    bool isInteractive() override { return true; }
    bool mouseOver(int x, int y) override;
    // Within the bounds and enabled, whether visible or not.
    bool hitTest(int x, int y) override;
};

} // namespace sprite
