// Screen transitions: the cross-fade per frame, phases, bounce, capturing, layer setters, clones
// and takeover.
#include "sprite/TransitionSprite.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/sprite/StageTestSupport.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using stagetest::NotifiedSprite;
using stagetest::RecordingGraphics;

// The caller owns the reference returned and must release it, even after handing the image to a
// layer.
window::ImageWinDX* blankImage(int width, int height) {
    return new window::ImageWinDX(width, height, 1, false);
}

// A transition running (capturing done) with an image in layer 0.
sprite::TransitionSprite* runningTransition(int frames, bool crossFade) {
    // The third name belongs to the middle layer; it is empty here, and layer 0 is the one given
    // an image.
    auto* t = new sprite::TransitionSprite("from", "to", "", frames);
    window::ImageWinDX* image = blankImage(8, 6);
    t->setLayerImage(0, image);
    t->setLayerSource(0, 0, 0, 8, 6);
    image->release();
    t->setCrossFade(crossFade);
    // Restarting comes last, once the layer and the fade mode are in place, so that the first tick
    // made by a test is frame 1 of a complete transition.
    t->restart();
    return t;
}

// The alpha layer 0 is drawn with after each of the frames.
std::vector<int> alphasPerFrame(sprite::TransitionSprite* t, int frames) {
    std::vector<int> alphas;
    // Frames are numbered from 1, so the transition passed in should be freshly restarted. It is
    // left at the last frame, and a caller can go on ticking from there.
    for (int frame = 1; frame <= frames; ++frame) {
        t->tick(frame, nullptr, nullptr);
        // A new recorder for each frame keeps the calls of earlier paints out of the count.
        RecordingGraphics g;
        t->paint(&g);
        std::vector<RecordingGraphics::Call> images = g.of("image");
        // The mark -1 stands for a frame that drew no image or more than one. It can't be mistaken
        // for an alpha, which runs from 0 to 128.
        alphas.push_back(images.size() == 1 ? images[0].alpha : -1);
    }
    return alphas;
}

TEST(TransitionSprite, CrossFadeIsOpaqueToHalfwayThenFallsToZero) {
    sprite::TransitionSprite* t = runningTransition(24, true);
    std::vector<int> alphas = alphasPerFrame(t, 24);
    for (int frame = 1; frame <= 24; ++frame) {
        SCOPED_TRACE(frame);
        // Opaque is 128, and the fade covers the second half only. With 24 frames the half is 12:
        // frame 12 gives 128, frame 18 gives (1 - 6 / 12) * 128 = 64, and frame 24 gives 0.
        int expected = frame <= 12 ? 128 : int(std::lround((1.0 - (frame - 12) / 12.0) * 128));
        EXPECT_EQ(alphas[frame - 1], expected);
    }
    EXPECT_EQ(alphas[23], 0);
    EXPECT_FALSE(t->isFinished());
    // Frame 24 is already invisible but still counts as running; one more tick takes the elapsed
    // count past the duration.
    t->tick(25, nullptr, nullptr);
    EXPECT_TRUE(t->isFinished()) << "the phase ends when elapsed exceeds the duration";
    t->release();
}

TEST(TransitionSprite, ColourBlendingIsOffWhileOpaqueAndLeftOnWhileFading) {
    sprite::TransitionSprite* t = runningTransition(24, true);
    t->tick(1, nullptr, nullptr);
    RecordingGraphics opaque;
    t->paint(&opaque);
    // The recorder lists each switch of colour blending. An opaque paint turns it off for the copy
    // and must turn it on again, or whatever is drawn next would go without it.
    EXPECT_EQ(opaque.blending, std::vector<bool>({false, true}));
    // Frame 18 lies past the halfway frame 12, so the layer is drawn at half strength and needs
    // blending. The paint then makes no switch at all.
    for (int frame = 2; frame <= 18; ++frame)
        t->tick(frame, nullptr, nullptr);
    RecordingGraphics fading;
    t->paint(&fading);
    EXPECT_TRUE(fading.blending.empty());
    t->release();
}

TEST(TransitionSprite, WithoutCrossFadeEveryFrameIsOpaque) {
    sprite::TransitionSprite* t = runningTransition(6, false);
    // Six frames, each at the full 128: without the cross-fade the second half is drawn like the
    // first.
    EXPECT_EQ(alphasPerFrame(t, 6), std::vector<int>(6, 128));
    t->release();
}

// Durations of 0 and 1 would never end or divide by zero: they run as one frame a phase with a
// half duration of at least one frame.
TEST(TransitionSprite, ShortDurationsEndAndFadeWithinRange) {
    for (int duration : {-3, 0, 1, 2}) {
        SCOPED_TRACE(duration);
        sprite::TransitionSprite* t = runningTransition(duration, true);
        int ticks = 0;
        // The limit of 100 turns a transition that never ends into a failed count below instead of
        // a hanging test.
        while (!t->isFinished() && ticks < 100) {
            ++ticks;
            t->tick(ticks, nullptr, nullptr);
            RecordingGraphics g;
            t->paint(&g);
            for (const RecordingGraphics::Call& call : g.of("image")) {
                EXPECT_GE(call.alpha, 0);
                EXPECT_LE(call.alpha, 128);
            }
        }
        // Durations below 1 count as 1, and a phase ends on the tick after its last frame. So -3,
        // 0 and 1 take 2 ticks, and 2 takes 3.
        EXPECT_EQ(ticks, std::max(duration, 1) + 1);
        t->release();
    }
}

