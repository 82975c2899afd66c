// sprite::SpriteBase: anchors, bounds by the forward transform, the per-frame interpolations and
// the rule by which a setter called from outside a step always wins over a running interpolation.
#include "sprite/SpriteBase.h"

#include "window/Event.h"
#include "window/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sprite {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Alpha, red, green and blue are 128 each; drawsUnaltered counts an alpha of 128 or more as
// unaltered.
constexpr uint32_t NeutralColour = 0x80808080u;

int alphaOf(uint32_t argb) {
    return int(argb >> 24);
}
int redOf(uint32_t argb) {
    return int((argb >> 16) & 0xFF);
}
int greenOf(uint32_t argb) {
    return int((argb >> 8) & 0xFF);
}
int blueOf(uint32_t argb) {
    return int(argb & 0xFF);
}

// A far-off angle is brought near first, so that the 360-degree loops below stay short.
double nearAngle(double degrees) {
    // fmod keeps the sign, so the result may still be negative; the loops in rotate and
    // stepRotation bring it into range.
    if (std::fabs(degrees) > 1.0e6)
        return std::fmod(degrees, 360.0);
    return degrees;
}

// Truncation toward zero that first forgives the rounding noise of the trigonometry: a 20-pixel
// side scaled by 3 is 60 pixels, not 59.
int truncate(double value) {
    const double noise = 1e-7;
    // The noise is added away from zero, so 59.99999999 gives 60 and -59.99999999 gives -60, while
    // 59.5 still gives 59.
    return int(value + (value >= 0 ? noise : -noise));
}

} // namespace

// The targets start equal to the current values, so nothing runs. The box starts empty at the
// centre, because a subclass's size cannot be asked for from a base constructor; it gets its size
// when recomputeBounds first runs.
SpriteBase::SpriteBase(int centreX, int centreY)
    : x(centreX), y(centreY), anchor(ANCHOR_CENTRE), rotation(0.0), scaleX(1.0), scaleY(1.0),
      flip(0), useCornerColours(0), moveFrames(0), targetX(centreX), targetY(centreY),
      scaleFrames(0), targetScaleX(1.0), targetScaleY(1.0), rotationFrames(0), targetRotation(0.0),
      busy(0), fadeFrames(0), colourFrames(0), endAction(0), finishListener(nullptr),
      finishArgument(nullptr), finished(0), held(0), lastTickFrame(0), releaseFrame(0),
      bounds(centreX, centreY, 0, 0), clip(nullptr), visible(1), dirty(0), controller(nullptr),
      pointerCursor(-1) {
    colour.value = NeutralColour;
    targetColour.value = NeutralColour;
}

// finishListener is not released because setFinishListener takes no reference to it: the listener
// must outlive the sprite or be replaced before it goes.
SpriteBase::~SpriteBase() {
    lang::safeRelease(finishArgument);
    lang::safeRelease(clip);
    lang::safeRelease(controller);
}

bool SpriteBase::isInstanceOf(const char* className) const {
    return std::strcmp(className, "SpriteBase") == 0 || lang::Object::isInstanceOf(className);
}

bool SpriteBase::receive(window::Event*) {
    return false;
}

// ---- Empty and simple virtual operations
// ---------------------------------------------------------

void SpriteBase::moved(int, int) {}
void SpriteBase::paint(window::Graphics*) {}
void SpriteBase::onNotify(lang::Object*, lang::String*) {}
bool SpriteBase::isInteractive() {
    return false;
}
bool SpriteBase::mouseOver(int, int) {
    return false;
}
void SpriteBase::unloadImages() {}
void SpriteBase::loadImages() {}

void SpriteBase::loadShownImages() {
    if (isShowing())
        loadImages();
}
bool SpriteBase::mayAdvance() {
    return true;
}
void SpriteBase::controlledDraw(bool) {}
void SpriteBase::transitionEnded() {}
void SpriteBase::transitionBounced() {}
void SpriteBase::takeOver(SpriteBase*) {}

// ---- Stillness
// ----------------------------------------------------------------------------------

