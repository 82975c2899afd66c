// A card game that never deals or moves, for the dialogs' tests: it can be made to hold cards
// and to report that it is out of moves.
#pragma once

#include "game/shell/CardGame.h"
#include "sprite/BoundsSprite.h"

class StillGame : public CardGame {
public:
    const char* getClassName() const override { return "StillGame"; }
    void startDealing() override {}
    void undo() override {}
    void endCardMove() override {}
    bool cheatToEndgame() override { return false; }
    void placeCardSprite(sprite::RotateCardSprite*, bool) override {}
    bool isOutOfMoves() override { return outOfMoves; }

    // One card under the pointer, or none.
    void holdCard(bool on) {
        getHeldCards()->removeAllElements();
        if (on) {
            auto* card = new sprite::BoundsSprite(0, 0, 70, 100);
            getHeldCards()->addElement(card);
            card->release();
        }
    }
    bool outOfMoves = false;
};
