// sprite::ButtonSprite: state frames, the refused selected-hover state, the pixel-exact or bounds
// hit test, hover from the pointer, the reset when hidden, and the description entry.
#include "sprite/ButtonSprite.h"
#include "lang/ObjectArray.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

using sprite::ButtonMixin;
using sprite::ButtonSprite;

namespace {

// Three 10 x 10 cells side by side, each opaque only in its left half.
window::ImageWinDX* threeFrames() {
    auto* image = new window::ImageWinDX(30, 10, 1, false);
    uint32_t* pixels = image->getPixels();
    // x % 10 is the column within a cell: strip column 22 is column 2 and opaque, 27 is column 7
    // and transparent. The pixel-exact hit tests rely on this split.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            pixels[y * 30 + x] = x % 10 < 5 ? 0xFF0000FFu : 0u;
    image->changed = 1;
    return image;
}

// A button from the entry (0, 0, 3, 1, hover 1, normal 0, disabled 2 [, state]).
ButtonSprite* entryButton(window::ImageBase* strip, std::initializer_list<int> values) {
    auto* button = new ButtonSprite();
    lang::ObjectArray images(1);
    images.data[0] = strip;
    lang::IntArray* numbers = spritetest::numbers(values);
    button->init(&images, numbers);
    numbers->release();
    return button;
}

} // namespace

TEST(ButtonSprite, EachStateShowsItsFrame) {
    window::ImageWinDX* strip = threeFrames();
    // The entry names no pressed or selected frame. Pressed borrows hover's frame 1, while
    // selected has nothing to show and hides the picture. The numbers 7 and -3 are no states, so
    // the button stays normal on frame 0.
    struct Case {
        int state;
        int frame; // shown after setState; -1 hides the picture
        int stateAfter;
    } cases[] = {
        {ButtonMixin::NORMAL, 0, 1},
        {ButtonMixin::HOVER, 1, 2},
        {ButtonMixin::DISABLED, 2, 0},
        {ButtonMixin::PRESSED, 1, 5},
        {ButtonMixin::SELECTED, -1, 3},
        {7, 0, 1},
        {-3, 0, 1},
    };
    for (const Case& c : cases) {
        // Each row gets a new button, so that a refused state is measured against normal and not
        // against the row before.
        ButtonSprite* button = entryButton(strip, {0, 0, 3, 1, 1, 0, 2, 1});
        button->setState(c.state);
        EXPECT_EQ(button->getState(), c.stateAfter) << c.state;
        EXPECT_EQ(button->getFrame(), c.frame) << c.state;
        EXPECT_EQ(button->isShowing(), c.frame >= 0) << c.state;
        button->release();
    }
    // No selected frame, so none for selected-hover: hovering keeps the button selected.
    ButtonSprite* button = entryButton(strip, {0, 0, 3, 1, 1, 0, 2, 1});
    button->setState(ButtonMixin::SELECTED);
    button->setHover(true);
    EXPECT_EQ(button->getState(), ButtonMixin::SELECTED);
    // A selected frame serves selected-hover too, unless that has its own.
    button->setStateFrames(1, 0, 2, 2);
    // The arguments are the frames of hover, normal, disabled and selected, with selected-hover as
    // an optional fifth. The new table takes effect at once on a button that is already selected.
    EXPECT_EQ(button->getFrame(), 2);
    button->setHover(true);
    EXPECT_EQ(button->getState(), ButtonMixin::SELECTED_HOVER);
    EXPECT_EQ(button->getFrame(), 2);
    // Selected-hover is left first, so that the next hover enters it with its own frame 1 in place
    // of the shared frame 2.
    button->setHover(false);
    button->setStateFrames(1, 0, 2, 2, 1);
    button->setHover(true);
    EXPECT_EQ(button->getState(), ButtonMixin::SELECTED_HOVER);
    // Selected-pressed has no frame of its own and takes that of selected-hover, 1, ahead of that
    // of selected, 2.
    EXPECT_EQ(button->getFrameOfState(ButtonMixin::SELECTED_PRESSED), 1) << "falls back";
    // Hiding the dialog takes hover and press away.
    button->unloadImages();
    // Only the passing part of the state is dropped: selected-hover becomes selected here, and
    // plain hover becomes normal below.
    EXPECT_EQ(button->getState(), ButtonMixin::SELECTED);
    button->setState(ButtonMixin::HOVER);
    button->unloadImages();
    EXPECT_EQ(button->getState(), ButtonMixin::NORMAL);
    button->release();
    strip->release();
}

