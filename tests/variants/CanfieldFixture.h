// Canfield positions for tests: read from the notation with a base rank, dealt from a seed, and
// written back for comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/CanfieldState.h"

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
    int counts[52] = {0};
    for (int pile = CanfieldState::RESERVE; pile <= CanfieldState::DISCARD; ++pile) {
        for (int i = 0; i < state.getPileSize(pile); ++i) {
            int card = state.getCard(pile, i);
            int shown = state.getShownValue(pile, i);
            if (card < 0 || card > 51 || (shown != -1 && shown != card)) {
                return ::testing::AssertionFailure() << "pile " << pile << " index " << i
                                                     << " holds " << card << " shown as " << shown
                                                     << "\n"
                                                     << text(state);
            }
            ++counts[card];
        }
    }
    for (int card = 0; card < 52; ++card) {
        if (counts[card] != 1) {
            return ::testing::AssertionFailure() << PositionText::cardName(card) << " lies "
                                                 << counts[card] << " times\n"
                                                 << text(state);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace canfield_fixture
