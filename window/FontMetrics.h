// window::FontMetrics, what a font measures on the screen: ascent, descent and text widths. Each
// measurement opens and releases a screen DC of its own.
#pragma once

#include "lang/String.h"
#include "platform/gdi/gdi.h"

namespace window {

class Font;

class FontMetrics : public lang::Object {
public:
    explicit FontMetrics(Font* f);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "FontMetrics"; }

    int getAscent() const { return textMetric.tmAscent; }
    int getDescent() const { return textMetric.tmDescent; }
    // Width and height of the text in pixels; an empty text measures 0 by 0 without a DC.
    void measure(const lang::String& s, int& width, int& height) const;
    int stringWidth(const lang::String& s) const;

    Font* font; // the owner; not counted
    TEXTMETRICA textMetric;
};

} // namespace window