bool SpriteBase::announcesMotion() {
    // The base's own motion (the interpolations, the hold, the controller, the dirty mark) is
    // announced by its setters; each class that adds none of its own unannounced says so.
    return false;
}

// The early return keeps the parent's stillChildren equal to the number of its children marked
// still: each child is counted once, and wakeStillChain takes it off again.
void SpriteBase::becomeStill() {
    if (still)
        return;
    still = 1;
    if (parentSprite != nullptr)
        ++parentSprite->stillChildren;
}

namespace {

// A container nested in itself must not hang a walk up its chain.
constexpr int DeepestNesting = 64;

} // namespace

// Climbs to the top even past ancestors that are already awake, since each of them needs its
// repaintMark too. Only a sprite that was still is taken off its parent's count, so the count
// cannot fall twice for one child.
void SpriteBase::wakeStillChain() {
    int depth = 0;
    for (SpriteBase* s = this; s != nullptr && depth < DeepestNesting;
         s = s->parentSprite, ++depth) {
        s->repaintMark = 1;
        if (s->still) {
            s->still = 0;
            if (s->parentSprite != nullptr)
                --s->parentSprite->stillChildren;
        }
    }
}

// Asks the repaint walk to look here without waking anything: the still flags and the
// stillChildren counts stay as they are.
void SpriteBase::markRepaintChain() {
    int depth = 0;
    for (SpriteBase* s = this; s != nullptr && depth < DeepestNesting; s = s->parentSprite, ++depth)
        s->repaintMark = 1;
}

bool SpriteBase::isControlled() {
    return controller != nullptr && controller->isControlled();
}

// isControlled may be answered by a subclass (a transition controls others and has no controller
// of its own), so the controller is checked here too, not only through it.
bool SpriteBase::coversOpaquely(const util::Rectangle&) {
    return false;
}

bool SpriteBase::drawsUnaltered() const {
    return visible != 0 && clip == nullptr && controller == nullptr && rotation == 0.0 &&
           scaleX == 1.0 && scaleY == 1.0 && getAlpha() >= 128;
}

// Edges may touch: an area equal to the box is enclosed. getBounds already cuts the box to the
// clip, so a clipped sprite encloses less.
bool SpriteBase::boundsEnclose(const util::Rectangle& area) {
    const util::Rectangle* box = getBounds();
    return area.x >= box->x && area.y >= box->y && area.x + area.width <= box->x + box->width &&
           area.y + area.height <= box->y + box->height;
}

bool SpriteBase::controllerDraws() {
    return controller != nullptr && isControlled() && controller->controllerDraws();
}

void SpriteBase::drawByController(window::Graphics* g) {
    if (controller != nullptr && isControlled())
        controller->draw(g);
}

bool SpriteBase::isControllerRunning() {
    return controller != nullptr && controller->isControllerRunning();
}

void SpriteBase::setController(SpriteBase* newController) {
    if (newController == controller)
        return;
    announceMotion();
    // The new controller is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (newController != nullptr)
        newController->addRef();
    lang::safeRelease(controller);
    controller = newController;
}

// ---- Anchor and position
// -------------------------------------------------------------------------

int SpriteBase::getCentredTop() {
    return y - (getHeight() >> 1);
}

// x is always the centre; the anchor only chooses which point is reported. The right edge is
// written as x - (w >> 1) + w so that odd widths agree with recomputeBounds: with x 100 and width
// 21 the left edge is 90 and the right edge 111.
int SpriteBase::getX() {
    switch (anchor & 0xF0) {
    case ANCHOR_LEFT:
        return x - (getWidth() >> 1);
    case ANCHOR_RIGHT: {
        int w = getWidth();
        return x - (w >> 1) + w;
    }
    default:
        return x;
    }
}

int SpriteBase::getY() {
    switch (anchor & 0x0F) {
    case ANCHOR_TOP:
        return getCentredTop();
    case ANCHOR_BOTTOM: {
        int h = getHeight();
        return y - (h >> 1) + h;
    }
    default:
        return y;
    }
}

// The anchor point is what lands on (newX, newY); the same difference moves the centre, whichever
// anchor is set.
void SpriteBase::setLocation(int newX, int newY) {
    translate(newX - getX(), newY - getY());
}

