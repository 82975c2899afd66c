// The screen transition: capturing its layers, stepping its phases and drawing them.
#include "sprite/TransitionSprite.h"

#include "platform/kernel/kernel.h"
#include "sprite/ImageSprite.h"
#include "window/Graphics.h"
#include "window/ImageWinDX.h"

#include <algorithm>
#include <cmath>

namespace sprite {

// Runs a screen change in two stages: capturing, then playing. While current names a layer,
// captureScreen copies the screen into it and moves on; once current is -1, tick counts elapsed
// and walks phase through the layers that have something to show. Painting goes from the bottom
// layer to the top and leaves out those the phase has passed, so the old screen gives way to what
// lies beneath. A sprite given to takeOver can stand in for the captured images, and gets its
// place back at the end. Subclasses change the effect by overriding the step, order, phase and
// drawing hooks.
lang::StartupGlobal<TransitionSprite::TransitionSpriteClass> TransitionSprite::classObject;

lang::Object* TransitionSprite::TransitionSpriteClass::newInstance() {
    return new TransitionSprite();
}

namespace {

// Guards each index into layers, since current and phase can both be -1.
bool validLayer(int layer) {
    return layer >= 0 && layer < TransitionSprite::LAYER_COUNT;
}

// The modulation colour that draws an image unchanged at this alpha (128 = opaque).
uint32_t neutralColourWithAlpha(int alpha) {
    // Without the clamp an alpha outside 0 to 255 would lose its high bits in the shift. An alpha
    // of 128 gives 0x80808080.
    alpha = std::min(255, std::max(0, alpha));
    return (static_cast<uint32_t>(alpha) << 24) | 0x00808080u;
}

} // namespace

TransitionSprite::TransitionSprite() : TransitionSprite("", "", "", DEFAULT_DURATION) {}

TransitionSprite::TransitionSprite(const lang::String& from, const lang::String& to,
                                   const lang::String& maskName, int frames)
    : SpriteBase(0, 0), order{2, 1, 0}, current(-1), m_finished(0), elapsed(0), duration(frames),
      phase(0), m_colour(0), maskColour(0), usesMask(0), crossFade(0), reverse(0), bounce(0),
      bounceCount(0), target(nullptr), listener(nullptr) {
    layers[LAYER_FROM].name = from;
    layers[LAYER_MASK].name = maskName;
    layers[LAYER_TO].name = to;
}

TransitionSprite::~TransitionSprite() {
    lang::safeRelease(target);
    lang::safeRelease(listener);
}

bool TransitionSprite::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "TransitionSprite") == 0 || SpriteBase::isInstanceOf(className);
}

// Neither array is read, so both may be null.
bool TransitionSprite::init(lang::ObjectArray*, lang::IntArray*) {
    return true;
}

void TransitionSprite::copyTransitionInto(TransitionSprite* copy) const {
    for (int i = 0; i < LAYER_COUNT; ++i)
        copy->layers[i].copyFrom(layers[i]);
    copy->current = current;
    copy->m_finished = m_finished;
    copy->elapsed = elapsed;
    copy->duration = duration;
    copy->setColorValue(&m_colour);
}

SpriteBase* TransitionSprite::clone() {
    auto* copy = new TransitionSprite();
    copyTransitionInto(copy);
    return copy;
}

// The size is that of the old screen's source rectangle, so capturing or taking over a sprite
// changes it.
int TransitionSprite::getWidth() {
    return layers[LAYER_FROM].source.width;
}

int TransitionSprite::getHeight() {
    return layers[LAYER_FROM].source.height;
}

// While current is 0 the old screen is still to be captured, so there is nothing to show yet.
bool TransitionSprite::isShowing() {
    return visible && !m_finished && current != 0;
}

bool TransitionSprite::isControlled() {
    return isShowing();
}

// This tells only that no capture is pending; it remains true after the transition has finished.
bool TransitionSprite::isControllerRunning() {
    return current != -1;
}

bool TransitionSprite::isCrossFade() {
    return crossFade != 0;
}

// Called at the end of an advancing tick, whose result it becomes; subclasses move their effect
// here.
bool TransitionSprite::stepTransition() {
    return true;
}

void TransitionSprite::advanceLayer() {
    // Reaching -1 ends the capturing and lets tick start counting.
    current = (current == LAYER_FROM && usesMask) ? LAYER_MASK : -1;
}

// Bottom to top: paint draws in this order, so the old screen covers the mask and the new screen.
void TransitionSprite::resetLayerOrder() {
    order[0] = LAYER_TO;
    order[1] = LAYER_MASK;
    order[2] = LAYER_FROM;
}

void TransitionSprite::setMode(bool bounceOn) {
    bounce = bounceOn ? 1 : 0;
    // The end of a run counts this down first: 2 becomes 1 and the run is replayed reversed, then
    // 1 becomes 0 and the transition ends.
    bounceCount = 2;
}

