// sprite::FancyContainer: deferred removal, insertion order, the whole-container fade, colour
// passed to the children, and images loaded and let go as a dialog shows and hides.
#include "sprite/FancyContainer.h"
#include "sprite/DialogSprite.h"
#include "tests/sprite/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sprite::BoundsSprite;
using sprite::DialogSprite;
using sprite::FancyContainer;
using sprite::SpriteBase;

namespace {

// A box that counts how often its images are loaded and let go.
class ImageCountingBox : public BoundsSprite {
public:
    ImageCountingBox() : BoundsSprite(0, 0, 10, 10) {}
    // The overrides count and do nothing else, so the tests need no real pictures and can tell one
    // call from two.
    void loadImages() override { ++loads; }
    void unloadImages() override { ++unloads; }
    int loads = 0;
    int unloads = 0;
};

// The children's names in list order, bottom first.
std::string order(FancyContainer* container) {
    // getChildAt adds a reference for the caller, so each child is released once its name is
    // copied. The names are single letters, which lets a whole order be compared as one string
    // such as "abc".
    std::string names;
    for (int i = 0; i < container->getChildCount(); ++i) {
        SpriteBase* child = container->getChildAt(i);
        names += child->getName().getBytes();
        child->release();
    }
    return names;
}

// The caller owns the one reference of the new box and releases it itself, also after adding the
// box to a container.
BoundsSprite* named(const char* name) {
    auto* box = new BoundsSprite(0, 0, 10, 10);
    box->setName(name);
    return box;
}

} // namespace

TEST(FancyContainer, InsertionsPlaceChildrenAndMoveOnesAlreadyThere) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. When act runs, a, b and
        // c are already listed in that order and d is not. The list is read with no tick in
        // between, so placement must take effect at once.
        void (*act)(FancyContainer*, SpriteBase* a, SpriteBase* b, SpriteBase* c, SpriteBase* d);
        const char* expected;
    } cases[] = {
        {"add on top", [](FancyContainer*, SpriteBase*, SpriteBase*, SpriteBase*, SpriteBase*) {},
         "abc"},
        {"add again moves to the top",
         [](FancyContainer* f, SpriteBase* a, SpriteBase*, SpriteBase*, SpriteBase*) { f->add(a); },
         "bca"},
        {"after b",
         [](FancyContainer* f, SpriteBase*, SpriteBase* b, SpriteBase*, SpriteBase* d) {
             f->insertAfter(d, b);
         },
         "abdc"},
        {"after null goes to the bottom",
         [](FancyContainer* f, SpriteBase*, SpriteBase*, SpriteBase*, SpriteBase* d) {
             f->insertAfter(d, nullptr);
         },
         "dabc"},
        {"after a stranger goes to the bottom",
         [](FancyContainer* f, SpriteBase*, SpriteBase*, SpriteBase* c, SpriteBase* d) {
             f->remove(c);
             // The tick makes c a real stranger. Before it, a removed child is still listed and
             // could serve as the anchor.
             f->tick(1, nullptr, nullptr);
             f->insertAfter(d, c);
         },
         "dab"},
        {"a child after itself stays in the list",
         [](FancyContainer* f, SpriteBase*, SpriteBase* b, SpriteBase*, SpriteBase*) {
             // The child leaves its old place first, so it cannot be found as its own anchor and
             // lands at the bottom, like one placed after a stranger.
             f->insertAfter(b, b);
         },
         "bac"},
        {"c moved after a",
         [](FancyContainer* f, SpriteBase* a, SpriteBase*, SpriteBase* c, SpriteBase*) {
             f->insertAfter(c, a);
         },
         "acb"},
    };
    for (const Case& c : cases) {
        FancyContainer* container = new FancyContainer(100, 100, 0);
        SpriteBase* a = named("a");
        SpriteBase* b = named("b");
        SpriteBase* cc = named("c");
        SpriteBase* d = named("d");
        container->add(a);
        container->add(b);
        container->add(cc);
        c.act(container, a, b, cc, d);
        EXPECT_EQ(order(container), c.expected) << c.what;
        for (SpriteBase* s : {a, b, cc, d})
            s->release();
        container->release();
    }
}