void SpriteBase::setAnchor(int newAnchor) {
    if (newAnchor == anchor)
        return;
    // The move target is an anchor point: it moves with the anchor so that a running move still
    // ends where it was heading.
    int oldX = getX();
    int oldY = getY();
    anchor = newAnchor;
    targetX += getX() - oldX;
    targetY += getY() - oldY;
}

// Position changes pass through here. The box is shifted rather than recomputed, because a move
// changes neither its size nor its shape.
void SpriteBase::translate(int dx, int dy) {
    if (dx == 0 && dy == 0)
        return;
    announceMotion();
    x += dx;
    y += dy;
    bounds.x += dx;
    bounds.y += dy;
    markDirtyIfVisible();
    // With busy at 0 the call comes from outside a step, so the new place becomes the target. A
    // running move is cut to one frame, not to none: the next tick finds the sprite already there
    // and still sends the finish event.
    if (busy == 0) {
        targetX = getX();
        targetY = getY();
        moveFrames = std::min(moveFrames, 1);
        moveStepX.stop();
        moveStepY.stop();
    }
    moved(dx, dy);
}

// A frames of 0 or less starts no move, as stepMove does nothing at 0. The target is an anchor
// point, like the values getX and getY return.
void SpriteBase::moveTo(int newX, int newY, int frames) {
    announceMotion();
    targetX = newX;
    targetY = newY;
    moveFrames = std::max(frames, 0);
    moveStepX.start(getX(), newX, frames);
    moveStepY.start(getY(), newY, frames);
}

void SpriteBase::setVisible(bool on) {
    unsigned char value = on ? 1 : 0;
    if (value != visible) {
        announceMotion();
        visible = value;
        // dirty is set directly because a sprite that has just been hidden must still have its old
        // area repainted.
        dirty = 1;
    }
}

bool SpriteBase::isShowing() {
    return visible && getWidth() >= 1 && getHeight() >= 1;
}

// ---- Transforms and bounds
// -----------------------------------------------------------------------

void SpriteBase::forwardTransform(int* dx, int* dy) const {
    // Mirrors, then scales, then turns. Stage y grows downward, so y is negated on the way into
    // the angle and out again, and a positive rotation turns clockwise on screen: at 90 degrees
    // and scale 1 the offset (10, 0) becomes (0, 10).
    double fx = (flip & FLIP_HORIZONTAL) ? -*dx : *dx;
    double fy = (flip & FLIP_VERTICAL) ? -*dy : *dy;
    fx *= scaleX;
    fy *= scaleY;
    double r = std::sqrt(fx * fx + fy * fy);
    double a = std::atan2(-fy, fx) - rotation * Pi / 180.0;
    *dx = truncate(std::cos(a) * r);
    *dy = -truncate(std::sin(a) * r);
}

void SpriteBase::inverseTransform(int* dx, int* dy) const {
    // Undoes the steps of forwardTransform in reverse order: turn, scale, mirror. A scale of 0 has
    // no inverse and gives 0 instead of a division by zero. Results are truncated to whole pixels,
    // so at scale 2 an offset of 5 comes back as 2.
    if (!(scaleX == 1.0 && scaleY == 1.0 && rotation == 0.0)) {
        double fx = *dx;
        double fy = *dy;
        double r = std::sqrt(fx * fx + fy * fy);
        double a = std::atan2(-fy, fx) + rotation * Pi / 180.0;
        *dx = scaleX == 0.0 ? 0 : truncate(std::cos(a) * r / scaleX);
        *dy = scaleY == 0.0 ? 0 : -truncate(std::sin(a) * r / scaleY);
    }
    if (flip & FLIP_HORIZONTAL)
        *dx = -*dx;
    if (flip & FLIP_VERTICAL)
        *dy = -*dy;
}

