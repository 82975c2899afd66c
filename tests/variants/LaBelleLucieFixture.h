// La Belle Lucie positions for tests: read from the notation, dealt from a seed, and written back
// for comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/LaBelleLucieState.h"
#include "tests/variants/DeckCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lbl_fixture {

// A position from the notation, with its move table built. The caller keeps the reference.
inline LaBelleLucieState* parse(const std::string& text) {
    LaBelleLucieState* state = new LaBelleLucieState();
    std::string error;
    LaBelleLucieState& filled = *state;
    EXPECT_TRUE(PositionText::parse(text, filled, state->getFormat(), &error)) << error;
    state->buildMoveTable();
    return state;
}

// A new game of the running id from a fixed seed, as the game deals it.
inline LaBelleLucieState* deal(int seed) {
    LaBelleLucieState* state = new LaBelleLucieState();
    state->newDeck(1, seed);
    state->newDeal();
    return state;
}

inline std::string text(const LaBelleLucieState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

inline std::vector<int> fanSizes(const LaBelleLucieState& state) {
    std::vector<int> sizes;
    for (int pile = LaBelleLucieState::FIRST_FAN; pile <= LaBelleLucieState::LAST_FAN; ++pile) {
        sizes.push_back(state.getPileSize(pile));
    }
    return sizes;
}

// Every card of the deck exactly once over the piles, each face up.
inline ::testing::AssertionResult holdsEveryCardOnce(const LaBelleLucieState& state) {
    return deck_check::holdsCards(state, 0, LaBelleLucieState::PILE_COUNT - 1,
                                  deck_check::Faces::UpOnly, deck_check::each(1),
                                  [&state] { return text(state); });
}

} // namespace lbl_fixture
