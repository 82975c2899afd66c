// The button state machine (sprite::ButtonMixin) as a table of state, event and new state, and the
// rectangle button that carries it without drawing.
#include "sprite/RectButtonSprite.h"
#include "tests/sprite/SpriteTestSupport.h"

#include <gtest/gtest.h>

using sprite::ButtonMixin;
using sprite::RectButtonSprite;

namespace {

enum Event { ENABLE, DISABLE, PRESS_DOWN, PRESS_UP, HOVER_IN, HOVER_OUT, STATE_9, STATE_MINUS };

// Turns a table row's event into the one setter call it stands for. The last two events pass
// numbers outside the states 0 to 6, which must leave the state as it was.
void apply(ButtonMixin* button, Event event) {
    switch (event) {
    case ENABLE:
        button->setEnabled(true);
        break;
    case DISABLE:
        button->setEnabled(false);
        break;
    case PRESS_DOWN:
        button->setPressed(true);
        break;
    case PRESS_UP:
        button->setPressed(false);
        break;
    case HOVER_IN:
        button->setHover(true);
        break;
    case HOVER_OUT:
        button->setHover(false);
        break;
    case STATE_9:
        button->setState(9);
        break;
    case STATE_MINUS:
        button->setState(-1);
        break;
    }
}

} // namespace

TEST(ButtonMixin, StateMachine) {
    // The numbers are 0 disabled, 1 normal, 2 hover, 3 selected, 4 selected-hover, 5 pressed and 6
    // selected-pressed. The pressed flag is kept apart from the state: with the flag set,
    // hover-out takes 6 to 3 and hover-in takes 3 back to 6, while without it hover-in takes 3 to
    // 4. Disabled ignores hover and press and is left by ENABLE.
    struct Case {
        int state;
        bool pressed; // the pressed flag before the event
        Event event;
        int expected;
    } cases[] = {
        {1, false, HOVER_IN, 2},    {2, false, HOVER_OUT, 1},  {3, false, HOVER_IN, 4},
        {4, false, HOVER_OUT, 3},   {6, true, HOVER_OUT, 3},   {3, true, HOVER_IN, 6},
        {4, true, HOVER_IN, 6},     {1, true, HOVER_IN, 5},    {5, true, HOVER_OUT, 1},
        {6, false, HOVER_IN, 2},    {0, false, HOVER_IN, 0},   {0, false, HOVER_OUT, 0},
        {0, false, PRESS_DOWN, 0},  {1, false, PRESS_DOWN, 5}, {2, false, PRESS_DOWN, 5},
        {3, false, PRESS_DOWN, 6},  {4, false, PRESS_DOWN, 6}, {5, true, PRESS_UP, 1},
        {6, true, PRESS_UP, 3},     {2, false, PRESS_UP, 2},   {0, false, ENABLE, 1},
        {2, false, ENABLE, 1},      {3, false, ENABLE, 3},     {4, false, ENABLE, 4},
        {5, true, DISABLE, 0},      {3, false, DISABLE, 0},    {1, false, STATE_9, 1},
        {2, false, STATE_MINUS, 2},
    };
    for (const Case& c : cases) {
        RectButtonSprite button;
        // A disabled button ignores a press, so the button is made normal before the flag is set.
        // The setState below then picks the row's state without touching the flag, which the two
        // assertions confirm before the event is applied.
        if (c.pressed) {
            button.setState(ButtonMixin::NORMAL);
            button.setPressed(true);
        }
        button.setState(c.state);
        ASSERT_EQ(button.getState(), c.state);
        ASSERT_EQ(button.isPressed(), c.pressed);
        apply(&button, c.event);
        EXPECT_EQ(button.getState(), c.expected)
            << "state " << c.state << (c.pressed ? " pressed" : "") << ", event " << c.event;
    }
}

