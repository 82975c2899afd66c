// Fuzz target of the bitmap-font text that player and server names reach: any bytes as markup,
// laid out, wrapped, shortened with an ellipsis, scrolled and drawn with one of the archive's
// fonts (or, without the archive, a small font made here). Every character must keep its colour
// and style, a shortened text must fit or be the bare ellipsis, and nothing may read past a glyph
// table, a picture or the text.
#include "lang/ResourceFile.h"
#include "lang/String.h"
#include "sprite/NewFontSprite.h"
#include "window/Graphics.h"
#include "window/ImageWinDX.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

// Draws nothing; the sprite's own arithmetic is what is under test.
class NullGraphics : public window::Graphics {
public:
    bool drawImageTransformed(window::ImageBase* image, int, int, const util::Rectangle& source,
                              double, double, double, int) override {
        // A cell outside its picture must never reach the drawing surface.
        if (source.x < 0 || source.y < 0 || source.x + source.width > image->width ||
            source.y + source.height > image->height)
            std::abort();
        return true;
    }
    bool drawImage(window::ImageBase*, int, int) override { return true; }
    Graphics* create() override {
        addRef();
        return this;
    }
    void dispose() override {}
    void fillOval(int, int, int, int) override {}
    void fillRect(int, int, int, int) override {}
    void fillRectColor(int, int, int, int, uint32_t) override {}
    void drawString(const lang::String&, int, int) override {}
    void drawChars(const char*, int, int, int, int) override {}
    void drawLine(int, int, int, int, int) override {}
    void drawPolyline(const window::Polygon&, int) override {}
    void drawPolygon(const window::Polygon&) override {}
    void fillPolygon(const window::Polygon&) override {}
    void drawStringInRect(const lang::String&, const util::Rectangle&) override {}
    void drawLines(const int*, int, int, int, int) override {}
    void fillPolygonPoints(const int*, int, int, int, int) override {}
};

struct Font {
    window::ImageBase* picture;
    window::ImageBase* metrics;
};

// A font whose table stops at "Z" and whose glyphs have odd offsets and advances, some of them
// zero or negative.
Font madeFont() {
    auto* picture = new window::ImageWinDX(64, 16, 1, false);
    picture->getPixels();
    auto* metrics = new window::ImageWinDX(6, 59, 1, false);
    uint32_t* words = metrics->getPixels();
    for (int g = 0; g < 59; ++g) {
        const int values[6] = {g % 8 * 8, 0, 7, 12, g % 5 - 2, g % 7 - 1};
        for (int i = 0; i < 6; ++i)
            words[g * 6 + i] = uint32_t(values[i]);
    }
    words[3] = 12;
    return {picture, metrics};
}

// Kept for the life of the process (reachable, so no leak is reported at exit).
std::vector<Font>* loadFonts() {
    auto* fonts = new std::vector<Font>();
    fonts->push_back(madeFont());
    const char* archive = FENNIMOOR_FONT_ARCHIVE;
    if (!std::filesystem::exists(archive))
        return fonts;
    lang::ResourceFile::addResourceFile(archive);
    for (const char* name : {"+fnt_title", "+fnt_body", "+fnt_small", "+fnt_console"}) {
        auto* picture = new window::ImageWinDX(lang::String(name));
        auto* metrics = new window::ImageWinDX(lang::String(name).append("_metrics"));
        if (picture->getPixels() != nullptr && metrics->getPixels() != nullptr)
            fonts->push_back({picture, metrics});
    }
    return fonts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<Font>* fonts = loadFonts();
    static NullGraphics* graphics = new NullGraphics();
    if (size < 4)
        return 0;
    const Font& font = (*fonts)[data[0] % fonts->size()];
    const int boxWidth = data[1] * 2 - 20;
    const int letterSpacing = int(data[2] % 16) - 4;
    const int options = data[3];
    lang::String markup(reinterpret_cast<const char*>(data + 4), 0, int(size - 4));

    auto* s = new sprite::NewFontSprite();
    s->setFont(font.picture, font.metrics);
    s->setLetterSpacing(letterSpacing);
    s->setAlignment(options % 3);
    s->setLineSpacing(options & 8 ? -3 : 2);
    s->setStyledText(markup);
    // Markup only takes characters away; styles are the four bits.
    if (s->getText().length() > markup.length())
        std::abort();
    for (int i = 0; i < s->getText().length(); ++i)
        if (s->charStyle(i) & ~15)
            std::abort();
    if (options & 16)
        s->wrap(boxWidth);
    if (options & 32) {
        s->ellipsize(boxWidth);
        if (s->getWidth() > boxWidth && s->getText().length() != 1)
            std::abort(); // too wide, yet not down to the bare ellipsis
    }
    s->setCaret(options & 4);
    s->draw(graphics);
    if (options & 128) {
        s->setFixedWidth(boxWidth);
        s->setScrollDelay(1 + options % 3);
        s->setScroll(options & 1 ? 7 : -5, options & 2);
        for (int frame = 1; frame <= 40; ++frame) {
            s->tick(frame, nullptr, nullptr);
            s->draw(graphics);
        }
    }
    s->release();
    return 0;
}
