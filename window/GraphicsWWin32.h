// window::GraphicsWWin32, a drawing surface on a GDI device context (a window's or a memory DC):
// text, lines, polygons and ellipses through GDI, images by BitBlt. Disposing restores the DC to
// the state it had when the graphics took it, under the one GDI lock.
#pragma once

#include "lang/StartupGlobal.h"
#include "platform/kernel/wintypes.h"
#include "window/Graphics.h"

namespace window {

class CDCWin32;

class GraphicsWWin32 : public Graphics {
public:
    // Takes a reference on the holder and saves its DC's state; on a palette device a halftone
    // palette is selected and realized.
    explicit GraphicsWWin32(CDCWin32* holder);
    ~GraphicsWWin32() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GraphicsWWin32"; }

    bool drawImageTransformed(ImageBase* image, int x, int y, const util::Rectangle& source,
                              double scaleX, double scaleY, double degrees, int flip) override;
    // BitBlt of the image's DIB section at origin + (x, y); false when it has no pixels.
    bool drawImage(ImageBase* image, int x, int y) override;
    void clipRect(int x, int y, int width, int height) override;
    void excludeClipRect(int x, int y, int width, int height) override;
    void setClip(util::Region* clip) override;
    // The DC's clip box, in device pixels.
    util::Rectangle getClipBounds() override;
    Graphics* create() override;
    void dispose() override;
    // The origin is not added.
    void fillOval(int x, int y, int width, int height) override;
    void fillRect(int x, int y, int width, int height) override;
    void fillRectColor(int x, int y, int width, int height, uint32_t argb) override;
    // (x, y) is on the baseline.
    void drawString(const lang::String& text, int x, int y) override;
    void drawChars(const char* text, int offset, int length, int x, int y) override;
    // Width below 2: point by point through plot, which adds the origin itself.
    void drawLine(int x1, int y1, int x2, int y2, int width) override;
    void drawPolyline(const Polygon& polygon, int width) override;
    void drawPolygon(const Polygon& polygon) override;
    void fillPolygon(const Polygon& polygon) override;
    // Word-wrapped with an ellipsis for the word that does not fit; the origin is not added.
    void drawStringInRect(const lang::String& text, const util::Rectangle& rect) override;
    void setFont(Font* font) override;
    void drawLines(const int* points, int count, int dx, int dy, int scale) override;
    void fillPolygonPoints(const int* points, int count, int dx, int dy, int scale) override;

    // Makes sure there is a DC to draw on (the window graphics always has one).
    virtual void prepareDC();
    // A new region (one reference): the DC's clip region, or its clip box when it has none.
    virtual util::Region* getClipRegion();

    // Held around restoring and releasing DCs: the loader thread renders text into images while
    // the window thread paints.
    static lang::StartupGlobal<lang::Object> gdiLock;
    // The system size-grip bitmap, selected for a moment to learn a memory DC's own bitmap.
    static lang::StartupGlobal<HBITMAP> sizeGripBitmap;

    CDCWin32* dc;
    int savedDC;
    HPALETTE palette;
    HBITMAP memoryBitmap;
    CDCWin32* memoryDC;

protected:
    // Without a DC yet (the image graphics take theirs on first use).
    GraphicsWWin32();

    // The 52 points of the curve through the control points: the first, 50 samples, the last.
    // Coordinates are ((p + d) x scale) + origin.
    void curvePoints(const int* points, int count, int dx, int dy, int scale, POINT* out);
    // A copy of the polygon's points moved by the origin.
    void movedPoints(const Polygon& polygon, POINT* out) const;
};

} // namespace window