// Must run whenever the size, scale, rotation or flip changes, since bounds is a stored value. The
// plain case skips the trigonometry and gives the exact box.
void SpriteBase::recomputeBounds() {
    int w = getWidth();
    int h = getHeight();
    int left = -(w >> 1);
    int top = -(h >> 1);
    if ((w == 0 && h == 0) || (scaleX == 1.0 && scaleY == 1.0 && rotation == 0.0)) {
        bounds.x = x + left;
        bounds.y = y + top;
        bounds.width = w;
        bounds.height = h;
        return;
    }
    int right = w - (w >> 1);
    int bottom = h - (h >> 1);
    // The box is the smallest upright one around the four transformed corners. A 20 by 10 sprite
    // turned by 90 degrees has corners from (-5, -10) to (5, 10), so its box is 10 wide and 20
    // high.
    const int corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        int cx = corners[i][0];
        int cy = corners[i][1];
        forwardTransform(&cx, &cy);
        // The first corner seeds all four limits; starting from 0 would wrongly keep the centre in
        // a box that does not hold it.
        if (i == 0 || cx < minX)
            minX = cx;
        if (i == 0 || cx > maxX)
            maxX = cx;
        if (i == 0 || cy < minY)
            minY = cy;
        if (i == 0 || cy > maxY)
            maxY = cy;
    }
    bounds.x = x + minX;
    bounds.y = y + minY;
    bounds.width = maxX - minX;
    bounds.height = maxY - minY;
}

void SpriteBase::setFlip(int newFlip) {
    if (newFlip == flip)
        return;
    flip = newFlip;
    // Mirroring a width of 21 turns the offsets -10 and 11 into 10 and -11, so a scaled or turned
    // box can shift by a pixel.
    recomputeBounds();
    markDirtyIfVisible();
}

// Tests the upright box, cut to the clip, and not the turned outline: a point in an empty corner
// of a rotated sprite counts as inside.
bool SpriteBase::contains(int px, int py) {
    return getBounds()->contains(px, py);
}

// The result belongs to the sprite and must not be released. With a clip it is one scratch
// rectangle that the next call overwrites, so a caller that keeps the box must copy it, as tick
// does.
util::Rectangle* SpriteBase::getBounds() {
    if (clip == nullptr)
        return &bounds;
    clippedBounds.setBounds(bounds);
    clippedBounds.intersect(*clip);
    return &clippedBounds;
}

// Keeps its own copy of the rectangle; null removes the clip. The clip is in the same space as
// bounds and does not travel with the sprite: translate leaves it where it is.
void SpriteBase::setClip(const util::Rectangle* newClip) {
    if (newClip == nullptr) {
        if (clip != nullptr) {
            clip->release();
            clip = nullptr;
            markDirtyIfVisible();
        }
        return;
    }
    if (clip == nullptr) {
        clip = new util::Rectangle(*newClip);
    } else if (!clip->equals(*newClip)) {
        clip->setBounds(*newClip);
    } else {
        return;
    }
    markDirtyIfVisible();
}

// ---- Scale and rotation
// --------------------------------------------------------------------------

void SpriteBase::setScale(double sx, double sy) {
    sx = std::max(0.0, sx);
    sy = std::max(0.0, sy);
    if (sx == scaleX && sy == scaleY)
        return;
    scaleX = sx;
    scaleY = sy;
    recomputeBounds();
    markDirtyIfVisible();
    // As in translate, an outside call becomes the new target and leaves a running scaling one
    // last frame, in which the finish event is raised.
    if (busy == 0) {
        targetScaleX = sx;
        targetScaleY = sy;
        scaleFrames = std::min(scaleFrames, 1);
    }
}

// Leaves targetScaleX and scaleFrames alone, unlike setScale, so a width set for a single frame,
// as RotateCardSprite does while turning, does not cut a running scaleTo short.
void SpriteBase::setScaleX(double sx) {
    sx = std::max(0.0, sx);
    if (sx == scaleX)
        return;
    scaleX = sx;
    recomputeBounds();
    markDirtyIfVisible();
}

void SpriteBase::scaleTo(double sx, double sy, int frames) {
    announceMotion();
    targetScaleX = sx;
    targetScaleY = sy;
    scaleFrames = std::max(frames, 0);
}

