// window::Graphics, the drawing surface every paint goes through: components, sprites, dialogs and
// transitions draw only with its virtual operations. It keeps the state the implementations share
// (origin, scale, colours, clip, font, blend mode) and a stack of saved states; the Direct3D
// graphics draws the window, the GDI graphics draw into device contexts and image pixels.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "platform/kernel/wintypes.h"
#include "util/Rectangle.h"
#include "window/ColorWin32.h"

#include <cstdint>

namespace util {
class Region;
}

namespace window {

class Font;
class FancyHelper;
class GraphicsParticle;
class ImageBase;

// A polygon as the drawing operations take it: npoints points in two parallel arrays (not owned).
struct Polygon {
    const int* xpoints;
    const int* ypoints;
    int npoints;
};

class Graphics : public lang::Object {
public:
    // One saved drawing state; next is the state saved before it.
    class GraphicsDataStorage {
    public:
        GraphicsDataStorage() = default;
        virtual ~GraphicsDataStorage() = default;
        GraphicsDataStorage(const GraphicsDataStorage&) = delete;
        GraphicsDataStorage& operator=(const GraphicsDataStorage&) = delete;

        GraphicsDataStorage* next = nullptr;
        int originX = 0;
        int originY = 0;
        double scaleX = 1.0;
        double scaleY = 1.0;
        uint32_t color = 0;
        uint32_t modulationColor = 0;
        uint32_t cornerColors[4] = {0, 0, 0, 0};
        bool cornersInUse = false;
        int alpha = 128;
        util::Rectangle clip;
        int blendMode = 0;
    };

    Graphics();
    // Unwinds every saved state still on the stack, then drops the font.
    ~Graphics() override;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Graphics"; }

    // Copies the stored state back; a blend mode the implementation refuses is not recorded.
    virtual void restoreState(GraphicsDataStorage* state);
    // A new record of the current state linked to next; the caller owns it.
    virtual GraphicsDataStorage* saveState(GraphicsDataStorage* next);
    virtual bool setBlendMode(int mode);
    // (x, y) is the centre; degrees and flip (bit 1 horizontal, bit 2 vertical) as the
    // implementation supports them.
    virtual bool drawImageTransformed(ImageBase* image, int x, int y, const util::Rectangle& source,
                                      double scaleX, double scaleY, double degrees, int flip) = 0;
    virtual bool drawImage(ImageBase* image, int x, int y) = 0;
    // (x, y) is the top-left corner of the drawn part.
    virtual void drawImageCentered(ImageBase* image, int x, int y, const util::Rectangle& source,
                                   double scaleX, double scaleY, double degrees, int flip);
    virtual bool drawImageBlended(ImageBase* image, int x, int y);
    virtual void plot(int x, int y);
    virtual void setPixel(int x, int y, uint32_t argb);
    virtual uint32_t getPixel(int x, int y);
    virtual void clipRect(int x, int y, int width, int height);
    virtual void excludeClipRect(int x, int y, int width, int height);
    virtual void setClip(util::Region* clip);
    // A new region (one reference, the caller's).
    virtual util::Region* getClip();
    virtual util::Rectangle getClipBounds();
    // Opens a painting scope: the graphics to paint with (one reference). Every create is matched
    // by one dispose.
    virtual Graphics* create() = 0;
    virtual void dispose() = 0;
    virtual void fillOval(int x, int y, int width, int height) = 0;
    // In the current colour.
    virtual void fillRect(int x, int y, int width, int height) = 0;
    // An outline of four lines of width 2 along the rectangle's inner edge.
    virtual void drawRect(int x, int y, int width, int height);
    virtual void fillRectColor(int x, int y, int width, int height, uint32_t argb) = 0;
    virtual void drawString(const lang::String& text, int x, int y) = 0;
    virtual void drawChars(const char* text, int offset, int length, int x, int y) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2, int width) = 0;
    virtual void drawPolyline(const Polygon& polygon, int width) = 0;
    virtual void drawPolygon(const Polygon& polygon) = 0;
    virtual void fillPolygon(const Polygon& polygon) = 0;
    virtual void drawStringInRect(const lang::String& text, const util::Rectangle& rect) = 0;
    // Keeps the font (one reference) and drops the previous one.
    virtual void setFont(Font* font);
    // A curve through count control points (x, y pairs), moved by (dx, dy) and multiplied by
    // scale; fillPolygonPoints fills it.
    virtual void drawLines(const int* points, int count, int dx, int dy, int scale) = 0;
    virtual void fillPolygonPoints(const int* points, int count, int dx, int dy, int scale) = 0;
    virtual bool createDXDevice();
    virtual void endDrawing();
    virtual void clear();
    virtual HRESULT RestoreDevice(bool windowed);
    virtual HRESULT recreateDevice(bool windowed);
    virtual int getIntSetting();
    virtual void setIntSetting(int value);
    virtual void clearVertexBuffers(bool now);
    // A particle batch for this surface, or null when it has no particle support.
    virtual GraphicsParticle* createParticle();
    virtual void getBackBuffer(int x, int y, int width, int height, uint32_t* pixels);
    virtual void beginMask();
    virtual void endMask();
    virtual void useMask(bool write);
    virtual void setMaskInverted(bool inverted);
    virtual FancyHelper* getFancyHelper();
    virtual void setColorBlending(bool on);
    // The origin moves by the scaled, truncated amounts.
    virtual void translate(int dx, int dy);
    virtual bool scale(double sx, double sy);
    virtual bool scaleUniform(double s);
    virtual bool rotate(double degrees);
    virtual bool flip(int flags);

