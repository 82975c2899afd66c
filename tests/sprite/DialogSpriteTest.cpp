// sprite::DialogSprite input: presses and releases turned into results, click-on-release, buttons
// that let a press fall through, nested and modal dialogs, filters, keys, hover, dragging, hits in
// a transformed dialog, naming, and creation from a description entry.
#include "sprite/DialogSprite.h"
#include "sprite/RectButtonSprite.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using sprite::ButtonMixin;
using sprite::DialogSprite;
using sprite::RectButtonSprite;
using sprite::SpriteBase;

namespace {

// A dialog whose filter and key answers the test chooses.
class ScriptedDialog : public DialogSprite {
public:
    explicit ScriptedDialog(bool isModal) : DialogSprite(isModal) {}
    // Keeps the name it was asked about in seen, then gives the scripted answer without calling
    // the base class. outName is written just for RESULT, so with the other answers the caller's
    // own name has to stand.
    int filterResult(const lang::String& name, lang::String* outName) override {
        seen = name;
        if (filterAnswer == RESULT)
            *outName = "renamed";
        return filterAnswer;
    }
    // Answers 'k' alone. The result name is set before the scripted code goes back, so "fromKey"
    // is in place whichever value keyAnswer holds; other keys leave resultName as it was.
    int keyPressed(int key) override {
        if (key != 'k')
            return NOT_HANDLED;
        resultName = "fromKey";
        return keyAnswer;
    }
    // With these defaults the filter takes no part and 'k' counts as a result; a test changes them
    // after the scene is built.
    int filterAnswer = NOT_HANDLED;
    int keyAnswer = RESULT;
    lang::String seen;
};

// Builds a button from the five numbers init reads: left, top, width, height and state, where 1
// gives a normal button and 0 a disabled one. The array is released once init returns; the button
// goes back with one reference that the caller must release.
RectButtonSprite* button(int left, int top, int w, int h, int state) {
    auto* b = new RectButtonSprite();
    lang::IntArray* numbers = spritetest::numbers({left, top, w, h, state});
    b->init(nullptr, numbers);
    numbers->release();
    return b;
}

// Outer dialog: 200 x 100 with its top-left at (100, 100). Children, in its own space: "bOk"
// (10, 10, 40, 20); "bUnder" (60, 10, 40, 20) under a disabled "bOff" of the same place; the
// nested dialog "inner" at (120, 40, 60, 40) holding "bInner" at (5, 5, 20, 20) of its own.
struct DialogScene {
    explicit DialogScene(bool innerModal = false) {
        outer = new DialogSprite(false);
        outer->setLocation(100, 100);
        outer->setSize(200, 100);
        ok = button(10, 10, 40, 20, 1);
        under = button(60, 10, 40, 20, 1);
        off = button(60, 10, 40, 20, 0);
        inner = new ScriptedDialog(innerModal);
        inner->setSize(60, 40);
        inner->setLocation(120, 40);
        innerButton = button(5, 5, 20, 20, 1);
        inner->addNamed("bInner", innerButton);
        // The order matters: a later child lies above an earlier one. bOff has to follow bUnder to
        // cover it, and inner comes last so that presses and moves reach it before the buttons,
        // which the modal cases depend on.
        outer->addNamed("bOk", ok);
        outer->addNamed("bUnder", under);
        outer->addNamed("bOff", off);
        outer->addNamed("inner", inner);
        // addNamed starts with remove, which hides a child already listed; these were not.
        source = new spritetest::Recorder();
    }
    ~DialogScene() {
        // The scene still holds the reference it got from each new, separate from those the
        // containers took, so children can be released ahead of inner and outer.
        for (lang::Object* o : std::initializer_list<lang::Object*>{ok, under, off, innerButton,
                                                                    inner, outer, source})
            o->release();
    }
    // Sends a press through the outer dialog in stage coordinates. For example (115, 115) minus
    // the dialog's corner (100, 100) is (15, 15), inside bOk; (230, 150) becomes (130, 50), which
    // is (10, 10) within inner and so on bInner.
    int press(int x, int y) {
        window::Event* e = new window::Event(source, window::Event::MOUSE_DOWN, nullptr);
        e->x = x;
        e->y = y;
        int answer = outer->mousePressed(e);
        // The caller may go on using the event, so any shift into dialog space has to be undone by
        // the time mousePressed returns.
        EXPECT_EQ(e->x, x) << "the event's position is restored";
        e->release();
        return answer;
    }
    // The release goes to the outer dialog even when the point lies outside it, since a button
    // held down by an earlier press must still be let go.
    int release(int x, int y) {
        window::Event* e = new window::Event(source, window::Event::MOUSE_UP, nullptr);
        e->x = x;
        e->y = y;
        int answer = outer->mouseReleased(e);
        e->release();
        return answer;
    }
    // The answer says whether something active is under the pointer. Hover states change during
    // the same call, so tests read them right after it.
    bool move(int x, int y) {
        window::Event* e = new window::Event(source, window::Event::MOUSE_MOVE, nullptr);
        e->x = x;
        e->y = y;
        bool answer = outer->mouseMoved(e);
        e->release();
        return answer;
    }

