// Font metrics through the screen DC.
#include "window/FontMetrics.h"

#include "window/CMainDC.h"
#include "window/Font.h"

#include <cstring>

namespace window {

// Measures text by selecting the font into a short-lived screen DC, once here for the face's
// general metrics and again in measure for each non-empty string.
FontMetrics::FontMetrics(Font* f) : font(f), textMetric() {
    CMainDC* screen = new CMainDC();
    SelectObject(screen->dc, font->hfont);
    GetTextMetricsA(screen->dc, &textMetric);
    // GDI does not delete a font that is still selected into a DC, so the stock font replaces it
    // before the release.
    SelectObject(screen->dc, GetStockObject(SYSTEM_FONT));
    screen->release();
}

bool FontMetrics::isInstanceOf(const char* className) const {
    return std::strcmp(className, "FontMetrics") == 0 || lang::Object::isInstanceOf(className);
}

void FontMetrics::measure(const lang::String& s, int& width, int& height) const {
    // Empty text gets height 0, not the height of a line, and needs no DC.
    if (s.isEmpty()) {
        width = 0;
        height = 0;
        return;
    }
    CMainDC* screen = new CMainDC();
    SelectObject(screen->dc, font->hfont);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(screen->dc, s.getBytes(), s.length(), &size);
    SelectObject(screen->dc, GetStockObject(SYSTEM_FONT));
    screen->release();
    width = size.cx;
    height = size.cy;
}

int FontMetrics::stringWidth(const lang::String& s) const {
    int width = 0, height = 0;
    measure(s, width, height);
    return width;
}

} // namespace window
