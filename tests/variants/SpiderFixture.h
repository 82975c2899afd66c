// Spider positions for tests: read from the notation, dealt from a seed, and written back for
// comparisons that name the piles in their failure messages.
#pragma once

#include "game/shell/PositionText.h"
#include "game/variants/SpiderState.h"
#include "tests/variants/DeckCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace spider_fixture {

// A position from the notation (two decks unless told). The caller keeps the reference.
inline SpiderState* parse(const std::string& text, int decks = 2) {
    SpiderState* state = new SpiderState();
    state->m_decks = decks;
    std::string error;
    EXPECT_TRUE(PositionText::parse(text, *state, state->getFormat(), &error)) << error;
    return state;
}

// A new game of the id from a fixed seed, as the game deals it (the running id must be set).
inline SpiderState* deal(int id, int seed) {
    SpiderState* state = new SpiderState();
    state->newDeck(id == SpiderState::THREE_DECK_ID ? id : 9, seed);
    state->m_deck->resetDeck();
    state->deal();
    return state;
}

inline std::string text(const SpiderState& state, bool withUndo = false) {
    return PositionText::format(state, state.getFormat(), withUndo);
}

// Every card of the deck over the piles as often as the deck holds it, each shown value the
// card or -1.
inline ::testing::AssertionResult holdsTheDeck(const SpiderState& state) {
    std::array<int, 52> expected{};
    for (int i = 0; i < state.m_deck->getCardCount(); ++i) {
        ++expected[state.m_deck->savedCardAt(i)];
    }
    return deck_check::holdsCards(state, SpiderState::STOCK, SpiderState::COMPLETED,
                                  deck_check::Faces::UpOrDown, expected,
                                  [&state] { return text(state); });
}

} // namespace spider_fixture