    DialogSprite* outer;
    RectButtonSprite* ok;
    RectButtonSprite* under;
    RectButtonSprite* off;
    ScriptedDialog* inner;
    RectButtonSprite* innerButton;
    spritetest::Recorder* source;
};

} // namespace

TEST(DialogSprite, PressesAndReleases) {
    struct Case {
        const char* what;
        // With innerModal the press at (115, 115) is over bOk and misses inner, yet it is
        // swallowed: a modal dialog also takes presses outside its own bounds, so nothing below it
        // is reached.
        bool clickOnRelease, outerModal, innerModal;
        int pressX, pressY;
        // The answers are DialogSprite codes: 0 is NOT_HANDLED, 1 is RESULT and 3 is CONSUMED.
        int pressAnswer;
        const char* resultAfterPress;
        // This names a direct child of the outer dialog, so a press on bInner is remembered as
        // "inner" and the nested dialog looks after its own button. A click on press leaves
        // nothing to remember.
        const char* pressedName;
        int releaseX, releaseY;
        int releaseAnswer;
        // A click on press keeps its result across the release, although the release itself
        // answers 0. With click on release the result appears here, provided the release hits the
        // pressed button again: (120, 118) still lies in bOk, (400, 400) does not.
        const char* resultAfterRelease;
    } cases[] = {
        {"click on press", false, false, false, 115, 115, 1, "bOk", "", 115, 115, 0, "bOk"},
        {"click on release", true, false, false, 115, 115, 3, "", "bOk", 120, 118, 1, "bOk"},
        {"release elsewhere", true, false, false, 115, 115, 3, "", "bOk", 400, 400, 0, ""},
        {"disabled button falls through", false, false, false, 165, 115, 1, "bUnder", "", 165, 115,
         0, "bUnder"},
        {"nested button", false, false, false, 230, 150, 1, "bInner", "inner", 230, 150, 0,
         "bInner"},
        {"nested click on release", true, false, false, 230, 150, 3, "", "inner", 231, 151, 1,
         "bInner"},
        {"nested released elsewhere", true, false, false, 230, 150, 3, "", "inner", 120, 190, 0,
         ""},
        {"inside, on nothing", false, false, false, 150, 190, 3, "", "", 150, 190, 0, ""},
        {"outside", false, false, false, 50, 50, 0, "", "", 50, 50, 0, ""},
        {"outside a modal dialog", false, true, false, 50, 50, 3, "", "", 50, 50, 0, ""},
        {"a modal nested dialog missed", false, false, true, 115, 115, 3, "", "inner", 115, 115, 0,
         ""},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh scene, because the result name and the button states outlive a
        // single press.
        DialogScene scene(c.innerModal);
        scene.outer->setModal(c.outerModal);
        scene.outer->setClickOnRelease(c.clickOnRelease);
        EXPECT_EQ(scene.innerButton->getClickOnRelease(), c.clickOnRelease) << "reaches nested";
        EXPECT_EQ(scene.press(c.pressX, c.pressY), c.pressAnswer) << c.what;
        EXPECT_STREQ(scene.outer->getResultName().getBytes(), c.resultAfterPress) << c.what;
        EXPECT_STREQ(scene.outer->getPressedName().getBytes(), c.pressedName) << c.what;
        EXPECT_EQ(scene.release(c.releaseX, c.releaseY), c.releaseAnswer) << c.what;
        EXPECT_STREQ(scene.outer->getResultName().getBytes(), c.resultAfterRelease) << c.what;
        EXPECT_TRUE(scene.outer->getPressedName().isEmpty()) << c.what;
        for (RectButtonSprite* b : {scene.ok, scene.under, scene.innerButton})
            EXPECT_EQ(b->getState(), ButtonMixin::NORMAL) << c.what << ": no button stays pressed";
        EXPECT_EQ(scene.off->getState(), ButtonMixin::DISABLED) << c.what;
    }
}

