// The game's own bitmap fonts from the built archive, drawn headless through the Direct3D
// graphics and compared with the glyph cells composited in software; and a text sprite named like
// a text item showing that item. Skipped when the archive is not built.
#include "lang/ResourceFile.h"
#include "lang/loadText.h"
#include "sprite/GlyphTable.h"
#include "sprite/NewFontSprite.h"
#include "tests/window/GraphicsDXFixture.h"

#include <filesystem>
#include <string>

namespace {

const char* const ArchivePath = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

class ArchiveFontTest : public GraphicsDXFixture {
protected:
    // GTEST_SKIP returns from here before the archive is added; googletest then leaves out the
    // test body but still runs TearDown. The base SetUp therefore goes first, so that the base
    // TearDown has a finished setup to undo.
    void SetUp() override {
        GraphicsDXFixture::SetUp();
        if (!std::filesystem::exists(ArchivePath))
            GTEST_SKIP() << "the archive is not built";
        // A root registered earlier is released first, so that the archive is not added on top of
        // it.
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
        lang::ResourceFile::addResourceFile(ArchivePath);
    }
    void TearDown() override {
        // After a skip no archive was added, so the root may be null here.
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
        GraphicsDXFixture::TearDown();
    }

    // The text's glyph cells composited over black as a white font at neutral modulation shows
    // them: each pixel's channels are the picture's coverage.
    static std::vector<int> composite(window::ImageBase* picture, const sprite::GlyphTable& table,
                                      const std::string& text, int left, int top) {
        std::vector<int> grey(Width * Height, 0);
        uint32_t* pixels = picture->getPixels();
        int pen = 0;
        bool first = true;
        for (unsigned char c : text) {
            sprite::Glyph glyph = table.glyph(c);
            // The offset shifts a glyph against its predecessor, so the first glyph goes without
            // it. It is taken off again below, so a later glyph moves the pen by exactly its
            // advance. With advance 8 and offset -1 the first glyph is drawn at 0 and leaves the
            // pen at 9; the second is drawn at 8 and leaves it at 17.
            if (!first)
                pen += glyph.offset;
            // A space copies no pixels but still moves the pen.
            for (int y = 0; c != ' ' && y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x) {
                    int sx = left + pen + x;
                    int sy = top + y;
                    if (sx < 0 || sy < 0 || sx >= Width || sy >= Height)
                        continue;
                    uint32_t source = pixels[(glyph.y + y) * picture->width + glyph.x + x];
                    int alpha = int(source >> 24);
                    int red = int((source >> 16) & 0xFF);
                    int& d = grey[sy * Width + sx];
                    // Source-over blending in whole numbers: red 255 at alpha 128 gives 128 over
                    // black and 177 over an earlier 100, so overlapping cells add up as they do
                    // when drawn.
                    d = (red * alpha + d * (255 - alpha)) / 255;
                }
            pen += glyph.advance - glyph.offset;
            first = false;
        }
        return grey;
    }
};

} // namespace

TEST_F(ArchiveFontTest, HeadlessEveryFontDrawsItsGlyphCells) {
    const char* fonts[] = {"fnt_title", "fnt_heading", "fnt_body",
                           "fnt_small", "fnt_ticker",  "fnt_console"};
    const std::string text = "Ab9 Wy";
    for (const char* font : fonts) {
        std::string name = std::string("+") + font;
        auto* picture = new window::ImageWinDX(lang::String(name.c_str()));
        auto* metrics = new window::ImageWinDX(lang::String((name + "_metrics").c_str()));
        ASSERT_NE(picture->getPixels(), nullptr) << font;
        ASSERT_NE(metrics->getPixels(), nullptr) << font;
        auto* s = new sprite::NewFontSprite();
        s->setFont(picture, metrics);
        s->setText(text.c_str());
        s->setLocation(3, 2);
        EXPECT_GT(s->getWidth(), 10) << font;
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            // Opaque black matches the zeros that composite() starts from; another background
            // would count as misses.
            p->fillRectColor(0, 0, Width, Height, 0xFF000000u);
            s->draw(p);
        });
        std::vector<int> expected = composite(picture, sprite::GlyphTable(metrics), text, 3, 2);
        int misses = 0;
        int lit = 0;
        for (int i = 0; i < Width * Height; ++i) {
            int red = int((back[i] >> 16) & 0xFF);
            // Blending on the device may round differently, so a channel may be off by 12 of 255,
            // and half a percent of the pixels may be off by more.
            if (std::abs(red - expected[i]) > 12)
                ++misses;
            // Without this count an empty font would pass, since black would match black.
            if (expected[i] > 128)
                ++lit;
        }
        EXPECT_GT(lit, 30) << font << ": the glyphs cover something";
        EXPECT_LE(misses, Width * Height / 200) << font;
        s->release();
        picture->release();
        metrics->release();
    }
}

TEST_F(ArchiveFontTest, SpriteNamedLikeATextItemShowsIt) {
    lang::String expected = loadText("IDS_GAMETITLE");
    // An empty expected text would also match a sprite that had found nothing.
    ASSERT_GT(expected.length(), 0);
    auto* s = new sprite::NewFontSprite();
    s->setName("IDS_GAMETITLE");
    s->getBounds();
    EXPECT_TRUE(s->getText().equals(expected));
    s->release();
}
