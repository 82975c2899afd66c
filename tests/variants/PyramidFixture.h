// Pyramid positions for tests: read from the notation, dealt from a seed, and written back for
// comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/PyramidState.h"

#include <gtest/gtest.h>

#include <string>

namespace pyramid_fixture {

// A position from the notation, with its move table built. The caller keeps the reference.
inline PyramidState* parse(const std::string& text) {
    PyramidState* state = new PyramidState();
    std::string error;
    EXPECT_TRUE(PositionText::parse(text, *state, state->getFormat(), &error)) << error;
    state->buildMoveTable();
    return state;
}

// A new game of the running id from a fixed seed, as the table deals it.
inline PyramidState* deal(int seed) {
    PyramidState* state = new PyramidState();
    state->newDeck(3, seed);
    state->m_deck->resetDeck();
    state->deal();
    return state;
}

inline std::string text(const PyramidState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

} // namespace pyramid_fixture
