// The flight of a card sprite to its place.
#include "game/variants/CardPlacement.h"

#include "sprite/RotateCardSprite.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets a card upright, flies it or puts it straight at its place, and makes it visible.
const int kPixelsPerFrame = 70;
const int kFewestFrames = 5;

} // namespace

void CardPlacement::moveCard(sprite::RotateCardSprite* card, int x, int y, bool animate) {
    card->rotate(-card->getRotation());
    if (card->getX() != x || card->getY() != y) {
        if (animate) {
            int dx = x - card->getX();
            int dy = y - card->getY();
            int distance = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy));
            // The frame count grows only with long flights: 349 pixels give 349 / 70 + 1 = 5
            // frames, 350 give 6, and shorter ones are held at 5.
            card->moveTo(x, y, std::max(distance / kPixelsPerFrame + 1, kFewestFrames));
        } else {
            card->setLocation(x, y);
        }
    }
    card->setVisible(true);
}
