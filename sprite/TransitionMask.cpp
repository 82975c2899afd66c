// The mask transition: its pieces, its scale per frame and its drawing through the mask.
#include "sprite/TransitionMask.h"

#include "platform/kernel/kernel.h"
#include "window/Graphics.h"
#include "window/ImageWinDX.h"

#include <algorithm>

namespace sprite {

// Draws one layer of a screen transition through a mask built from scaled image pieces. The tick
// inherited from TransitionSprite calls stepTransition to move the shared scale and phaseChanged
// to set its start for a new phase. The inherited paint then asks for the layer order and for each
// layer's presence, and drawLayer masks just the layer whose number equals the phase. A reversed
// run changes the capture sequence, the drawing order and the direction of the scale together, so
// those overrides must stay in step.
lang::StartupGlobal<TransitionMask::TransitionMaskClass> TransitionMask::classObject;

lang::Object* TransitionMask::TransitionMaskClass::newInstance() {
    return new TransitionMask("", "", DEFAULT_DURATION);
}

namespace {
const float smallestScale = 0.01f;
const uint32_t opaqueWhite = 0xFFFFFFFFu;
} // namespace

TransitionMask::TransitionMask(const lang::String& from, const lang::String& to, int frames)
    : TransitionSprite(from, to, "", frames), scaleFrom(1.0f), scaleTo(2.0f), scale(1.0f) {}

TransitionMask::~TransitionMask() {
    for (int i = 0; i < pieces.size(); ++i)
        delete pieces.elementAt(i);
}

bool TransitionMask::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "TransitionMask") == 0 || TransitionSprite::isInstanceOf(className);
}

SpriteBase* TransitionMask::clone() {
    auto* copy = new TransitionMask("", "", duration);
    copyTransitionInto(copy);
    for (int i = 0; i < pieces.size(); ++i) {
        const TransitionImage* piece = pieces.elementAt(i);
        auto* copied = new TransitionImage();
        copied->copyFrom(*piece);
        // A piece that has a name but no image gets its image created from the name, so the copy
        // can draw it.
        if (!copied->image && !copied->name.isEmpty()) {
            auto* image = new window::ImageWinDX(copied->name);
            copied->setImage(image);
            image->release();
        }
        copy->pieces.add(copied);
    }
    copy->scaleFrom = scaleFrom;
    copy->scaleTo = scaleTo;
    copy->scale = scale;
    return copy;
}

int TransitionMask::addPiece(const lang::String& pieceName) {
    auto* piece = new TransitionImage();
    auto* image = new window::ImageWinDX(pieceName);
    piece->setImage(image);
    // The piece holds its own reference by now, so the one from creation is given up; the image
    // stays alive for the size read below.
    image->release();
    piece->name = pieceName;
    piece->source = util::Rectangle(0, 0, image->width, image->height);
    pieces.add(piece);
    return pieces.size() - 1;
}

void TransitionMask::setPieceCenter(int index, int x, int y) {
    if (index < 0 || index >= pieces.size())
        return;
    TransitionImage* piece = pieces.elementAt(index);
    // Position is the top-left corner: a piece 101 wide centred on x 320 starts at 270, and
    // drawPieces adds the same 50 back to find the centre.
    piece->position.x = x - piece->source.width / 2;
    piece->position.y = y - piece->source.height / 2;
}

const TransitionImage* TransitionMask::getPiece(int index) const {
    return index >= 0 && index < pieces.size() ? pieces.elementAt(index) : nullptr;
}

void TransitionMask::setScaleRange(float from, float to) {
    scaleFrom = from;
    scaleTo = to;
}

bool TransitionMask::stepTransition() {
    // From 1.0 to 2.0 over 20 ticks the step is 0.05. phaseLength is at least 1, so the division
    // is defined.
    float step = (scaleTo - scaleFrom) / float(phaseLength());
    // The last phase of a reversed run starts at scaleTo, set by phaseChanged, and so has to count
    // back towards scaleFrom.
    if (reverse && phase == LAYER_TO)
        step = -step;
    // A range that shrinks to 0 stops at 0.01, which keeps the scale positive.
    scale = std::max(scale + step, smallestScale);
    return true;
}

// A reversed run goes on from the mask to the new screen, so capturing stays open for one more
// captureScreen call before current becomes -1 and ticks take effect.
void TransitionMask::advanceLayer() {
    if (current == LAYER_FROM && usesMask)
        current = LAYER_MASK;
    else if (current == LAYER_MASK && reverse)
        current = LAYER_TO;
    else
        current = -1;
}

// Later entries are painted over earlier ones. In the last phase of a reversed run the new screen
// is the masked layer, so it must lie on top of the mask colour.
void TransitionMask::resetLayerOrder() {
    if (phase == LAYER_TO && reverse) {
        order[0] = LAYER_FROM;
        order[1] = LAYER_MASK;
        order[2] = LAYER_TO;
        return;
    }
    TransitionSprite::resetLayerOrder();
}

void TransitionMask::restart() {
    TransitionSprite::restart();
    scale = scaleFrom;
}

void TransitionMask::phaseChanged() {
    if (phase == -1)
        return;
    // A reversed run skips the plain mask phase and goes straight to the new screen. The tick sets
    // phase before calling here, so the change made here stands.
    if (phase == LAYER_MASK && reverse)
        phase = LAYER_TO;
    scale = reverse ? scaleTo : scaleFrom;
}

// Layers below the phase are already gone: phase 0 keeps all three, phase 1 keeps the mask and the
// new screen.
bool TransitionMask::hasLayer(int layer) {
    if (phase == LAYER_TO && reverse)
        return layer >= LAYER_MASK;
    return phase <= layer;
}

void TransitionMask::drawPieces(window::Graphics* g) {
    for (int i = 0; i < pieces.size(); ++i) {
        TransitionImage* piece = pieces.elementAt(i);
        int width = piece->source.width;
        int height = piece->source.height;
        // The image is placed by its centre, so scaling leaves the centre where it is. A piece
        // without an image is a solid rectangle that ignores the scale.
        if (piece->image)
            g->drawImageTransformed(piece->image, piece->position.x + width / 2,
                                    piece->position.y + height / 2, piece->source, scale, scale,
                                    0.0, 0);
        else
            g->fillRectColor(piece->position.x, piece->position.y, width, height, opaqueWhite);
    }
}

void TransitionMask::drawLayer(int layer, window::Graphics* g) {
    if (layer != phase) {
        TransitionSprite::drawLayer(layer, g);
        return;
    }
    g->beginMask();
    // A growing shape hides the layer inside it; a shrinking one is inverted, so the layer remains
    // visible only inside the shape.
    g->setMaskInverted(scaleTo < scaleFrom);
    // Between these two useMask calls the pieces go into the mask, not onto the screen. The layer
    // drawn afterwards is limited by it until endMask.
    g->useMask(true);
    drawPieces(g);
    g->useMask(false);
    TransitionSprite::drawLayer(layer, g);
    g->endMask();
}

} // namespace sprite
