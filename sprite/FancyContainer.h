// sprite::FancyContainer groups child sprites into one sprite: it ticks them and draws them in its
// own space (translated, rotated, scaled and mirrored with it), fades them as a whole, and takes a
// removed child out of its list only at the end of its next tick, so that a removal during a walk
// never disturbs the walk.
#pragma once

#include "sprite/BoundsSprite.h"
#include "util/Region.h"
#include "util/Vector.h"

namespace sprite {

class DataLoader;

class FancyContainer : public BoundsSprite {
public:
    // Creates FancyContainer(1, 1, 0) by name ("FancyContainer").
    class FancyContainerClass : public lang::Class {
    public:
        FancyContainerClass() : lang::Class("FancyContainer") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<FancyContainerClass> classObject;

    // The flag has no effect.
    FancyContainer(int width, int height, int flag);
    ~FancyContainer() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "FancyContainer"; }

    void paint(window::Graphics* g) override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Its own work alone (the fade, removals); the children answer through idleFrames.
    bool isIdle() override;
    // Idle as isIdle says, for as long as every child is (unseen while it is hidden).
    int idleFrames() override;
    void skipIdleFrames(int count) override;
    int unseenIdleFrames() override;
    void skipUnseenFrames(int count) override;
    // This class alone, with children that all announce theirs and are stepped only here.
    bool announcesMotion() override;
    // Then each child in the container's space, clipped to the container.
    bool noteRepaint(const StageMapping& mapping, const RepaintBox& clip,
                     RepaintRegion* damage) override;
    // The children take the new colour with their current alpha; the container's own alpha
    // becomes the new one, so the whole container fades as one.
    void setColor(int alpha, int red, int green, int blue) override;
    // Covered when an untransformed, unfaded container has a visible child that covers the
    // area within its bounds.
    bool coversOpaquely(const util::Rectangle& area) override;
    // Its own images, then those of every visible child.
    void loadShownImages() override;

    // ---- Virtual operations added here, in slot order ----
    // The description loader added the children of a nested description file.
    virtual void childrenLoaded(DataLoader* nested);
    // Loads the images of every visible child.
    virtual void shown();
    // Lets every child's images go.
    virtual void hidden();
    // Inserted right above after (at the bottom when after is null or not a child).
    virtual bool insertAfter(SpriteBase* child, SpriteBase* after);
    // Appended on top; a child already in the list moves there.
    virtual bool add(SpriteBase* child);
    // Hidden at once, taken out of the list at the end of the next tick.
    virtual bool remove(SpriteBase* child);
    // Holds or releases every child.
    virtual void setChildrenFlag(bool held);
    // Draws the visible children in list order (the caller holds the children's monitor).
    virtual void drawChildren(window::Graphics* g, util::Region* clip);

    // Child i with a reference the caller releases; null outside the list.
    SpriteBase* getChildAt(int i);
    int getChildCount();
    // A whole-container fade by step alpha units a frame: negative fades out and hides at the
    // end, positive fades in to full.
    void fade(int step);
    bool isFading() const { return fading != 0; }
    int getFadeStep() const { return fadeStep; }
    void setBackground(bool fill, uint32_t argb);

protected:
    // The children's list and its monitor.
    util::Vector* getChildren() { return &children; }
    enum Placement { ON_TOP, AFTER, BEFORE };
    // Takes child out of the list when present and puts it back on top, or right after or right
    // before neighbour (at the bottom when neighbour is null or not a child); then the child is
    // no longer due for removal. Answers true.
    bool placeChild(SpriteBase* child, Placement where, SpriteBase* neighbour);
    // The fewest idle frames of any child, as seen while the container shows.
    int childrenIdleFrames() { return childrenIdleFrames(visible != 0); }
    // The same, where seen false asks every child for its unseen idle frames.
    int childrenIdleFrames(bool seen);
    // Every child announces its motion (or is still) and is stepped through this container alone.
    bool childrenAnnounceMotion();
    // For a container that steps none of its children while hidden: each child it holds takes
    // its dirty mark now, as the step that shows the container again would, so that a child
    // with nothing else to do may be left out of the steps with it.
    void takeChildrenDirtyMarks();
    // Every child is still (the still ones are all counted here: each names this container).
    bool allChildrenStill() { return stillChildren >= children.size(); }
    // A point of the parent's space in the container's local space (top-left at 0, 0).
    void toLocal(int* px, int* py);

    int backgroundColour;
    int fadeStep;
    unsigned char fillBackground;
    util::Vector children;
    util::Vector pendingRemoval;
    unsigned char fading;

private:
    void stepFade();
    // The container's own count, then every child's as seen or unseen.
    void skipChildFrames(int count, bool seen);

    util::Rectangle m_childBounds;
    util::Region m_childRegion;
    // Where the last repaint walk found the children drawn from and within (see
    // unsettleChildren for when that is not known).
    StageMapping m_childrenMapping;
    RepaintBox m_childrenClip;
    int m_sharedChildren = 0; // children stepped by another container, as that walk counted
};

} // namespace sprite