void SpriteBase::rotate(double degrees) {
    if (degrees == 0.0)
        return;
    // The angle ends up from 0 to 360 with both ends possible: 350 plus 10 stays 360, while 350
    // plus 20 becomes 10.
    rotation = nearAngle(rotation + degrees);
    while (rotation > 360.0)
        rotation -= 360.0;
    while (rotation < 0.0)
        rotation += 360.0;
    recomputeBounds();
    markDirtyIfVisible();
    if (busy == 0) {
        targetRotation = rotation;
        // One frame is left, with the sign of the direction kept. Two or more would not do: with
        // the target equal to the rotation, stepRotation would take them for an endless spin.
        if (rotationFrames != 0)
            rotationFrames = rotationFrames > 0 ? 1 : -1;
    }
}

// The sign of frames is the direction: positive turns toward larger angles, negative toward
// smaller ones, 0 does not turn. A target equal to the present rotation with two or more frames
// either way spins until another call changes it.
void SpriteBase::rotateTo(double degrees, int frames) {
    announceMotion();
    targetRotation = nearAngle(degrees);
    rotationFrames = frames;
}

// ---- Colour
// --------------------------------------------------------------------------------------

void SpriteBase::retargetAlpha() {
    // Only the alpha byte of the target follows the current colour; its red, green and blue stay
    // for a colour change that may still be running.
    targetColour.value = (targetColour.value & 0x00FFFFFFu) | (colour.value & 0xFF000000u);
    fadeFrames = std::min(fadeFrames, 1);
    alphaStep.stop();
}

void SpriteBase::setAlpha(int alpha) {
    // Only the low byte counts, so 256 is taken as 0.
    uint32_t byte = uint32_t(alpha) & 0xFF;
    if (byte == (colour.value >> 24))
        return;
    colour.value = (colour.value & 0x00FFFFFFu) | (byte << 24);
    markDirtyIfVisible();
    if (busy == 0)
        retargetAlpha();
}

void SpriteBase::setColor(int alpha, int red, int green, int blue) {
    ColorBase value(red, green, blue, alpha);
    setColorValue(&value);
}

void SpriteBase::setColorValue(const ColorBase* newColour) {
    if (newColour->value == colour.value)
        return;
    bool alphaChanged = (newColour->value >> 24) != (colour.value >> 24);
    colour.value = newColour->value;
    useCornerColours = 0;
    markDirtyIfVisible();
    // stepColour comes through here with busy raised; going on would overwrite the target with the
    // first intermediate colour and end the change there.
    if (busy != 0)
        return;
    if (alphaChanged)
        retargetAlpha();
    targetColour.value = colour.value;
    colourFrames = std::min(colourFrames, 1);
    redStep.stop();
    greenStep.stop();
    blueStep.stop();
}

// An index outside 0 to 3 gives the single colour, as does a sprite without corner colours.
ColorBase SpriteBase::getCornerColor(int i) const {
    if (useCornerColours && i >= 0 && i < 4)
        return cornerColours[i];
    return colour;
}

void SpriteBase::fadeTo(int alpha, int frames, int action) {
    announceMotion();
    targetColour.value = (targetColour.value & 0x00FFFFFFu) | ((uint32_t(alpha) & 0xFF) << 24);
    // A frames of -1 keeps the count of the fade already running, so the new target is reached in
    // the time that was left.
    if (frames != -1)
        fadeFrames = frames;
    // A fade takes at least one frame, so it always ends through the tick and its finish event.
    if (fadeFrames < 1)
        fadeFrames = 1;
    alphaStep.start(getAlpha(), alphaOf(targetColour.value), fadeFrames);
    endAction = action;
}

void SpriteBase::colorTo(ColorBase target, int frames, int action) {
    announceMotion();
    targetColour.value = target.value;
    if (frames != -1)
        colourFrames = frames;
    if (colourFrames < 1)
        colourFrames = 1;
    // Alpha runs as a fade beside the colour change, with the same count, so both end in the same
    // tick and the shared finished flag yields one event. endAction is shared too: the later of
    // fadeTo and colorTo decides it.
    fadeFrames = colourFrames;
    uint32_t from = colour.value;
    alphaStep.start(alphaOf(from), alphaOf(target.value), colourFrames);
    redStep.start(redOf(from), redOf(target.value), colourFrames);
    greenStep.start(greenOf(from), greenOf(target.value), colourFrames);
    blueStep.start(blueOf(from), blueOf(target.value), colourFrames);
    endAction = action;
}

