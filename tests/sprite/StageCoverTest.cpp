// What a paint may leave out: a picture that covers the stage opaquely hides every sprite under
// it. A sprite only counts as covering when it is sure to paint every pixel of the area.
#include "sprite/FancyContainer.h"
#include "sprite/ImageSprite.h"
#include "tests/sprite/StageTestSupport.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using sprite::FancyContainer;
using sprite::ImageSprite;

// A picture filled with one ARGB colour, its pixels stored row after row without gaps. The caller
// holds the reference and releases it.
window::ImageWinDX* picture(int w, int h, uint32_t colour) {
    auto* image = new window::ImageWinDX(w, h, 1, false);
    uint32_t* pixels = image->getPixels();
    for (int i = 0; i < w * h; ++i)
        pixels[i] = colour;
    image->changed = 1;
    return image;
}

// The sprite is the caller's to release, and so is the picture still: each test releases both,
// sprites first.
ImageSprite* spriteOf(window::ImageBase* image, int left, int top) {
    auto* s = new ImageSprite();
    s->setImage(image);
    s->setLocation(left, top);
    return s;
}

// The same size as the 100 x 100 pictures, so one of them at (0, 0) fits with nothing to spare.
const util::Rectangle screen(0, 0, 100, 100);

TEST(StageCover, APictureCoversOnlyWhenSureToPaintEveryPixel) {
    window::ImageWinDX* opaque = picture(100, 100, 0xFF204060u);
    // At (-10, -10) this spans -10 to 109 both ways, ten pixels past each edge, so in the faded
    // case size cannot be the reason for a no.
    window::ImageWinDX* larger = picture(120, 120, 0xFF204060u);
    window::ImageWinDX* holed = picture(100, 100, 0xFF204060u);
    // Row 55, column 70: index 5570. Alpha 0xFE is a single step below opaque, and one such pixel
    // is enough for a no.
    holed->getPixels()[55 * 100 + 70] = 0xFE204060u;
    struct Case {
        const char* what;
        window::ImageBase* image;
        int left, top;
        std::function<void(ImageSprite*)> change;
        bool covers;
    };
    // A no is allowed for a sprite that would in fact fill the area, as the scaled one does at 150
    // x 150: it only costs a needless paint, while a wrong yes would leave out sprites that show.
    const Case cases[] = {
        {"exactly the stage", opaque, 0, 0, nullptr, true},
        {"past every edge", larger, -10, -10, nullptr, true},
        {"one column short", opaque, 1, 0, nullptr, false},
        {"one pixel not quite opaque", holed, 0, 0, nullptr, false},
        {"hidden", opaque, 0, 0, [](ImageSprite* s) { s->setVisible(false); }, false},
        {"faded", larger, -10, -10, [](ImageSprite* s) { s->setAlpha(100); }, false},
        {"turned", larger, -10, -10, [](ImageSprite* s) { s->rotate(90); }, false},
        {"scaled", opaque, 0, 0, [](ImageSprite* s) { s->setScale(1.5, 1.5); }, false},
        {"clipped", opaque, 0, 0,
         [](ImageSprite* s) {
             util::Rectangle half(0, 0, 100, 50);
             s->setClip(&half);
         },
         false},
        {"a part of the picture", larger, 0, 0,
         [](ImageSprite* s) {
             // The part is 100 x 100, so at (0, 0) it fits the stage exactly: the part's size
             // counts, not the picture's 120 x 120.
             util::Rectangle part(10, 10, 100, 100);
             s->setSourceRect(&part);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageSprite* s = spriteOf(c.image, c.left, c.top);
        // A case without a change holds an empty function, and calling that would throw.
        if (c.change)
            c.change(s);
        EXPECT_EQ(s->coversOpaquely(screen), c.covers);
        s->release();
    }
    // The answer follows a new picture, even one that takes an old one's place.
    ImageSprite* s = spriteOf(opaque, 0, 0);
    // Asked before the swap as well, so that an answer remembered from the first picture would
    // show as a wrong yes below.
    EXPECT_TRUE(s->coversOpaquely(screen));
    s->setImage(holed);
    EXPECT_FALSE(s->coversOpaquely(screen));
    s->release();
    for (auto* image : {opaque, larger, holed})
        image->release();
}

TEST(StageCover, AContainerCoversThroughAChildInItsOwnSpace) {
    window::ImageWinDX* opaque = picture(100, 100, 0xFF000000u);
    auto* container = new FancyContainer(200, 200, 0);
    container->setLocation(-50, -50); // the stage is the container's middle
    // In stage terms the child starts at 50 - 50 = 0 and fits exactly.
    ImageSprite* back = spriteOf(opaque, 50, 50);
    container->add(back);
    EXPECT_TRUE(container->coversOpaquely(screen));
    // Now it starts at 40 - 50 = -10 and ends at 89, leaving columns 90 to 99 bare.
    back->setLocation(40, 50);
    EXPECT_FALSE(container->coversOpaquely(screen)) << "the child sits off the stage";
    // Back in place first, so that the fade alone can turn the answer to no.
    back->setLocation(50, 50);
    container->fade(-8);
    EXPECT_FALSE(container->coversOpaquely(screen)) << "fading out";
    container->fade(8);
    container->commitTargets();
    back->setVisible(false);
    EXPECT_FALSE(container->coversOpaquely(screen));
    back->release();
    container->release();
    opaque->release();
}

TEST(StageCover, APaintStartsAtTheTopmostCover) {
    window::ImageWinDX* opaque = picture(100, 100, 0xFF000000u);
    window::ImageWinDX* small = picture(10, 10, 0xFF000000u);
    auto* canvas = new stagetest::RecordingCanvas();
    canvas->getBoundsRef() = util::Rectangle(0, 0, 100, 100);
    ImageSprite* table = spriteOf(opaque, 0, 0);
    ImageSprite* menu = spriteOf(opaque, 0, 0);
    ImageSprite* badge = spriteOf(small, 5, 5);
    // Added bottom to top, they take indexes 0, 1 and 2. The badge is opaque but only 10 x 10, so
    // it never counts as the cover.
    canvas->addSprite("table", table, -1);
    canvas->addSprite("menu", menu, -1);
    canvas->addSprite("badge", badge, -1);
    EXPECT_EQ(canvas->firstUncoveredSprite(), 1) << "the table is hidden by the menu";
    menu->setVisible(false);
    EXPECT_EQ(canvas->firstUncoveredSprite(), 0);
    table->setAlpha(64);
    // The same 0 for another reason: nothing covers any more, so the paint starts from the bottom.
    EXPECT_EQ(canvas->firstUncoveredSprite(), 0);
    // The list's type is spelled out because the pointers are of different classes and a plain
    // braced list would not compile.
    for (auto* o : std::initializer_list<lang::Object*>{table, menu, badge, canvas, opaque, small})
        o->release();
}

} // namespace
