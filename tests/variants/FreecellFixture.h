// Freecell positions for tests: read from the notation, dealt from a seed, written back for
// comparisons that name the piles in their failure messages, and checked for card conservation.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/FreecellState.h"
#include "tests/variants/DeckCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace freecell_fixture {

// A position from the notation with its movable counts worked out. The caller keeps the
// reference. Piles left out of the text are empty, so a fixture need not hold all 52 cards.
inline FreecellState* parse(const std::string& text) {
    FreecellState* state = new FreecellState();
    std::string error;
    EXPECT_TRUE(PositionText::parse(text, *state, state->getFormat(), &error)) << error;
    state->setFreeCellRange();
    state->recomputeMovableCounts();
    return state;
}

// A new game of the running id from a fixed seed, as the game deals it.
inline FreecellState* deal(int seed) {
    FreecellState* state = new FreecellState();
    state->newDeck(FreecellState::DECK_GAME_ID, seed);
    state->deal();
    return state;
}

inline std::string text(const FreecellState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

// Every card exactly once over the piles, each face up with its card value as shown value.
inline ::testing::AssertionResult holdsEveryCardOnce(const FreecellState& state) {
    return deck_check::holdsCards(state, 0, FreecellState::PILE_COUNT - 1,
                                  deck_check::Faces::UpOnly, deck_check::each(1),
                                  [&state] { return text(state); });
}

} // namespace freecell_fixture
