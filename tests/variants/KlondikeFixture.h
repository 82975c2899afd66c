// Klondike positions for tests: read from the notation, dealt from a seed, and written back for
// comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/KlondikeState.h"
#include "tests/variants/DeckCheck.h"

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
    return deck_check::holdsCards(state, state.m_firstPile, state.m_lastPile,
                                  deck_check::Faces::UpOrDown, deck_check::each(state.m_decks),
                                  [&state] { return text(state); });
}

} // namespace klondike_fixture