TEST(DialogSprite, ClickOnReleasePressesTheButtonUntilTheRelease) {
    DialogScene scene;
    scene.outer->setClickOnRelease(true);
    // Starting from SELECTED shows that the press is laid over the earlier state and that the
    // release brings that state back instead of resetting the button to NORMAL.
    scene.ok->setState(ButtonMixin::SELECTED);
    EXPECT_EQ(scene.press(115, 115), DialogSprite::CONSUMED);
    EXPECT_EQ(scene.ok->getState(), ButtonMixin::SELECTED_PRESSED);
    EXPECT_EQ(scene.release(115, 115), DialogSprite::RESULT);
    EXPECT_EQ(scene.ok->getState(), ButtonMixin::SELECTED);
    scene.press(115, 115);
    EXPECT_EQ(scene.ok->getState(), ButtonMixin::SELECTED_PRESSED);
    // (20, 20) is outside the dialog, so there is no result, yet the button must still go back to
    // SELECTED.
    EXPECT_EQ(scene.release(20, 20), DialogSprite::NOT_HANDLED);
    EXPECT_EQ(scene.ok->getState(), ButtonMixin::SELECTED);
}

TEST(DialogSprite, NestedFilterAnswersAreMapped) {
    struct Case {
        // How the outer dialog treats the filter's answer: 0 gives RESULT under the original name,
        // 1 gives RESULT under the name the filter wrote, 2 and 3 give CONSUMED without a result.
        // Another value, here 7, lets the nested dialog's own answer through: 1 for the press, 2
        // for the key.
        int filterAnswer;
        int pressAnswer;
        const char* result;
        int keyAnswer; // the same answer reached through a key
    } cases[] = {
        {0, 1, "bInner", 1}, {1, 1, "renamed", 1}, {2, 3, "", 3},
        {3, 3, "", 3},       {7, 1, "bInner", 2},
    };
    for (const Case& c : cases) {
        DialogScene scene;
        scene.inner->filterAnswer = c.filterAnswer;
        EXPECT_EQ(scene.press(230, 150), c.pressAnswer) << c.filterAnswer;
        EXPECT_STREQ(scene.outer->getResultName().getBytes(), c.result) << c.filterAnswer;
        EXPECT_STREQ(scene.inner->seen.getBytes(), "bInner") << "the nested dialog filters";
        // Keys: the nested dialog answers 2 with "fromKey".
        scene.inner->keyAnswer = DialogSprite::CLOSED;
        // A nested answer of CLOSED makes the mapping visible: filter answer 0 turns the 2 into 1,
        // while 7 leaves it at 2. The press cannot show this, as it yields 1 both times.
        EXPECT_EQ(scene.outer->keyPressed('k'), c.keyAnswer) << c.filterAnswer;
        EXPECT_EQ(scene.outer->keyPressed('x'), DialogSprite::NOT_HANDLED);
    }
    // A hidden nested dialog takes no keys and is not asked to filter.
    DialogScene scene;
    scene.inner->filterAnswer = DialogSprite::CLOSED;
    lang::String out;
    // The outer dialog passes the question on to its visible nested dialog, whose CLOSED comes
    // back from filterResult and from buttonClicked alike.
    EXPECT_EQ(scene.outer->filterResult("x", &out), DialogSprite::CLOSED);
    EXPECT_EQ(scene.outer->buttonClicked("x", &out, 0), DialogSprite::CLOSED);
    scene.inner->setVisible(false);
    EXPECT_EQ(scene.outer->keyPressed('k'), DialogSprite::NOT_HANDLED);
    EXPECT_EQ(scene.outer->filterResult("x", &out), DialogSprite::NOT_HANDLED);
}

TEST(DialogSprite, PressesDuringAFadeOutAreSwallowed) {
    DialogScene scene;
    // No tick runs, so the dialog is still visible with bOk under the pointer; the running
    // fade-out alone swallows the press. The later fade(20) replaces it, and presses count again
    // while the dialog fades in.
    scene.outer->fade(-20);
    EXPECT_EQ(scene.press(115, 115), DialogSprite::CONSUMED);
    EXPECT_TRUE(scene.outer->getResultName().isEmpty());
    scene.outer->fade(20);
    EXPECT_EQ(scene.press(115, 115), DialogSprite::RESULT);
    scene.outer->setVisible(false);
    EXPECT_EQ(scene.press(115, 115), DialogSprite::NOT_HANDLED) << "hidden";
}