bool SpriteBase::isIdle() {
    if (dirty || finished || controller)
        return false;
    // A hold with a release frame ends on the frame clock; one without waits for setHeld.
    if (held)
        return releaseFrame == -1;
    // rotationFrames is compared with 0 exactly, because a negative count is a turn still running.
    return moveFrames <= 0 && fadeFrames <= 0 && colourFrames <= 0 && scaleFrames <= 0 &&
           rotationFrames == 0;
}

int SpriteBase::idleFrames() {
    return isIdle() ? IdleForever : 0;
}

void SpriteBase::skipIdleFrames(int count) {
    // The frames went by as if ticked: what keys on the frame number stays in step.
    lastTickFrame += count;
}

int SpriteBase::unseenIdleFrames() {
    return idleFrames();
}

void SpriteBase::skipUnseenFrames(int count) {
    skipIdleFrames(count);
}

// Scaling and rotation do not count here, so commitTargets does nothing while only those two run.
bool SpriteBase::isAnimating() {
    return moveFrames >= 1 || fadeFrames >= 1 || colourFrames >= 1;
}

// Jumps to the targets through the ordinary setters with busy at 0. An interpolation whose value
// changes is thereby cut to one frame, and its finish event follows from the next tick, not from
// here.
bool SpriteBase::commitTargets() {
    if (!isAnimating())
        return false;
    bool applied = false;
    if (getX() != targetX || getY() != targetY) {
        setLocation(targetX, targetY);
        applied = true;
    }
    if (getAlpha() != alphaOf(targetColour.value)) {
        setAlpha(alphaOf(targetColour.value));
        applied = true;
    }
    if (colourFrames > 0) {
        // A copy is passed because setColorValue writes targetColour itself.
        ColorBase target;
        target.value = targetColour.value;
        setColorValue(&target);
        applied = true;
    }
    if (scaleX != targetScaleX || scaleY != targetScaleY) {
        setScale(targetScaleX, targetScaleY);
        applied = true;
    }
    // An endless spin keeps its target equal to its rotation, so it is not stopped here.
    if (rotation != targetRotation) {
        rotate(targetRotation - rotation);
        applied = true;
    }
    return applied;
}

// ---- Finish listener and hold
// --------------------------------------------------------------------

void SpriteBase::setFinishListener(window::Receiver* listener, lang::Object* argument) {
    // Retaining before releasing lets the same argument be set again without being freed in
    // between. The listener itself is not retained.
    if (argument != nullptr)
        argument->addRef();
    lang::safeRelease(finishArgument);
    finishListener = listener;
    finishArgument = argument;
}

void SpriteBase::setHeld(bool on) {
    unsigned char value = on ? 1 : 0;
    if (value == held)
        return;
    announceMotion();
    held = value;
    // A new hold drops any earlier release frame; unless one is set afterwards, the sprite waits
    // for setHeld(false).
    if (on)
        releaseFrame = -1;
}

// ---- The frame step
// ------------------------------------------------------------------------------

void SpriteBase::stepMove() {
    if (moveFrames <= 0)
        return;
    // busy tells translate that this change belongs to the move, so the target and the remaining
    // frames are left alone. It is a counter, so nested steps also work. The last frame takes the
    // target itself, and rounding in the earlier steps cannot leave the sprite a pixel off.
    ++busy;
    int newY = moveFrames == 1 ? targetY : moveStepY.next(getY());
    int newX = moveFrames == 1 ? targetX : moveStepX.next(getX());
    setLocation(newX, newY);
    --busy;
    if (--moveFrames == 0)
        finished = 1;
}

void SpriteBase::stepFade() {
    if (fadeFrames <= 0)
        return;
    ++busy;
    int target = alphaOf(targetColour.value);
    setAlpha(fadeFrames == 1 ? target : alphaStep.next(getAlpha()));
    --busy;
    if (--fadeFrames == 0) {
        // Hiding needs both an end at alpha 0 and the action given to fadeTo or colorTo; otherwise
        // a sprite faded to 0 stays visible.
        if (target == 0 && endAction == HIDE_AT_ZERO)
            setVisible(false);
        finished = 1;
    }
}

