// sprite::ButtonSprite.
#include "sprite/ButtonSprite.h"

#include "lang/IntArray.h"

#include <cstring>

namespace sprite {

// Shows one strip frame for each button state. The inherited state machine calls stateChanged,
// which looks the new state up in frameOfState and passes the frame to setFrame, so the table must
// be filled before a state is set. Clicks are tested through contains, by bounds or by frame,
// while hovering has its own test in mouseOver.
lang::StartupGlobal<ButtonSprite::ButtonSpriteClass> ButtonSprite::classObject;

lang::Object* ButtonSprite::ButtonSpriteClass::newInstance() {
    return new ButtonSprite();
}

ButtonSprite::ButtonSprite() : AnimateSprite(nullptr, 1, 1), frameOfState{0, 0, 0, -1, -1, 0, -1} {
    boundsHitTest = 1;
    setStateFrames(0, 0, 0, -1, -1, 0, -1);
}

ButtonSprite::~ButtonSprite() = default;

bool ButtonSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ButtonSprite") == 0 || AnimateSprite::isInstanceOf(className);
}

void ButtonSprite::setStateFrames(int hover, int normal, int disabled, int selected,
                                  int selectedHover, int pressedFrame, int selectedPressed) {
    frameOfState[DISABLED] = disabled;
    frameOfState[NORMAL] = normal;
    frameOfState[HOVER] = hover;
    frameOfState[SELECTED] = selected;
    // Resolved before SELECTED_PRESSED, which may fall back on it. With hover 2 and the -1, -1,
    // -2, -2 that init passes, PRESSED becomes 2 and both selected hover and selected pressed
    // become -1.
    frameOfState[SELECTED_HOVER] = selectedHover == -1 ? selected : selectedHover;
    frameOfState[PRESSED] = pressedFrame == -2 ? hover : pressedFrame;
    frameOfState[SELECTED_PRESSED] =
        selectedPressed == -2 ? frameOfState[SELECTED_HOVER] : selectedPressed;
    setFrame(frameOfState[state]);
}

bool ButtonSprite::stateChanged(int newState) {
    // Refusing leaves a selected button in SELECTED under the pointer. Other states with frame -1
    // are accepted and show nothing.
    if (newState == SELECTED_HOVER && frameOfState[SELECTED_HOVER] == -1)
        return false;
    setFrame(frameOfState[newState]);
    return true;
}

bool ButtonSprite::contains(int px, int py) {
    if (!boundsHitTest)
        return hitTestFrame(px, py);
    return AnimateSprite::contains(px, py);
}

bool ButtonSprite::hitTest(int px, int py) {
    return visible && state != DISABLED && contains(px, py);
}

bool ButtonSprite::mouseOver(int px, int py) {
    if (state == DISABLED || !isShowing())
        return false;
    // Uses hitTestFrame whatever boundsHitTest says, unlike contains.
    bool inside = hitTestFrame(px, py);
    setHover(inside);
    return inside;
}

void ButtonSprite::unloadImages() {
    if (state == HOVER || state == PRESSED)
        setState(NORMAL);
    else if (state == SELECTED_HOVER || state == SELECTED_PRESSED)
        setState(SELECTED);
    AnimateSprite::unloadImages();
}

bool ButtonSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    if (numbers == nullptr || numbers->length < 7 || !initStrip(images, numbers))
        return false;
    setStateFrames(numbers->data[4], numbers->data[5], numbers->data[6], -1, -1, -2, -2);
    // Comes after the frame table, since setState shows the new state's frame; a number outside
    // the states is ignored.
    if (numbers->length >= 8)
        setState(numbers->data[7]);
    return true;
}

SpriteBase* ButtonSprite::clone() {
    ButtonSprite* copy = new ButtonSprite();
    copyAnimationInto(copy);
    std::memcpy(copy->frameOfState, frameOfState, sizeof frameOfState);
    // Copies the state directly, so no stateChanged runs on the copy.
    copyButtonInto(copy);
    return copy;
}

} // namespace sprite
