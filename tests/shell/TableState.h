// The smallest concrete position: piles 0..lastPile and no rules of its own, for tests of the
// shared model, the saved-game record and the notation.
#pragma once

#include "game/shell/SolitaireState.h"

class TableState : public SolitaireState {
public:
    explicit TableState(int lastPile = 12, sprite::User* settings = nullptr)
        : SolitaireState(settings), m_lastPile(lastPile) {
        initPiles(0, lastPile);
    }

    bool redealShuffle() override { return false; }
    SolitaireState* clone() const override {
        TableState* copy = new TableState(m_lastPile);
        copy->copyPositionFrom(this, 0, m_lastPile);
        return copy;
    }

    int m_lastPile;
};