    // The four per-corner modulation colours of the next textured quad, used instead of the
    // modulation colour.
    void setCornerColors(const ColorBase& c0, const ColorBase& c1, const ColorBase& c2,
                         const ColorBase& c3);
    // Corner i's colour when corners are in use, else the modulation colour.
    ColorWin32 getCornerColor(int i) const;
    // The modulation colour with its alpha scaled by the alpha factor (capped at 255).
    ColorWin32 getImageColor() const;

    const ColorWin32& getColor() const { return m_color; }
    void setColor(const ColorBase& color) { m_color.value = color.value; }
    void setColor(uint32_t argb) { m_color.value = argb; }
    const ColorWin32& getModulationColor() const { return m_modulationColor; }
    void setModulationColor(const ColorBase& color) { m_modulationColor.value = color.value; }
    void setModulationColor(uint32_t argb) { m_modulationColor.value = argb; }
    bool getCornersInUse() const { return m_cornersInUse; }
    void setCornersInUse(bool inUse) { m_cornersInUse = inUse; }
    int getAlpha() const { return m_alpha; }
    void setAlpha(int alpha) { m_alpha = alpha; }
    int getOriginX() const { return m_originX; }
    int getOriginY() const { return m_originY; }
    void setOrigin(int x, int y) {
        m_originX = x;
        m_originY = y;
    }
    double getScaleX() const { return m_scaleX; }
    double getScaleY() const { return m_scaleY; }
    int getBlendMode() const { return m_blendMode; }
    Font* getFont() const { return m_font; }
    void setClipRect(const util::Rectangle& clip) { m_clip = clip; }
    GraphicsDataStorage* getSavedStates() const { return m_savedStates; }
    void setSavedStates(GraphicsDataStorage* top) { m_savedStates = top; }

    // A point of the Bezier curve through the control points P[0..n] (x, y pairs) at 0 <= t < 1,
    // multiplied by scale; (0, 0) for a negative n.
    static void curvePoint(const int* points, int n, float scale, float t, int* x, int* y);

protected:
    int m_originX;
    int m_originY;
    double m_scaleX;
    double m_scaleY;
    ColorWin32 m_color;
    ColorWin32 m_modulationColor;
    ColorWin32 m_cornerColors[4];
    bool m_cornersInUse;
    int m_alpha;
    util::Rectangle m_clip;
    int m_blendMode;
    Font* m_font;
    GraphicsDataStorage* m_savedStates;
};

} // namespace window
