// CardPlacement: a card sprite set upright and taken to its place on the table, flown there in
// frames that grow with the distance (at least five) or put there at once.
#pragma once

namespace sprite {
class RotateCardSprite;
}

class CardPlacement {
public:
    // Distance / 70 + 1 frames, at least 5; a sprite already there stays; shown either way.
    static void moveCard(sprite::RotateCardSprite* card, int x, int y, bool animate);
};
