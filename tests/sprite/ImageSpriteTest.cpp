// sprite::ImageSprite: the image and source keep the anchor point, description entries with none,
// one and two images, the pixel-exact hit test through rotation, scale and mirroring, images
// without pixels, and the edge search; creation under the name "Sprite".
#include "sprite/ImageSprite.h"
#include "lang/ObjectArray.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <vector>

using sprite::ImageSprite;

namespace {

// w x h pixels made by colourAt(x, y).
template <typename F> window::ImageWinDX* picture(int w, int h, F colourAt) {
    // The caller owns the returned image and must release it. Pixels are stored row after row
    // without padding, so (x, y) is at y * w + x: in a 20-wide image (5, 2) is index 45.
    auto* image = new window::ImageWinDX(w, h, 1, false);
    uint32_t* pixels = image->getPixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[y * w + x] = colourAt(x, y);
    // The loop wrote through the raw pointer, so the flag is set by hand once the pixels are
    // complete.
    image->changed = 1;
    return image;
}

// 20 x 10: the left half opaque, the right half transparent.
window::ImageWinDX* leftHalf() {
    // Both halves hold the same red and differ only in the top byte, the alpha, so a hit test can
    // tell them apart by opacity alone.
    return picture(20, 10, [](int x, int) { return x < 10 ? 0xFFFF0000u : 0x00FF0000u; });
}

// The caller must release the sprite, and still has its own reference to the image to release as
// well.
ImageSprite* spriteOf(window::ImageBase* image, int left, int top) {
    auto* s = new ImageSprite();
    s->setImage(image);
    s->setLocation(left, top);
    return s;
}

} // namespace

TEST(ImageSprite, ImageAndSourceKeepTheAnchorPoint) {
    window::ImageWinDX* wide = picture(20, 10, [](int, int) { return 0xFFFFFFFFu; });
    window::ImageWinDX* tall = picture(6, 30, [](int, int) { return 0xFFFFFFFFu; });
    // No anchor is set here, so this covers the default: the top-left corner stays at (50, 60)
    // while the size goes from 20 x 10 to 6 x 30.
    ImageSprite* topLeft = spriteOf(wide, 50, 60);
    topLeft->setImage(tall);
    EXPECT_EQ(topLeft->getX(), 50);
    EXPECT_EQ(topLeft->getY(), 60);
    EXPECT_TRUE(topLeft->getBounds()->equals(util::Rectangle(50, 60, 6, 30)));

    ImageSprite* centred = spriteOf(wide, 50, 60); // centre (60, 65)
    centred->setAnchor(sprite::SpriteBase::ANCHOR_CENTRE);
    // Keeping the centre means moving the corner: 6 x 30 around (60, 65) starts at (57, 50).
    centred->setImage(tall);
    EXPECT_EQ(centred->getCentreX(), 60);
    EXPECT_EQ(centred->getCentreY(), 65);
    util::Rectangle part(2, 3, 4, 5);
    centred->setSourceRect(&part);
    EXPECT_EQ(centred->getWidth(), 4);
    EXPECT_EQ(centred->getCentreX(), 60);

    centred->setImage(nullptr);
    EXPECT_EQ(centred->getWidth(), 0);
    EXPECT_FALSE(centred->isShowing());
    // One release for each object made with new above.
    for (auto* o : std::initializer_list<lang::Object*>{wide, tall, topLeft, centred})
        o->release();
}