// Captured images and the reverse flag are kept, so a bounce can replay the same layers.
void TransitionSprite::restart() {
    elapsed = 0;
    phase = 0;
}

void TransitionSprite::phaseChanged() {}

bool TransitionSprite::usesColorBlending() {
    return true;
}

SpriteBase* TransitionSprite::getTarget() {
    return target;
}

void TransitionSprite::setListener(SpriteBase* newListener) {
    // Adding the reference first keeps a listener alive when it is set again.
    if (newListener)
        newListener->addRef();
    lang::safeRelease(listener);
    listener = newListener;
}

// Never null: without a listener the transition receives its own notifications.
SpriteBase* TransitionSprite::notified() {
    return listener ? listener : this;
}

int TransitionSprite::phaseLength() const {
    // A duration of 0 or less counts as 1, so code that divides by the length needs no check of
    // its own.
    return std::max(duration, 1);
}

// ---- Layers ------------------------------------------------------------------------------------

void TransitionSprite::setLayerImage(int layer, window::ImageBase* image) {
    if (validLayer(layer))
        layers[layer].setImage(image);
}

void TransitionSprite::setLayerSource(int layer, int x, int y, int width, int height) {
    if (validLayer(layer))
        layers[layer].source = util::Rectangle(x, y, width, height);
}

void TransitionSprite::setLayerTarget(int layer, int x, int y, int width, int height) {
    if (validLayer(layer))
        layers[layer].target = util::Rectangle(x, y, width, height);
}

void TransitionSprite::setLayerPosition(int layer, int x, int y) {
    if (!validLayer(layer))
        return;
    layers[layer].position.x = x;
    layers[layer].position.y = y;
}

void TransitionSprite::setLayerName(int layer, const lang::String& layerName) {
    if (validLayer(layer))
        layers[layer].name = layerName;
}

const TransitionImage* TransitionSprite::getLayer(int layer) const {
    return validLayer(layer) ? &layers[layer] : nullptr;
}

bool TransitionSprite::captureScreen(window::Graphics* g, int x, int y, int width, int height) {
    // With no layer waiting, the call succeeds and changes nothing.
    if (!validLayer(current))
        return true;
    // An empty area makes no image, but its rectangles are still stored and the capture still
    // moves on.
    if (width >= 1 && height >= 1) {
        auto* image = new window::ImageWinDX(width, height, 2, false);
        if (image->getPixels()) {
            g->getBackBuffer(x, y, width, height, image->getPixels());
            image->changed = 1;
        }
        layers[current].setImage(image);
        // The layer took its own reference in setImage, so the one from creation is dropped.
        image->release();
    }
    layers[current].source = util::Rectangle(x, y, width, height);
    layers[current].target = util::Rectangle(x, y, width, height);
    advanceLayer();
    // The mask is a plain coloured rectangle and needs no screen contents. It is sized to the
    // captured area and passed over in the same call, so the caller does not have to capture for
    // it.
    if (current == LAYER_MASK && usesMask) {
        layers[LAYER_MASK].setImage(nullptr);
        layers[LAYER_MASK].source = util::Rectangle(0, 0, width, height);
        layers[LAYER_MASK].target = util::Rectangle(0, 0, width, height);
        advanceLayer();
    }
    return true;
}

bool TransitionSprite::hasLayer(int layer) {
    // A passed layer is no longer drawn: at phase 1 the old screen is gone, while the mask and the
    // new screen remain.
    if (!validLayer(layer) || phase > layer)
        return false;
    return layers[layer].source.width >= 1 && layers[layer].source.height >= 1;
}

// ---- Phases ------------------------------------------------------------------------------------

int TransitionSprite::nextPhase(int first) const {
    for (int layer = first; layer < LAYER_COUNT; ++layer) {
        // The mask counts without an image because it is filled with a colour; other layers need
        // one. With neither a mask nor an image for the new screen, the transition has a single
        // phase.
        if ((layer == LAYER_MASK && usesMask) || layers[layer].image)
            return layer;
    }
    return -1;
}

void TransitionSprite::endTransition() {
    // The effect may have moved the sprite or narrowed its source rectangle, so the full rectangle
    // and the place saved by takeOver are put back.
    if (target && target->isInstanceOf("ImageSprite")) {
        TransitionImage& from = layers[LAYER_FROM];
        from.source = from.target;
        from.position.x = from.secondPosition.x;
        from.position.y = from.secondPosition.y;
        static_cast<ImageSprite*>(target)->setSourceRect(&from.target);
        target->setLocation(from.secondPosition.x, from.secondPosition.y);
    }
    // The state is final before the notification, so the receiver already sees a finished
    // transition.
    phase = -1;
    m_finished = 1;
    notified()->transitionEnded();
}

bool TransitionSprite::isIdle() {
    // A transition on the stage captures or advances every frame.
    return false;
}

