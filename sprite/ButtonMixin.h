// sprite::ButtonMixin, the button state machine shared by the image button and the invisible
// rectangle button: disabled, normal, hover, selected, selected and hover, pressed, selected and
// pressed, moved by enabling, hovering and pressing. A second base, not an object of its own.
#pragma once

namespace sprite {

class ButtonMixin {
public:
    enum State {
        DISABLED = 0,
        NORMAL = 1,
        HOVER = 2,
        SELECTED = 3,
        SELECTED_HOVER = 4,
        PRESSED = 5,
        SELECTED_PRESSED = 6,
    };

    ButtonMixin() = default;
    ButtonMixin(const ButtonMixin&) = delete;
    ButtonMixin& operator=(const ButtonMixin&) = delete;

    // Asked before a state change; true accepts it.
    virtual bool stateChanged(int newState);
    virtual ~ButtonMixin();
    // The pointer was let go at (x, y): the button is no longer pressed; true when the release
    // lands on the button (the click counts).
    virtual bool release(int x, int y);
    // Whether a press at (x, y) hits the button.
    virtual bool hitTest(int x, int y) = 0;

    void setState(int newState);
    // Enabling keeps a selected button selected.
    void setEnabled(bool on);
    void setPressed(bool on);
    void setHover(bool inside);
    // True when the click counts now; with click-on-release the button is pressed instead and
    // the click waits for the release.
    bool press();

    int getState() const { return state; }
    bool isPressed() const { return pressed != 0; }
    bool getClickOnRelease() const { return clickOnRelease != 0; }
    void setClickOnRelease(bool on) { clickOnRelease = on ? 1 : 0; }

protected:
    // Copies the button fields into another button (used by clones).
    void copyButtonInto(ButtonMixin* copy) const;

    int state = DISABLED;
    unsigned char clickOnRelease = 0;
    unsigned char pressed = 0;
};

} // namespace sprite
