// Nestor positions for tests: read from the notation, dealt from a seed, and written back for
// comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/NestorState.h"

#include <gtest/gtest.h>

#include <string>

namespace nestor_fixture {

// A position from the notation, with its pair table built. The caller keeps the reference.
inline NestorState* parse(const std::string& text) {
    NestorState* state = new NestorState();
    std::string error;
    EXPECT_TRUE(PositionText::parse(text, *state, state->getFormat(), &error)) << error;
    state->buildMoveTable();
    return state;
}

// A new game of the running id from a fixed seed, as the table deals it.
inline NestorState* deal(int gameId, int seed) {
    NestorState* state = new NestorState();
    state->newDeck(gameId, seed);
    state->newDeal();
    return state;
}

inline std::string text(const NestorState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

} // namespace nestor_fixture
