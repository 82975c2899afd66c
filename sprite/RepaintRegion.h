// What a frame must repaint: the stage areas where a sprite was drawn and is drawn now, for every
// sprite that changed, kept as they come (the window layer merges them into the few rectangles
// that are painted and sent), and the mapping of a container's local space onto the stage with
// which those areas are found. Everything here runs on the window thread.
#pragma once

#include "util/Rectangle.h"

#include <unordered_map>
#include <vector>

namespace sprite {

// A box of stage pixels; right and bottom are outside. Empty when it has no area.
struct RepaintBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    long long area() const { return isEmpty() ? 0 : (long long)(right - left) * (bottom - top); }
    bool operator==(const RepaintBox& o) const {
        return (isEmpty() && o.isEmpty()) ||
               (left == o.left && top == o.top && right == o.right && bottom == o.bottom);
    }
    bool operator!=(const RepaintBox& o) const { return !(*this == o); }
    bool intersects(const RepaintBox& o) const {
        return !isEmpty() && !o.isEmpty() && left < o.right && o.left < right && top < o.bottom &&
               o.top < bottom;
    }
    bool contains(const RepaintBox& o) const {
        return o.isEmpty() ||
               (left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom);
    }
    RepaintBox unitedWith(const RepaintBox& o) const;
    RepaintBox clippedTo(const RepaintBox& o) const;
    util::Rectangle toRectangle() const {
        return isEmpty() ? util::Rectangle()
                         : util::Rectangle(left, top, right - left, bottom - top);
    }
};

// Local sprite space onto the stage: an affine map, or two when a container on the way is turned
// (the box of a turned area is taken either way round, so the turn's sense does not matter).
class StageMapping {
public:
    // The stage's own space.
    StageMapping();
    // The space of a container's children, as the container draws them: about its centre (cx,
    // cy), turned, scaled and mirrored, from its top-left corner (halfWidth, halfHeight back).
    StageMapping into(int cx, int cy, double degrees, double scaleX, double scaleY, int flip,
                      int halfWidth, int halfHeight) const;
    // The box on the stage that holds the rectangle of local space, a pixel wider each way for
    // filtering.
    RepaintBox map(const util::Rectangle& local) const;
    // The same map (a container's children stand where they stood while it is unchanged).
    bool operator==(const StageMapping& o) const;
    bool operator!=(const StageMapping& o) const { return !(*this == o); }

private:
    struct Affine {
        double a, b, c, d, e, f; // x' = a x + c y + e; y' = b x + d y + f
        Affine then(double na, double nb, double nc, double nd, double ne, double nf) const;
        void corners(const util::Rectangle& r, double* minX, double* minY, double* maxX,
                     double* maxY) const;
    };
    Affine m_plus;
    Affine m_minus;
    bool m_turned;
};

class RepaintRegion {
public:
    // Past this many boxes the region keeps their bounds alone: areas noted while nothing is
    // painted (a hidden window) must not pile up.
    static constexpr int MostBoxes = 1024;

    // Empty boxes are left out.
    void add(const RepaintBox& box);
    void add(const RepaintRegion& other);
    void clear() { m_boxes.clear(); }
    bool isEmpty() const { return m_boxes.empty(); }
    int count() const { return int(m_boxes.size()); }
    const RepaintBox& at(int i) const { return m_boxes[size_t(i)]; }
    RepaintBox bounds() const;

private:
    std::vector<RepaintBox> m_boxes;
};

// Where the stage is being repainted just now (null: everywhere): a container skips a child
// drawn wholly outside it.
const RepaintBox* repaintArea();
class RepaintAreaScope {
public:
    explicit RepaintAreaScope(const RepaintBox* area);
    ~RepaintAreaScope();
    RepaintAreaScope(const RepaintAreaScope&) = delete;
    RepaintAreaScope& operator=(const RepaintAreaScope&) = delete;

private:
    const RepaintBox* m_previous;
};

// While one lives, the repaint walk looks at every sprite, passing over none, and changes
// nothing: what it finds is the damage of the next paint as a walk of the whole tree finds it,
// to hold beside what the walk that passes over unchanged sprites finds.
class WholeRepaintWalkScope {
public:
    WholeRepaintWalkScope();
    ~WholeRepaintWalkScope();
    WholeRepaintWalkScope(const WholeRepaintWalkScope&) = delete;
    WholeRepaintWalkScope& operator=(const WholeRepaintWalkScope&) = delete;

    // Where this walk found a sprite drawn (null: not met yet), and noting it: a sprite drawn
    // by two containers is met twice.
    const RepaintBox* notedArea(const void* sprite) const;
    void note(const void* sprite, const RepaintBox& area) { m_noted[sprite] = area; }

private:
    WholeRepaintWalkScope* m_previous;
    std::unordered_map<const void*, RepaintBox> m_noted;
};
// The whole walk under way (null: none).
WholeRepaintWalkScope* wholeRepaintWalk();
inline bool isWholeRepaintWalk() {
    return wholeRepaintWalk() != nullptr;
}

// Areas left by sprites that went from the stage between two paints (taken off a list): the next
// paint repaints them.
RepaintRegion& strayRepaints();

} // namespace sprite
