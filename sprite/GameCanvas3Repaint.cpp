// Repainting only what changed: before each paint the stage notes where each sprite that may have
// changed is drawn (a still sprite marked by nothing since the last paint stands where it stood)
// and gathers, for each sprite that changed, where it was and where it is now. When the window
// still holds the last frame, only those boxes are cleared (left uncleared under a picture that
// hides the whole screen), drawn (scissored, skipping what lies wholly outside) and sent to the
// display. The first paint, a transition, an exposed window, a device that came back and a change
// covering most of the screen paint everything, as before.
#include "sprite/GameCanvas3.h"

#include "lang/ObjectLock.h"
#include "sprite/RepaintRegion.h"
#include "sprite/SpriteBase.h"
#include "window/Graphics.h"
#include "window/GraphicsWWinDX.h"

namespace sprite {

namespace {

// Past this share of the screen one whole repaint costs no more than the parts.
constexpr double WholeShare = 0.6;

} // namespace

void GameCanvas3::noteRepaints(RepaintRegion* damage) {
    util::Rectangle& stageArea = getBounds();
    const RepaintBox screen{0, 0, stageArea.width, stageArea.height};
    const StageMapping stage;
    ObjectLock listGuard(sprites);
    // The stage's own list is short and stepped whole: each of it is looked at.
    for (int i = 0; i < sprites->size(); ++i) {
        auto* sprite = static_cast<SpriteBase*>(sprites->elementAtUnchecked(i));
        sprite->noteRepaint(stage, screen, damage);
        // One that a container steps is walked through that one too, which must look again.
        if (sprite->getParentSprite() != nullptr && !isWholeRepaintWalk()) {
            sprite->markRepaintChain();
            sprite->getParentSprite()->unsettleChildren();
        }
    }
}

bool GameCanvas3::planRepaint(window::Graphics* target, std::vector<util::Rectangle>* parts) {
    util::Rectangle& stageArea = getBounds();
    const RepaintBox screen{0, 0, stageArea.width, stageArea.height};
    RepaintRegion damage;
    // Noted even while the whole screen is painted, so that where each sprite is drawn stays
    // known.
    noteRepaints(&damage);
    damage.add(strayRepaints());
    strayRepaints().clear();
    bool whole = wholeRepaint || transition != nullptr || showFps;
    wholeRepaint = false;
    if (whole)
        return true;
    window::GraphicsWWinDX* surface = window::GraphicsWWinDX::of(target);
    if (!surface || !surface->keepsFrameOf(hwnd))
        return true;
    parts->clear();
    for (int i = 0; i < damage.count(); ++i) {
        const RepaintBox part = damage.at(i).clippedTo(screen);
        if (!part.isEmpty())
            parts->push_back(part.toRectangle());
    }
    window::GraphicsWWinDX::mergeRepaintRects(parts);
    long long area = 0;
    for (const util::Rectangle& part : *parts)
        area += (long long)part.width * part.height;
    return double(area) > WholeShare * double(screen.area());
}

void GameCanvas3::paintParts(window::Graphics* target, const std::vector<util::Rectangle>& parts) {
    // Under a picture that hides the whole screen (a table's) the parts need no clearing.
    bool covered;
    {
        ObjectLock listGuard(sprites);
        covered = opaqueCover() >= 0;
    }
    static_cast<window::GraphicsWWinDX*>(target)->setRepaintRegion(
        parts.data(), int(parts.size()), covered);
    window::Graphics* g = target->create();
    if (!g)
        return;
    g->setColor(background);
    for (const util::Rectangle& area : parts) {
        const RepaintBox box{area.x, area.y, area.x + area.width, area.y + area.height};
        RepaintAreaScope only(&box);
        window::Graphics* part = g->create();
        part->clipRect(area.x, area.y, area.width, area.height);
        drawSprites(part);
        part->dispose();
        part->release();
    }
    g->dispose();
    g->release();
}

} // namespace sprite
