// Forty Thieves positions for tests: read from the notation, dealt from a seed as the game deals
// them, and written back for comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/FortyState.h"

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
    int counts[52] = {0};
    for (int pile = 0; pile < FortyState::PILE_COUNT; ++pile) {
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
        if (counts[card] != 2) {
            return ::testing::AssertionFailure()
                   << PositionText::cardName(card) << " lies " << counts[card] << " times\n"
                   << text(state);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace forty_fixture