TEST(ImageSprite, DescriptionEntriesWithNoneOneOrTwoImages) {
    spritetest::SpriteGlobalsScope globals;
    EXPECT_EQ(lang::Class::forName("ImageSprite"), nullptr) << "registered as \"Sprite\" only";
    // The lookup uses the registered name, while an instance reports "ImageSprite" as its class
    // name, as checked in the loop.
    lang::Class* spriteClass = lang::Class::forName("Sprite");
    ASSERT_NE(spriteClass, nullptr);
    // Opaque everywhere, so a transparent pixel in the result can only come from the mask.
    window::ImageWinDX* base = picture(8, 4, [](int, int) { return 0xFF336699u; });
    // Black in the mask is opaque, white transparent.
    window::ImageWinDX* mask =
        picture(8, 4, [](int x, int) { return x < 4 ? 0xFF000000u : 0xFFFFFFFFu; });
    struct Case {
        int imageCount;
        // The braces in the table initialise this member directly, so the numbers behind it live
        // as long as cases. Copying the list would not copy the numbers.
        std::initializer_list<int> numbers;
        bool accepted;
        bool showing;
    } cases[] = {
        {0, {3, 4}, true, false},
        {1, {3, 4}, true, true},
        {2, {3, 4, 99}, true, true},
        {1, {3}, false, false},
    };
    // The rows show that a position needs two numbers, so {3} is refused even with an image, and
    // that having no image is accepted but leaves nothing to show.
    for (const Case& c : cases) {
        lang::Object* made = spriteClass->newInstance();
        EXPECT_STREQ(made->getClassName(), "ImageSprite");
        auto* s = static_cast<ImageSprite*>(made);
        lang::ObjectArray images(c.imageCount);
        // The array has exactly imageCount slots, so a slot is filled only if it exists.
        if (c.imageCount > 0)
            images.data[0] = base;
        if (c.imageCount > 1)
            images.data[1] = mask;
        lang::IntArray* numbers = spritetest::numbers(c.numbers);
        EXPECT_EQ(s->init(&images, numbers), c.accepted) << c.imageCount;
        // Released before the position is checked, so the checks read what the sprite itself kept.
        numbers->release();
        EXPECT_EQ(s->isShowing(), c.showing) << c.imageCount;
        if (c.accepted && c.showing) {
            EXPECT_EQ(s->getX(), 3);
            EXPECT_EQ(s->getY(), 4);
        }
        if (c.imageCount == 2) {
            ASSERT_NE(s->getImage(), base) << "a masked copy";
            // Pixels 1 and 6 lie in the first row, on either side of the mask's border at x = 4:
            // black keeps the alpha at FF, white makes it 00.
            EXPECT_EQ(s->getImage()->getPixels()[1] >> 24, 0xFFu);
            EXPECT_EQ(s->getImage()->getPixels()[6] >> 24, 0x00u);
            EXPECT_EQ(base->getPixels()[6] >> 24, 0xFFu) << "the original is untouched";
        }
        s->release();
    }
    base->release();
    mask->release();
}

TEST(ImageSprite, PixelHitTestThroughTheTransform) {
    window::ImageWinDX* image = leftHalf();
    // Points are in screen coordinates and the sprite turns and scales about its centre. For the
    // quarter turn, (108, 97) is (-2, -8) from the centre; turned back that is (-8, 2), image
    // pixel (2, 7), in the opaque half. Doubled, the sprite covers x from 90 to 129, so (91, 96)
    // hits although it lies outside the unscaled rectangle.
    struct Case {
        const char* what;
        double scale, degrees;
        int flip;
        std::vector<std::pair<int, int>> opaque, clear;
    } cases[] = {
        // The sprite's top-left corner is (100, 100), its centre (110, 105).
        {"plain", 1, 0, 0, {{100, 100}, {109, 109}}, {{110, 100}, {119, 109}, {99, 100}}},
        {"mirrored", 1, 0, 1, {{111, 100}, {119, 109}}, {{100, 100}, {108, 105}}},
        {"upside down", 1, 0, 2, {{100, 101}, {109, 109}}, {{115, 105}}},
        {"half turn", 1, 180, 0, {{112, 102}, {118, 108}}, {{102, 102}, {108, 108}}},
        {"quarter turn", 1, 90, 0, {{108, 97}, {112, 103}}, {{108, 107}, {112, 113}}},
        {"doubled", 2, 0, 0, {{91, 96}, {108, 113}}, {{112, 96}, {129, 113}}},
    };
    for (const Case& c : cases) {
        // A new sprite for each row keeps one row's flip, scale and rotation out of the next; only
        // the image is shared.
        ImageSprite* s = spriteOf(image, 100, 100);
        s->setFlip(c.flip);
        s->setScale(c.scale, c.scale);
        s->rotate(c.degrees);
        for (auto [x, y] : c.opaque)
            EXPECT_TRUE(s->containsOpaque(x, y, 1)) << c.what << " at " << x << "," << y;
        for (auto [x, y] : c.clear)
            EXPECT_FALSE(s->containsOpaque(x, y, 1)) << c.what << " at " << x << "," << y;
        // Tested by bounds, the pixels no longer count.
        s->setBoundsHitTest(true);
        // Compared with contains() and not with true, because the plain row also lists (99, 100),
        // which is outside the bounds.
        for (auto [x, y] : c.clear)
            EXPECT_EQ(s->containsOpaque(x, y, 1), s->contains(x, y)) << c.what << ": by bounds";
        s->release();
    }
    image->release();
}

