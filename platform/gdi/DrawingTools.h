// The small drawing objects a device context selects besides bitmaps and fonts: pens, brushes
// and palettes (palettes do nothing on 32-bit surfaces; they exist so the calls succeed).
#pragma once

#include "platform/gdi/GdiObject.h"

namespace gdi {

class Pen : public GdiObject {
public:
    static constexpr Kind kKind = GdiObject::PenKind;
    Pen(int style, int width, COLORREF color)
        : GdiObject(kKind), style(style), width(width < 1 ? 1 : width), color(color) {}
    bool draws() const { return style != PS_NULL; }

    int style;
    int width;
    COLORREF color;
};

class Brush : public GdiObject {
public:
    static constexpr Kind kKind = GdiObject::BrushKind;
    Brush(bool hollow, COLORREF color) : GdiObject(kKind), hollow(hollow), color(color) {}

    bool hollow;
    COLORREF color;
};

class Palette : public GdiObject {
public:
    static constexpr Kind kKind = GdiObject::PaletteKind;
    Palette() : GdiObject(kKind) {}
};

} // namespace gdi
