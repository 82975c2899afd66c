// Device contexts: creation, coordinate mapping and the visible part of the surface.
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/StockObjects.h"

namespace gdi {

namespace {
// The screen DC reports a desktop of this size; nothing is ever drawn on it.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
} // namespace

DeviceContext::DeviceContext(bool screen)
    : GdiObject(screen ? GdiKind::DC : GdiKind::MemoryDC), m_screen(screen) {
    // The font stays null here, as does the screen DC's bitmap, so users of the state must allow
    // for both.
    m_state.pen = stockPen(BLACK_PEN);
    m_state.brush = stockBrush(WHITE_BRUSH);
    m_state.palette = stockPalette();
    if (!screen) {
        m_state.bitmap = defaultBitmap();
    }
}

DeviceContext* DeviceContext::createScreen() {
    auto* dc = new DeviceContext(true);
    gdiAddObject(dc);
    return dc;
}

DeviceContext* DeviceContext::createMemory() {
    auto* dc = new DeviceContext(false);
    gdiAddObject(dc);
    return dc;
}

DeviceContext* DeviceContext::from(HDC hdc) {
    GdiObject* object = gdiFindObject(hdc);
    // Both kinds are accepted because screen and memory DCs share this class; the kind check is
    // what makes the cast below valid.
    if (!object || (object->kind() != GdiKind::DC && object->kind() != GdiKind::MemoryDC))
        return nullptr;
    return static_cast<DeviceContext*>(object);
}

RECT DeviceContext::toDevice(const RECT& r) const {
    // Both corners move by the same offset, so the size is kept: with the viewport at (5,-2),
    // {0,0,10,10} becomes {5,-2,15,8}.
    return RECT{r.left + m_state.viewport.x, r.top + m_state.viewport.y,
                r.right + m_state.viewport.x, r.bottom + m_state.viewport.y};
}

int DeviceContext::surfaceWidth() const {
    return m_screen ? kScreenWidth : (m_state.bitmap ? m_state.bitmap->width() : 0);
}

int DeviceContext::surfaceHeight() const {
    return m_screen ? kScreenHeight : (m_state.bitmap ? m_state.bitmap->height() : 0);
}

std::vector<RECT> DeviceContext::visibleRects() const {
    RECT surface{0, 0, surfaceWidth(), surfaceHeight()};
    // Unclipped is a separate flag because an empty clip list means the opposite: nothing may be
    // drawn.
    if (!m_state.clipped)
        return ClipArea::isEmpty(surface) ? std::vector<RECT>{} : std::vector<RECT>{surface};
    // Works on a copy, so the stored clip keeps the parts that lie outside the current surface.
    ClipArea area = m_state.clip;
    area.intersect(surface);
    return area.rects();
}

} // namespace gdi
