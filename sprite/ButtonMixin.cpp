// sprite::ButtonMixin: the state transitions of a button.
#include "sprite/ButtonMixin.h"

namespace sprite {

// Moves a button among its states: enabling, pressing and hovering all go through setState, which
// asks stateChanged and keeps the old state when refused. The pressed flag is kept apart from the
// state, so a pointer that leaves a held button and comes back finds it pressed again. While the
// state is DISABLED, pressing and hovering change nothing.
ButtonMixin::~ButtonMixin() = default;

bool ButtonMixin::stateChanged(int) {
    return true;
}

bool ButtonMixin::release(int px, int py) {
    setPressed(false);
    return hitTest(px, py);
}

void ButtonMixin::setState(int newState) {
    // A description may give any number; only the seven states exist.
    if (newState < DISABLED || newState > SELECTED_PRESSED)
        return;
    // stateChanged runs while state still holds the old value, and is not called when the state
    // stays the same.
    if (newState != state && stateChanged(newState))
        state = newState;
}

void ButtonMixin::setEnabled(bool on) {
    if (!on)
        setState(DISABLED);
    else if (state != SELECTED && state != SELECTED_HOVER)
        setState(NORMAL);
}

void ButtonMixin::setPressed(bool on) {
    if (state == DISABLED)
        return;
    if (on) {
        pressed = 1;
        if (state == NORMAL || state == HOVER)
            setState(PRESSED);
        else if (state == SELECTED || state == SELECTED_HOVER)
            setState(SELECTED_PRESSED);
    } else {
        // Letting go leads to NORMAL or SELECTED, never to a hover state; the next setHover(true)
        // brings the hover back.
        pressed = 0;
        if (state == PRESSED)
            setState(NORMAL);
        else if (state == SELECTED_PRESSED)
            setState(SELECTED);
    }
}

void ButtonMixin::setHover(bool inside) {
    if (state == DISABLED)
        return;
    bool selected = state == SELECTED || state == SELECTED_HOVER || state == SELECTED_PRESSED;
    if (!inside)
        setState(selected ? SELECTED : NORMAL);
    else if (pressed)
        setState(selected ? SELECTED_PRESSED : PRESSED);
    else
        setState(state == SELECTED || state == SELECTED_HOVER ? SELECTED_HOVER : HOVER);
}

bool ButtonMixin::press() {
    if (!clickOnRelease)
        return true;
    setPressed(true);
    return false;
}

void ButtonMixin::copyButtonInto(ButtonMixin* copy) const {
    copy->state = state;
    copy->clickOnRelease = clickOnRelease;
    copy->pressed = pressed;
}

} // namespace sprite
