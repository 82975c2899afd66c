// The drawing side of the Direct3D graphics: painting scopes, transforms, blend modes, coloured
// quads for fills and lines, images handed to the image layer, clipping and the stencil masks.
#include "window/GraphicsWWinDX.h"

#include "window/GraphicsParticleDX.h"
#include "window/ImageWinDX.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace window {

namespace {

// Turns drawing calls given in pixels into Direct3D 9 draws. Fills and lines end in drawPlainQuad,
// which writes four of these vertices into a cached buffer, while images go to
// ImageWinDX::drawTextured with four corner colours. A scope runs from create to dispose, and the
// scene begins lazily, in the first draw that finds m_sceneBegun false. Draws share the origin,
// the clip that applyClip sets on the device, and m_maskState: 0 for no mask, 2 while one is
// written, 1 while drawing is tested against it.
struct PlainVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

// Image vertex colours keep their colour channels on the 0-128 scale (the texture stage doubles
// them) while alpha is modulated plainly, so its byte is doubled here.
uint32_t doubledAlpha(uint32_t argb) {
    // The clamp matters: 0x40 becomes 0x80, but 0x80 would become 256, whose shift by 24 bits
    // leaves alpha 0 and an invisible image.
    uint32_t alpha = std::min<uint32_t>(255, (argb >> 24) * 2);
    return (alpha << 24) | (argb & 0x00FFFFFF);
}

} // namespace

// ---- Painting scope and transforms ------------------------------------------------------------

Graphics* GraphicsWWinDX::create() {
    // Nothing has been saved, pushed or referenced at this point, so a null result must not be
    // matched by a dispose.
    if (!createDXDevice())
        return nullptr;
    // The saved states form a linked list: the previous top goes in and the new top comes back,
    // which dispose later unlinks through next.
    m_savedStates = saveState(m_savedStates);
    m_matrixStack.push();
    // The caller gets this same object with one more reference, not a separate graphics, so state
    // changes are shared by nested scopes until each is disposed.
    addRef();
    return this;
}

// Undoes one create. The state is restored and unlinked before the delete, because next is read
// from the record, and endDrawing comes last, once the outer scope's state and matrix are back.
void GraphicsWWinDX::dispose() {
    if (GraphicsDataStorage* top = m_savedStates) {
        restoreState(top);
        m_savedStates = top->next;
        delete top;
    }
    m_matrixStack.pop();
    endDrawing();
}

void GraphicsWWinDX::translate(int dx, int dy) {
    Graphics::translate(dx, dy);
    // The shift is kept twice: the plain quads add the origin to their corners themselves, while
    // this stack serves code that reads the matrix.
    if (dx != 0 || dy != 0)
        m_matrixStack.translate(static_cast<float>(dx), static_cast<float>(dy));
}

bool GraphicsWWinDX::scale(double sx, double sy) {
    // The base class is told of the scale even when the depth test below makes this method answer
    // false.
    Graphics::scale(sx, sy);
    if (m_drawingDepth == 0)
        return false;
    // An identity scale counts as success but leaves the matrix untouched.
    if (sx == 1.0 && sy == 1.0)
        return true;
    m_matrixStack.scale(static_cast<float>(sx), static_cast<float>(sy));
    return true;
}

bool GraphicsWWinDX::rotate(double degrees) {
    if (m_drawingDepth == 0)
        return false;
    if (degrees == 0.0)
        return true;
    m_matrixStack.rotate(static_cast<float>(degrees));
    return true;
}

bool GraphicsWWinDX::flip(int flags) {
    if (m_drawingDepth == 0)
        return false;
    if (flags == 0)
        return true;
    // Bit 1 mirrors horizontally and bit 2 vertically, so flags 3 gives scale(-1, -1). The result
    // can be ignored because the depth was tested above.
    scale((flags & 1) ? -1.0 : 1.0, (flags & 2) ? -1.0 : 1.0);
    return true;
}

// ---- Blending ---------------------------------------------------------------------------------

