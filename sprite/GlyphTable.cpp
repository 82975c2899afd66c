// sprite::GlyphTable: glyphs read only from words the table holds.
#include "sprite/GlyphTable.h"

#include "window/ImageBase.h"

#include <algorithm>

namespace sprite {

namespace {

// Metrics from the archive are bounded, so that sums over a line of text cannot overflow.
constexpr int MetricLimit = 1 << 16;

int bounded(int32_t word) {
    return std::clamp<int32_t>(word, -MetricLimit, MetricLimit);
}

} // namespace

GlyphTable::GlyphTable(window::ImageBase* metrics) {
    if (metrics == nullptr)
        return;
    const uint32_t* pixels = metrics->getPixels();
    if (pixels == nullptr || metrics->width <= 0 || metrics->height <= 0)
        return;
    words = reinterpret_cast<const int32_t*>(pixels);
    int64_t count = int64_t(metrics->width) * metrics->height;
    wordCount = count > 0x7FFFFFFF ? 0x7FFFFFFF : int(count);
}

Glyph GlyphTable::glyphAt(int index) const {
    Glyph g;
    if (words == nullptr || index < 0 || int64_t(index) * WordsPerGlyph + WordsPerGlyph > wordCount)
        return g;
    const int32_t* w = words + index * WordsPerGlyph;
    g.x = bounded(w[0]);
    g.y = bounded(w[1]);
    g.width = bounded(w[2]);
    g.height = bounded(w[3]);
    g.offset = bounded(w[4]);
    g.advance = bounded(w[5]);
    return g;
}

Glyph GlyphTable::glyph(unsigned char code) const {
    int index = int(code) - FirstCode;
    if (words == nullptr || index < 0 || int64_t(index) * WordsPerGlyph + WordsPerGlyph > wordCount)
        index = 0;
    return glyphAt(index);
}

} // namespace sprite
