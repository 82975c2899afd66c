// CardPlacement: where a card lies in a fanned pile, and how a card sprite gets to its place:
// flown there in frames that grow with the distance (at least five) or put there at once.
#pragma once

#include <functional>

namespace sprite {
class RotateCardSprite;
}

class CardPlacement {
public:
    // How a column fans downward: the face-down and face-up steps, the height it keeps to, the
    // least the face-down step shrinks to, and whether a column that is too long shrinks its
    // steps at least once whatever the sum of its steps.
    struct ColumnFan {
        int downStep;
        int upStep;
        int height;
        int downFloor;
        bool shrinksOnce;
    };

    // Distance / 70 + 1 frames, at least 5; a sprite already there stays; shown either way.
    static void moveCard(sprite::RotateCardSprite* card, int x, int y, bool animate);
    // The same in the frames that `frames` gives for the distance (in whole pixels) to fly.
    static void flyCard(sprite::RotateCardSprite* card, int x, int y, bool animate,
                        const std::function<int(int)>& frames);
    // How far down a column its card at index lies: face-down cards one face-down step apart,
    // face-up ones one face-up step. When count face-up steps pass the height, the steps
    // shorten (the face-down one first, down to its floor) until the column keeps within it.
    static int columnOffset(const ColumnFan& fan, int count, int faceDown, int index);
    // How far right a discard pile that fans its last three cards puts the card at index: a
    // pixel for every third card, and the last three (or two) cards fan pixels apart.
    static int discardOffset(int count, int index, int fan);
};
