// Mask transitions: the scale per frame and its floor, the mask's inversion, the drawing through
// the mask, pieces and clones.
#include "sprite/TransitionMask.h"
#include "tests/sprite/StageTestSupport.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stagetest::RecordingGraphics;

// A mask transition with one piece (its image missing: it still draws as the piece's call) and
// an old screen in layer 0, running from its first frame.
sprite::TransitionMask* runningMask(float from, float to, int frames) {
    // The caller owns the returned mask and releases it. Range and layer are set before restart(),
    // and callers read the starting scale straight afterwards, with no tick in between.
    auto* mask = new sprite::TransitionMask("from", "to", frames);
    mask->addPiece("+no such mask item");
    mask->setScaleRange(from, to);
    auto* screen = new window::ImageWinDX(16, 12, 1, false);
    mask->setLayerImage(0, screen);
    mask->setLayerSource(0, 0, 0, 16, 12);
    // Drops the reference taken at creation; the layer goes on drawing the image in later paints,
    // so the mask must hold one of its own.
    screen->release();
    mask->restart();
    return mask;
}

struct ScaleCase {
    const char* name;
    float from, to;
    int frames;
    // Expected argument of the inversion call: true in the rows whose range shrinks, false in the
    // one that grows.
    bool inverted;
    // Frames must be in ascending order, because the loop below can only tick forward. Frame 0
    // means straight after restart(), before any tick.
    std::vector<std::pair<int, double>> scaleAfter; // (frame, scale)
};

TEST(TransitionMask, ScalesEveryFrameWithinItsRange) {
    // The scale is linear in the frame: from + (to - from) * frame / frames. Growing at frame 1
    // gives 0.125 + 3.975 / 20 = 0.32375, and at frame 10 it gives 2.1125. The last row would
    // reach 0 at frame 1 and -1 at frame 2, so the floor of 0.01 shows at each frame checked.
    const ScaleCase cases[] = {
        {"growing", 0.125f, 4.1f, 20, false, {{0, 0.125}, {1, 0.32375}, {10, 2.1125}, {20, 4.1}}},
        {"shrinking", 4.1f, 0.125f, 20, true, {{0, 4.1}, {1, 3.90125}, {20, 0.125}}},
        // Never below 0.01, however far the range reaches.
        {"shrinking past zero", 1.0f, -3.0f, 4, true, {{1, 0.01}, {2, 0.01}, {4, 0.01}}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        sprite::TransitionMask* mask = runningMask(c.from, c.to, c.frames);
        int frame = 0;
        for (const auto& [when, scale] : c.scaleAfter) {
            // Each frame in between is ticked too, with its own number, so the mask sees an
            // unbroken run of frames as it would when playing.
            while (frame < when)
                mask->tick(++frame, nullptr, nullptr);
            EXPECT_NEAR(mask->getScale(), scale, 1e-4) << "after frame " << when;
            RecordingGraphics g;
            mask->paint(&g);
            std::vector<RecordingGraphics::Call> inverted = g.of("inverted");
            ASSERT_EQ(inverted.size(), 1u);
            EXPECT_EQ(inverted[0].flag, c.inverted);
            // The order matters for the two checks below: entry 0 is the piece, which takes the
            // current scale, and entry 1 is the old screen, which stays at its own size. Scaling
            // the mask must never resize the picture seen through it.
            std::vector<RecordingGraphics::Call> images = g.of("image");
            ASSERT_EQ(images.size(), 2u) << "the piece into the mask, then the old screen";
            EXPECT_NEAR(images[0].scale, scale, 1e-4);
            EXPECT_EQ(images[1].scale, 1.0);
        }
        mask->release();
    }
}

TEST(TransitionMask, DrawsTheOldScreenThroughTheMask) {
    sprite::TransitionMask* mask = runningMask(0.125f, 4.1f, 20);
    RecordingGraphics g;
    mask->paint(&g);
    std::vector<std::string> order;
    // One call, useMask, both opens the mask for writing (flag true) and switches to drawing
    // through it (flag false). The flag is spelled out here so that a swap of the two steps would
    // show in the list.
    for (const RecordingGraphics::Call& call : g.calls)
        order.push_back(call.what == "useMask" ? (call.flag ? "write" : "use") : call.what);
    // The inversion is set before the piece is written, and the old screen comes after the switch
    // to "use". Drawn any earlier, the screen would go into the mask instead of through it.
    EXPECT_EQ(order, (std::vector<std::string>{"beginMask", "inverted", "write", "image", "use",
                                               "image", "endMask"}));
    mask->release();
}

TEST(TransitionMask, PiecesAreCentredAndUnknownIndicesIgnored) {
    auto* mask = new sprite::TransitionMask("from", "to", 20);
    int index = mask->addPiece("+no such mask item");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(mask->addPiece("+another"), 1);
    mask->setPieceCenter(0, 400, 300);
    // With two pieces the valid indices are 0 and 1. Both 5 and -1 must be dropped without
    // touching piece 0, whose centre is checked below.
    mask->setPieceCenter(5, 1, 1);
    mask->setPieceCenter(-1, 1, 1);
    const sprite::TransitionImage* piece = mask->getPiece(0);
    // A piece's size is its image's: a missing item gives an empty one, centred on the point.
    EXPECT_EQ(piece->position.x, 400 - piece->source.width / 2);
    EXPECT_EQ(piece->position.y, 300 - piece->source.height / 2);
    EXPECT_TRUE(piece->name.equals("+no such mask item"));
    EXPECT_EQ(mask->getPiece(2), nullptr);
    mask->release();
}

TEST(TransitionMask, ACloneCopiesPiecesAndRange) {
    // A shrinking range makes the copied start, 4.1, easy to tell from its end of 0.125 when the
    // clone's scale is read.
    sprite::TransitionMask* mask = runningMask(4.1f, 0.125f, 20);
    mask->setPieceCenter(0, 50, 60);
    auto* copy = static_cast<sprite::TransitionMask*>(mask->clone());
    EXPECT_STREQ(copy->getClassName(), "TransitionMask");
    ASSERT_EQ(copy->getPieceCount(), 1);
    EXPECT_EQ(copy->getPiece(0)->image, mask->getPiece(0)->image);
    EXPECT_EQ(copy->getPiece(0)->position.x, mask->getPiece(0)->position.x);
    EXPECT_EQ(copy->getDuration(), 20);
    // The clone is restarted before its scale is read, so the value checked is the start of the
    // copied range and not a state left over from the original.
    copy->restart();
    EXPECT_FLOAT_EQ(copy->getScale(), 4.1f);
    copy->release();
    mask->release();
}

TEST(TransitionMask, OnlyTheOldScreenLayerRunsAndThenItEnds) {
    sprite::TransitionMask* mask = runningMask(0.125f, 4.1f, 20);
    auto* listener = new stagetest::NotifiedSprite();
    mask->setListener(listener);
    for (int frame = 1; frame <= 20; ++frame)
        mask->tick(frame, nullptr, nullptr);
    EXPECT_FALSE(mask->isFinished());
    // A phase ends when the elapsed frames exceed the duration, so frame 20 still belongs to the
    // transition and frame 21 ends it. The other layers have no image here and add no phase of
    // their own.
    mask->tick(21, nullptr, nullptr);
    EXPECT_TRUE(mask->isFinished());
    EXPECT_EQ(listener->ended, 1);
    EXPECT_EQ(listener->bounced, 0);
    mask->release();
    listener->release();
}

} // namespace
