// Freecell positions for tests: read from the notation, dealt from a seed, written back for
// comparisons that name the piles in their failure messages, and checked for card conservation.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/FreecellState.h"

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
    int counts[52] = {0};
    for (int pile = 0; pile < FreecellState::PILE_COUNT; ++pile) {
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

} // namespace freecell_fixture
