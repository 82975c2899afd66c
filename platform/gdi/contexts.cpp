// Device contexts and the objects selected into them: creation, selection, deletion, saved
// states, the viewport origin and the device queries.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DrawingTools.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/StockObjects.h"

#include <cstring>

using gdi::DeviceContext;

HDC CreateCompatibleDC(HDC) {
    return reinterpret_cast<HDC>(DeviceContext::createMemory());
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return FALSE;
    if (dc->state().bitmap)
        dc->state().bitmap->setSelected(false);
    for (DeviceContext::State& saved : dc->saved())
        if (saved.bitmap && saved.bitmap != dc->state().bitmap)
            saved.bitmap->setSelected(false);
    gdiRemoveObject(dc);
    delete dc;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = DeviceContext::from(hdc);
    GdiObject* selected = gdiFindObject(object);
    if (!dc || !selected)
        return nullptr;
    DeviceContext::State& state = dc->state();
    switch (selected->kind()) {
    case GdiKind::Bitmap: {
        auto* bitmap = static_cast<gdi::Bitmap*>(selected);
        // Bitmaps go into memory DCs only, and into one DC at a time.
        if (dc->isScreen() || (bitmap->selected() && bitmap != state.bitmap))
            return nullptr;
        gdi::Bitmap* previous = state.bitmap;
        if (previous)
            previous->setSelected(false);
        if (!bitmap->isStock())
            bitmap->setSelected(true);
        state.bitmap = bitmap;
        return previous;
    }
    case GdiKind::Pen: {
        gdi::Pen* previous = state.pen;
        state.pen = static_cast<gdi::Pen*>(selected);
        return previous;
    }
    case GdiKind::Brush: {
        gdi::Brush* previous = state.brush;
        state.brush = static_cast<gdi::Brush*>(selected);
        return previous;
    }
    case GdiKind::Font: {
        gdi::Font* previous = state.font ? state.font : gdi::stockFont();
        state.font = static_cast<gdi::Font*>(selected);
        return previous;
    }
    default:
        return nullptr;
    }
}

HGDIOBJ GetStockObject(int index) {
    return gdi::stockObject(index);
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    auto* bitmap = gdiFindObject<gdi::Bitmap>(object, GdiKind::Bitmap);
    if (!bitmap)
        return 0;
    if (!buffer)
        return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP info;
    info.bmType = 0;
    info.bmWidth = bitmap->width();
    info.bmHeight = bitmap->height();
    info.bmWidthBytes = bitmap->width() * 4;
    info.bmPlanes = 1;
    info.bmBitsPixel = 32;
    info.bmBits = bitmap->bits();
    std::memcpy(buffer, &info, sizeof info);
    return sizeof(BITMAP);
}

int GetDeviceCaps(HDC hdc, int index) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return 0;
    switch (index) {
    case BITSPIXEL:
        return dc->bitsPerPixel();
    case PLANES:
        return 1;
    case HORZRES:
        return dc->surfaceWidth();
    case VERTRES:
        return dc->surfaceHeight();
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return 0x0001 | 0x0080; // BitBlt and device-independent bitmaps; no palette
    default:
        return 0;
    }
}

int SaveDC(HDC hdc) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return 0;
    dc->saved().push_back(dc->state());
    return static_cast<int>(dc->saved().size());
}

namespace {

// An object still alive under its handle as the given kind, else the fallback.
template <class T> T* liveOr(T* object, GdiKind kind, T* fallback) {
    if (object == nullptr)
        return nullptr;
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(static_cast<GdiObject*>(object));
    return gdiFindObject<T>(handle, kind) == object ? object : fallback;
}

// A saved state may name objects deleted after it was saved (an image's DIB section deleted while
// a graphics still held its DC): those come back as the DC's defaults, never as freed memory.
void dropDeletedObjects(gdi::DeviceContext* dc, gdi::DeviceContext::State& state) {
    state.bitmap =
        liveOr(state.bitmap, GdiKind::Bitmap,
               dc->isScreen() ? static_cast<gdi::Bitmap*>(nullptr) : gdi::defaultBitmap());
    state.pen = liveOr(state.pen, GdiKind::Pen, gdi::stockPen(BLACK_PEN));
    state.brush = liveOr(state.brush, GdiKind::Brush, gdi::stockBrush(WHITE_BRUSH));
    state.font = liveOr(state.font, GdiKind::Font, static_cast<gdi::Font*>(nullptr));
    state.palette = liveOr(state.palette, GdiKind::Palette, gdi::stockPalette());
}

} // namespace

BOOL RestoreDC(HDC hdc, int saved) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return FALSE;
    int depth = static_cast<int>(dc->saved().size());
    int target = saved < 0 ? depth + 1 + saved : saved; // -1 is the last one saved
    if (target < 1 || target > depth)
        return FALSE;
    DeviceContext::State restored = dc->saved()[target - 1];
    dc->saved().resize(target - 1);
    dropDeletedObjects(dc, restored);
    // The bitmap coming back must be free to select, as SelectObject would demand.
    gdi::Bitmap* current = dc->state().bitmap;
    if (restored.bitmap != current) {
        if (restored.bitmap && restored.bitmap->selected())
            return FALSE;
        if (current)
            current->setSelected(false);
        if (restored.bitmap && !restored.bitmap->isStock())
            restored.bitmap->setSelected(true);
    }
    dc->state() = restored;
    return TRUE;
}

BOOL GdiFlush() {
    return TRUE;
} // drawing is synchronous: nothing is ever pending

BOOL GetViewportOrgEx(HDC hdc, LPPOINT point) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc || !point)
        return FALSE;
    *point = dc->state().viewport;
    return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    DeviceContext* dc = DeviceContext::from(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state().viewport;
    dc->state().viewport = POINT{x, y};
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    return static_cast<HPEN>(gdiAddObject(new gdi::Pen(style, width, color)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(gdiAddObject(new gdi::Brush(false, color)));
}

// Palettes matter only on 8-bit displays; on 32-bit surfaces they are accepted and do nothing.
HPALETTE CreateHalftonePalette(HDC) {
    return static_cast<HPALETTE>(gdiAddObject(new gdi::Palette()));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    DeviceContext* dc = DeviceContext::from(hdc);
    auto* chosen = gdiFindObject<gdi::Palette>(palette, GdiKind::Palette);
    if (!dc || !chosen)
        return nullptr;
    gdi::Palette* previous = dc->state().palette;
    dc->state().palette = chosen;
    return reinterpret_cast<HPALETTE>(static_cast<GdiObject*>(previous));
}

UINT RealizePalette(HDC hdc) {
    return DeviceContext::from(hdc) ? 0 : GDI_ERROR;
}
