// sprite::SpriteBase, the base of everything that stands on the stage: a centre position spoken of
// through an anchor, rotation, scale and mirror flags, a modulation colour, visibility, and the
// five interpolations (move, fade, colour, scale, rotation) that the stage advances once a frame. A
// sprite tells the stage whether it changed (dirty) and where it is (bounds), and tells a listener
// when one of its animations ends.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "sprite/IntegerStepper.h"
#include "sprite/RepaintRegion.h"
#include "util/Rectangle.h"
#include "window/ColorBase.h"
#include "window/ColorWin32.h"
#include "window/Receiver.h"

#include <typeinfo>

namespace lang {
class IntArray;
class ObjectArray;
} // namespace lang

namespace util {
class Region;
}

namespace window {
class Graphics;
}

namespace sprite {

class SpriteBase : public lang::Object, public window::Receiver {
public:
    // Anchor nibbles: the high one horizontal, the low one vertical; other values mean centre.
    enum Anchor {
        ANCHOR_LEFT = 0x10,
        ANCHOR_HCENTRE = 0x20,
        ANCHOR_RIGHT = 0x40,
        ANCHOR_TOP = 0x01,
        ANCHOR_VCENTRE = 0x02,
        ANCHOR_BOTTOM = 0x04,
        ANCHOR_TOP_LEFT = 0x11,
        ANCHOR_CENTRE = 0x22,
    };
    enum Flip { FLIP_HORIZONTAL = 1, FLIP_VERTICAL = 2 };
    // The event type of the finish event handed to the finish listener.
    static constexpr int FINISH_EVENT = 7;
    // endAction of a fade that hides the sprite when it ends at alpha 0.
    static constexpr int HIDE_AT_ZERO = 1;

    // (x, y) is the centre.
    SpriteBase(int x, int y);
    // Releases the finish argument, the clip and the controller.
    ~SpriteBase() override;
    SpriteBase(const SpriteBase&) = delete;
    SpriteBase& operator=(const SpriteBase&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "SpriteBase"; }
    bool receive(window::Event* event) override;

    // ---- Virtual operations, in slot order ----
    // Called by translate after the position changed.
    virtual void moved(int dx, int dy);
    // The sprite's own drawing, on the derived state that draw made.
    virtual void paint(window::Graphics* g);
    // Configures the sprite from a description entry; false drops the entry.
    virtual bool init(lang::ObjectArray* images, lang::IntArray* numbers) = 0;
    // A new sprite of the same class with the fields copied (one reference, the caller's).
    virtual SpriteBase* clone() = 0;
    virtual void draw(window::Graphics* g);
    // A named notification that names this sprite as its listener fired.
    virtual void onNotify(lang::Object* argument, lang::String* name);
    virtual bool isInteractive();
    // The pointer moved to (x, y); true when the sprite is active under it.
    virtual bool mouseOver(int x, int y);
    // One frame: the interpolations, the controller, the finish event; outBounds (may be null)
    // gets the bounds. True when the sprite changed since the last tick.
    virtual bool tick(int frame, util::Rectangle* outBounds, util::Region* region);
    // Ticking it now, and on every step until something from outside changes it, would change
    // nothing but frame counts: the stage may then sleep through those steps. A class whose tick
    // does work of its own answers for that work too.
    virtual bool isIdle();
    // Frames from now through which ticking it would change nothing but counts that
    // skipIdleFrames can account (0: it works at the next tick; IdleForever: until something
    // from outside changes it). The base answers from isIdle.
    static constexpr int IdleForever = 0x7FFFFFFF;
    virtual int idleFrames();
    // The stage slept through count of those frames without ticking it.
    virtual void skipIdleFrames(int count);
    // The same two while a container around it is hidden: nothing it does can show, so work
    // that only changes its looks may be replayed rather than ticked. By default as above.
    virtual int unseenIdleFrames();
    virtual void skipUnseenFrames(int count);
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    // The anchor point.
    virtual int getX();
    virtual int getY();
    // Moves the sprite so that its anchor point is (x, y).
    virtual void setLocation(int x, int y);
    virtual void setVisible(bool on);
    virtual bool isShowing();
    // Channels on the 0-128 modulation scale.
    virtual void setColor(int alpha, int red, int green, int blue);
    // A move, fade or colour change runs (scale and rotation do not count).
    virtual bool isAnimating();
    // Every running interpolation jumps to its target and ends at the next tick; false when
    // nothing was animating.
    virtual bool commitTargets();
    virtual void fadeTo(int alpha, int frames, int endAction);
    virtual void colorTo(ColorBase colour, int frames, int endAction);
    virtual bool contains(int x, int y);
    // The bounds, intersected with the clip when one is set (owned by the sprite).
    virtual util::Rectangle* getBounds();
    // A container hid the sprite; its images may let go of their pixels.
    virtual void unloadImages();
    virtual void loadImages();
    // The images of the sprite when it is shown, and of what it shows within it: loaded ahead of
    // its first draw.
    virtual void loadShownImages();
    virtual bool isControlled();
    virtual bool controllerDraws();
    virtual void drawByController(window::Graphics* g);
    virtual bool mayAdvance();
    // Called on the controller by the controlled sprite's draw.
    virtual void controlledDraw(bool drawing);
    virtual void transitionEnded();
    virtual void transitionBounced();
    virtual bool isControllerRunning();
    virtual void takeOver(SpriteBase* target);