void GraphicsWWinDX::applyBlendMode(int mode) {
    // An unknown mode leaves the blend states as they were.
    if (!m_device || (mode != 0 && mode != 1))
        return;
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // Mode 0 mixes and mode 1 adds: a source of 200 at half alpha over 100 gives 100 + 50 = 150 in
    // mode 0 and 100 + 100 = 200 in mode 1.
    m_device->SetRenderState(D3DRS_DESTBLEND, mode == 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
}

// The result tells only whether the mode number is known. Before the scene has begun the device is
// left alone, and the answer is the same.
bool GraphicsWWinDX::setBlendMode(int mode) {
    bool known = mode == 0 || mode == 1;
    if (m_sceneBegun)
        applyBlendMode(mode);
    return known;
}

void GraphicsWWinDX::setColorBlending(bool on) {
    if (!m_device)
        return;
    if (on) {
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    } else {
        // One and zero copy the source over the target, so blending has no effect even though its
        // enable state is not touched here.
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    }
}

// ---- Clipping ---------------------------------------------------------------------------------

void GraphicsWWinDX::applyClip(int x, int y, int w, int h, RECT* target, bool* draw,
                               bool* viewportChanged, bool* clipped) {
    *target = RECT{x, y, x + w, y + h};
    *draw = false;
    *viewportChanged = false;
    *clipped = false;
    // The outputs are filled before this test, so a caller can read all four after an early
    // return.
    if (!m_device)
        return;
    util::Rectangle c = getClipBounds();
    bool area = w > 0 && h > 0;
    // The clip is compared with the whole back buffer, so it is in window pixels. A clip that
    // covers everything counts as no clip.
    if (c.x <= 0 && c.y <= 0 && c.x + c.width >= m_width && c.y + c.height >= m_height) {
        // A scissor rectangle stays set on the device until replaced, so the one from an earlier,
        // narrower clip has to be widened again.
        if (m_scissorSupported) {
            RECT whole = {0, 0, m_width, m_height};
            m_device->SetScissorRect(&whole);
        }
        *draw = area;
        return;
    }
    // The device takes only rectangles inside the back buffer.
    util::Rectangle inside(0, 0, m_width, m_height);
    // With an 800 by 600 buffer, a clip at (-10, 20) sized 100 by 50 becomes (0, 20) sized 90 by
    // 50.
    inside.intersect(c);
    if (!m_scissorSupported) {
        m_clipViewport = D3DVIEWPORT9{DWORD(inside.x),
                                      DWORD(inside.y),
                                      DWORD(inside.width),
                                      DWORD(inside.height),
                                      0.0f,
                                      0.0f};
        // Must be read before the clip viewport is set, or restoreSavedViewport would bring back
        // the clip itself.
        m_device->GetViewport(&m_savedViewport);
        // An empty clip leaves nothing to draw (the device refuses an empty viewport).
        if (inside.width <= 0 || inside.height <= 0)
            return;
        m_device->SetViewport(&m_clipViewport);
        *draw = area;
        *viewportChanged = true;
        *clipped = true;
        return;
    }
    // The right and bottom edges are exclusive, hence position plus size without subtracting one.
    RECT scissor = {inside.x, inside.y, inside.x + inside.width, inside.y + inside.height};
    m_device->SetScissorRect(&scissor);
    *draw = true;
    *clipped = true;
}

// Pairs with an applyClip that reported viewportChanged, which stored the viewport to return to.
void GraphicsWWinDX::restoreSavedViewport() {
    if (m_device)
        m_device->SetViewport(&m_savedViewport);
}

// ---- Coloured quads ---------------------------------------------------------------------------

void GraphicsWWinDX::drawPlainQuad(const float corners[4][2], uint32_t color) {
    // Callers have already checked the device and begun the scene. The corners must go round the
    // outline, since the fan below draws 0-1-2 and 0-2-3.
    IDirect3DVertexBuffer9* buffer = getVertexBuffer(1, 4);
    if (!buffer)
        return;
    PlainVertex quad[4];
    // The corners are final screen positions, so z is 0 and rhw is 1. Scale and rotation from the
    // matrix stack do not enter them.
    for (int i = 0; i < 4; ++i)
        quad[i] = PlainVertex{corners[i][0], corners[i][1], 0.0f, 1.0f, color};
    // Unbinds the texture of an earlier image, so that it cannot tint the plain colour.
    m_device->SetTexture(0, nullptr);
    m_device->SetVertexDeclaration(m_plainDeclaration);
    void* data = nullptr;
    // Discarding hands back fresh memory, so the buffer can be refilled for every quad without
    // waiting for the device to finish the previous one.
    if (SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) && data) {
        std::memcpy(data, quad, sizeof quad);
        buffer->Unlock();
        m_device->SetStreamSource(0, buffer, 0, sizeof(PlainVertex));
        m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    }
    // Put back even when the lock failed, so that the textured layout is the one in force between
    // plain quads.
    m_device->SetVertexDeclaration(m_texturedDeclaration);
}

