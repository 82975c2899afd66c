// sprite::FancyContainer: children in the container's transformed space, the whole-container
// fade, and removal deferred to the end of the next tick.
#include "sprite/FancyContainer.h"

#include "lang/ObjectLock.h"
#include "sprite/RepaintRegion.h"
#include "window/Graphics.h"

#include <algorithm>
#include <cstring>

namespace sprite {

namespace {

constexpr int FullAlpha = 128;

// Holds a reference to a sprite for the life of a block.
class Held {
public:
    explicit Held(SpriteBase* sprite) : m_sprite(sprite) { m_sprite->addRef(); }
    ~Held() { m_sprite->release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    SpriteBase* m_sprite;
};

} // namespace

lang::StartupGlobal<FancyContainer::FancyContainerClass> FancyContainer::classObject;

lang::Object* FancyContainer::FancyContainerClass::newInstance() {
    return new FancyContainer(1, 1, 0);
}

FancyContainer::FancyContainer(int w, int h, int)
    : BoundsSprite(0, 0, w, h), backgroundColour(0), fadeStep(20), fillBackground(0), children(10),
      pendingRemoval(10), fading(0) {}

FancyContainer::~FancyContainer() {
    // A child that outlives the container is stepped by no one through it any more. What held
    // the container let it go: no motion is announced above it.
    parentSprite = nullptr;
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->getParentSprite() == this)
            child->setParentSprite(nullptr);
    }
}

bool FancyContainer::isInstanceOf(const char* className) const {
    return std::strcmp(className, "FancyContainer") == 0 || BoundsSprite::isInstanceOf(className);
}

void FancyContainer::childrenLoaded(DataLoader*) {}

void FancyContainer::shown() {
    ObjectLock guard(&children, true);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->isVisible())
            child->loadImages();
    }
}

void FancyContainer::loadShownImages() {
    if (!isShowing())
        return;
    loadImages();
    ObjectLock guard(&children, true);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->isVisible())
            child->loadShownImages();
    }
}

void FancyContainer::hidden() {
    ObjectLock guard(&children, true);
    for (int i = 0; i < children.size(); ++i)
        static_cast<SpriteBase*>(children.elementAtUnchecked(i))->unloadImages();
}

bool FancyContainer::placeChild(SpriteBase* child, Placement where, SpriteBase* neighbour) {
    if (child == nullptr)
        return true;
    Held hold(child);
    // A new child may be moving already: the container steps again.
    announceMotion();
    {
        ObjectLock guard(&children, true);
        child->announceMotion();
        child->setParentSprite(this);
        children.removeElement(child);
        int index = children.size();
        if (where != ON_TOP) {
            int at = neighbour != nullptr ? children.indexOf(neighbour) : -1;
            index = at < 0 ? 0 : (where == AFTER ? at + 1 : at);
        }
        children.insertElementAt(child, index);
        pendingRemoval.removeElement(child);
    }
    // It may come from another container, noted where that one drew it: the next repaint walk
    // looks at every child.
    unsettleChildren();
    // Its place in the drawing order changed: what it covers, or what covers it, is repainted
    // where it stands.
    if (child->isVisible() && isVisible())
        child->setDirty();
    return true;
}

bool FancyContainer::add(SpriteBase* child) {
    return placeChild(child, ON_TOP, nullptr);
}

bool FancyContainer::insertAfter(SpriteBase* child, SpriteBase* after) {
    return placeChild(child, AFTER, after);
}

bool FancyContainer::remove(SpriteBase* child) {
    if (child == nullptr)
        return true;
    Held hold(child);
    ObjectLock guard(&children, true);
    if (children.indexOf(child) < 0)
        return true;
    announceMotion(); // its next tick takes the child out
    // Hidden, the child itself reports the change, and its area is repainted.
    if (child->isVisible())
        child->setVisible(false);
    if (pendingRemoval.indexOf(child) < 0)
        pendingRemoval.addElement(child);
    return true;
}

void FancyContainer::setChildrenFlag(bool on) {
    ObjectLock guard(&children, true);
    for (int i = 0; i < children.size(); ++i)
        static_cast<SpriteBase*>(children.elementAtUnchecked(i))->setHeld(on);
}

SpriteBase* FancyContainer::getChildAt(int i) {
    ObjectLock guard(&children, true);
    if (i < 0 || i >= children.size())
        return nullptr;
    auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
    child->addRef();
    return child;
}

int FancyContainer::getChildCount() {
    return children.size();
}

void FancyContainer::setBackground(bool fill, uint32_t argb) {
    unsigned char value = fill ? 1 : 0;
    if (value == fillBackground && uint32_t(backgroundColour) == argb)
        return;
    fillBackground = value;
    backgroundColour = int(argb);
    markDirtyIfVisible();
}