    // ---- Stillness: the containers step only what moves ----
    // Whether every change that could set it moving goes through announceMotion, so that its
    // container may leave it out of the steps while it is idle rather than ask it each step. A
    // class answers for itself alone (not for its subclasses, which may move in ways of their
    // own), and only where the steps it misses leave nothing to account (skipIdleFrames). A still
    // sprite is left out of the repaint walk too: every other change of what it shows (its
    // bounds, clip, visibility, dirty mark) must be announced or marked with markRepaint.
    virtual bool announcesMotion();
    // The sprite may start to move: it, and every container around it, are stepped again from
    // the next step on, and looked at by the next repaint walk. Called before the change, by
    // everything that changes a still sprite. It need not wake the window thread: only that
    // thread changes sprites once the stage has started (the loader thread builds them before
    // the start, when none is still yet; the sound and score threads touch none), and a
    // sleeping stage is woken by whatever reached the thread first (input, a message, a timer).
    void announceMotion() { wakeStillChain(); }
    // Left out of its container's steps until announceMotion.
    bool isStill() const { return still != 0; }
    // The container stepping it found it idle with nothing to announce: it is left out of the
    // steps from now on (only its container, or the stage for its own list, calls this).
    void becomeStill();
    // Idle itself (not only unseen) and for good, with its motion announced: nothing is left to
    // account while it is left out of the steps.
    bool mayBecomeStill() {
        return announcesMotion() && isIdle() && idleFrames() == IdleForever;
    }
    // The container that holds it (null: none, or the stage's own list). A still sprite that
    // changes container is stepped again first.
    SpriteBase* getParentSprite() const { return parentSprite; }
    void setParentSprite(SpriteBase* parent) {
        if (parent == parentSprite)
            return;
        announceMotion();
        if (parentSprite != nullptr)
            parentSprite->unsettleChildren();
        parentSprite = parent;
    }
    // The next repaint walk of this container looks at each of its children, drawn nowhere or
    // not: one came in or went elsewhere, or is drawn by another container too.
    void unsettleChildren() { childrenUnsettled = 1; }
    // How many of the sprites that name it their container are still: when all its children
    // are, a container need not look at them at all.
    int getStillChildCount() const { return stillChildren; }

    // Whether the sprite, drawn now, paints every pixel of area (a rectangle of the space it is
    // drawn in) opaquely, so that what lies under it need not be drawn. False unless the class
    // can tell.
    virtual bool coversOpaquely(const util::Rectangle& area);

