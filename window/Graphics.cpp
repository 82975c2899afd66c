// window::Graphics: the shared state, the saved-state stack and the default bodies.
#include "window/Graphics.h"

#include "util/Region.h"
#include "window/Font.h"

#include <cstring>

namespace window {

// Holds the state that drawing works from: origin, scale, colours, alpha factor, clip rectangle,
// blend mode and font. translate, scale and clipRect fold their arguments into it at once, so
// their order matters. saveState copies the state, apart from the font, into a node and
// restoreState writes it back; linking nodes into m_savedStates is left to the caller. Many
// drawing and device calls have empty or refusing bodies here and take effect only where a derived
// class supplies its own.
Graphics::Graphics()
    : m_originX(0), m_originY(0), m_scaleX(1.0), m_scaleY(1.0), m_color(0xFF000000u),
      m_modulationColor(0x80808080u), m_cornersInUse(false), m_alpha(128), m_blendMode(0),
      m_font(nullptr), m_savedStates(nullptr) {}

// Unwinds states that were saved but not restored, and frees their nodes. At this point the
// derived part is already gone, so restoreState reaches the setBlendMode of this class, which
// refuses, and no device is touched.
Graphics::~Graphics() {
    while (m_savedStates != nullptr) {
        GraphicsDataStorage* top = m_savedStates;
        restoreState(top);
        m_savedStates = top->next;
        delete top;
    }
    lang::safeRelease(m_font);
    m_font = nullptr;
}

bool Graphics::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Graphics") == 0 || lang::Object::isInstanceOf(className);
}

void Graphics::restoreState(GraphicsDataStorage* state) {
    m_originX = state->originX;
    m_originY = state->originY;
    m_scaleX = state->scaleX;
    m_scaleY = state->scaleY;
    m_color.value = state->color;
    m_modulationColor.value = state->modulationColor;
    for (int i = 0; i < 4; ++i)
        m_cornerColors[i].value = state->cornerColors[i];
    m_cornersInUse = state->cornersInUse;
    m_alpha = state->alpha;
    m_clip = state->clip;
    // m_blendMode changes only if setBlendMode accepts the mode, so after a refusal it still names
    // the mode in force.
    if (state->blendMode != m_blendMode && setBlendMode(state->blendMode))
        m_blendMode = state->blendMode;
}

// The new node belongs to the caller, who also has to store it; m_savedStates is not changed here.
Graphics::GraphicsDataStorage* Graphics::saveState(GraphicsDataStorage* next) {
    GraphicsDataStorage* state = new GraphicsDataStorage();
    state->next = next;
    state->originX = m_originX;
    state->originY = m_originY;
    state->scaleX = m_scaleX;
    state->scaleY = m_scaleY;
    state->color = m_color.value;
    state->modulationColor = m_modulationColor.value;
    for (int i = 0; i < 4; ++i)
        state->cornerColors[i] = m_cornerColors[i].value;
    state->cornersInUse = m_cornersInUse;
    state->alpha = m_alpha;
    state->clip = m_clip;
    state->blendMode = m_blendMode;
    return state;
}

bool Graphics::setBlendMode(int) {
    return false;
}

// Moves the point by half the unscaled source size, rounded down: x = 10 with a source 33 wide
// passes on 10 + 16 = 26. The scale factors do not affect this shift.
void Graphics::drawImageCentered(ImageBase* image, int x, int y, const util::Rectangle& source,
                                 double scaleX, double scaleY, double degrees, int flip) {
    drawImageTransformed(image, x + (source.width >> 1), y + (source.height >> 1), source, scaleX,
                         scaleY, degrees, flip);
}

bool Graphics::drawImageBlended(ImageBase*, int, int) {
    return false;
}

void Graphics::plot(int x, int y) {
    setPixel(x, y, m_color.value);
}

void Graphics::setPixel(int, int, uint32_t) {}

uint32_t Graphics::getPixel(int, int) {
    return 0;
}

// Converts to device coordinates, truncating toward zero. With origin 10 and scale 1.5, x = 5
// becomes 7 + 10 = 17. The result is intersected with the current clip, so calls can narrow it but
// not widen it; restoring a saved state brings the larger one back.
void Graphics::clipRect(int x, int y, int width, int height) {
    util::Rectangle rect(static_cast<int>(x * m_scaleX) + m_originX,
                         static_cast<int>(y * m_scaleY) + m_originY,
                         static_cast<int>(width * m_scaleX), static_cast<int>(height * m_scaleY));
    m_clip.intersect(rect);
}

void Graphics::excludeClipRect(int, int, int, int) {}

void Graphics::setClip(util::Region*) {}

// Makes a new region on each call and keeps no pointer to it, so it is the caller's to release,
// and changing it does not affect the clip.
util::Region* Graphics::getClip() {
    util::Region* region = new util::Region();
    region->unionRect(m_clip);
    return region;
}

util::Rectangle Graphics::getClipBounds() {
    return m_clip;
}

// The far edges are inclusive: x = 10 and width 5 draw from 10 to 14.
void Graphics::drawRect(int x, int y, int width, int height) {
    int right = x + width - 1;
    int bottom = y + height - 1;
    drawLine(x, y, right, y, 2);
    drawLine(right, y, right, bottom, 2);
    drawLine(right, bottom, x, bottom, 2);
    drawLine(x, bottom, x, y, 2);
}