// ---- Fade and colour
// -----------------------------------------------------------------------------

void FancyContainer::fade(int step) {
    if (fading && step == fadeStep)
        return;
    announceMotion();
    fadeStep = step;
    fading = 0;
    if (step == 0)
        return;
    if (step < 0 && getAlpha() == 0)
        setAlpha(FullAlpha);
    else if (step > 0 && getAlpha() == FullAlpha)
        setAlpha(0);
    fading = 1;
    setVisible(true);
}

void FancyContainer::stepFade() {
    int alpha = getAlpha();
    if (fadeStep < 1) {
        if (alpha + fadeStep <= 0) {
            setVisible(false);
            fading = 0;
            setAlpha(FullAlpha);
        } else {
            setAlpha(alpha + fadeStep);
        }
    } else {
        setAlpha(std::min(alpha + fadeStep, FullAlpha));
        if (getAlpha() == FullAlpha)
            fading = 0;
    }
}

void FancyContainer::setColor(int alpha, int red, int green, int blue) {
    ColorBase wanted(red, green, blue, alpha);
    if (wanted.value == colour.value)
        return;
    ColorBase keepingAlpha(red, green, blue, getAlpha());
    {
        ObjectLock guard(&children, true);
        for (int i = 0; i < children.size(); ++i)
            static_cast<SpriteBase*>(children.elementAtUnchecked(i))->setColorValue(&keepingAlpha);
    }
    setColorValue(&keepingAlpha);
    setAlpha(alpha);
    markDirtyIfVisible();
}

// ---- Frame step
// ----------------------------------------------------------------------------------

bool FancyContainer::isIdle() {
    if (fading || !BoundsSprite::isIdle())
        return false;
    ObjectLock guard(&children, true);
    return pendingRemoval.size() == 0;
}

int FancyContainer::idleFrames() {
    return isIdle() ? childrenIdleFrames() : 0;
}

int FancyContainer::unseenIdleFrames() {
    return isIdle() ? childrenIdleFrames(false) : 0;
}

int FancyContainer::childrenIdleFrames(bool seen) {
    ObjectLock guard(&children, true);
    if (allChildrenStill())
        return IdleForever;
    int fewest = IdleForever;
    for (int i = 0; i < children.size() && fewest > 0; ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->isStill())
            continue; // idle until it announces motion
        fewest = std::min(fewest, seen ? child->idleFrames() : child->unseenIdleFrames());
    }
    return fewest;
}

bool FancyContainer::announcesMotion() {
    // Its own idleness is the fade and the removals, both announced; its children answer for
    // theirs, and each must be stepped through this container alone.
    return isExactly<FancyContainer>() && childrenAnnounceMotion();
}

bool FancyContainer::childrenAnnounceMotion() {
    ObjectLock guard(&children, true);
    if (allChildrenStill())
        return true;
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->getParentSprite() != this ||
            !(child->isStill() || (child->announcesMotion() && child->isIdle())))
            return false;
    }
    return true;
}

void FancyContainer::takeChildrenDirtyMarks() {
    ObjectLock guard(&children, true);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->getParentSprite() == this) // another container steps a child it names
            child->takeDirtyMark();
    }
}

void FancyContainer::skipIdleFrames(int count) {
    skipChildFrames(count, visible != 0);
}

void FancyContainer::skipUnseenFrames(int count) {
    skipChildFrames(count, false);
}

void FancyContainer::skipChildFrames(int count, bool seen) {
    BoundsSprite::skipIdleFrames(count);
    ObjectLock guard(&children, true);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (seen)
            child->skipIdleFrames(count);
        else
            child->skipUnseenFrames(count);
    }
}

bool FancyContainer::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (fading)
        stepFade();
    bool changed = BoundsSprite::tick(frame, outBounds, region);
    ObjectLock guard(&children, true);
    // A still child would change nothing: only what moves is stepped, and a container whose
    // children are all still does not look at them.
    for (int i = 0; i < children.size() && !allChildrenStill(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->isStill())
            continue;
        Held hold(child);
        if (child->tick(frame, &m_childBounds, &m_childRegion) && isVisible())
            changed = true;
        if (child->getParentSprite() == this && child->mayBecomeStill())
            child->becomeStill();
    }
    for (int i = pendingRemoval.size() - 1; i >= 0; --i) {
        lang::Object* gone = pendingRemoval.elementAtUnchecked(i);
        gone->addRef();
        auto* goneSprite = static_cast<SpriteBase*>(gone);
        strayRepaints().add(goneSprite->getPaintedArea());
        goneSprite->announceMotion(); // stepped again wherever it goes next
        if (goneSprite->getParentSprite() == this)
            goneSprite->setParentSprite(nullptr);
        children.removeElement(gone);
        pendingRemoval.removeElementAt(i);
        gone->release();
    }
    return changed;
}

