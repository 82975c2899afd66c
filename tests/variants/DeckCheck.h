// The conservation check the games' position tests share: every card of the decks over the
// piles as often as the decks hold it, each a real card whose shown value is the card itself or,
// in games that deal cards face down, -1 for its back.
#pragma once

#include "game/shell/SolitaireState.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace deck_check {

enum class Faces { UpOnly, UpOrDown };

// How often each card lies over the piles: `copies` times each.
std::array<int, 52> each(int copies);

// The piles first..last against `expected`; `describe` gives the position's text for the failure
// message.
::testing::AssertionResult holdsCards(const SolitaireState& state, int firstPile, int lastPile,
                                      Faces faces, const std::array<int, 52>& expected,
                                      const std::function<std::string()>& describe);

} // namespace deck_check
