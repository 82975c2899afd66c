// A container steps only what moves: a child with nothing to do is left out of the steps until it
// announces motion, and then moves frame for frame as one that was stepped all along.
#include "sprite/BoundsSprite.h"
#include "sprite/ExplosionSpritePSX.h"
#include "sprite/FancyContainer.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/ParticleSpritePSX.h"
#include "sprite/TextSprite.h"
#include "window/Font.h"

#include <gtest/gtest.h>

#include <string>

using sprite::BoundsSprite;
using sprite::FancyContainer;
using sprite::NewFontSprite;
using sprite::NumberSprite;
using sprite::SpriteBase;
using sprite::TextSprite;

namespace {

// A box of a class of its own: its motion is not known to be announced.
class OwnBox : public BoundsSprite {
public:
    OwnBox() : BoundsSprite(0, 0, 10, 10) {}
};

// An outer container holding an inner one that holds the box, and a box alone to compare with
// (by default plain boxes; else two sprites of one class alike).
struct Nest {
    Nest(SpriteBase* nested = new BoundsSprite(0, 0, 10, 10),
         SpriteBase* free = new BoundsSprite(0, 0, 10, 10))
        : box(nested), alone(free) {
        inner->add(box);
        outer->add(inner);
    }
    ~Nest() {
        box->release();
        inner->release();
        outer->release();
        alone->release();
    }
    void step() {
        outer->tick(frame, nullptr, nullptr);
        alone->tick(frame, nullptr, nullptr);
        ++frame;
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i)
            step();
    }
    FancyContainer* outer = new FancyContainer(200, 200, 0);
    FancyContainer* inner = new FancyContainer(100, 100, 0);
    SpriteBase* box;
    SpriteBase* alone;
    int frame = 1;
};

} // namespace