TEST(DialogSprite, PointerMovesUpdateHoverAndReportActiveSprites) {
    DialogScene scene;
    EXPECT_TRUE(scene.move(115, 115));
    EXPECT_EQ(scene.ok->getState(), ButtonMixin::HOVER);
    // (150, 190) is (50, 90) in the dialog, below both bOk and inner. The same walk must also take
    // the hover off the button the pointer has left.
    EXPECT_FALSE(scene.move(150, 190)) << "over nothing";
    EXPECT_EQ(scene.ok->getState(), ButtonMixin::NORMAL);
    EXPECT_TRUE(scene.move(230, 150)) << "over the nested button";
    EXPECT_EQ(scene.innerButton->getState(), ButtonMixin::HOVER);
    // A plain sprite with a pointer cursor counts as active.
    auto* label = new sprite::BoundsSprite(0, 60, 30, 30);
    label->setPointerCursor(1);
    // The label covers (0, 60)-(30, 90) of the dialog, so the pointer at (110, 170) meets it at
    // (10, 70). A cursor of -1 means none, and the sprite then stops counting as active.
    scene.outer->add(label);
    EXPECT_TRUE(scene.move(110, 170));
    label->setPointerCursor(-1);
    EXPECT_FALSE(scene.move(110, 170));
    label->release();
}

TEST(DialogSprite, ModalNestedDialogEndsThePointerWalk) {
    // inner is the topmost child, so the walk meets it first. Being modal, it ends the walk even
    // though the pointer is outside its bounds, and bOk gets no hover.
    DialogScene scene(true);
    // Over bOk, which the modal nested dialog covers from above.
    EXPECT_FALSE(scene.move(115, 115));
    EXPECT_EQ(scene.ok->getState(), ButtonMixin::NORMAL);
}

TEST(DialogSprite, DragIsClampedToTheStage) {
    struct Case {
        // The press grabs the dialog 50 right of and 90 below its corner, so a move to (200, 210)
        // puts the corner at (150, 120). The corner is held within 0 to 600 across and 0 to 500
        // down: a pointer at x 950 would give 900, which becomes 600.
        int toX, toY;  // pointer position after a press at (150, 190)
        int left, top; // the dialog's top-left corner after the move
    } cases[] = {
        {200, 210, 150, 120}, {950, 190, 600, 100}, {-300, 190, 0, 100},
        {150, 900, 100, 500}, {150, -400, 100, 0},  {2000, 2000, 600, 500},
    };
    for (const Case& c : cases) {
        DialogScene scene;
        scene.outer->setDraggable(true);
        EXPECT_EQ(scene.press(150, 190), DialogSprite::CONSUMED);
        EXPECT_TRUE(scene.outer->isDragging());
        EXPECT_FALSE(scene.move(c.toX, c.toY));
        EXPECT_EQ(scene.outer->getX(), c.left) << c.toX << "," << c.toY;
        EXPECT_EQ(scene.outer->getY(), c.top) << c.toX << "," << c.toY;
        // The release that ends a drag answers CONSUMED; without dragging, a press and release at
        // (150, 190) end in NOT_HANDLED.
        EXPECT_EQ(scene.release(c.toX, c.toY), DialogSprite::CONSUMED);
        EXPECT_FALSE(scene.outer->isDragging());
    }
    // A press on a button does not drag.
    DialogScene scene;
    scene.outer->setDraggable(true);
    scene.press(115, 115);
    EXPECT_FALSE(scene.outer->isDragging());
}

TEST(DialogSprite, HitsChildrenOfATransformedDialog) {
    // The child "bOk" covers (10, 10)-(50, 30) of the dialog's own space; the screen point is the
    // image of its local point (30, 20) under each transform.
    struct Case {
        const char* what;
        // The transforms work about the dialog's centre, (200, 150) on screen. Local (30, 20) lies
        // (-70, -30) from it: flip 1 negates x and gives (270, 120), flip 2 negates y and gives
        // (130, 180), a quarter turn leads to (30, -70) and so (230, 80), and scale 2 leads to
        // (-140, -60) and so (60, 90).
        double scale, degrees;
        int flip;
        int x, y;
    } cases[] = {
        {"plain", 1, 0, 0, 130, 120},
        {"mirrored", 1, 0, 1, 270, 120},
        {"upside down", 1, 0, 2, 130, 180},
        {"half turn", 1, 180, 0, 270, 180},
        {"quarter turn", 1, 90, 0, 230, 80},
        {"doubled", 2, 0, 0, 60, 90},
        {"doubled and mirrored", 2, 0, 1, 340, 90},
    };
    for (const Case& c : cases) {
        DialogScene scene;
        scene.outer->setFlip(c.flip);
        scene.outer->setScale(c.scale, c.scale);
        scene.outer->rotate(c.degrees);
        EXPECT_EQ(scene.press(c.x, c.y), DialogSprite::RESULT) << c.what;
        EXPECT_STREQ(scene.outer->getResultName().getBytes(), "bOk") << c.what;
    }
}

