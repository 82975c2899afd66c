// The small drawing objects a device context selects besides bitmaps and fonts: pens, brushes
// and palettes (palettes do nothing on 32-bit surfaces; they exist so the calls succeed).
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdi.h"

namespace gdi {

class Pen : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Pen;
    Pen(int style, int width, COLORREF color, bool stock = false)
        : GdiObject(kKind, stock), style(style), width(width < 1 ? 1 : width), color(color) {}
    bool draws() const { return style != PS_NULL; }

    int style;
    int width;
    COLORREF color;
};

class Brush : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Brush;
    Brush(bool hollow, COLORREF color, bool stock = false)
        : GdiObject(kKind, stock), hollow(hollow), color(color) {}

    bool hollow;
    COLORREF color;
};

class Palette : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Palette;
    explicit Palette(bool stock = false) : GdiObject(kKind, stock) {}
};

} // namespace gdi