TEST(TransitionSprite, BounceRunsTwiceWithOneBounceThenOneEnd) {
    sprite::TransitionSprite* t = runningTransition(4, false);
    auto* listener = new NotifiedSprite();
    t->setListener(listener);
    // In this mode the transition runs forward and then back, so the listener hears of the turn
    // first and of the end only after the second run.
    t->setMode(true);
    int ticks = 0;
    std::vector<int> bouncedAt;
    while (!t->isFinished() && ticks < 100) {
        t->tick(++ticks, nullptr, nullptr);
        // The size of the list doubles as the number of bounces seen so far, so a tick is noted
        // just once for each new bounce.
        if (listener->bounced > int(bouncedAt.size()))
            bouncedAt.push_back(ticks);
    }
    // With a duration of 4 the first run ends on tick 5. The elapsed count then starts again, and
    // the second run ends on tick 10.
    EXPECT_EQ(bouncedAt, std::vector<int>({5}));
    EXPECT_TRUE(t->isReversed());
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(listener->bounced, 1);
    EXPECT_EQ(listener->ended, 1);
    t->tick(++ticks, nullptr, nullptr);
    EXPECT_EQ(listener->ended, 1) << "a finished transition stays quiet";
    t->release();
    listener->release();
}

TEST(TransitionSprite, NothingIsShownOrSteppedWhileCapturing) {
    sprite::TransitionSprite* t = runningTransition(4, false);
    // A current layer of 0 or more means that layer is still waiting for its screen; -1 means
    // capturing is over. The test switches between the two states through this setter alone.
    t->setCurrentLayer(0);
    EXPECT_FALSE(t->isShowing());
    EXPECT_TRUE(t->isControllerRunning());
    RecordingGraphics g;
    t->draw(&g);
    EXPECT_TRUE(g.calls.empty());
    // The tick is answered with true, yet the elapsed count stays at 0, so a transition loses none
    // of its frames while it waits for a capture.
    EXPECT_TRUE(t->tick(1, nullptr, nullptr));
    EXPECT_EQ(t->getElapsed(), 0);
    t->setCurrentLayer(-1);
    EXPECT_TRUE(t->isShowing());
    EXPECT_FALSE(t->isControllerRunning());
    // Showing makes it answer as controlled; it has no controller of its own to reach for.
    EXPECT_TRUE(t->isControlled());
    EXPECT_FALSE(t->controllerDraws());
    // Both ways of drawing are called in turn and exactly one image must come out, otherwise the
    // old screen would be drawn twice in one frame.
    t->drawByController(&g);
    t->draw(&g);
    EXPECT_EQ(g.of("image").size(), 1u);
    t->release();
}

TEST(TransitionSprite, CaptureFillsTheCurrentLayerAndMovesOn) {
    for (bool mask : {false, true}) {
        SCOPED_TRACE(mask);
        auto* t = new sprite::TransitionSprite();
        t->setUsesMask(mask);
        t->setCurrentLayer(0);
        RecordingGraphics g;
        EXPECT_TRUE(t->captureScreen(&g, 0, 0, 40, 30));
        // Filling layer 0 ends the capture here: the current layer goes to -1 at once, with or
        // without a mask.
        EXPECT_EQ(t->getCurrentLayer(), -1);
        const sprite::TransitionImage* from = t->getLayer(0);
        ASSERT_NE(from->image, nullptr);
        EXPECT_EQ(from->image->width, 40);
        EXPECT_TRUE(from->source.equals(util::Rectangle(0, 0, 40, 30)));
        EXPECT_TRUE(from->target.equals(util::Rectangle(0, 0, 40, 30)));
        EXPECT_EQ(t->getWidth(), 40);
        EXPECT_EQ(t->getHeight(), 30);
        // The mask layer never gets an image from the capture. With a mask in use it takes on the
        // captured size, so it has an area to fill; without one its width stays 0.
        const sprite::TransitionImage* maskLayer = t->getLayer(1);
        EXPECT_EQ(maskLayer->image, nullptr);
        EXPECT_EQ(maskLayer->source.width, mask ? 40 : 0);
        t->release();
    }
}

TEST(TransitionSprite, AMaskLayerIsFilledWithTheMaskColour) {
    auto* t = new sprite::TransitionSprite();
    t->setUsesMask(true);
    // The top byte is the alpha: 0x80 is 128, the value the recorded fill is checked for.
    t->setMaskColour(0x80FF0000u);
    t->setCurrentLayer(0);
    RecordingGraphics capture;
    t->captureScreen(&capture, 0, 0, 20, 10);
    t->restart();
    RecordingGraphics g;
    t->paint(&g);
    // Drawing order 2, 1, 0: the mask fill, then the old screen.
    ASSERT_EQ(g.calls.size(), 2u);
    EXPECT_EQ(g.calls[0].what, "fill");
    EXPECT_EQ(g.calls[0].alpha, 0x80);
    EXPECT_EQ(g.calls[1].what, "image");
    // The mask layer is a phase of its own.
    for (int frame = 1; frame <= 25; ++frame)
        t->tick(frame, nullptr, nullptr);
    // The default duration is 24, so tick 25 ends the old screen's phase. The mask layer is next,
    // and the transition goes on instead of finishing.
    EXPECT_EQ(t->getPhase(), 1);
    EXPECT_FALSE(t->isFinished());
    t->release();
}