TEST(StillChildren, AnIdleChildIsLeftOutAndAnyStartOfMotionStepsItFrameForFrame) {
    struct Case {
        const char* what;
        void (*start)(SpriteBase*);
    } cases[] = {
        {"a move", [](SpriteBase* s) { s->moveTo(90, 40, 5); }},
        {"a fade", [](SpriteBase* s) { s->fadeTo(0, 4, SpriteBase::HIDE_AT_ZERO); }},
        {"a turn", [](SpriteBase* s) { s->rotateTo(90.0, 3); }},
        {"a scale", [](SpriteBase* s) { s->scaleTo(2.0, 2.0, 4); }},
        {"a jump", [](SpriteBase* s) { s->setLocation(30, 30); }},
        {"a release on a frame", [](SpriteBase* s) {
             s->setHeld(true);
             s->moveTo(50, 60, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Nest nest;
        nest.steps(3);
        // Nothing to do: the box, and the container around it, are left out.
        EXPECT_TRUE(nest.inner->isStill());
        const int lastStepped = nest.box->getLastTickFrame();
        nest.steps(4);
        EXPECT_EQ(nest.box->getLastTickFrame(), lastStepped);
        c.start(nest.box);
        c.start(nest.alone);
        if (nest.box->isHeld()) {
            nest.box->setReleaseFrame(nest.frame + 2);
            nest.alone->setReleaseFrame(nest.frame + 2);
        }
        for (int i = 0; i < 8; ++i) {
            nest.step();
            EXPECT_EQ(nest.box->getX(), nest.alone->getX()) << "frame " << i;
            EXPECT_EQ(nest.box->getY(), nest.alone->getY()) << "frame " << i;
            EXPECT_EQ(nest.box->getAlpha(), nest.alone->getAlpha()) << "frame " << i;
            EXPECT_EQ(nest.box->getRotation(), nest.alone->getRotation()) << "frame " << i;
            EXPECT_EQ(nest.box->getScaleX(), nest.alone->getScaleX()) << "frame " << i;
            EXPECT_EQ(nest.box->isVisible(), nest.alone->isVisible()) << "frame " << i;
        }
    }
}

TEST(StillChildren, WhatIsAddedToAStillContainerOrMayMoveUnannouncedIsStepped) {
    // A moving box put into a container left out.
    {
        Nest nest;
        nest.steps(3);
        ASSERT_TRUE(nest.inner->isStill());
        auto* moving = new BoundsSprite(0, 0, 10, 10);
        moving->moveTo(40, 0, 4);
        nest.inner->add(moving);
        nest.steps(4);
        EXPECT_EQ(moving->getX(), 40);
        moving->release();
    }
    // A box of another class keeps itself and its container in the steps.
    {
        Nest nest;
        auto* own = new OwnBox();
        nest.inner->add(own);
        nest.steps(4);
        EXPECT_FALSE(nest.inner->isStill());
        EXPECT_EQ(own->getLastTickFrame(), nest.frame - 1);
        own->release();
    }
    // A box also put into a second container: the first, which no longer hears of its motion,
    // is not left out.
    {
        Nest nest;
        auto* other = new FancyContainer(50, 50, 0);
        nest.outer->add(other);
        other->add(nest.box);
        nest.steps(4);
        EXPECT_FALSE(nest.inner->isStill());
        other->release();
    }
}

TEST(StillChildren, EachClassThatMovesOfItselfIsSteppedAgainWhenItsOwnMotionStarts) {
    // Each class, made ready to rest (its own motion set up but not running, hidden where its
    // looks would announce the change anyway), then set moving by what only it knows of.
    struct Case {
        const char* what;
        SpriteBase* (*make)();
        void (*start)(SpriteBase*);
        std::string (*looks)(SpriteBase*);
    } cases[] = {
        {"a number counted up", [] { return static_cast<SpriteBase*>(new NumberSprite(0)); },
         [](SpriteBase* s) { static_cast<NumberSprite*>(s)->countTo(5000); },
         [](SpriteBase* s) { return std::to_string(s->isIdle()); }},
        {"a hidden text's caret switched on, taking no room",
         [] {
             auto* font = new window::Font("Arial");
             auto* text = new TextSprite(font, ColorBase(0, 0, 0, 128),
                                         ColorBase(128, 128, 128, 128), false, false);
             font->release();
             text->setText(lang::String("name"));
             text->setVisible(false);
             return static_cast<SpriteBase*>(text);
         },
         [](SpriteBase* s) { static_cast<TextSprite*>(s)->setCaret(true, 0); },
         [](SpriteBase* s) {
             return std::to_string(static_cast<TextSprite*>(s)->isCaretVisible());
         }},
        {"a paused type-on resumed",
         [] {
             auto* text = new NewFontSprite();
             text->setText(lang::String("letter by letter"));
             text->startReveal(10);
             text->setRevealPaused(true);
             return static_cast<SpriteBase*>(text);
         },
         [](SpriteBase* s) { static_cast<NewFontSprite*>(s)->setRevealPaused(false); },
         [](SpriteBase* s) {
             return std::to_string(static_cast<NewFontSprite*>(s)->getRevealCount());
         }},
        {"particles started while shown",
         [] {
             auto* particles = new sprite::ParticleSpritePSX(8);
             particles->setLifetime(0.1, 0.0, 0.0);
             particles->setVisible(true);
             return static_cast<SpriteBase*>(particles);
         },
         [](SpriteBase* s) { static_cast<sprite::ParticleSpritePSX*>(s)->start(); },
         [](SpriteBase* s) {
             auto* particles = static_cast<sprite::ParticleSpritePSX*>(s);
             return std::to_string(particles->isRunning()) + std::to_string(s->isVisible());
         }},
        {"a burst started while shown",
         [] {
             auto* burst = new sprite::ExplosionSpritePSX(8);
             burst->setLifetime(0.1, 0.0, 0.0);
             burst->setVisible(true);
             return static_cast<SpriteBase*>(burst);
         },
         [](SpriteBase* s) { static_cast<sprite::ExplosionSpritePSX*>(s)->start(); },
         [](SpriteBase* s) {
             auto* burst = static_cast<sprite::ExplosionSpritePSX*>(s);
             return std::to_string(burst->isRunning()) + std::to_string(s->isVisible()) +
                    std::to_string(burst->getParticleCount());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Nest nest(c.make(), c.make());
        nest.steps(3);
        ASSERT_TRUE(nest.box->isStill());
        c.start(nest.box);
        c.start(nest.alone);
        for (int i = 0; i < 45; ++i) {
            nest.step();
            ASSERT_EQ(c.looks(nest.box), c.looks(nest.alone)) << "frame " << i;
        }
    }
}

TEST(StillChildren, AnUnseenCaretIsLeftOutAndBlinksOnAsOneSteppedAllAlong) {
    // Left out through and across its blinks, and through a sleep of the stage as well.
    for (int absence : {5, 18, 19, 20, 21, 40, 47}) {
        for (int slept : {0, 13}) {
            SCOPED_TRACE(std::to_string(absence) + " frames left out, " + std::to_string(slept) +
                         " slept");
            Nest nest(new NewFontSprite(), new NewFontSprite());
            auto* field = static_cast<NewFontSprite*>(nest.box);
            auto* alone = static_cast<NewFontSprite*>(nest.alone);
            for (NewFontSprite* text : {field, alone}) {
                text->setText(lang::String("Bo"));
                text->setCaret(true);
                text->setCaretSeen(false);
            }
            nest.steps(2);
            ASSERT_TRUE(field->isStill());
            nest.steps(absence);
            nest.outer->skipIdleFrames(slept);
            for (int i = 0; i < slept; ++i)
                alone->tick(nest.frame++, nullptr, nullptr);
            EXPECT_TRUE(field->isStill());
            field->setCaretSeen(true);
            alone->setCaretSeen(true);
            for (int i = 0; i < 45; ++i) {
                nest.step();
                ASSERT_EQ(field->isCaretVisible(), alone->isCaretVisible()) << "frame " << i;
            }
            EXPECT_FALSE(field->isStill()) << "seen, its blink keeps it in the steps";
        }
    }
}
