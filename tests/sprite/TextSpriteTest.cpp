// sprite::TextSprite: grey levels to alpha, the size with and without text and caret, rendering
// at the sprite's scale, colours that do not change, glyphs clipped on every side of the image,
// the caret's blink, the anchor at the bottom edge; and the rendered text drawn headless.
#include "sprite/TextSprite.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/window/GraphicsDXFixture.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

using sprite::TextSprite;

namespace {

// The three channels all differ (0x20, 0xC0, 0x40), so a mix-up of red, green and blue in a
// rendered pixel shows in the colour comparisons.
constexpr uint32_t TextColour = 0xFF20C040u;
constexpr uint32_t BackColour = 0xFF000000u;

// Holds one reference each to the font, its metrics and the sprite, and gives them back in the
// reverse order of creation. A test must not release them itself.
struct ArialSprite {
    window::Font* font = new window::Font("Arial");
    window::FontMetrics* metrics = font->getFontMetrics();
    TextSprite* sprite = new TextSprite(font, ColorBase(ColorWin32(TextColour)),
                                        ColorBase(ColorWin32(BackColour)), false, false);
    ~ArialSprite() {
        sprite->release();
        metrics->release();
        font->release();
    }
    TextSprite* operator->() { return sprite; }
};

// Pixels with at least minAlpha; rgbSeen gets the colour of one of them.
int opaquePixels(window::ImageBase* image, uint32_t* rgbSeen, uint32_t minAlpha = 255) {
    int count = 0;
    for (int i = 0; i < image->width * image->height; ++i) {
        uint32_t p = image->pixels[i];
        // The last match in row order sets rgbSeen, and with no match it stays as it was, so
        // callers set it to 0 first.
        if ((p >> 24) >= minAlpha) {
            ++count;
            *rgbSeen = p & 0xFFFFFFu;
        }
    }
    return count;
}

} // namespace

