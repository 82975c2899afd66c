// window::GraphicsWWinDX, the drawing surface of the game window: a Direct3D 9 device loaded at
// run time with its fixed states, two vertex formats and three cached vertex buffers, additional
// swap chains for child windows, painting scopes that begin a scene on the first draw and present
// on the last dispose, loss detection with the restore and re-creation paths, back-buffer reads,
// and the drawing operations (coloured quads, textured images, clipping, stencil masks, particle
// batches). All geometry is given in screen pixels.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "util/TVector.h"
#include "util/Vector.h"
#include "window/Graphics.h"
#include "window/LostDeviceFlag.h"
#include "window/SwapChain.h"
#include "window/TWMatrixStack.h"

#include <vector>

namespace window {

class GraphicsParticle;
class ImageWinDX;

// The private message a lost device posts to the window it draws.
const UINT WMP_LOST_DEVICE = 0x510;

class GraphicsWWinDX : public Graphics {
public:
    using TWMatrixStack = window::TWMatrixStack;

    explicit GraphicsWWinDX(HWND window);
    ~GraphicsWWinDX() override;
    GraphicsWWinDX(const GraphicsWWinDX&) = delete;
    GraphicsWWinDX& operator=(const GraphicsWWinDX&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GraphicsWWinDX"; }
    // The graphics as the Direct3D surface when it is one, else null (no reference added).
    static GraphicsWWinDX* of(Graphics* graphics);

    // ---- Device lifecycle ----
    bool createDXDevice() override;
    void endDrawing() override;
    void clear() override;
    HRESULT RestoreDevice(bool windowed) override;
    HRESULT recreateDevice(bool windowed) override;
    int getIntSetting() override { return m_lostTries; }
    void setIntSetting(int value) override { m_lostTries = value; }
    void clearVertexBuffers(bool all) override;
    void getBackBuffer(int x, int y, int w, int h, uint32_t* pixels) override;

    HRESULT InitD3D(bool windowed, IDirect3DDevice9** device, bool reset);
    // The restart form: a device present and no reset asked answers 0 at once.
    HRESULT createDXDevice(bool windowed, bool reset);
    void releaseDevice();
    bool createSwapChain(HWND window);
    // The record of the window's swap chain (no reference added), or null.
    SwapChain* findSwapChain(HWND window);
    void selectSwapChain(HWND window);
    void releaseSwapChains();
    // The window will present no more (outside a painting scope): its chain and back buffer go.
    // A later paint of the window makes a new one.
    void releaseSwapChain(HWND window);
    // The cached buffer of a kind (0: textured quads, 1: plain quads, 2: points), made for count
    // vertices on first request; null when it cannot be made.
    IDirect3DVertexBuffer9* getVertexBuffer(int kind, int count);
    HRESULT testCooperativeLevel(bool quiet);
    // May run on any thread: posts WMP_LOST_DEVICE once per loss.
    void signalDeviceLost();
    void beginScene();

    // ---- Repainting part of the window ----
    // The next painting scope of the window's swap chain repaints only these rectangles (client
    // pixels, at most MaxRepaintRects): the scene clears only them, and the present sends only
    // them. Ignored inside a scope already open; the region holds for one scope. When the
    // caller draws an opaque picture over all of them first (`covered`), their colour is left
    // uncleared: the picture writes every pixel.
    static constexpr int MaxRepaintRects = 8;
    void setRepaintRegion(const util::Rectangle* rects, int count, bool covered = false);
    // Merges rectangles of a frame into at most MaxRepaintRects that cover them all, the way the
    // present merges what it sends: neighbours whose joint box wastes little become one.
    static void mergeRepaintRects(std::vector<util::Rectangle>* rects);
    // The back buffer of the window's swap chain still holds the frame presented last (nothing
    // was reset, re-created or drawn to another target since): a part may be repainted over it.
    bool keepsFrameOf(HWND window);

    // The flag the frame hands over (one reference kept).
    void setLostFlag(LostDeviceFlag* flag);

    // ---- Drawing ----
    Graphics* create() override;
    void dispose() override;
    bool setBlendMode(int mode) override;
    bool drawImage(ImageBase* image, int x, int y) override;
    bool drawImageTransformed(ImageBase* image, int x, int y, const util::Rectangle& source,
                              double scaleX, double scaleY, double degrees, int flip) override;
    void fillRect(int x, int y, int w, int h) override;
    void fillRectColor(int x, int y, int w, int h, uint32_t argb) override;
    void drawLine(int x1, int y1, int x2, int y2, int width) override;
    void drawPolyline(const Polygon& polygon, int width) override;
    void drawPolygon(const Polygon& polygon) override;
    void fillOval(int x, int y, int w, int h) override;
    void drawString(const lang::String& text, int x, int y) override;
    void drawChars(const char* text, int offset, int length, int x, int y) override;
    void drawStringInRect(const lang::String& text, const util::Rectangle& rect) override;
    void fillPolygon(const Polygon& polygon) override;
    void drawLines(const int* points, int count, int offsetX, int offsetY, int scale) override;
    void fillPolygonPoints(const int* points, int count, int offsetX, int offsetY,
                           int scale) override;
    void setPixel(int x, int y, uint32_t argb) override;
    void translate(int dx, int dy) override;
    bool scale(double sx, double sy) override;
    bool rotate(double degrees) override;
    bool flip(int flags) override;
    void setColorBlending(bool on) override;
    void beginMask() override;
    void endMask() override;
    void useMask(bool write) override;
    void setMaskInverted(bool inverted) override;
    GraphicsParticle* createParticle() override;

    // Clip application for a target rectangle: the target as a RECT, and whether to draw, whether
    // the viewport was changed (the caller sets the saved viewport back) and whether clipped.
    void applyClip(int x, int y, int w, int h, RECT* target, bool* draw, bool* viewportChanged,
                   bool* clipped);

    // ---- What the image layer and the particle batches read ----
    IDirect3DDevice9* getDevice() const { return m_device; }
    int getMaxTextureWidth() const { return m_maxTextureWidth; }
    int getMaxTextureHeight() const { return m_maxTextureHeight; }
    bool needsSquareTextures() const { return m_squareOnly; }
    bool needsPow2Textures() const { return m_pow2; }
    bool hasScissor() const { return m_scissorSupported; }
    bool isWritingMask() const { return m_maskState == 2; }
    int getDrawingDepth() const { return m_drawingDepth; }
    TWMatrixStack* getMatrixStack() { return &m_matrixStack; }
    const D3DVIEWPORT9& getSavedViewport() const { return m_savedViewport; }
    void restoreSavedViewport();
    // Called by a particle batch as it goes.
    void removeParticle(GraphicsParticle* batch);

private:
    // The fixed states and declarations after every successful creation or reset.
    void setUpDevice(bool reset);
    void markParticlesForRebuild();
    void applyBlendMode(int mode);
    // A coloured quad between two corners (screen pixels before the origin).
    void coloredQuad(int x1, int y1, int x2, int y2, uint32_t color);
    // A quad of the given width along a line that is not axis-aligned.
    void lineQuad(int x1, int y1, int x2, int y2, int width, uint32_t color);
    void drawPlainQuad(const float corners[4][2], uint32_t color);
    void maskWriteStates();
    // The "IDS_DXERR_..." box, then the process ends with a failure code.
    [[noreturn]] void fatal(const char* textKey);
    void print(const char* text);

    HWND m_window;
    int m_width;
    int m_height;
    LostDeviceFlag* m_lostFlag;
    HMODULE m_library;
    bool m_libraryLoaded;
    IDirect3DDevice9* m_device;
    IDirect3D9* m_direct3d;
    D3DPRESENT_PARAMETERS m_presentParameters;
    IDirect3DVertexDeclaration9* m_texturedDeclaration;
    IDirect3DVertexDeclaration9* m_plainDeclaration;
    IDirect3DVertexBuffer9* m_vertexBuffers[3];
    D3DVIEWPORT9 m_clipViewport;
    D3DVIEWPORT9 m_savedViewport;
    util::Vector* m_swapChains;
    SwapChain* m_currentSwapChain;
    IDirect3DSwapChain9* m_presentChain;
    D3DMATRIX m_projection;
    TWMatrixStack m_matrixStack;
    util::TVector<GraphicsParticle*> m_particles;
    int m_maskState;
    bool m_maskInverted;
    int m_maxTextureWidth;
    int m_maxTextureHeight;
    bool m_squareOnly;
    bool m_pow2;
    bool m_scissorSupported;
    bool m_alphaCompareSupported;
    D3DDISPLAYMODE m_displayMode;
    bool m_sceneBegun;
    RECT m_repaintRects[MaxRepaintRects];
    int m_repaintCount = 0;
    bool m_repaintCovered = false;
    // The swap chain whose back buffer holds the last frame presented (null: none is known to).
    IDirect3DSwapChain9* m_keptChain = nullptr;

public:
    bool m_bWindowed;

private:
    int m_restartFailures;
    int m_lostTries;
    DWORD m_behaviourFlags;
    int m_drawingDepth;
};

} // namespace window