TEST(ButtonSprite, HitsByBoundsOrByPixels) {
    window::ImageWinDX* strip = threeFrames();
    ButtonSprite* button = entryButton(strip, {20, 20, 3, 1, 1, 0, 2, 1});
    EXPECT_TRUE(button->isInteractive());
    EXPECT_TRUE(button->hitTest(27, 25)) << "by bounds: the transparent half counts";
    // The button's left edge is 20, so x 27 falls on cell column 7, which is transparent, and x 22
    // on column 2, which is opaque. At 35 the point is past the one cell of width 10, though still
    // within the width of the whole strip.
    button->setBoundsHitTest(false);
    EXPECT_TRUE(button->hitTest(22, 25));
    EXPECT_FALSE(button->hitTest(27, 25)) << "pixel exact";
    EXPECT_FALSE(button->hitTest(35, 25)) << "outside";
    // Hover follows the pixels.
    EXPECT_TRUE(button->mouseOver(22, 25));
    EXPECT_EQ(button->getState(), ButtonMixin::HOVER);
    EXPECT_EQ(button->getFrame(), 1);
    // Moving onto the transparent half counts as leaving, although the pointer is still within the
    // bounds.
    EXPECT_FALSE(button->mouseOver(27, 25));
    EXPECT_EQ(button->getState(), ButtonMixin::NORMAL);
    // Released over the button, the click counts.
    button->setPressed(true);
    EXPECT_TRUE(button->release(22, 25));
    EXPECT_EQ(button->getState(), ButtonMixin::NORMAL);
    button->setVisible(false);
    // This differs from RectButtonSprite, which is hit whatever its visibility.
    EXPECT_FALSE(button->hitTest(22, 25)) << "a hidden button is not hit";
    button->setVisible(true);
    button->setEnabled(false);
    EXPECT_FALSE(button->hitTest(22, 25));
    EXPECT_FALSE(button->mouseOver(22, 25));
    button->release();
    strip->release();
}

TEST(ButtonSprite, CreatedByNameWithItsInitContract) {
    spritetest::SpriteGlobalsScope globals;
    window::ImageWinDX* strip = threeFrames();
    // Seven numbers are required and the eighth is the state. Leaving it out or giving 7 makes a
    // disabled button on frame 2. Six numbers are refused, which leaves the frame at 0 because no
    // frame table was taken over.
    struct Case {
        std::initializer_list<int> numbers;
        bool accepted;
        int state;
        int frame;
    } cases[] = {
        {{0, 0, 3, 1, 1, 0, 2}, true, ButtonMixin::DISABLED, 2},
        {{0, 0, 3, 1, 1, 0, 2, 1}, true, ButtonMixin::NORMAL, 0},
        {{0, 0, 3, 1, 1, 0, 2, 7}, true, ButtonMixin::DISABLED, 2},
        {{0, 0, 3, 1, 1, 0}, false, ButtonMixin::DISABLED, 0},
    };
    for (const Case& c : cases) {
        lang::Object* made = lang::Class::forName("ButtonSprite")->newInstance();
        ASSERT_TRUE(made->isInstanceOf("AnimateSprite"));
        auto* button = static_cast<ButtonSprite*>(made);
        lang::ObjectArray images(1);
        images.data[0] = strip;
        lang::IntArray* numbers = spritetest::numbers(c.numbers);
        EXPECT_EQ(button->init(&images, numbers), c.accepted);
        numbers->release();
        EXPECT_EQ(button->getState(), c.state);
        EXPECT_EQ(button->getFrame(), c.frame);
        if (c.accepted) {
            sprite::SpriteBase* copy = button->clone();
            auto* copied = static_cast<ButtonSprite*>(copy);
            EXPECT_EQ(copied->getState(), c.state);
            // Asking for a state that is not current shows that the clone has the whole frame
            // table and not just the frame on show.
            EXPECT_EQ(copied->getFrameOfState(ButtonMixin::HOVER), 1);
            EXPECT_EQ(copied->getFrame(), c.frame);
            copy->release();
        }
        button->release();
    }
    strip->release();
}