// ---- Drawing
// -------------------------------------------------------------------------------------

bool FancyContainer::coversOpaquely(const util::Rectangle& area) {
    if (!drawsUnaltered() || fading || !boundsEnclose(area))
        return false;
    const util::Rectangle* box = getBounds();
    // Children are drawn from the container's top-left corner.
    const util::Rectangle local(area.x - box->x, area.y - box->y, area.width, area.height);
    ObjectLock guard(&children, true);
    for (int i = children.size() - 1; i >= 0; --i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        if (child->isVisible() && child->coversOpaquely(local))
            return true;
    }
    return false;
}

void FancyContainer::toLocal(int* px, int* py) {
    int dx = *px - x;
    int dy = *py - y;
    inverseTransform(&dx, &dy);
    *px = dx + (width >> 1);
    *py = dy + (height >> 1);
}

void FancyContainer::paint(window::Graphics* g) {
    const util::Rectangle* area = getBounds();
    g->clipRect(area->x, area->y, area->width, area->height);
    g->translate(x, y);
    g->rotate(rotation);
    g->scale(scaleX, scaleY);
    g->flip(flip);
    g->translate(-(width >> 1), -(height >> 1));
    if (fillBackground) {
        g->setColor(uint32_t(backgroundColour));
        g->fillRect(0, 0, width, height);
    }
    util::Region* clipRegion = g->getClip();
    if (clipRegion != nullptr)
        clipRegion->offset(-g->getOriginX(), -g->getOriginY());
    g->setAlpha(std::clamp(getAlpha(), 0, 255));
    {
        ObjectLock guard(&children, true);
        drawChildren(g, clipRegion);
    }
    lang::safeRelease(clipRegion);
}

bool FancyContainer::noteRepaint(const StageMapping& mapping, const RepaintBox& clip,
                                 RepaintRegion* damage) {
    const bool whole = isWholeRepaintWalk();
    bool own = BoundsSprite::noteRepaint(mapping, clip, damage);
    bool covered = own || damage == nullptr;
    // The children are drawn clipped to the container, in its space; a hidden or empty
    // container draws none of them.
    RepaintBox inside;
    if (isShowing())
        inside = whole ? drawnArea(mapping, clip) : paintedArea;
    StageMapping local =
        mapping.into(x, y, rotation, scaleX, scaleY, flip, width >> 1, height >> 1);
    // Where the children are drawn from and within is as before: a still child it steps, with
    // nothing marked, stands where it stood and is passed over.
    const bool sameClip = !whole && !childrenUnsettled && inside == m_childrenClip;
    const bool samePlace = sameClip && local == m_childrenMapping;
    if (!whole) {
        m_childrenMapping = local;
        m_childrenClip = inside;
        childrenUnsettled = 0;
    }
    // Drawn nowhere now, as at the last walk: every child was noted drawn nowhere then, and
    // is now, so none of them can add damage (a hidden dialog's many sprites are not touched).
    // A child also drawn by another container is noted where that one draws it, though.
    if (sameClip && inside.isEmpty() && m_sharedChildren == 0) {
        repaintMark = 0;
        return own;
    }
    bool lookAgain = false;
    int shared = 0;
    ObjectLock guard(&children, true);
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        const bool stepsIt = child->getParentSprite() == this;
        if (samePlace && stepsIt && child->isStill() && !child->isRepaintMarked())
            continue;
        child->noteRepaint(local, inside, covered ? nullptr : damage);
        if (whole)
            continue;
        // A child stepped by another container is also walked through that one, which must
        // look at it again after this walk moved its painted area.
        if (!stepsIt) {
            child->markRepaintChain();
            if (SpriteBase* owner = child->getParentSprite())
                owner->unsettleChildren();
            ++shared;
        }
        // One that moves may change unannounced before the next paint.
        lookAgain = lookAgain || !stepsIt || !child->isStill() || child->isRepaintMarked();
    }
    if (!whole) {
        repaintMark = lookAgain ? 1 : 0;
        m_sharedChildren = shared;
    }
    return own;
}

void FancyContainer::drawChildren(window::Graphics* g, util::Region*) {
    for (int i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SpriteBase*>(children.elementAtUnchecked(i));
        child->getBounds();
        if (!child->isVisible() || child->isOutsideRepaintArea())
            continue;
        if (child->controllerDraws())
            child->drawByController(g);
        else
            child->draw(g);
    }
}

} // namespace sprite
