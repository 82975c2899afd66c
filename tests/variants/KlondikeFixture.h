// Klondike positions for tests: read from the notation, dealt from a seed, and written back for
// comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/KlondikeState.h"

#include <gtest/gtest.h>

#include <string>

namespace klondike_fixture {

// A position from the notation, with its move table built. The caller keeps the reference.
inline KlondikeState* parse(const std::string& text, int drawCount = 1, int deckTurnLimit = -1) {
    KlondikeState* state = new KlondikeState();
    std::string error;
    KlondikeState& filled = *state;
    EXPECT_TRUE(PositionText::parse(text, filled, state->getFormat(), &error)) << error;
    state->m_drawCount = drawCount;
    state->m_deckTurnLimit = deckTurnLimit;
    state->buildMoveTable();
    return state;
}

// A new game of the running id from a fixed seed, as the game deals it.
inline KlondikeState* deal(int seed, int drawCount = 1, int deckTurnLimit = -1) {
    KlondikeState* state = new KlondikeState();
    state->m_drawCount = drawCount;
    state->m_deckTurnLimit = deckTurnLimit;
    state->newDeck(0, seed);
    state->m_deck->resetDeck();
    state->deal();
    return state;
}

inline std::string text(const KlondikeState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

// Every card of the decks exactly once over the piles, and each shown value the card or -1.
inline ::testing::AssertionResult holdsEveryCardOnce(const KlondikeState& state) {
    int counts[52] = {0};
    for (int pile = state.m_firstPile; pile <= state.m_lastPile; ++pile) {
        for (int i = 0; i < state.getPileSize(pile); ++i) {
            int card = state.getCard(pile, i);
            int shown = state.getShownValue(pile, i);
            if (card < 0 || card > 51 || (shown != -1 && shown != card)) {
                return ::testing::AssertionFailure()
                       << "pile " << pile << " index " << i << " holds " << card << " shown as "
                       << shown << "\n"
                       << text(state);
            }
            ++counts[card];
        }
    }
    for (int card = 0; card < 52; ++card) {
        if (counts[card] != state.m_decks) {
            return ::testing::AssertionFailure()
                   << PositionText::cardName(card) << " lies " << counts[card] << " times\n"
                   << text(state);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace klondike_fixture