    // ---- Repainting only what changed (the stage's paint walk) ----
    // Notes where the sprite is drawn now: mapping takes its space onto the stage, clip is the
    // stage box it may draw in (empty when it is not drawn at all). When it changed since the
    // last paint, where it was and where it is go into damage (null: a change around it covers
    // it). True when its own area went into damage.
    virtual bool noteRepaint(const StageMapping& mapping, const RepaintBox& clip,
                             RepaintRegion* damage);
    // Where it is drawn now through mapping within clip, on the stage (empty: not drawn).
    RepaintBox drawnArea(const StageMapping& mapping, const RepaintBox& clip);
    // Where it was drawn by the last paint, on the stage (empty: not drawn).
    const RepaintBox& getPaintedArea() const { return paintedArea; }
    // The next paint repaints where it is, although it did not change itself (it took another
    // place in the drawing order, or its pixels changed behind its back).
    void markRepaint() {
        repaintPending = 1;
        markRepaintChain();
    }
    // The next repaint walk looks at it, and at every container around it: a container passes
    // over a still child that is not marked, drawn where it was before.
    void markRepaintChain();
    // Marked since the repaint walk last looked at it (a container: or something in it must be
    // looked at again).
    bool isRepaintMarked() const { return repaintMark != 0; }
    // While part of the stage is repainted, the sprite is drawn wholly outside it.
    bool isOutsideRepaintArea() const {
        const RepaintBox* area = repaintArea();
        return area != nullptr && controller == nullptr && !paintedArea.intersects(*area);
    }

    // ---- Geometry ----
    // The top edge of a sprite whose stored position is its centre.
    int getCentredTop();
    void translate(int dx, int dy);
    // A linear move of the anchor point to (x, y) over frames frames (0 or less: none).
    void moveTo(int x, int y, int frames);
    void setScale(double sx, double sy);
    // The horizontal factor alone; the scale targets stay.
    void setScaleX(double sx);
    void scaleTo(double sx, double sy, int frames);
    // Adds degrees to the angle, kept within 0 to 360.
    void rotate(double degrees);
    // Turns to degrees in |frames| frames in the direction of frames' sign; to the current angle
    // with |frames| >= 2 it spins without end.
    void rotateTo(double degrees, int frames);
    void setAnchor(int anchor);
    void setFlip(int flip);
    // Offset (dx, dy) from the centre through mirror, scale and rotation onto the drawing plane.
    void forwardTransform(int* dx, int* dy) const;
    // The reverse: a drawing-plane offset from the centre to unscaled, unrotated sprite space.
    void inverseTransform(int* dx, int* dy) const;
    // Null removes the clip; otherwise a copy is kept.
    void setClip(const util::Rectangle* clip);

    // ---- Colour ----
    void setAlpha(int alpha);
    void setColorValue(const ColorBase* colour);
    ColorBase getCornerColor(int i) const;

    // ---- Listener, hold, controller ----
    // The listener is stored without a reference; the argument is held.
    void setFinishListener(window::Receiver* listener, lang::Object* argument);
    // A held sprite keeps its animations frozen; setting it holds until released.
    void setHeld(bool on);
    void setReleaseFrame(int frame) {
        announceMotion();
        releaseFrame = frame;
    }
    // Attaches a controller (a reference is held; null detaches).
    void setController(SpriteBase* newController);