void SpriteBase::stepColour() {
    if (colourFrames <= 0)
        return;
    ++busy;
    uint32_t target = targetColour.value;
    uint32_t now = colour.value;
    bool last = colourFrames == 1;
    int blue = last ? blueOf(target) : blueStep.next(blueOf(now));
    int green = last ? greenOf(target) : greenStep.next(greenOf(now));
    int red = last ? redOf(target) : redStep.next(redOf(now));
    // tick runs stepFade first, so getAlpha already holds this frame's alpha and the colour step
    // does not undo the fade.
    setColor(getAlpha(), red, green, blue);
    --busy;
    if (--colourFrames == 0)
        finished = 1;
}

void SpriteBase::stepScale() {
    if (scaleFrames <= 0)
        return;
    ++busy;
    // The remaining distance is divided by the frames left, so the steps are even: from 1.0 to 2.0
    // in four frames gives 1.25, 1.5, 1.75 and 2.0.
    double sx = scaleFrames == 1 ? targetScaleX : scaleX + (targetScaleX - scaleX) / scaleFrames;
    double sy = scaleFrames == 1 ? targetScaleY : scaleY + (targetScaleY - scaleY) / scaleFrames;
    setScale(sx, sy);
    --busy;
    if (--scaleFrames == 0)
        finished = 1;
}

void SpriteBase::stepRotation() {
    if (rotationFrames == 0)
        return;
    int n = rotationFrames;
    double a = rotation;
    double t = targetRotation;
    // Equal angles with at least two frames mean a spin. This must be read before the loops below
    // change a or t.
    bool spin = std::abs(n) >= 2 && a == t;
    double step;
    if (n > 0) {
        // The target is lifted above the angle so that a positive turn always goes forward: from
        // 350 to 10 in four frames t becomes 370 and each step is 5. The other branch lifts the
        // angle instead, so from 10 to 350 each step is -5.
        while (t <= a)
            t += 360.0;
        step = (t - a) / n;
    } else {
        while (a <= t)
            a += 360.0;
        step = (t - a) / -n;
    }
    ++busy;
    rotate(step);
    --busy;
    // A spin moves its target along and never counts down: 36 frames give 10 degrees a tick
    // without end. Copying the rotation keeps the exact comparison true on the next tick.
    if (spin) {
        targetRotation = rotation;
    } else {
        rotationFrames = n > 0 ? n - 1 : n + 1;
        if (rotationFrames == 0)
            finished = 1;
    }
}

void SpriteBase::stepController(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (controller == nullptr)
        return;
    // A controller that no longer controls is dropped, and its end is reported like the end of an
    // interpolation.
    if (!isControlled()) {
        controller->release();
        controller = nullptr;
        finished = 1;
    } else if (controller->tick(frame, outBounds, region)) {
        // A change in the controller makes this sprite dirty, since the controller affects how it
        // is drawn.
        dirty = 1;
    }
}

void SpriteBase::sendFinishEvent() {
    // Cleared before the listener is called, so an end noted while it runs is not lost.
    finished = 0;
    if (finishListener == nullptr)
        return;
    // A listener set without an argument still hears of the end: the event carries no object.
    window::Event* event = new window::Event(this, FINISH_EVENT, finishArgument);
    finishListener->receive(event);
    event->release();
}

// A held sprite skips its steps but still sends a pending finish event, reports its box and hands
// over its dirty mark. The result tells whether it changed.
bool SpriteBase::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    bool runs = true;
    if (held) {
        // A release frame that has already passed counts too, so a jump in the frame number cannot
        // leave the sprite held.
        runs = releaseFrame != -1 && releaseFrame <= frame;
        if (runs)
            held = 0;
    }
    if (runs) {
        stepMove();
        stepFade();
        stepColour();
        stepScale();
        stepRotation();
        stepController(frame, outBounds, region);
    }
    // The event goes out before the box and the dirty mark are read, so what the listener changes
    // on this sprite is reported in the same tick. Several interpolations ending together send one
    // event.
    if (finished)
        sendFinishEvent();
    if (outBounds != nullptr)
        outBounds->setBounds(*getBounds());
    // It may be left out of the steps from now on, but not out of the next paint.
    bool changed = takeDirtyMark();
    lastTickFrame = frame;
    return changed;
}