TEST(FancyContainer, RemovalHidesAtOnceAndLeavesAtTheEndOfTheNextTick) {
    FancyContainer* container = new FancyContainer(100, 100, 0);
    SpriteBase* a = named("a");
    SpriteBase* b = named("b");
    container->add(a);
    container->add(b);
    // Uses up the changes made by the two adds, so that the repaint reported by the next tick
    // comes from the removal.
    container->tick(1, nullptr, nullptr);
    EXPECT_TRUE(container->remove(a));
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(order(container), "ab") << "still listed until the tick ends";
    EXPECT_TRUE(container->tick(2, nullptr, nullptr)) << "hiding a child repaints";
    EXPECT_EQ(order(container), "b");
    EXPECT_TRUE(container->remove(a)) << "a stranger: nothing changes, still true";

    // remove, then add in the same frame: kept, on top, still hidden.
    container->remove(b);
    // The add cancels the pending removal but does not undo the hiding; whoever wants the child
    // seen again has to show it.
    container->add(b);
    container->tick(3, nullptr, nullptr);
    EXPECT_EQ(order(container), "b");
    EXPECT_FALSE(b->isVisible());
    // An index past either end gives null, so there is nothing to release.
    EXPECT_EQ(container->getChildAt(5), nullptr);
    EXPECT_EQ(container->getChildAt(-1), nullptr);
    a->release();
    b->release();
    container->release();
}

TEST(FancyContainer, ChildrenTickWithTheContainerAndReportChangesOnlyWhenItIsVisible) {
    FancyContainer* container = new FancyContainer(100, 100, 0);
    BoundsSprite* child = named("a");
    container->add(child);
    container->tick(1, nullptr, nullptr);
    // A move of 10 over two frames covers 5 per tick, which is why the child stands at 5 after the
    // next one.
    child->moveTo(10, 0, 2);
    EXPECT_TRUE(container->tick(2, nullptr, nullptr));
    EXPECT_EQ(child->getX(), 5);
    container->setVisible(false);
    container->tick(3, nullptr, nullptr);
    // The hidden tick before this let the first move finish at 10. The way back again takes two
    // ticks, with 5 as the halfway point.
    child->moveTo(0, 0, 2);
    EXPECT_FALSE(container->tick(4, nullptr, nullptr)) << "a hidden container needs no paint";
    EXPECT_EQ(child->getX(), 5) << "but its children still move";
    // The flag keeps the container from ticking its children. Once it is cleared the move goes on
    // from 5 and reaches 0, so the pause costs the child no part of its way.
    container->setChildrenFlag(true);
    container->tick(5, nullptr, nullptr);
    EXPECT_EQ(child->getX(), 5) << "held";
    container->setChildrenFlag(false);
    container->tick(6, nullptr, nullptr);
    EXPECT_EQ(child->getX(), 0);
    child->release();
    container->release();
}

TEST(FancyContainer, WholeContainerFade) {
    struct Case {
        const char* what;
        // Alpha runs from 0 to 128 and changes by step each tick. Out by 20, the seventh tick
        // would take 8 to -12: the fade ends, the container is hidden and alpha goes back to 128,
        // ready for the next showing. Fading in by 40 from 64 gives 104, then 144, which is held
        // at 128.
        int startAlpha, step;
        std::vector<int> alphas; // after each tick
        std::vector<bool> visible;
    } cases[] = {
        {"out by 20",
         128,
         -20,
         {108, 88, 68, 48, 28, 8, 128},
         {true, true, true, true, true, true, false}},
        {"out from 0 starts at full", 0, -64, {64, 128}, {true, false}},
        {"in from full starts at 0", 128, 50, {50, 100, 128, 128}, {true, true, true, true}},
        {"in from half", 64, 40, {104, 128}, {true, true}},
    };
    for (const Case& c : cases) {
        FancyContainer* container = new FancyContainer(10, 10, 0);
        container->setAlpha(c.startAlpha);
        // Hidden on purpose, so that the visibility seen after fade can come only from fade
        // itself.
        container->setVisible(false);
        container->fade(c.step);
        EXPECT_TRUE(container->isVisible()) << c.what << ": a fade shows the container";
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            container->tick(int(i) + 1, nullptr, nullptr);
            EXPECT_EQ(container->getAlpha(), c.alphas[i]) << c.what << ", frame " << i + 1;
            EXPECT_EQ(container->isVisible(), c.visible[i]) << c.what << ", frame " << i + 1;
        }
        EXPECT_FALSE(container->isFading()) << c.what;
        container->release();
    }
    // The same fade again while it runs changes nothing; another step restarts it.
    FancyContainer* container = new FancyContainer(10, 10, 0);
    // A new container has alpha 128, so one tick leaves 108. The second fade(-20) keeps that
    // value, fade(-100) continues from it down to 8, and fade(0) stops the fade.
    container->fade(-20);
    container->tick(1, nullptr, nullptr);
    container->fade(-20);
    EXPECT_EQ(container->getAlpha(), 108);
    container->fade(-100);
    container->tick(2, nullptr, nullptr);
    EXPECT_EQ(container->getAlpha(), 8);
    container->fade(0);
    EXPECT_FALSE(container->isFading());
    container->release();
}