TEST(ImageSprite, ImagesWithoutPixelsAndPointsOutsideTheImageAreMisses) {
    // A missing archive item: no pixels at all, but a source rectangle that says otherwise.
    auto* missing = new window::ImageWinDX(lang::String("+no such item"));
    ImageSprite* s = spriteOf(missing, 0, 0);
    util::Rectangle area(0, 0, 10, 10);
    s->setSourceRect(&area);
    EXPECT_FALSE(s->containsOpaque(5, 5, 1));
    EXPECT_TRUE(s->contains(5, 5)) << "the bounds still count";
    int x = 5, y = 0;
    EXPECT_FALSE(s->findEdge(&x, &y, 'T', 1));
    s->release();
    missing->release();

    // A source rectangle reaching past the image.
    window::ImageWinDX* image = leftHalf();
    // The image is 20 x 10, so (5, 30) and (30, 5) are inside the sprite but off the image.
    // Unchecked, (5, 30) would be index 605 of 200 pixels.
    ImageSprite* wide = spriteOf(image, 0, 0);
    util::Rectangle past(0, 0, 40, 40);
    wide->setSourceRect(&past);
    EXPECT_TRUE(wide->containsOpaque(5, 5, 1));
    EXPECT_FALSE(wide->containsOpaque(5, 30, 1));
    EXPECT_FALSE(wide->containsOpaque(30, 5, 1));
    wide->release();
    image->release();
}

TEST(ImageSprite, FindEdgeFromEachSide) {
    // Opaque block: columns 2 to 7, rows 3 to 6 of a 10 x 10 image; the sprite's corner at (20,
    // 30).
    window::ImageWinDX* image = picture(10, 10, [](int x, int y) {
        return x >= 2 && x <= 7 && y >= 3 && y <= 6 ? 0xFF00FF00u : 0u;
    });
    ImageSprite* s = spriteOf(image, 20, 30);
    // T and B search the column of x, L and R the row of y; the other coordinate is replaced by
    // the edge found. Column 24 is image column 4, opaque in rows 3 to 6, giving 33 and 36. On a
    // miss or an unknown side both coordinates stay as passed, even for 'X' on an opaque pixel.
    struct Case {
        char side;
        int x, y;
        bool found;
        int foundX, foundY;
    } cases[] = {
        {'T', 24, 0, true, 24, 33},   {'B', 24, 0, true, 24, 36}, {'L', 0, 34, true, 22, 34},
        {'R', 0, 34, true, 27, 34},   {'T', 20, 0, false, 20, 0}, {'L', 0, 31, false, 0, 31},
        {'X', 24, 34, false, 24, 34},
    };
    for (const Case& c : cases) {
        // Working copies, because findEdge writes its answer through the pointers.
        int x = c.x, y = c.y;
        EXPECT_EQ(s->findEdge(&x, &y, c.side, 1), c.found) << c.side;
        EXPECT_EQ(x, c.foundX) << c.side;
        EXPECT_EQ(y, c.foundY) << c.side;
    }
    // A sprite that never had an image has no edge to find.
    ImageSprite* empty = new ImageSprite();
    int x = 0, y = 0;
    EXPECT_FALSE(empty->findEdge(&x, &y, 'T', 1));
    empty->release();
    s->release();
    image->release();
}

TEST(ImageSprite, UnloadAndLoadFollowTheContainerAndTheFlags) {
    window::ImageWinDX* image = leftHalf();
    ImageSprite* s = spriteOf(image, 0, 0);
    s->unloadImages();
    EXPECT_EQ(image->pixels, nullptr) << "an unnamed image gives its pixels up";
    s->release();
    image->release();

    // A new image is needed, since the first one has lost its pixels.
    image = leftHalf();
    s = spriteOf(image, 0, 0);
    s->setKeepLoaded(true);
    s->unloadImages();
    EXPECT_NE(image->pixels, nullptr);
    // Keep-loaded has just held back an unload, so it is cleared before the pending one is
    // requested.
    s->setKeepLoaded(false);
    s->setUnloadPending(true);
    s->tick(1, nullptr, nullptr);
    EXPECT_EQ(image->pixels, nullptr) << "the pending unload runs at the next tick";

    // Cloned after the unload, so sharing the image and source rectangle is checked while the
    // pixels are gone.
    ImageSprite* copy = static_cast<ImageSprite*>(s->clone());
    EXPECT_EQ(copy->getImage(), image) << "the copy shares the image";
    EXPECT_TRUE(copy->getSourceRect().equals(s->getSourceRect()));
    s->release();
    copy->release();
    image->release();
}
