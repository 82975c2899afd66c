/*
 * Works out which parts of the screen have to be painted again. A StageMapping is passed down from
 * parent to child, gathering position, turn, scale and flip, and turns a local rectangle into an
 * upright box; a RepaintRegion collects such boxes. The scope classes publish paint-time state
 * through two file-level pointers: the constructor installs a value and the destructor puts the
 * previous one back, so nested scopes must end in reverse order.
 */
#include "sprite/RepaintRegion.h"

#include <algorithm>
#include <cmath>

namespace sprite {

namespace {

const RepaintBox* currentArea = nullptr;
WholeRepaintWalkScope* wholeWalk = nullptr;

} // namespace

// Empty boxes are left out, since their edges would otherwise stretch the union towards a place
// that needs no painting.
RepaintBox RepaintBox::unitedWith(const RepaintBox& o) const {
    if (isEmpty())
        return o;
    if (o.isEmpty())
        return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
}

RepaintBox RepaintBox::clippedTo(const RepaintBox& o) const {
    RepaintBox r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                 std::min(bottom, o.bottom)};
    // Boxes that do not meet give crossed edges, such as left 10 and right 5; these become the
    // default box.
    return r.isEmpty() ? RepaintBox{} : r;
}

// ---- Mapping -----------------------------------------------------------------------------------

StageMapping::StageMapping()
    : m_plus{1, 0, 0, 1, 0, 0}, m_minus{1, 0, 0, 1, 0, 0}, m_turned(false) {}

// A point maps to (a*x + c*y + e, b*x + d*y + f). With a shift by (100, 50) outside and a scale of
// 2 inside, (3, 4) becomes (106, 58).
StageMapping::Affine StageMapping::Affine::then(double na, double nb, double nc, double nd,
                                                double ne, double nf) const {
    // This map applied after the new one (the new one is nearer the child).
    return {a * na + c * nb, b * na + d * nb,     a * nc + c * nd,
            b * nc + d * nd, a * ne + c * nf + e, b * ne + d * nf + f};
}

// Builds the child's mapping and leaves this one unchanged. Two maps are kept, one for each
// direction of turning, so the boxes cover the child whichever way the angle runs. Subtracting the
// half size makes turns and flips act about the centre.
StageMapping StageMapping::into(int cx, int cy, double degrees, double scaleX, double scaleY,
                                int flip, int halfWidth, int halfHeight) const {
    StageMapping inner = *this;
    double sx = scaleX * ((flip & 1) ? -1.0 : 1.0);
    double sy = scaleY * ((flip & 2) ? -1.0 : 1.0);
    double radians = degrees * 3.14159265358979323846 / 180.0;
    double cosine = std::cos(radians), sine = std::sin(radians);
    auto step = [&](const Affine& outer, double s) {
        // translate(cx, cy), rotate, scale, translate(-half).
        Affine m = outer.then(1, 0, 0, 1, cx, cy);
        m = m.then(cosine, s * sine, -s * sine, cosine, 0, 0);
        m = m.then(sx, 0, 0, sy, 0, 0);
        return m.then(1, 0, 0, 1, -halfWidth, -halfHeight);
    };
    inner.m_plus = step(m_plus, 1.0);
    inner.m_minus = step(m_turned ? m_minus : m_plus, -1.0);
    // Once an ancestor is turned, the two maps differ for everything below it, even for a child
    // with no angle of its own.
    inner.m_turned = m_turned || degrees != 0.0;
    if (!inner.m_turned)
        inner.m_minus = inner.m_plus;
    return inner;
}

// Widens the limits it is given and does not reset them, so calls for both maps add up. The four
// corners are enough, because an affine map keeps the rest of the rectangle between them.
void StageMapping::Affine::corners(const util::Rectangle& r, double* minX, double* minY,
                                   double* maxX, double* maxY) const {
    const double xs[2] = {double(r.x), double(r.x) + r.width};
    const double ys[2] = {double(r.y), double(r.y) + r.height};
    for (double px : xs) {
        for (double py : ys) {
            double qx = a * px + c * py + e;
            double qy = b * px + d * py + f;
            *minX = std::min(*minX, qx);
            *minY = std::min(*minY, qy);
            *maxX = std::max(*maxX, qx);
            *maxY = std::max(*maxY, qy);
        }
    }
}

RepaintBox StageMapping::map(const util::Rectangle& local) const {
    if (local.width <= 0 || local.height <= 0)
        return {};
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    m_plus.corners(local, &minX, &minY, &maxX, &maxY);
    if (m_turned)
        m_minus.corners(local, &minX, &minY, &maxX, &maxY);
    // Converting a double beyond the range of int is undefined, so huge values are held to a
    // thousand million, which leaves room for the margin of one pixel. Unturned and unscaled, (10,
    // 20) with size 30 by 40 gives 9, 19, 41, 61.
    auto clampInt = [](double v) { return int(std::max(-1e9, std::min(1e9, v))); };
    return {clampInt(std::floor(minX)) - 1, clampInt(std::floor(minY)) - 1,
            clampInt(std::ceil(maxX)) + 1, clampInt(std::ceil(maxY)) + 1};
}

// Compares exactly, so even a tiny difference counts as a change.
bool StageMapping::operator==(const StageMapping& o) const {
    auto same = [](const Affine& p, const Affine& q) {
        return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.e == q.e && p.f == q.f;
    };
    return m_turned == o.m_turned && same(m_plus, o.m_plus) && same(m_minus, o.m_minus);
}

// ---- Region ------------------------------------------------------------------------------------

void RepaintRegion::add(const RepaintBox& box) {
    if (box.isEmpty())
        return;
    // A full list collapses into one box around everything. That may repaint more than needed but
    // loses nothing, and keeps the list short.
    if (m_boxes.size() >= size_t(MostBoxes)) {
        const RepaintBox all = bounds().unitedWith(box);
        m_boxes.assign(1, all);
        return;
    }
    m_boxes.push_back(box);
}

void RepaintRegion::add(const RepaintRegion& other) {
    for (const RepaintBox& box : other.m_boxes)
        add(box);
}

RepaintBox RepaintRegion::bounds() const {
    RepaintBox all;
    for (const RepaintBox& box : m_boxes)
        all = all.unitedWith(box);
    return all;
}

// ---- Paint-time state --------------------------------------------------------------------------

const RepaintBox* repaintArea() {
    return currentArea;
}

// Keeps the pointer and not a copy, so the box must outlive the scope.
RepaintAreaScope::RepaintAreaScope(const RepaintBox* area) : m_previous(currentArea) {
    currentArea = area;
}

RepaintAreaScope::~RepaintAreaScope() {
    currentArea = m_previous;
}

WholeRepaintWalkScope* wholeRepaintWalk() {
    return wholeWalk;
}

WholeRepaintWalkScope::WholeRepaintWalkScope() : m_previous(wholeWalk) {
    wholeWalk = this;
}

WholeRepaintWalkScope::~WholeRepaintWalkScope() {
    wholeWalk = m_previous;
}

// Returns null for a sprite with no noted area; otherwise the pointer leads into the map's own
// entry.
const RepaintBox* WholeRepaintWalkScope::notedArea(const void* sprite) const {
    auto found = m_noted.find(sprite);
    return found == m_noted.end() ? nullptr : &found->second;
}

// One region shared by all callers, created on the first call.
RepaintRegion& strayRepaints() {
    static RepaintRegion region;
    return region;
}

} // namespace sprite