TEST(TextSprite, GreyLevelsBecomeAlpha) {
    // The alpha is level * 255 / 64 rounded down and held at 255: level 1 gives 3.98, so 3, and
    // level 32 gives 127.5, so 127. Level 65 would give 258 without the limit.
    struct Case {
        int level, alpha;
    } cases[] = {{0, 0}, {1, 3}, {2, 7}, {32, 127}, {64, 255}, {65, 255}, {255, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(TextSprite::alphaOfGreyLevel(c.level), c.alpha) << c.level;
}

TEST(TextSprite, SizeWithAndWithoutTextAndCaret) {
    ArialSprite s;
    EXPECT_EQ(s->getWidth(), 0);
    EXPECT_EQ(s->getHeight(), 0);
    EXPECT_FALSE(s->isShowing()) << "empty text, no caret";
    const int fontHeight = int(s.metrics->textMetric.tmHeight);
    const int textWidth = s.metrics->stringWidth("Fennimoor");
    ASSERT_GT(textWidth, 0);
    // Text adds 4 to its measured width and 2 to the font height, and a caret adds its reserve: 4
    // + 6 = 10 for empty text with a caret. The cases share one sprite, so the last also shows
    // that the size falls back to zero once text and caret are gone.
    struct Case {
        const char* text;
        bool caret;
        int reserve, width, height;
    } cases[] = {
        {"Fennimoor", false, 0, textWidth + 4, fontHeight + 2},
        {"Fennimoor", true, 6, textWidth + 10, fontHeight + 2},
        {"", true, 6, 10, fontHeight + 2},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        s->setCaret(c.caret, c.reserve);
        s->setText(c.text);
        EXPECT_EQ(s->getWidth(), c.width) << c.text << " caret " << c.caret;
        EXPECT_EQ(s->getHeight(), c.height) << c.text << " caret " << c.caret;
    }
    auto* fontless = new TextSprite(nullptr, ColorBase(), ColorBase(), false, false);
    fontless->setText("x");
    EXPECT_EQ(fontless->getWidth(), 0);
    EXPECT_FALSE(fontless->isShowing());
    fontless->release();
}

TEST(TextSprite, RenderedAtTheSpritesScaleInTheTextColour) {
    ArialSprite s;
    s->setText("Hello");
    window::ImageBase* plain = s->getRendered();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width, s->getWidth());
    EXPECT_EQ(plain->height, s->getHeight());
    uint32_t rgb = 0;
    // The lower threshold of 160 also counts partly covered pixels at glyph edges, since thin
    // strokes may have few at the full 255.
    EXPECT_GT(opaquePixels(plain, &rgb, 160), 5);
    EXPECT_EQ(rgb, TextColour & 0xFFFFFFu);
    // The whole 32-bit value is compared, so the corner must have alpha 0 and still carry the
    // text's RGB.
    EXPECT_EQ(plain->pixels[0], TextColour & 0xFFFFFFu) << "a clear pixel keeps the colour";

    s->setScale(2.0, 2.0);
    s->setText("Hello");
    ASSERT_NE(s->getRendered(), nullptr);
    EXPECT_EQ(s->getRendered()->width, 2 * s->getWidth());
    EXPECT_EQ(s->getRendered()->height, 2 * s->getHeight());
}

TEST(TextSprite, ImageLetGoWhileHiddenAndRenderedAgain) {
    ArialSprite s;
    s->setText("Hello");
    s->unloadImages();
    EXPECT_EQ(s->getRendered(), nullptr);
    // A second unload, with no image left, must do no harm, and the load after it must still find
    // the text to render.
    s->unloadImages();
    s->loadImages();
    ASSERT_NE(s->getRendered(), nullptr);
    EXPECT_EQ(s->getRendered()->width, s->getWidth());
    s->setFont(nullptr);
    EXPECT_FALSE(s->isShowing()) << "no font, nothing shown";
}

TEST(TextSprite, SameColoursRenderNothingAgain) {
    ArialSprite s;
    s->setText("Hello");
    // Setting the text has already rendered, so the counts below are taken relative to this one.
    int renders = s->getRenderCount();
    // These are new colour objects with the same values, so the sprite has to compare values and
    // not pointers.
    s->setColors(ColorBase(ColorWin32(TextColour)), ColorBase(ColorWin32(BackColour)));
    EXPECT_EQ(s->getRenderCount(), renders);
    s->setColors(ColorBase(ColorWin32(0xFFFF0000u)), ColorBase(ColorWin32(BackColour)));
    EXPECT_EQ(s->getRenderCount(), renders + 1);
    uint32_t rgb = 0;
    opaquePixels(s->getRendered(), &rgb, 160);
    EXPECT_EQ(rgb, 0xFF0000u);
}

TEST(TextSprite, GlyphsClippedOnEverySide) {
    // A glyph taller or wider than the image once wrote rows above and below it.
    auto* image = new window::ImageWinDX(4, 4, 1, false);
    image->getPixels();
    const int size = 6;
    // Each row takes 8 bytes for 6 pixels. The two spare bytes are filled as well, so reading them
    // as pixels would raise a count: at left -5 only glyph column 5 lands in the image, on rows 1
    // to 3, which makes 3 pixels and not 9.
    unsigned char bits[8 * size];
    for (int i = 0; i < 8 * size; ++i)
        bits[i] = 64;
    struct Case {
        int left, top;
        int opaque;
    } cases[] = {{-1, -1, 16}, {2, -3, 6}, {-5, 1, 3}, {3, 3, 1}, {4, 0, 0}, {0, 4, 0}};
    for (const Case& c : cases) {
        // Cleared for each case, or pixels of the previous glyph would be counted again.
        std::fill(image->pixels, image->pixels + 16, 0u);
        TextSprite::writeGlyph(image, bits, size, size, 8, c.left, c.top);
        uint32_t rgb = 0;
        EXPECT_EQ(opaquePixels(image, &rgb), c.opaque) << c.left << "," << c.top;
    }
    image->release();
}

TEST(TextSprite, CaretBlinksAndTheAnchorIsTheBottomEdge) {
    ArialSprite s;
    s->setCaret(true, 6);
    s->setText("Hi");
    int toggles = 0;
    bool visible = s->isCaretVisible();
    for (int frame = 1; frame <= 40; ++frame) {
        s->tick(frame, nullptr, nullptr);
        toggles += s->isCaretVisible() != visible;
        visible = s->isCaretVisible();
    }
    EXPECT_EQ(toggles, 2);
    s->setLocation(100, 50);
    // The box hangs from its anchor: with y at 50 its bottom edge is at 52, while getY still
    // returns 50 and not the top of the box.
    EXPECT_EQ(s->getBounds()->y + s->getHeight(), 52) << "the bottom edge 2 pixels below";
    EXPECT_EQ(s->getY(), 50);
    // With this alignment x marks the right edge, so the box reaches left from 100 and getX stays
    // the same.
    s->setAlignment(2);
    EXPECT_EQ(s->getX(), 100);
    EXPECT_EQ(s->getBounds()->x + s->getWidth(), 100);
}

TEST(TextSprite, DescriptionEntry) {
    spritetest::SpriteGlobalsScope globals;
    lang::Class* textClass = lang::Class::forName("TextSprite");
    ASSERT_NE(textClass, nullptr);
    auto* s = static_cast<TextSprite*>(textClass->newInstance());
    lang::IntArray* numbers = spritetest::numbers({40, 30, 1});
    lang::IntArray* tooFew = spritetest::numbers({40});
    EXPECT_TRUE(s->init(nullptr, numbers));
    EXPECT_EQ(s->getAnchor(), 0x24);
    // One number is too few, and init reports that by returning false.
    EXPECT_FALSE(s->init(nullptr, tooFew));
    for (lang::Object* o : std::initializer_list<lang::Object*>{s, numbers, tooFew})
        o->release();
}

class TextSpriteDrawingTest : public GraphicsDXFixture {};

TEST_F(TextSpriteDrawingTest, HeadlessRenderedTextLandsInItsBox) {
    ArialSprite s;
    s->setText("Fennimoor");
    s->setLocation(10, 40);
    std::vector<uint32_t> back = paint([&](window::Graphics* p) {
        // An opaque black ground gives every pixel a known colour before the text is blended over
        // it.
        p->fillRectColor(0, 0, Width, Height, 0xFF000000u);
        s->draw(p);
    });
    util::Rectangle box = *s->getBounds();
    int inside = 0, outside = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (near(at(back, x, y), 0xFF000000u | TextColour, 24))
                (box.contains(x, y) ? inside : outside) += 1;
    // Both counts are needed: if nothing were drawn, the outside count alone would still be 0.
    EXPECT_GT(inside, 5);
    EXPECT_EQ(outside, 0);
}
