// A device context: the surface it draws on (a selected bitmap, or none for the screen DC), the
// selected objects, text state and clip area, and the stack that SaveDC and RestoreDC walk.
#pragma once

#include "platform/gdi/ClipArea.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdi.h"

#include <cstdint>
#include <vector>

namespace gdi {

class Bitmap;
class Brush;
class Font;
class Palette;
class Pen;

class DeviceContext : public GdiObject {
public:
    // Everything SaveDC keeps.
    struct State {
        Bitmap* bitmap = nullptr;
        Pen* pen = nullptr;
        Brush* brush = nullptr;
        Font* font = nullptr;
        Palette* palette = nullptr;
        COLORREF textColor = 0x000000;
        COLORREF backColor = 0xFFFFFF;
        int backMode = OPAQUE;
        UINT textAlign = TA_TOP | TA_LEFT;
        POINT position = {0, 0};
        POINT viewport = {0, 0};
        bool clipped = false;
        ClipArea clip; // device coordinates, meaningful when clipped
    };

    // The screen DC answers queries and draws nowhere; a memory DC starts on a 1x1 bitmap.
    static DeviceContext* createScreen();
    static DeviceContext* createMemory();
    // The live DC behind a handle, or null.
    static DeviceContext* from(HDC hdc);
    HDC handle() { return reinterpret_cast<HDC>(static_cast<GdiObject*>(this)); }
    // DCs go through DeleteDC or ReleaseDC, never DeleteObject.
    bool deletable() const override { return false; }

    bool isScreen() const { return m_screen; }
    // Bits per pixel that GetDeviceCaps reports (32 unless the screen's depth is scripted).
    int bitsPerPixel() const { return m_bitsPerPixel; }
    void setBitsPerPixel(int bits) { m_bitsPerPixel = bits; }
    State& state() { return m_state; }
    std::vector<State>& saved() { return m_saved; }

    // Logical to device coordinates (the viewport origin is the only mapping).
    POINT toDevice(int x, int y) const {
        return POINT{x + m_state.viewport.x, y + m_state.viewport.y};
    }
    RECT toDevice(const RECT& r) const;
    // The size of what the DC draws on: its bitmap, or the screen for the screen DC.
    int surfaceWidth() const;
    int surfaceHeight() const;
    // The device rectangles drawing may touch: the clip area cut to the surface.
    std::vector<RECT> visibleRects() const;

private:
    explicit DeviceContext(bool screen);

    bool m_screen;
    int m_bitsPerPixel = 32;
    State m_state;
    std::vector<State> m_saved;
};

} // namespace gdi
