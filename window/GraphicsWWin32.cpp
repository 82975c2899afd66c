// window::GraphicsWWin32: drawing through GDI on a DC holder.
#include "window/GraphicsWWin32.h"

#include "lang/ObjectLock.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "util/Region.h"
#include "window/CDCWin32.h"
#include "window/Font.h"
#include "window/ImageWin32.h"

#include <cstring>
#include <vector>

namespace window {

// Draws text, shapes and images through GDI on a device context lent by a reference-counted
// holder. The constructor saves the state of the DC, drawing calls change it freely, and dispose
// puts it back before letting go of the holder. Drawing methods call prepareDC first, so that a
// derived class can supply the DC late. Pens and brushes made for one call are selected, used,
// swapped out and then deleted. Where a method honours the origin, it adds it to the coordinates
// itself instead of setting it in the DC.
lang::StartupGlobal<lang::Object> GraphicsWWin32::gdiLock;
// With a null instance LoadBitmapA takes one of the bitmaps predefined by the system. The handle
// is constructed in the storage that the StartupGlobal passes in.
lang::StartupGlobal<HBITMAP> GraphicsWWin32::sizeGripBitmap([](void* at) {
    new (at) HBITMAP(LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_SIZE)));
});

namespace {

// GDI colours take red, green and blue; alpha means nothing to GDI.
COLORREF colorRef(uint32_t argb) {
    // COLORREF keeps red in the low byte, the reverse of ARGB: 0xFF336699 becomes 0x00996633.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// The number of samples of a curve: t = 0.00, 0.02, ... while below 1.0.
constexpr int kCurveSamples = 50;

} // namespace

GraphicsWWin32::GraphicsWWin32()
    : dc(nullptr), savedDC(0), palette(nullptr), memoryBitmap(nullptr), memoryDC(nullptr) {}

GraphicsWWin32::GraphicsWWin32(CDCWin32* holder) : GraphicsWWin32() {
    dc = holder;
    // A null holder leaves an object without a DC, whose drawing methods return early.
    if (dc == nullptr)
        return;
    dc->addRef();
    // dispose hands this level to RestoreDC, which undoes all later changes to fonts, colours,
    // clip and alignment.
    savedDC = SaveDC(dc->dc);
    if (GetDeviceCaps(dc->dc, BITSPIXEL) * GetDeviceCaps(dc->dc, PLANES) <= 256) {
        palette = CreateHalftonePalette(dc->dc);
        if (palette != nullptr) {
            SelectPalette(dc->dc, palette, FALSE);
            RealizePalette(dc->dc);
        }
    }
}

GraphicsWWin32::~GraphicsWWin32() {
    // dispose takes the same lock again, so the lock must be re-entrant for its own thread.
    ObjectLock guard(&gdiLock.get());
    GraphicsWWin32::dispose();
    lang::safeRelease(memoryDC);
    memoryDC = nullptr;
    // GDI objects must not be deleted while selected. dispose has already put the stock palette
    // into the DC, and drawImage takes this one out of the source DC after each blit.
    if (palette != nullptr)
        DeleteObject(palette);
    palette = nullptr;
}

bool GraphicsWWin32::isInstanceOf(const char* className) const {
    return std::strcmp(className, "GraphicsWWin32") == 0 || Graphics::isInstanceOf(className);
}

bool GraphicsWWin32::drawImageTransformed(ImageBase*, int, int, const util::Rectangle&, double,
                                          double, double, int) {
    return false;
}

bool GraphicsWWin32::drawImage(ImageBase* image, int x, int y) {
    if (image == nullptr || image->getPixels() == nullptr)
        return false;
    prepareDC();
    // Only an image that can live in a DIB section can be handed to GDI.
    if (dc == nullptr || !image->isInstanceOf("ImageWin32"))
        return false;
    ImageWin32* source = static_cast<ImageWin32*>(image);
    HDC sourceDC;
    bool shared = false;
    // GDI lets a bitmap be selected into only one DC at a time, so an image that has its own DC is
    // blitted from there. Other images borrow the memory DC of this object.
    if (source->dc != nullptr) {
        sourceDC = source->dc->dc;
    } else {
        source->createBitmap();
        if (source->bitmap == nullptr)
            return false;
        // Made for the first image that needs it and kept for later ones until the destructor
        // releases it.
        if (memoryDC == nullptr) {
            HDC screen = GetDC(nullptr);
            HDC memory = CreateCompatibleDC(screen);
            ReleaseDC(nullptr, screen);
            if (memory == nullptr)
                return false;
            // SelectObject returns the object it replaces. Selecting any other bitmap for a moment
            // therefore reveals the DC's own one, which the next line puts back.
            memoryBitmap = static_cast<HBITMAP>(SelectObject(memory, sizeGripBitmap.get()));
            SelectObject(memory, memoryBitmap);
            memoryDC = new CDCWin32(nullptr, memory);
        }
        sourceDC = memoryDC->dc;
        SelectObject(sourceDC, source->bitmap);
        shared = true;
    }
    HPALETTE previousPalette = nullptr;
    if (palette != nullptr) {
        // TRUE selects it as a background palette, so realizing it does not claim the system
        // palette.
        previousPalette = SelectPalette(sourceDC, palette, TRUE);
        RealizePalette(sourceDC);
    }
    BitBlt(dc->dc, m_originX + x, m_originY + y, source->width, source->height, sourceDC, 0, 0,
           SRCCOPY);
    if (palette != nullptr)
        SelectPalette(sourceDC, previousPalette, TRUE);
    // Puts the memory DC's own bitmap back, which frees the image's bitmap to be selected
    // elsewhere or deleted.
    if (shared)
        SelectObject(sourceDC, memoryBitmap);
    return true;
}

void GraphicsWWin32::clipRect(int x, int y, int width, int height) {
    if (dc == nullptr)
        return;
    int left = x + m_originX;
    int top = y + m_originY;
    // This can only shrink the clip: 0..100 cut with 50..150 leaves 50..100. To widen it again,
    // use setClip.
    IntersectClipRect(dc->dc, left, top, left + width, top + height);
}

void GraphicsWWin32::excludeClipRect(int x, int y, int width, int height) {
    if (dc == nullptr)
        return;
    int left = x + m_originX;
    int top = y + m_originY;
    ExcludeClipRect(dc->dc, left, top, left + width, top + height);
}

void GraphicsWWin32::setClip(util::Region* clip) {
    if (dc == nullptr)
        return;
    // GDI copies the region, so the caller keeps its own handle. A null region removes the clip.
    SelectClipRgn(dc->dc, clip != nullptr ? clip->getHandle() : nullptr);
    POINT viewport = {0, 0};
    GetViewportOrgEx(dc->dc, &viewport);
    // Clip regions are in device units, so the region is moved along with the viewport origin.
    // Unlike in clipRect, the origin of the graphics is not added.
    OffsetClipRgn(dc->dc, viewport.x, viewport.y);
}

util::Rectangle GraphicsWWin32::getClipBounds() {
    RECT box = {0, 0, 0, 0};
    if (dc != nullptr)
        GetClipBox(dc->dc, &box);
    return util::Rectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

util::Region* GraphicsWWin32::getClipRegion() {
    if (dc == nullptr)
        return new util::Region();
    // GetClipRgn fills an existing region, hence the empty one. It answers 1 only if the DC has a
    // clip region; 0 (none) and -1 (error) both lead to the clip box.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (region != nullptr && GetClipRgn(dc->dc, region) == 1)
        return new util::Region(region);
    if (region != nullptr)
        DeleteObject(region);
    RECT box = {0, 0, 0, 0};
    GetClipBox(dc->dc, &box);
    return new util::Region(CreateRectRgnIndirect(&box));
}

Graphics* GraphicsWWin32::create() {
    prepareDC();
    // The new graphics takes its own reference and saves the same DC one level deeper. Dispose it
    // before this one, because restoring an outer level discards the inner ones. The origin is
    // passed on, but colour and font are not.
    GraphicsWWin32* graphics = new GraphicsWWin32(dc);
    graphics->setOrigin(m_originX, m_originY);
    return graphics;
}

void GraphicsWWin32::dispose() {
    ObjectLock guard(&gdiLock.get());
    // A second call finds no DC and does nothing, so the destructor may follow an explicit
    // dispose.
    if (dc == nullptr)
        return;
    if (palette != nullptr)
        SelectPalette(dc->dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    RestoreDC(dc->dc, savedDC);
    dc->release();
    dc = nullptr;
}

// Empty because the public constructor already received the DC; a derived class overrides this to
// fill in dc.
void GraphicsWWin32::prepareDC() {}

void GraphicsWWin32::fillOval(int x, int y, int width, int height) {
    prepareDC();
    if (dc == nullptr)
        return;
    HBRUSH brush = CreateSolidBrush(colorRef(m_color.value));
    HGDIOBJ previousBrush = SelectObject(dc->dc, brush);
    HGDIOBJ previousPen = SelectObject(dc->dc, GetStockObject(NULL_PEN));
    Ellipse(dc->dc, x, y, x + width, y + height);
    // The old objects go back first, since a brush that is still selected cannot be deleted. The
    // stock pen needs no deletion.
    SelectObject(dc->dc, previousPen);
    SelectObject(dc->dc, previousBrush);
    DeleteObject(brush);
}

void GraphicsWWin32::fillRect(int x, int y, int width, int height) {
    // The qualified call bypasses any override of fillRectColor in a derived class.
    GraphicsWWin32::fillRectColor(x, y, width, height, m_color.value);
}

void GraphicsWWin32::fillRectColor(int x, int y, int width, int height, uint32_t argb) {
    prepareDC();
    if (dc == nullptr)
        return;
    SetBkColor(dc->dc, colorRef(argb));
    RECT rect = {x + m_originX, y + m_originY, x + m_originX + width, y + m_originY + height};
    // With ETO_OPAQUE and a count of zero no text is drawn; GDI just fills the rectangle with the
    // background colour, and no brush has to be made.
    ExtTextOutA(dc->dc, 0, 0, ETO_OPAQUE, &rect, "", 0, nullptr);
}

void GraphicsWWin32::drawString(const lang::String& text, int x, int y) {
    drawChars(text.getBytes(), 0, text.length(), x, y);
}

void GraphicsWWin32::drawChars(const char* text, int offset, int length, int x, int y) {
    prepareDC();
    // Offset and length are checked for sign only; the caller must keep offset + length within the
    // text.
    if (dc == nullptr || text == nullptr || offset < 0 || length < 0)
        return;
    SetTextColor(dc->dc, colorRef(m_color.value));
    // Set on every call because drawStringInRect leaves the DC with top alignment.
    SetTextAlign(dc->dc, TA_BASELINE);
    SetBkMode(dc->dc, TRANSPARENT);
    ExtTextOutA(dc->dc, x + m_originX, y + m_originY, 0, nullptr, text + offset, UINT(length),
                nullptr);
}

void GraphicsWWin32::drawStringInRect(const lang::String& text, const util::Rectangle& rect) {
    prepareDC();
    if (dc == nullptr)
        return;
    SetTextColor(dc->dc, colorRef(m_color.value));
    SetBkMode(dc->dc, TRANSPARENT);
    // DrawTextExA places lines from the top, so the baseline alignment left by drawChars has to be
    // undone.
    SetTextAlign(dc->dc, 0);
    RECT box = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    // DrawTextExA may write the shortened text back into its buffer.
    std::vector<char> buffer(text.getBytes(), text.getBytes() + text.length() + 1);
    // DT_NOPREFIX draws an ampersand as it is instead of underlining the next character.
    DrawTextExA(dc->dc, buffer.data(), text.length(), &box, DT_WORD_ELLIPSIS | DT_NOPREFIX,
                nullptr);
}

namespace {

BOOL CALLBACK plotPoint(int x, int y, LPARAM data) {
    reinterpret_cast<Graphics*>(data)->plot(x, y);
    return TRUE;
}

} // namespace

void GraphicsWWin32::drawLine(int x1, int y1, int x2, int y2, int width) {
    prepareDC();
    if (width < 2) {
        // LineDDA leaves out the end point: from (0,0) to (3,0) it plots x = 0, 1 and 2. The cast
        // to Graphics* must match the type that plotPoint casts back to.
        LineDDA(x1, y1, x2, y2, plotPoint, reinterpret_cast<LPARAM>(static_cast<Graphics*>(this)));
        return;
    }
    if (dc == nullptr)
        return;
    HPEN pen = CreatePen(PS_SOLID, width, colorRef(m_color.value));
    HGDIOBJ previousPen = SelectObject(dc->dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc->dc, GetStockObject(NULL_BRUSH));
    MoveToEx(dc->dc, x1 + m_originX, y1 + m_originY, nullptr);
    LineTo(dc->dc, x2 + m_originX, y2 + m_originY);
    SelectObject(dc->dc, previousBrush);
    SelectObject(dc->dc, previousPen);
    DeleteObject(pen);
}

// The caller has checked the arrays and provides room for npoints entries.
void GraphicsWWin32::movedPoints(const Polygon& polygon, POINT* out) const {
    for (int i = 0; i < polygon.npoints; ++i) {
        out[i].x = polygon.xpoints[i] + m_originX;
        out[i].y = polygon.ypoints[i] + m_originY;
    }
}

void GraphicsWWin32::drawPolyline(const Polygon& polygon, int width) {
    prepareDC();
    if (dc == nullptr || polygon.npoints < 1 || polygon.xpoints == nullptr ||
        polygon.ypoints == nullptr)
        return;
    std::vector<POINT> points(size_t(polygon.npoints));
    movedPoints(polygon, points.data());
    HPEN pen = CreatePen(PS_SOLID, width, colorRef(m_color.value));
    HGDIOBJ previousPen = SelectObject(dc->dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc->dc, GetStockObject(NULL_BRUSH));
    // The line stays open; drawPolygon is the form that joins the last point to the first.
    Polyline(dc->dc, points.data(), polygon.npoints);
    SelectObject(dc->dc, previousBrush);
    SelectObject(dc->dc, previousPen);
    DeleteObject(pen);
}

void GraphicsWWin32::drawPolygon(const Polygon& polygon) {
    prepareDC();
    if (dc == nullptr || polygon.npoints < 1 || polygon.xpoints == nullptr ||
        polygon.ypoints == nullptr)
        return;
    std::vector<POINT> points(size_t(polygon.npoints));
    movedPoints(polygon, points.data());
    HPEN pen = CreatePen(PS_SOLID, 1, colorRef(m_color.value));
    HGDIOBJ previousPen = SelectObject(dc->dc, pen);
    // The null brush leaves the interior untouched, so just the outline is drawn.
    HGDIOBJ previousBrush = SelectObject(dc->dc, GetStockObject(NULL_BRUSH));
    ::Polygon(dc->dc, points.data(), polygon.npoints);
    SelectObject(dc->dc, previousBrush);
    SelectObject(dc->dc, previousPen);
    DeleteObject(pen);
}

void GraphicsWWin32::fillPolygon(const Polygon& polygon) {
    prepareDC();
    if (dc == nullptr || polygon.npoints < 1 || polygon.xpoints == nullptr ||
        polygon.ypoints == nullptr)
        return;
    std::vector<POINT> points(size_t(polygon.npoints));
    movedPoints(polygon, points.data());
    HBRUSH brush = CreateSolidBrush(colorRef(m_color.value));
    HGDIOBJ previousBrush = SelectObject(dc->dc, brush);
    // The null pen leaves out the outline; the DC's polygon fill mode decides what counts as
    // inside.
    HGDIOBJ previousPen = SelectObject(dc->dc, GetStockObject(NULL_PEN));
    ::Polygon(dc->dc, points.data(), polygon.npoints);
    SelectObject(dc->dc, previousPen);
    SelectObject(dc->dc, previousBrush);
    DeleteObject(brush);
}

void GraphicsWWin32::setFont(Font* font) {
    prepareDC();
    if (dc != nullptr && font != nullptr) {
        dc->fontSelected = true;
        // The font stays selected until another replaces it or dispose restores the DC.
        SelectObject(dc->dc, font->hfont);
    }
    Graphics::setFont(font);
}

void GraphicsWWin32::curvePoints(const int* points, int count, int dx, int dy, int scale,
                                 POINT* out) {
    std::vector<int> moved(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        moved[2 * i] = points[2 * i] + dx;
        moved[2 * i + 1] = points[2 * i + 1] + dy;
    }
    // With point 3, dx 2, scale 4 and origin 10 this gives (3 + 2) * 4 + 10 = 30.
    out[0].x = moved[0] * scale + m_originX;
    out[0].y = moved[1] * scale + m_originY;
    for (int i = 0; i < kCurveSamples; ++i) {
        int x = 0, y = 0;
        curvePoint(moved.data(), count - 1, float(scale), float(i) * 0.02f, &x, &y);
        out[1 + i].x = x + m_originX;
        out[1 + i].y = y + m_originY;
    }
    // The last sample is at t = 49 * 0.02 = 0.98, so the final control point is added to make the
    // curve reach its end.
    out[kCurveSamples + 1].x = moved[2 * (count - 1)] * scale + m_originX;
    out[kCurveSamples + 1].y = moved[2 * (count - 1) + 1] * scale + m_originY;
}

void GraphicsWWin32::drawLines(const int* points, int count, int dx, int dy, int scale) {
    prepareDC();
    if (dc == nullptr || points == nullptr || count < 1)
        return;
    POINT curve[kCurveSamples + 2];
    curvePoints(points, count, dx, dy, scale, curve);
    // No pen is selected here: the curve takes the pen that the DC holds, not the current colour.
    MoveToEx(dc->dc, curve[0].x, curve[0].y, nullptr);
    for (int i = 1; i < kCurveSamples + 2; ++i)
        LineTo(dc->dc, curve[i].x, curve[i].y);
}

void GraphicsWWin32::fillPolygonPoints(const int* points, int count, int dx, int dy, int scale) {
    prepareDC();
    if (dc == nullptr || points == nullptr || count < 1)
        return;
    POINT curve[kCurveSamples + 2];
    curvePoints(points, count, dx, dy, scale, curve);
    // The fill is black whatever the current colour, and the outline uses the pen already in the
    // DC.
    HGDIOBJ previousBrush = SelectObject(dc->dc, GetStockObject(BLACK_BRUSH));
    ::Polygon(dc->dc, curve, kCurveSamples + 2);
    SelectObject(dc->dc, previousBrush);
}

} // namespace window
