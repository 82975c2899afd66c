// TriPeaks positions for tests: read from the notation, dealt from a seed, and written back for
// comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/TriPeaksState.h"
#include "tests/variants/DeckCheck.h"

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
    for (int pile = TriPeaksState::FIRST_PLACE; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        if (state.getPileSize(pile) > 1) {
            return ::testing::AssertionFailure()
                   << "place " << pile << " holds " << state.getPileSize(pile) << " cards\n"
                   << text(state);
        }
    }
    return deck_check::holdsCards(state, TriPeaksState::STOCK, TriPeaksState::LAST_PLACE,
                                  deck_check::Faces::UpOrDown, deck_check::each(1),
                                  [&state] { return text(state); });
}

} // namespace tripeaks_fixture