TEST(ButtonMixin, OffAndBackOnWhilePressedKeepsTheSelection) {
    RectButtonSprite button;
    button.setState(ButtonMixin::SELECTED);
    button.setPressed(true);
    EXPECT_EQ(button.getState(), ButtonMixin::SELECTED_PRESSED);
    // Moving off a held button drops only the pressed look; the flag stays, so moving back on
    // restores selected-pressed rather than selected-hover.
    button.setHover(false);
    EXPECT_EQ(button.getState(), ButtonMixin::SELECTED);
    button.setHover(true);
    EXPECT_EQ(button.getState(), ButtonMixin::SELECTED_PRESSED);
    EXPECT_TRUE(button.press()) << "without click-on-release the click counts at once";
    button.setClickOnRelease(true);
    button.setState(ButtonMixin::NORMAL);
    // setState leaves the pressed flag alone, so it is cleared by hand to let press() start from a
    // button that is not held.
    button.setPressed(false);
    // With click-on-release the press returns false, as the click is still to come, but the button
    // already looks pressed.
    EXPECT_FALSE(button.press());
    EXPECT_EQ(button.getState(), ButtonMixin::PRESSED);
}

TEST(RectButtonSprite, InitContractHitsAndHover) {
    spritetest::SpriteGlobalsScope globals;
    // The numbers are left, top, width, height and an optional state. A missing state or one out
    // of range, such as 12, gives a disabled button without failing init; fewer than four numbers
    // are refused.
    struct Case {
        std::initializer_list<int> numbers;
        bool accepted;
        int state;
    } cases[] = {
        {{10, 20, 30, 40}, true, ButtonMixin::DISABLED},
        {{10, 20, 30, 40, 1}, true, ButtonMixin::NORMAL},
        {{10, 20, 30, 40, 3}, true, ButtonMixin::SELECTED},
        {{10, 20, 30, 40, 12}, true, ButtonMixin::DISABLED},
        {{10, 20, 30}, false, ButtonMixin::DISABLED},
    };
    for (const Case& c : cases) {
        auto* made =
            static_cast<RectButtonSprite*>(lang::Class::forName("RectButtonSprite")->newInstance());
        lang::IntArray* numbers = spritetest::numbers(c.numbers);
        EXPECT_EQ(made->init(nullptr, numbers), c.accepted);
        numbers->release();
        EXPECT_EQ(made->getState(), c.state);
        EXPECT_FALSE(made->isShowing()) << "never drawn";
        EXPECT_TRUE(made->isInteractive());
        made->release();
    }

    RectButtonSprite* hotSpot = new RectButtonSprite();
    lang::IntArray* numbers = spritetest::numbers({10, 20, 30, 40, 1});
    hotSpot->init(nullptr, numbers);
    numbers->release();
    EXPECT_TRUE(hotSpot->hitTest(10, 20));
    // The left edge is 10 and the width 30, so the hit columns run from 10 to 39.
    EXPECT_FALSE(hotSpot->hitTest(40, 20)) << "the right edge is outside";
    hotSpot->setVisible(false);
    EXPECT_TRUE(hotSpot->hitTest(11, 21)) << "hit whatever its visibility";
    // mouseOver reports whether the pointer is inside and sets hover to match, even on this hidden
    // button.
    EXPECT_TRUE(hotSpot->mouseOver(15, 25));
    EXPECT_EQ(hotSpot->getState(), ButtonMixin::HOVER);
    EXPECT_FALSE(hotSpot->mouseOver(5, 25));
    EXPECT_EQ(hotSpot->getState(), ButtonMixin::NORMAL);
    hotSpot->setPressed(true);
    // A release inside reports the click and goes to normal, not hover, although the pointer is
    // still over the button.
    EXPECT_TRUE(hotSpot->release(15, 25));
    EXPECT_EQ(hotSpot->getState(), ButtonMixin::NORMAL);
    hotSpot->setEnabled(false);
    EXPECT_FALSE(hotSpot->hitTest(15, 25));
    EXPECT_FALSE(hotSpot->mouseOver(15, 25));

    // setState selects the button directly from disabled, so the clone has a state to copy that
    // differs from the default.
    hotSpot->setState(ButtonMixin::SELECTED);
    sprite::SpriteBase* copy = hotSpot->clone();
    ASSERT_TRUE(copy->isInstanceOf("RectButtonSprite"));
    EXPECT_EQ(static_cast<RectButtonSprite*>(copy)->getState(), ButtonMixin::SELECTED);
    EXPECT_TRUE(copy->getBounds()->equals(util::Rectangle(10, 20, 30, 40)));
    copy->release();
    hotSpot->release();
}