void GraphicsWWinDX::coloredQuad(int x1, int y1, int x2, int y2, uint32_t color) {
    if (!m_device)
        return;
    // The scene has to be open before the clip and the vertices are set up, as beginning it may
    // change device state.
    if (!m_sceneBegun)
        beginScene();
    RECT target;
    bool draw, viewportChanged, clipped;
    applyClip(m_originX + x1, m_originY + y1, x2 - x1, y2 - y1, &target, &draw, &viewportChanged,
              &clipped);
    // A quad given right to left or bottom to top is drawn all the same (the outline of drawRect
    // is made of such quads); only an empty clip stops it.
    util::Rectangle c = getClipBounds();
    if (c.width <= 0 || c.height <= 0)
        return;
    // The origin is added here once: with origin (10, 20), a quad from (0, 0) to (5, 5) covers
    // (10, 20) to (15, 25).
    float left = static_cast<float>(m_originX + x1), right = static_cast<float>(m_originX + x2);
    float top = static_cast<float>(m_originY + y1), bottom = static_cast<float>(m_originY + y2);
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    drawPlainQuad(corners, color);
    // Without scissor support the clip lives in the viewport; it is set back after the draw (as
    // the image layer does), or every later draw would stay inside this clip.
    if (viewportChanged && m_maskState != 2)
        restoreSavedViewport();
}

void GraphicsWWinDX::lineQuad(int x1, int y1, int x2, int y2, int width, uint32_t color) {
    if (!m_device)
        return;
    if (!m_sceneBegun)
        beginScene();
    float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
    // The ends must differ, or the division below is by zero. drawLine ensures it by coming here
    // only when both x and y differ.
    float length = std::sqrt(dx * dx + dy * dy);
    // This is the line's normal stretched to the width: from (0, 0) to (3, 4) with width 2 the
    // length is 5 and the normal (-1.6, 1.2). The quad lies wholly on that side of the line, not
    // centred on it.
    float nx = -dy / length * width, ny = dx / length * width;
    float ax = static_cast<float>(m_originX + x1), ay = static_cast<float>(m_originY + y1);
    float bx = static_cast<float>(m_originX + x2), by = static_cast<float>(m_originY + y2);
    RECT target;
    bool draw, viewportChanged, clipped;
    // The box round all four corners is rounded outwards so that no edge pixel is lost. The line
    // above gives -2, 0, 3 and 6. The origin is already included.
    int left = static_cast<int>(std::floor(std::min({ax, bx, ax + nx, bx + nx})));
    int top = static_cast<int>(std::floor(std::min({ay, by, ay + ny, by + ny})));
    int right = static_cast<int>(std::ceil(std::max({ax, bx, ax + nx, bx + nx})));
    int bottom = static_cast<int>(std::ceil(std::max({ay, by, ay + ny, by + ny})));
    applyClip(left, top, right - left, bottom - top, &target, &draw, &viewportChanged, &clipped);
    util::Rectangle c = getClipBounds();
    if (c.width <= 0 || c.height <= 0)
        return;
    const float corners[4][2] = {{ax, ay}, {bx, by}, {bx + nx, by + ny}, {ax + nx, ay + ny}};
    drawPlainQuad(corners, color);
    // While a mask is being written, the clip's viewport stays set after the draw.
    if (viewportChanged && m_maskState != 2)
        restoreSavedViewport();
}