bool TransitionSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (m_finished || current != -1 || !mayAdvance())
        return true;
    // A held transition waits for its release frame, as every sprite's hold does.
    if (held && !(releaseFrame != -1 && releaseFrame <= frame))
        return SpriteBase::tick(frame, outBounds, region);
    ++elapsed;
    markDirtyIfVisible();
    // With a duration of 20, ticks 1 to 20 step the first phase and the 21st moves to the next.
    if (elapsed > phaseLength()) {
        int next = nextPhase(phase + 1);
        if (next < 0) {
            if (bounce && --bounceCount > 0) {
                reverse = !reverse;
                restart();
                notified()->transitionBounced();
                return true;
            }
            endTransition();
            return true;
        }
        // Phase must be set before phaseChanged, because an override may replace it, as
        // TransitionMask does.
        phase = next;
        elapsed = 0;
        phaseChanged();
    }
    SpriteBase::tick(frame, outBounds, region);
    return stepTransition();
}

void TransitionSprite::takeOver(SpriteBase* sprite) {
    if (!sprite)
        return;
    // The reference is added before the old target is released, so taking over the same sprite
    // again is harmless.
    sprite->addRef();
    lang::safeRelease(target);
    target = sprite;
    sprite->setVisible(true);
    TransitionImage& from = layers[LAYER_FROM];
    from.name = sprite->getName();
    // The sprite is drawn in place of a captured image, so an earlier capture is let go.
    from.setImage(nullptr);
    from.source = util::Rectangle(0, 0, sprite->getWidth(), sprite->getHeight());
    from.target = from.source;
    // An effect may move position; secondPosition keeps the original place for endTransition.
    from.position.x = from.secondPosition.x = sprite->getX();
    from.position.y = from.secondPosition.y = sprite->getY();
    // Nothing has to be captured, so the next tick may already advance.
    current = -1;
    restart();
}

// ---- Drawing -----------------------------------------------------------------------------------

void TransitionSprite::paint(window::Graphics* g) {
    double fade = 1.0;
    int length = phaseLength();
    int half = length / 2;
    // The old screen stays opaque for the first half and fades in the second: with length 20, fade
    // is 1.0 up to tick 10, 0.5 at 15 and 0 at 20. A length of 1 makes half 0, hence the minimum
    // of 1 in the divisor.
    if (crossFade && elapsed > half)
        fade = 1.0 - double(elapsed - half) / double(std::max(half, 1));
    bool fading = fade != 1.0;
    bool blending = usesColorBlending();
    // Blending is switched off only while no layer is translucent, and the same condition below
    // switches it on again.
    if (!fading && blending)
        g->setColorBlending(false);
    // The order is rebuilt for each paint because an override may depend on the phase and
    // direction.
    resetLayerOrder();
    for (int layer : order) {
        if (!hasLayer(layer))
            continue;
        // A fade of 0.5 gives alpha 64. An odd length can pass zero: at tick 21 of 21 the fade is
        // -0.1, and the resulting -13 is clamped to 0.
        int alpha = (layer == LAYER_FROM && crossFade) ? int(std::lround(fade * 128)) : 128;
        g->setModulationColor(neutralColourWithAlpha(alpha));
        drawLayer(layer, g);
    }
    if (!fading && blending)
        g->setColorBlending(true);
}

void TransitionSprite::drawLayer(int layer, window::Graphics* g) {
    if (!validLayer(layer))
        return;
    TransitionImage& record = layers[layer];
    if (layer == LAYER_MASK && usesMask) {
        g->fillRectColor(record.position.x, record.position.y, record.source.width,
                         record.source.height, maskColour);
        return;
    }
    // A target that draws under its controller is pointed at this layer's part, moved to its
    // position and drawn, even if the layer has no image.
    if (target && target->controllerDraws() && target->isInstanceOf("ImageSprite")) {
        static_cast<ImageSprite*>(target)->setSourceRect(&record.source);
        target->setLocation(record.position.x, record.position.y);
        target->draw(g);
        return;
    }
    if (record.image)
        drawRegion(g, layer, record.source, record.position, 1.0, 1.0);
}

void TransitionSprite::drawRegion(window::Graphics* g, int layer, const util::Rectangle& source,
                                  const util::Point& position, double scaleX, double scaleY) {
    // An image sprite as target replaces the layer's image here too; the scales apply only to the
    // layer's image below.
    if (target && target->isInstanceOf("ImageSprite")) {
        util::Rectangle part(source);
        static_cast<ImageSprite*>(target)->setSourceRect(&part);
        target->setLocation(position.x, position.y);
        target->draw(g);
        return;
    }
    if (!validLayer(layer) || !layers[layer].image)
        return;
    // The image is placed by its centre: a part 640 wide at x 0 is centred on 320.
    g->drawImageTransformed(layers[layer].image, position.x + source.width / 2,
                            position.y + source.height / 2, source, scaleX, scaleY, 0.0, 0);
}

} // namespace sprite
