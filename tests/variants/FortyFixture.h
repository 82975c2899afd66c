// Forty Thieves positions for tests: read from the notation, dealt from a seed as the game deals
// them, and written back for comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/FortyState.h"
#include "tests/variants/DeckCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace forty_fixture {

// A position from the notation (piles 0..20), its moves found. The caller keeps the reference.
inline FortyState* parse(const std::string& text, int drawCount = 1) {
    FortyState* state = new FortyState();
    std::string error;
    EXPECT_TRUE(PositionText::parse(text, *state, state->getFormat(), &error)) << error;
    state->m_drawCount = drawCount;
    state->findMoves();
    return state;
}

// A new game of the running id from a fixed seed, as the game deals it.
inline FortyState* deal(int seed, int drawCount = 1) {
    FortyState* state = new FortyState();
    state->m_drawCount = drawCount;
    state->newDeck(8, seed);
    state->dealFromSavedOrder();
    return state;
}

inline std::string text(const FortyState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

// Every card of the two decks exactly twice over the piles, each shown value the card or -1.
inline ::testing::AssertionResult holdsEveryCardTwice(const FortyState& state) {
    return deck_check::holdsCards(state, 0, FortyState::PILE_COUNT - 1, deck_check::Faces::UpOrDown,
                                  deck_check::each(2), [&state] { return text(state); });
}

} // namespace forty_fixture