void GraphicsWWinDX::fillRect(int x, int y, int w, int h) {
    coloredQuad(x, y, x + w, y + h, m_color.value);
}

void GraphicsWWinDX::fillRectColor(int x, int y, int w, int h, uint32_t argb) {
    coloredQuad(x, y, x + w, y + h, argb);
}

void GraphicsWWinDX::drawLine(int x1, int y1, int x2, int y2, int width) {
    // Lines are always opaque, whatever alpha the current colour has. fillRect keeps that alpha.
    uint32_t color = m_color.value | 0xFF000000u;
    if (x1 != x2 && y1 != y2) {
        // A diagonal drawn as the box between its ends would fill that whole box: it becomes a
        // quad of the line's width along the line instead.
        lineQuad(x1, y1, x2, y2, std::max(width, 1), color);
        return;
    }
    int endX = x2, endY = y2;
    if (width > 1) {
        // The far corner is moved along the normal to give the line its width. From (0, 0) to (10,
        // 0) with width 3 it becomes (10, 3); from (0, 0) to (0, 10) it becomes (-3, 10), a quad
        // running right to left.
        double nx = -(y2 - y1), ny = x2 - x1;
        double length = std::sqrt(nx * nx + ny * ny);
        // Coinciding ends have no direction, and the test avoids dividing by zero.
        if (length > 0) {
            endX = static_cast<int>(x2 + nx / length * width);
            endY = static_cast<int>(y2 + ny / length * width);
        }
    }
    coloredQuad(x1, y1, endX, endY, color);
}

void GraphicsWWinDX::drawPolyline(const Polygon& polygon, int width) {
    // The line stays open, and fewer than two points draw nothing.
    for (int i = 0; i + 1 < polygon.npoints; ++i)
        drawLine(polygon.xpoints[i], polygon.ypoints[i], polygon.xpoints[i + 1],
                 polygon.ypoints[i + 1], width);
}

void GraphicsWWinDX::drawPolygon(const Polygon& polygon) {
    int n = polygon.npoints;
    if (n <= 0)
        return;
    for (int i = 0; i + 1 < n; ++i)
        drawLine(polygon.xpoints[i], polygon.ypoints[i], polygon.xpoints[i + 1],
                 polygon.ypoints[i + 1], 1);
    // Closes the outline from the last point to the first. The test above keeps n - 1 a valid
    // index.
    drawLine(polygon.xpoints[n - 1], polygon.ypoints[n - 1], polygon.xpoints[0], polygon.ypoints[0],
             1);
}

void GraphicsWWinDX::fillOval(int, int, int, int) {
    if (m_device && !m_sceneBegun)
        beginScene();
}

// Text reaches the screen as images drawn with GDI; these draw nothing here.
void GraphicsWWinDX::drawString(const lang::String&, int, int) {}
void GraphicsWWinDX::drawChars(const char*, int, int, int, int) {}
void GraphicsWWinDX::drawStringInRect(const lang::String&, const util::Rectangle&) {}
void GraphicsWWinDX::fillPolygon(const Polygon&) {}
void GraphicsWWinDX::drawLines(const int*, int, int, int, int) {}
void GraphicsWWinDX::fillPolygonPoints(const int*, int, int, int, int) {}
void GraphicsWWinDX::setPixel(int, int, uint32_t) {}

// ---- Images -----------------------------------------------------------------------------------

bool GraphicsWWinDX::drawImage(ImageBase* image, int x, int y) {
    if (!image || !image->hasPicture())
        return false;
    util::Rectangle source(0, 0, image->width, image->height);
    // The position is passed on as the image's centre, with whole-number halves: an image 5 wide
    // at x 10 is given as 12.
    return drawImageTransformed(image, x + image->width / 2, y + image->height / 2, source, 1.0,
                                1.0, 0.0, 0);
}

