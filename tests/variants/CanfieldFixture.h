// Canfield positions for tests: read from the notation with a base rank, dealt from a seed, and
// written back for comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/CanfieldState.h"
#include "tests/variants/DeckCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace canfield_fixture {

// A position from the notation. The caller keeps the reference.
inline CanfieldState* parse(const std::string& text, int baseRank, int drawCount = 1,
                            int deckTurnLimit = -1) {
    CanfieldState* state = new CanfieldState();
    std::string error;
    EXPECT_TRUE(PositionText::parse(text, *state, state->getFormat(), &error)) << error;
    state->m_spare5 = baseRank;
    state->m_drawCount = drawCount;
    state->m_deckTurnLimit = deckTurnLimit;
    return state;
}

// A new game of the running id from a fixed seed, as the game deals it.
inline CanfieldState* deal(int seed, int drawCount = 3, int deckTurnLimit = -1) {
    CanfieldState* state = new CanfieldState();
    state->m_drawCount = drawCount;
    state->m_deckTurnLimit = deckTurnLimit;
    state->newDeck(6, seed);
    state->m_deck->resetDeck();
    state->deal();
    return state;
}

inline std::string text(const CanfieldState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

// The notation as the state writes it back, every pile named.
inline std::string normalized(const std::string& position) {
    CanfieldState* state = parse(position, 0);
    std::string out = text(*state);
    state->release();
    return out;
}

// Every card exactly once over the piles, and each shown value the card or -1.
inline ::testing::AssertionResult holdsEveryCardOnce(const CanfieldState& state) {
    return deck_check::holdsCards(state, CanfieldState::RESERVE, CanfieldState::DISCARD,
                                  deck_check::Faces::UpOrDown, deck_check::each(1),
                                  [&state] { return text(state); });
}

} // namespace canfield_fixture