TEST(FancyContainer, ColourGoesToTheChildrenWithTheContainersAlpha) {
    FancyContainer* container = new FancyContainer(10, 10, 0);
    BoundsSprite* child = named("a");
    // The child's own alpha must not turn up in its colour: 100 would show as 0x5A's place holding
    // 0x64.
    child->setAlpha(100);
    container->add(child);
    container->setAlpha(90);
    // The arguments are alpha, red, green and blue, packed from the top byte down: 40, 10, 20, 30
    // is 0x280A141E. For the child the top byte is replaced by the container's alpha, 90 or 0x5A,
    // not by the 40 given here.
    container->setColor(40, 10, 20, 30);
    EXPECT_EQ(container->getColor().value, 0x280A141Eu);
    EXPECT_EQ(child->getColor().value, 0x5A0A141Eu) << "the child takes the container's alpha";
    container->setColor(40, 10, 20, 30);
    EXPECT_EQ(child->getColor().value, 0x5A0A141Eu) << "unchanged colour: nothing passed on";
    child->release();
    container->release();
}

TEST(DialogSprite, ImagesAreLetGoWhileHiddenAndLoadedWhenShownAgain) {
    spritetest::SpriteGlobalsScope globals;
    auto* dialog = static_cast<DialogSprite*>(lang::Class::forName("DialogSprite")->newInstance());
    lang::IntArray* numbers = spritetest::numbers({0, 0, 100, 100, 0, 0});
    ASSERT_TRUE(dialog->init(nullptr, numbers));
    numbers->release();
    EXPECT_FALSE(dialog->isVisible()) << "[5] not 1 hides";
    auto* shown = new ImageCountingBox();
    auto* hiddenChild = new ImageCountingBox();
    hiddenChild->setVisible(false);
    dialog->add(shown);
    dialog->add(hiddenChild);
    // The first tick while hidden lets go the images of all children, including the one that is
    // itself hidden; loading, further down, is limited to visible ones.
    dialog->tick(1, nullptr, nullptr);
    EXPECT_EQ(shown->unloads, 1);
    EXPECT_EQ(hiddenChild->unloads, 1);
    dialog->tick(2, nullptr, nullptr);
    EXPECT_EQ(shown->unloads, 1) << "once per hiding";
    dialog->setVisible(true);
    dialog->tick(3, nullptr, nullptr);
    EXPECT_EQ(shown->loads, 1);
    EXPECT_EQ(hiddenChild->loads, 0) << "only visible children load";
    dialog->tick(4, nullptr, nullptr);
    EXPECT_EQ(shown->loads, 1);

    // A table handed over while the dialog is hidden lets the images go at once.
    dialog->setVisible(false);
    // The count stands at 1 when the table is built and no tick follows, so the second unload
    // cannot come from the per-tick handling. The test drops its own reference to the table after
    // the handover, and lookups must still work.
    util::Hashtable* names = new util::Hashtable();
    names->put("shown", shown);
    dialog->adoptNames(names);
    names->release();
    EXPECT_EQ(shown->unloads, 2);
    EXPECT_EQ(dialog->getSprite("shown"), shown);
    EXPECT_EQ(dialog->getSprite("missing"), nullptr);
    shown->release();
    hiddenChild->release();
    dialog->release();
}

TEST(FancyContainer, PicturesAheadOfTheFirstDrawAreThoseOfWhatItShows) {
    spritetest::SpriteGlobalsScope globals;
    // outer { shown, hidden, inner { innerChild }, closed (hidden) { closedChild } }
    auto* outer = new FancyContainer(100, 100, 0);
    auto* inner = new FancyContainer(50, 50, 0);
    auto* closed = new FancyContainer(50, 50, 0);
    // closedChild itself stays visible, so it is the state of its container that must keep its
    // images from loading.
    closed->setVisible(false);
    auto* shown = new ImageCountingBox();
    auto* hiddenChild = new ImageCountingBox();
    hiddenChild->setVisible(false);
    auto* innerChild = new ImageCountingBox();
    auto* closedChild = new ImageCountingBox();
    outer->add(shown);
    outer->add(hiddenChild);
    outer->add(inner);
    outer->add(closed);
    inner->add(innerChild);
    closed->add(closedChild);

    // No tick has run yet: the call itself goes down through the visible child containers and
    // loads what would be drawn.
    outer->loadShownImages();
    EXPECT_EQ(shown->loads, 1);
    EXPECT_EQ(innerChild->loads, 1) << "children of a shown child container";
    EXPECT_EQ(hiddenChild->loads, 0);
    EXPECT_EQ(closedChild->loads, 0) << "children of a hidden container";

    outer->setVisible(false);
    outer->loadShownImages();
    EXPECT_EQ(shown->loads, 1) << "nothing of a hidden container";

    // Children are released before their containers, which hold references of their own until they
    // go last.
    for (SpriteBase* sprite : std::vector<SpriteBase*>{shown, hiddenChild, innerChild, closedChild,
                                                       inner, closed, outer})
        sprite->release();
}
