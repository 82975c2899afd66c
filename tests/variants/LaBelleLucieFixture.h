// La Belle Lucie positions for tests: read from the notation, dealt from a seed, and written back
// for comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/LaBelleLucieState.h"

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
    int counts[52] = {0};
    for (int pile = 0; pile < LaBelleLucieState::PILE_COUNT; ++pile) {
        for (int i = 0; i < state.getPileSize(pile); ++i) {
            int card = state.getCard(pile, i);
            if (card < 0 || card > 51 || state.getShownValue(pile, i) != card) {
                return ::testing::AssertionFailure()
                       << "pile " << pile << " index " << i << " holds " << card << " shown as "
                       << state.getShownValue(pile, i) << "\n"
                       << text(state);
            }
            ++counts[card];
        }
    }
    for (int card = 0; card < 52; ++card) {
        if (counts[card] != 1) {
            return ::testing::AssertionFailure()
                   << PositionText::cardName(card) << " lies " << counts[card] << " times\n"
                   << text(state);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace lbl_fixture