TEST(TransitionSprite, LayerSettersIgnoreIndicesOutsideTheLayers) {
    auto* t = new sprite::TransitionSprite("a", "c", "b", 10);
    window::ImageWinDX* image = blankImage(2, 2);
    // One below the first layer, one past the last, and one far beyond. Each setter must drop the
    // call, and the getter answers null.
    for (int layer : {-1, 3, 100}) {
        t->setLayerImage(layer, image);
        t->setLayerSource(layer, 1, 2, 3, 4);
        t->setLayerTarget(layer, 1, 2, 3, 4);
        t->setLayerPosition(layer, 5, 6);
        t->setLayerName(layer, "x");
        EXPECT_EQ(t->getLayer(layer), nullptr);
    }
    // The constructor takes the old name, the new name and then the middle one, so "a", "c", "b"
    // ends up as "a", "b", "c" in layer order. Empty records besides the names show that none of
    // the calls above reached a layer.
    const char* names[] = {"a", "b", "c"};
    for (int layer = 0; layer < 3; ++layer) {
        const sprite::TransitionImage* record = t->getLayer(layer);
        EXPECT_EQ(record->image, nullptr);
        EXPECT_TRUE(record->name.equals(names[layer]));
        EXPECT_EQ(record->source.width, 0);
        EXPECT_EQ(record->position.x, 0);
    }
    image->release();
    t->release();
}

TEST(TransitionSprite, TakeOverStartsFromTheSpriteAndACloneKeepsBothPoints) {
    auto* box = new sprite::BoundsSprite(30, 40, 20, 10);
    // The sprite starts hidden so that the check after takeOver() proves the transition makes it
    // visible.
    box->setVisible(false);
    auto* t = new sprite::TransitionSprite();
    t->takeOver(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(t->getTarget(), box);
    const sprite::TransitionImage* from = t->getLayer(0);
    // The source rectangle is in the sprite's own coordinates and starts at 0, 0; where the sprite
    // stands on the screen goes into the two positions.
    EXPECT_TRUE(from->source.equals(util::Rectangle(0, 0, 20, 10)));
    EXPECT_EQ(from->position.x, 30);
    EXPECT_EQ(from->secondPosition.y, 40);
    // Moves the first point alone. The two points now differ, 1, 2 against 30, 40, so a clone that
    // copied one of them into both would be caught.
    t->setLayerPosition(0, 1, 2);

    auto* copy = static_cast<sprite::TransitionSprite*>(t->clone());
    const sprite::TransitionImage* copied = copy->getLayer(0);
    EXPECT_EQ(copied->position.x, 1);
    EXPECT_EQ(copied->position.y, 2);
    EXPECT_EQ(copied->secondPosition.x, 30);
    EXPECT_EQ(copied->secondPosition.y, 40);
    EXPECT_EQ(copy->getDuration(), 24);
    EXPECT_EQ(copy->getCurrentLayer(), -1);
    copy->release();
    t->release();
    box->release();
}

TEST(TransitionSprite, AClonedLayerSharesItsImage) {
    sprite::TransitionSprite* t = runningTransition(5, true);
    window::ImageBase* image = t->getLayer(0)->image;
    auto* copy = static_cast<sprite::TransitionSprite*>(t->clone());
    EXPECT_EQ(copy->getLayer(0)->image, image);
    // The original goes first on purpose. The image has to survive it, as the clone still draws
    // from the same object and not from a copy of its pixels.
    t->release();
    EXPECT_EQ(copy->getLayer(0)->image->width, 8) << "the copy holds a reference of its own";
    copy->release();
}

TEST(TransitionSprite, BothTransitionsAreCreatedByName) {
    // Sets up the sprite globals for the length of the test, before the classes are looked up by
    // name.
    spritetest::SpriteGlobalsScope globals;
    for (const char* name : {"TransitionSprite", "TransitionMask"}) {
        SCOPED_TRACE(name);
        lang::Class* type = lang::Class::forName(name);
        ASSERT_NE(type, nullptr);
        lang::Object* made = type->newInstance();
        EXPECT_STREQ(made->getClassName(), name);
        EXPECT_TRUE(made->isInstanceOf("TransitionSprite"));
        EXPECT_TRUE(made->isInstanceOf("SpriteBase"));
        // The cast relies on the check above that the object is a TransitionSprite, which holds
        // for TransitionMask as well. Both start with the default duration of 24.
        EXPECT_EQ(static_cast<sprite::TransitionSprite*>(made)->getDuration(), 24);
        made->release();
    }
}

} // namespace