TEST(DialogSprite, NamedInsertionsNameMoveAndHide) {
    DialogScene scene;
    EXPECT_EQ(scene.outer->getSprite("bOk"), scene.ok);
    EXPECT_TRUE(scene.ok->isVisible());
    // Re-adding a listed, visible child moves it to the top and hides it.
    scene.outer->addNamed("again", scene.ok);
    EXPECT_FALSE(scene.ok->isVisible());
    EXPECT_EQ(scene.outer->getSprite("bOk"), nullptr);
    EXPECT_EQ(scene.outer->getSprite("again"), scene.ok);
    // getChildAt hands out a reference that must be released, unlike getSprite, whose answer is
    // compared and dropped.
    SpriteBase* top = scene.outer->getChildAt(scene.outer->getChildCount() - 1);
    EXPECT_EQ(top, scene.ok);
    top->release();
    // Pending removals are carried out in tick, so the count means something only after one:
    // bUnder, bOff, inner and the re-added button.
    scene.outer->tick(1, nullptr, nullptr);
    EXPECT_EQ(scene.outer->getChildCount(), 4) << "the pending removal was cancelled";

    // A null anchor puts the child at the bottom, index 0. The next named insertion moves it again
    // and has to drop the entry "first" along with the old name.
    scene.outer->insertNamedBefore("first", scene.under, nullptr);
    SpriteBase* bottom = scene.outer->getChildAt(0);
    EXPECT_EQ(bottom, scene.under);
    bottom->release();
    scene.outer->insertNamedAfter("", scene.under, scene.inner);
    EXPECT_TRUE(scene.under->getName().isEmpty());
    EXPECT_EQ(scene.outer->getSprite("first"), nullptr);

    // Removing a sprite whose name another sprite shadows leaves the other's entry alone.
    auto* twin = new RectButtonSprite();
    // twin takes over the entry "bOff" while the old button is still listed under the same name.
    // remove must therefore check which sprite the entry holds, not just the name, before dropping
    // it.
    scene.outer->addNamed("bOff", twin);
    scene.outer->remove(scene.off);
    EXPECT_EQ(scene.outer->getSprite("bOff"), twin);
    twin->release();
}

TEST(DialogSprite, CreatedByNameWithItsInitContract) {
    spritetest::SpriteGlobalsScope globals;
    struct Case {
        // [0] to [3] are the bounds and are required: with three numbers init refuses and the
        // defaults stay. [4] makes the dialog modal when it is 1, so 2 does not. [5] shows it when
        // 1 and hides it when 0; without it the dialog stays visible. A [6] of 5 makes it
        // draggable.
        std::initializer_list<int> numbers;
        bool accepted, modal, visible, draggable;
    } cases[] = {
        {{10, 20, 300, 200}, true, false, true, false},
        {{10, 20, 300, 200, 1}, true, true, true, false},
        {{10, 20, 300, 200, 2, 1}, true, false, true, false},
        {{10, 20, 300, 200, 1, 0}, true, true, false, false},
        {{10, 20, 300, 200, 0, 1, 5}, true, false, true, true},
        {{10, 20, 300}, false, false, true, false},
    };
    for (const Case& c : cases) {
        lang::Object* made = lang::Class::forName("DialogSprite")->newInstance();
        // A fatal check, because the casts and calls below rely on the object's real type.
        ASSERT_TRUE(made->isInstanceOf("FancyContainer"));
        auto* dialog = static_cast<DialogSprite*>(made);
        EXPECT_TRUE(dialog->isInteractive());
        lang::IntArray* numbers = spritetest::numbers(c.numbers);
        EXPECT_EQ(dialog->init(nullptr, numbers), c.accepted);
        numbers->release();
        EXPECT_EQ(dialog->isModal(), c.modal);
        EXPECT_EQ(dialog->isVisible(), c.visible);
        EXPECT_EQ(dialog->isDraggable(), c.draggable);
        if (c.accepted) {
            EXPECT_TRUE(dialog->getBounds()->equals(util::Rectangle(10, 20, 300, 200)));
        }
        dialog->release();
    }
    lang::Object* container = lang::Class::forName("FancyContainer")->newInstance();
    EXPECT_STREQ(container->getClassName(), "FancyContainer");
    // Made by name and not yet given any numbers, a container starts out 1 wide.
    EXPECT_EQ(static_cast<sprite::FancyContainer*>(container)->getWidth(), 1);
    SpriteBase* copy = static_cast<sprite::FancyContainer*>(container)->clone();
    EXPECT_STREQ(copy->getClassName(), "BoundsSprite") << "a container copies as a box";
    copy->release();
    container->release();
}