    // ---- Plain accessors ----
    const lang::String& getName() const { return name; }
    void setName(const lang::String& newName) { name = newName; }
    int getCentreX() const { return x; }
    int getCentreY() const { return y; }
    int getAnchor() const { return anchor; }
    double getRotation() const { return rotation; }
    double getScaleX() const { return scaleX; }
    double getScaleY() const { return scaleY; }
    int getFlip() const { return flip; }
    const ColorBase& getColor() const { return colour; }
    int getAlpha() const { return int(colour.value >> 24); }
    const ColorBase& getTargetColor() const { return targetColour; }
    bool isVisible() const { return visible != 0; }
    bool isDirty() const { return dirty != 0; }
    // Takes the dirty mark as a tick does: the change goes to the next repaint walk. True when
    // it was dirty.
    bool takeDirtyMark() {
        if (!dirty)
            return false;
        markRepaint();
        dirty = 0;
        return true;
    }
    void setDirty() {
        announceMotion();
        dirty = 1;
    }
    bool isHeld() const { return held != 0; }
    int getReleaseFrame() const { return releaseFrame; }
    int getLastTickFrame() const { return lastTickFrame; }
    const util::Rectangle* getClip() const { return clip; }
    SpriteBase* getController() const { return controller; }
    int getPointerCursor() const { return pointerCursor; }
    void setPointerCursor(int cursor) { pointerCursor = cursor; }
    window::Receiver* getFinishListener() const { return finishListener; }
    lang::Object* getFinishArgument() const { return finishArgument; }
    int getMoveFrames() const { return moveFrames; }
    int getFadeFrames() const { return fadeFrames; }
    int getColourFrames() const { return colourFrames; }
    int getScaleFrames() const { return scaleFrames; }
    int getRotationFrames() const { return rotationFrames; }
    int getEndAction() const { return endAction; }

protected:
    // Recomputes the bounds from the centre, size, scale and rotation.
    void recomputeBounds();
    // Copies the fields a clone takes over into copy (a fresh object of the same class).
    void copyInto(SpriteBase* copy) const;
    // The object is of class Own itself, not of a subclass (the answer of announcesMotion for a
    // class that announces all its motion).
    template <class Own>
    bool isExactly() const {
        return typeid(*this) == typeid(Own);
    }
    // Visible and drawn as it stands: no clip, controller, rotation or scale, and fully opaque
    // modulation; what it paints lies inside its bounds, unblended with what lies below.
    bool drawsUnaltered() const;
    // The bounds hold the whole of area.
    bool boundsEnclose(const util::Rectangle& area);
    void markDirtyIfVisible() {
        if (visible) {
            announceMotion();
            dirty = 1;
        }
    }

    lang::String name;
    int x;
    int y;
    int anchor;
    double rotation;
    double scaleX;
    double scaleY;
    int flip;
    ColorBase colour;
    ColorWin32 cornerColours[4];
    unsigned char useCornerColours;
    int moveFrames;
    int targetX;
    int targetY;
    IntegerStepper moveStepX;
    IntegerStepper moveStepY;
    int scaleFrames;
    double targetScaleX;
    double targetScaleY;
    int rotationFrames;
    double targetRotation;
    int busy;
    int fadeFrames;
    int colourFrames;
    ColorBase targetColour;
    IntegerStepper alphaStep;
    IntegerStepper redStep;
    IntegerStepper greenStep;
    IntegerStepper blueStep;
    int endAction;
    window::Receiver* finishListener;
    lang::Object* finishArgument;
    unsigned char finished;
    unsigned char held;
    int lastTickFrame;
    int releaseFrame;
    util::Rectangle bounds;
    util::Rectangle clippedBounds;
    util::Rectangle* clip;
    unsigned char visible;
    unsigned char dirty;
    SpriteBase* controller;
    int pointerCursor;
    RepaintBox paintedArea;
    unsigned char repaintPending = 0;   // changed since the last paint (its tick saw it dirty)
    unsigned char repaintMark = 1;      // the next repaint walk looks at it (see markRepaintChain)
    SpriteBase* parentSprite = nullptr; // the container stepping it (not held)
    unsigned char still = 0;            // left out of its container's steps
    int stillChildren = 0;              // still sprites with this one as their container
    unsigned char childrenUnsettled = 1; // see unsettleChildren; no walk has noted them yet

private:
    // Clears the still mark of the sprite and of every container around it, and marks them for
    // the repaint walk.
    void wakeStillChain();

    void retargetAlpha();
    void stepMove();
    void stepFade();
    void stepColour();
    void stepScale();
    void stepRotation();
    void stepController(int frame, util::Rectangle* outBounds, util::Region* region);
    void sendFinishEvent();
};

} // namespace sprite
