// TriPeaks positions for tests: read from the notation, dealt from a seed, and written back for
// comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/TriPeaksState.h"

#include <gtest/gtest.h>

#include <string>

namespace tripeaks_fixture {

// A position from the notation, with its move table built. The caller keeps the reference.
inline TriPeaksState* parse(const std::string& text) {
    TriPeaksState* state = new TriPeaksState();
    std::string error;
    EXPECT_TRUE(PositionText::parse(text, *state, state->getFormat(), &error)) << error;
    state->buildMoveTable();
    return state;
}

// A new game of the running id from a fixed seed, dealt as the game deals it (the first stock
// card not yet turned).
inline TriPeaksState* deal(int seed) {
    TriPeaksState* state = new TriPeaksState();
    state->newDeck(4, seed);
    state->m_deck->resetDeck();
    state->deal();
    state->buildMoveTable();
    return state;
}

inline std::string text(const TriPeaksState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

// The notation as the format writes it (every pile named, the undo line when asked for).
inline std::string written(const std::string& position, bool withUndo = false) {
    TriPeaksState* state = parse(position);
    std::string out = text(*state, withUndo);
    state->release();
    return out;
}

// Every card of the deck exactly once over the piles, each shown value the card or -1, and no
// place holding more than one card.
inline ::testing::AssertionResult holdsEveryCardOnce(const TriPeaksState& state) {
    int counts[52] = {0};
    for (int pile = TriPeaksState::STOCK; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        if (pile >= TriPeaksState::FIRST_PLACE && state.getPileSize(pile) > 1) {
            return ::testing::AssertionFailure()
                   << "place " << pile << " holds " << state.getPileSize(pile) << " cards\n"
                   << text(state);
        }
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
        if (counts[card] != 1) {
            return ::testing::AssertionFailure()
                   << PositionText::cardName(card) << " lies " << counts[card] << " times\n"
                   << text(state);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace tripeaks_fixture