// The new font is counted before the old one is released; otherwise setting the same font again
// could destroy it in between. Null leaves no font set.
void Graphics::setFont(Font* font) {
    if (font != nullptr)
        font->addRef();
    lang::safeRelease(m_font);
    m_font = font;
}

bool Graphics::createDXDevice() {
    return false;
}
void Graphics::endDrawing() {}
void Graphics::clear() {}
// 1 is not negative, so a caller that tests for result >= 0 takes this as success.
HRESULT Graphics::RestoreDevice(bool) {
    return 1;
}
HRESULT Graphics::recreateDevice(bool) {
    return 1;
}
int Graphics::getIntSetting() {
    return 0;
}
void Graphics::setIntSetting(int) {}
void Graphics::clearVertexBuffers(bool) {}
GraphicsParticle* Graphics::createParticle() {
    return nullptr;
}
void Graphics::getBackBuffer(int, int, int, int, uint32_t*) {}
void Graphics::beginMask() {}
void Graphics::endMask() {}
void Graphics::useMask(bool) {}
void Graphics::setMaskInverted(bool) {}
FancyHelper* Graphics::getFancyHelper() {
    return nullptr;
}
void Graphics::setColorBlending(bool) {}

// The origin is kept in device pixels, so the step is scaled by the factors in force now. Each
// call truncates: at scale 0.5, translate(1, 0) three times moves nothing, while translate(3, 0)
// moves by 1.
void Graphics::translate(int dx, int dy) {
    m_originX += static_cast<int>(dx * m_scaleX);
    m_originY += static_cast<int>(dy * m_scaleY);
}

// Factors multiply, so 2 followed by 1.5 gives 3. The origin stays where it is.
bool Graphics::scale(double sx, double sy) {
    m_scaleX *= sx;
    m_scaleY *= sy;
    return false;
}

bool Graphics::scaleUniform(double s) {
    return scale(s, s);
}

bool Graphics::rotate(double) {
    return false;
}

bool Graphics::flip(int) {
    return false;
}

// From here on getCornerColor answers with these colours. Restoring a state saved before the call
// goes back to the modulation colour.
void Graphics::setCornerColors(const ColorBase& c0, const ColorBase& c1, const ColorBase& c2,
                               const ColorBase& c3) {
    m_cornerColors[0].value = c0.value;
    m_cornerColors[1].value = c1.value;
    m_cornerColors[2].value = c2.value;
    m_cornerColors[3].value = c3.value;
    m_cornersInUse = true;
}

ColorWin32 Graphics::getCornerColor(int i) const {
    if (i >= 0 && i < 4 && m_cornersInUse)
        return ColorWin32(m_cornerColors[i].value);
    return ColorWin32(m_modulationColor.value);
}

// Applies the alpha factor to the modulation colour's alpha, where 128 means unchanged. An alpha
// of 200 becomes 100 with factor 64, and is capped at 255 with factor 256. Red, green and blue
// stay as they are.
ColorWin32 Graphics::getImageColor() const {
    ColorWin32 color(m_modulationColor.value);
    if (m_alpha != 128) {
        int a = static_cast<int>(color.value >> 24);
        // 64-bit product so a huge alpha factor cannot overflow; the division truncates toward
        // zero. A negative factor gives a transparent colour rather than a wrapped byte.
        int64_t scaled = static_cast<int64_t>(a) * m_alpha / 128;
        if (scaled > 255)
            scaled = 255;
        if (scaled < 0)
            scaled = 0;
        color.value = (color.value & 0x00FFFFFFu) | (static_cast<uint32_t>(scaled) << 24);
    }
    return color;
}

// Evaluates a Bezier curve of degree n at t, from n + 1 points stored as x, y pairs. For (0,0),
// (10,20), (20,0) at t = 0.5 the weights are 0.25, 0.5, 0.25, which gives (10, 10) at scale 1.
void Graphics::curvePoint(const int* points, int n, float scale, float t, int* x, int* y) {
    if (n < 0 || points == nullptr) {
        *x = 0;
        *y = 0;
        return;
    }
    float sumX = 0.0f;
    float sumY = 0.0f;
    float binomial = 1.0f;
    float u = 1.0f - t;
    for (int i = 0; i <= n; ++i) {
        if (i > 0) {
            // Steps from one binomial coefficient to the next: for n = 3 they run 1, 3, 3, 1.
            // Multiplying before dividing keeps small cases exact.
            binomial *= static_cast<float>(n - i + 1);
            binomial /= static_cast<float>(i);
        }
        float weight = binomial;
        // Powers by repeated multiplication make the zeroth power 1 even for t = 0, so the curve
        // starts exactly at its first point.
        for (int k = 0; k < i; ++k)
            weight *= t;
        for (int k = 0; k < n - i; ++k)
            weight *= u;
        sumX += weight * static_cast<float>(points[2 * i]);
        sumY += weight * static_cast<float>(points[2 * i + 1]);
    }
    *x = static_cast<int>(scale * sumX);
    *y = static_cast<int>(scale * sumY);
}

} // namespace window
