// sprite::ButtonSprite, an image button: a strip animation whose frame follows its button state
// (normal, hover, disabled, selected, pressed), hit pixel exactly or by its bounds.
#pragma once

#include "sprite/AnimateSprite.h"
#include "sprite/ButtonMixin.h"

namespace sprite {

class ButtonSprite : public AnimateSprite, public ButtonMixin {
public:
    // Creates a disabled ButtonSprite without a strip by name ("ButtonSprite").
    class ButtonSpriteClass : public lang::Class {
    public:
        ButtonSpriteClass() : lang::Class("ButtonSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ButtonSpriteClass> classObject;

    ButtonSprite();
    ~ButtonSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ButtonSprite"; }
    // Its looks change through setFrame, which announces.
    bool announcesMotion() override { return isExactly<ButtonSprite>(); }
    // Both meanings of release: dropping a reference, and letting go of the button.
    using lang::Object::release;
    using ButtonMixin::release;

    // Numbers [0], [1] top-left, [2] columns, [3] rows, [4] hover, [5] normal and [6] disabled
    // frames (fewer than seven fail); with eight or more [7] the state.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    SpriteBase* clone() override;
    // Pixel exact unless the button is hit by its bounds.
    bool contains(int px, int py) override;
    // Buttons follow the pointer for their hover state.
    bool isInteractive() override { return true; }
    bool mouseOver(int px, int py) override;
    // A hidden button is neither hovered nor pressed.
    void unloadImages() override;

    // Shows the state's frame; refuses selected-and-hover when there is no frame for it.
    bool stateChanged(int newState) override;
    // Visible, enabled and under the point.
    bool hitTest(int px, int py) override;

    // The strip frame of each state; -1 selected-hover falls back to selected, -2 pressed to
    // hover and -2 selected-pressed to selected-hover.
    void setStateFrames(int hover, int normal, int disabled, int selected, int selectedHover = -1,
                        int pressedFrame = -2, int selectedPressed = -2);
    int getFrameOfState(int s) const { return s >= 0 && s < 7 ? frameOfState[s] : -1; }

protected:
    int frameOfState[7];
};

} // namespace sprite
