// Where cards lie in fanned piles, and the flight of a card sprite to its place.
#include "game/shell/CardPlacement.h"

#include "sprite/RotateCardSprite.h"

#include <algorithm>
#include <cmath>

namespace {

// Puts card sprites in their places and works out the offsets within fanned piles. moveCard sets
// the flight time and leaves the rest to flyCard, which turns the card upright and shows it even
// when it need not move.
const int kPixelsPerFrame = 70;
const int kFewestFrames = 5;

} // namespace

void CardPlacement::moveCard(sprite::RotateCardSprite* card, int x, int y, bool animate) {
    flyCard(card, x, y, animate,
            [](int distance) { return std::max(distance / kPixelsPerFrame + 1, kFewestFrames); });
}

void CardPlacement::flyCard(sprite::RotateCardSprite* card, int x, int y, bool animate,
                            const std::function<int(int)>& frames) {
    card->rotate(-card->getRotation());
    if (card->getX() != x || card->getY() != y) {
        if (animate) {
            int dx = x - card->getX();
            int dy = y - card->getY();
            card->moveTo(x, y,
                         frames(static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy))));
        } else {
            card->setLocation(x, y);
        }
    }
    card->setVisible(true);
}

int CardPlacement::columnOffset(const ColumnFan& fan, int count, int faceDown, int index) {
    int down = fan.downStep;
    int up = fan.upStep;
    // Down 10, up 20, height 200, floor 5, with 12 cards of which 3 are face down: 240 passes 200,
    // and the real sum of 210 shortens down to 6, giving 18 + 180 = 198. Card 5 then lies at 18 +
    // 2 * 20 = 58.
    if (count * fan.upStep > fan.height) {
        bool once = fan.shrinksOnce;
        while (once || (faceDown * down + (count - faceDown) * up > fan.height && up > 1)) {
            once = false;
            if (down > fan.downFloor) {
                --down;
            } else {
                --up;
            }
        }
    }
    return index < faceDown ? index * down : faceDown * down + (index - faceDown) * up;
}

int CardPlacement::discardOffset(int count, int index, int fan) {
    int x = index / 3;
    if (count >= 3 && index > count - 4) {
        x += (index - count + 3) * fan;
    } else if (count == 2 && index == 1) {
        x += fan;
    }
    return x;
}