bool GraphicsWWinDX::drawImageTransformed(ImageBase* image, int x, int y,
                                          const util::Rectangle& source, double scaleX,
                                          double scaleY, double degrees, int flip) {
    if (!image || !image->hasPicture() || !m_device)
        return false;
    if (!m_sceneBegun)
        beginScene();
    ColorWin32 colours[4];
    if (m_cornersInUse) {
        for (int i = 0; i < 4; ++i)
            colours[i] = ColorWin32(doubledAlpha(getCornerColor(i).value));
    } else {
        ColorWin32 one(doubledAlpha(getImageColor().value));
        for (auto& colour : colours)
            colour = one;
    }
    // The cast below relies on this test. Another kind of image draws nothing yet still answers
    // true, so true does not prove that pixels were drawn.
    if (!image->isInstanceOf("ImageWinDX"))
        return true;
    static_cast<ImageWinDX*>(image)->drawTextured(this, x, y, source, colours, m_cornersInUse,
                                                  false, flip, scaleX, scaleY, degrees);
    return true;
}

// ---- Stencil masks ----------------------------------------------------------------------------

void GraphicsWWinDX::maskWriteStates() {
    // Resumes writing after useMask(false). The stencil is not cleared, so new shapes add to the
    // mask, and the reference and bit mask from beginMask still hold.
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    if (m_alphaCompareSupported) {
        // Transparent texels leave no mask.
        m_device->SetRenderState(D3DRS_ALPHAREF, 0);
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
    }
}

void GraphicsWWinDX::beginMask() {
    if (!m_device)
        return;
    m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    // The mask uses a single stencil bit: a drawn pixel stores 1 there, and the clear below starts
    // every pixel at 0.
    m_device->SetRenderState(D3DRS_STENCILREF, 1);
    m_device->SetRenderState(D3DRS_STENCILMASK, 1);
    m_device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    m_device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // Zero and one keep the target's colour unchanged under blending, so shapes drawn now mark
    // only the stencil.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    if (m_alphaCompareSupported) {
        m_device->SetRenderState(D3DRS_ALPHAREF, 0);
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
    }
    // Only the stencil flag is given, so the colour and depth values passed here are ignored.
    m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    m_maskState = 2;
}

void GraphicsWWinDX::useMask(bool write) {
    if (!m_device)
        return;
    // Switches only between states 2 and 1. In state 0 both calls do nothing, so beginMask has to
    // come first.
    if (!write && m_maskState == 2) {
        // The device compares the reference 1 with the stored bit. Not-equal passes where the bit
        // is 0, outside the mask shapes; equal, when inverted, passes only inside them.
        m_device->SetRenderState(D3DRS_STENCILFUNC,
                                 m_maskInverted ? D3DCMP_EQUAL : D3DCMP_NOTEQUAL);
        // Drawing through the mask must not alter it, or later draws would be tested against a
        // changed shape.
        m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        setColorBlending(false);
        m_maskState = 1;
    } else if (write && m_maskState == 1) {
        maskWriteStates();
        m_maskState = 2;
    }
}

void GraphicsWWinDX::endMask() {
    if (!m_device)
        return;
    // Leaves the same blend factors as setColorBlending(true), not those of applyBlendMode.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_maskState = 0;
}

void GraphicsWWinDX::setMaskInverted(bool inverted) {
    // Read only when useMask(false) leaves the writing state, so a change made while the mask is
    // already in use waits for the next such switch.
    m_maskInverted = inverted;
}

// ---- Particle batches -------------------------------------------------------------------------

GraphicsParticle* GraphicsWWinDX::createParticle() {
    auto* batch = new GraphicsParticleDX(this);
    // The list keeps a plain pointer, so the batch has to call removeParticle before it is
    // destroyed.
    m_particles.add(batch);
    return batch;
}

void GraphicsWWinDX::removeParticle(GraphicsParticle* batch) {
    // Takes the batch off the list only; nothing here deletes it.
    m_particles.removeElement(batch);
}

} // namespace window
