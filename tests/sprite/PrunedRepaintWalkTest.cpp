// The repaint walk passes over still sprites that nothing marked since the last paint: every way
// of changing what a sprite shows must mark it and the containers around it, or the walk misses
// the change. After each such change the walk finds the very damage a walk of the whole tree
// finds, paint after paint.
#include "sprite/BoundsSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/RepaintRegion.h"
#include "tests/support/RepaintDamage.h"

#include <gtest/gtest.h>

#include <string>

using sprite::BoundsSprite;
using sprite::FancyContainer;
using sprite::RepaintBox;
using sprite::RepaintRegion;
using sprite::SpriteBase;

namespace {

// A stage of an outer container holding an inner one at (40, 30) with two boxes in it.
struct Stage {
    Stage() {
        inner->setLocation(40, 30);
        neighbour->setLocation(50, 50);
        inner->add(box);
        inner->add(neighbour);
        outer->add(inner);
    }
    ~Stage() {
        sprite::strayRepaints().clear(); // what the removals left
        box->release();
        neighbour->release();
        inner->release();
        outer->release();
    }
    void step() { outer->tick(frame++, nullptr, nullptr); }
    // The damage of a paint: as a walk of the whole tree finds it (nothing noted), or as the
    // paint's own walk finds it.
    std::string damage(bool whole) {
        RepaintRegion found;
        const RepaintBox screen{0, 0, 300, 300};
        if (whole) {
            sprite::WholeRepaintWalkScope everySprite;
            outer->noteRepaint(sprite::StageMapping(), screen, &found);
        } else {
            outer->noteRepaint(sprite::StageMapping(), screen, &found);
        }
        return test_support::describeDamage(found);
    }
    // Stepped and painted until nothing moves: the boxes and the inner container are still.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            step();
            damage(false);
        }
    }

    FancyContainer* outer = new FancyContainer(300, 300, 0);
    FancyContainer* inner = new FancyContainer(100, 100, 0);
    BoundsSprite* box = new BoundsSprite(10, 10, 20, 20);
    BoundsSprite* neighbour = new BoundsSprite(0, 0, 20, 20);
    int frame = 1;
};

} // namespace

TEST(PrunedRepaintWalk, EveryChangeOfAStillSpriteOrItsContainerIsFoundAsAWholeWalkFindsIt) {
    struct Case {
        const char* what;
        void (*change)(Stage&);
    } cases[] = {
        {"a jump", [](Stage& s) { s.box->setLocation(5, 60); }},
        {"a move", [](Stage& s) { s.box->moveTo(70, 5, 3); }},
        {"hidden", [](Stage& s) { s.box->setVisible(false); }},
        {"a fade", [](Stage& s) { s.box->fadeTo(0, 2, SpriteBase::HIDE_AT_ZERO); }},
        {"a colour", [](Stage& s) { s.box->setColor(128, 20, 90, 10); }},
        {"an alpha", [](Stage& s) { s.box->setAlpha(60); }},
        {"a clip",
         [](Stage& s) {
             const util::Rectangle clip(12, 12, 5, 5);
             s.box->setClip(&clip);
         }},
        {"a mirror", [](Stage& s) { s.box->setFlip(SpriteBase::FLIP_VERTICAL); }},
        {"a scale", [](Stage& s) { s.box->setScale(1.5, 0.5); }},
        {"a turn", [](Stage& s) { s.box->rotate(30.0); }},
        {"a new size", [](Stage& s) { s.box->setSize(40, 8); }},
        {"the dirty mark", [](Stage& s) { s.box->setDirty(); }},
        {"a repaint mark", [](Stage& s) { s.box->markRepaint(); }},
        {"raised in the drawing order", [](Stage& s) { s.inner->add(s.box); }},
        {"taken out", [](Stage& s) { s.inner->remove(s.box); }},
        {"a child added",
         [](Stage& s) {
             auto* added = new BoundsSprite(60, 60, 10, 10);
             s.inner->add(added);
             added->release();
         }},
        {"the container moved", [](Stage& s) { s.inner->setLocation(90, 20); }},
        {"the container turned", [](Stage& s) { s.inner->rotate(90.0); }},
        {"the container shrunk", [](Stage& s) { s.inner->setSize(25, 25); }},
        {"the container hidden", [](Stage& s) { s.inner->setVisible(false); }},
        {"the container faded", [](Stage& s) { s.inner->fade(-64); }},
        {"the container recoloured", [](Stage& s) { s.inner->setColor(128, 10, 10, 10); }},
        {"the container filled", [](Stage& s) { s.inner->setBackground(true, 0xFF203040u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        stage.settle();
        // Passed over unless the change reaches it.
        ASSERT_TRUE(stage.box->isStill() && stage.inner->isStill());
        ASSERT_FALSE(stage.box->isRepaintMarked() || stage.inner->isRepaintMarked());
        c.change(stage);
        // Changed between two steps, and what the steps make of it, paint after paint.
        bool shown = false;
        for (int paint = 0; paint < 4; ++paint) {
            const std::string whole = stage.damage(true);
            EXPECT_EQ(stage.damage(false), whole) << "paint " << paint;
            shown = shown || whole != "nothing";
            stage.step();
        }
        EXPECT_TRUE(shown);
    }
}

TEST(PrunedRepaintWalk, AChildInTwoContainersIsFoundWhereverEachDrawsIt) {
    struct Case {
        const char* what;
        bool hidden; // the second container, as the box goes into it
        void (*then)(Stage&, FancyContainer*);
    } cases[] = {
        {"both shown", false, [](Stage&, FancyContainer*) {}},
        {"the second hidden", false,
         [](Stage&, FancyContainer* second) { second->setVisible(false); }},
        {"the first hidden", false, [](Stage& s, FancyContainer*) { s.inner->setVisible(false); }},
        {"into a hidden one", true, [](Stage&, FancyContainer*) {}},
        {"into a hidden one, then out of the first", true,
         [](Stage& s, FancyContainer*) { s.inner->remove(s.box); }},
        {"into a hidden one, then it shows", true,
         [](Stage&, FancyContainer* second) { second->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box is stepped by the second container and drawn by both, each in its own place.
        Stage stage;
        auto* second = new FancyContainer(100, 100, 0);
        second->setLocation(150, 150);
        second->setVisible(!c.hidden);
        stage.outer->add(second);
        stage.settle();
        second->add(stage.box);
        for (int paint = 0; paint < 8; ++paint) {
            if (paint == 3)
                c.then(stage, second);
            const std::string whole = stage.damage(true);
            EXPECT_EQ(stage.damage(false), whole) << "paint " << paint;
            stage.step();
        }
        second->release();
    }
}