RepaintBox SpriteBase::drawnArea(const StageMapping& mapping, const RepaintBox& clip) {
    if (!visible || clip.isEmpty())
        return {};
    return mapping.map(*getBounds()).clippedTo(clip);
}

bool SpriteBase::noteRepaint(const StageMapping& mapping, const RepaintBox& clip,
                             RepaintRegion* damage) {
    RepaintBox now = drawnArea(mapping, clip);
    // A whole walk changes nothing, but meeting a sprite twice it answers as if it had noted
    // the first.
    WholeRepaintWalkScope* whole = wholeRepaintWalk();
    // On a second meeting in a whole walk, the area noted at the first stands in for paintedArea,
    // which such a walk leaves untouched.
    const RepaintBox* noted = whole != nullptr ? whole->notedArea(this) : nullptr;
    const RepaintBox& before = noted != nullptr ? *noted : paintedArea;
    // A change of place shows even when nothing said so.
    bool changed = dirty || (repaintPending && noted == nullptr) || now != before;
    if (damage != nullptr && changed) {
        // Both areas are needed: the old one to remove the former picture, the new one to show the
        // present one. For a sprite just hidden, the new box is empty and is left out by add.
        damage->add(before);
        damage->add(now);
    }
    if (whole != nullptr) {
        whole->note(this, now);
    } else {
        // An ordinary walk records the new area even when damage is null, so the next comparison
        // starts from it; the return value is then false.
        paintedArea = now;
        repaintPending = 0;
        repaintMark = 0;
    }
    return damage != nullptr && changed;
}

// ---- Drawing
// -------------------------------------------------------------------------------------

void SpriteBase::draw(window::Graphics* g) {
    if (!isShowing())
        return;
    // Drawing uses a Graphics of its own, so the clip set here does not reach what is drawn next
    // with g.
    window::Graphics* state = g->create();
    if (state == nullptr)
        return;
    if (clip != nullptr)
        state->clipRect(clip->x, clip->y, clip->width, clip->height);
    if (controller != nullptr && isControlled())
        controller->controlledDraw(true);
    paint(state);
    state->dispose();
    state->release();
}

// ---- Copying
// -------------------------------------------------------------------------------------

void SpriteBase::copyInto(SpriteBase* copy) const {
    copy->x = x;
    copy->y = y;
    copy->anchor = anchor;
    copy->rotation = rotation;
    copy->scaleX = scaleX;
    copy->scaleY = scaleY;
    copy->colour.value = colour.value;
    copy->moveFrames = moveFrames;
    copy->targetX = targetX;
    copy->targetY = targetY;
    copy->moveStepX = moveStepX;
    copy->moveStepY = moveStepY;
    copy->fadeFrames = fadeFrames;
    copy->colourFrames = colourFrames;
    copy->targetColour.value = targetColour.value;
    copy->alphaStep = alphaStep;
    copy->redStep = redStep;
    copy->greenStep = greenStep;
    copy->blueStep = blueStep;
    copy->endAction = endAction;
    // The setter gives the copy its own reference to the argument. Both sprites then report to the
    // same listener.
    copy->setFinishListener(finishListener, finishArgument);
    copy->held = held;
    copy->lastTickFrame = lastTickFrame;
    copy->releaseFrame = releaseFrame;
    copy->bounds.setBounds(bounds);
    copy->setClip(clip);
    copy->visible = visible;
    // Comes after setClip, which may mark the copy dirty, so the copy ends with the original's
    // mark.
    copy->dirty = dirty;
    copy->pointerCursor = pointerCursor;
    // An end not yet reported is left to the original, so the listener does not hear of it twice.
    copy->finished = 0;
}

} // namespace sprite
