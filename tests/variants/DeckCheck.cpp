/*
 * Tallies how often each card value 0..51 lies in a range of piles and compares the tally with the
 * expected one. The first impossible card, mismatched face or wrong count ends the check with a
 * failure that names it and appends the caller's position text. That text comes from a callback,
 * so it is built only when a check fails.
 */
#include "tests/variants/DeckCheck.h"

#include "game/shell/PositionText.h"

namespace deck_check {

std::array<int, 52> each(int copies) {
    std::array<int, 52> counts;
    counts.fill(copies);
    return counts;
}

::testing::AssertionResult holdsCards(const SolitaireState& state, int firstPile, int lastPile,
                                      Faces faces, const std::array<int, 52>& expected,
                                      const std::function<std::string()>& describe) {
    std::array<int, 52> counts{};
    for (int pile = firstPile; pile <= lastPile; ++pile) {
        for (int i = 0; i < state.getPileSize(pile); ++i) {
            int card = state.getCard(pile, i);
            int shown = state.getShownValue(pile, i);
            bool back = faces == Faces::UpOrDown && shown == -1;
            // The range test must precede the count below: a card of -1 or 52 fails here instead
            // of indexing outside the array.
            if (card < 0 || card > 51 || (!back && shown != card)) {
                return ::testing::AssertionFailure()
                       << "pile " << pile << " index " << i << " holds " << card << " shown as "
                       << shown << "\n"
                       << describe();
            }
            ++counts[card];
        }
    }
    for (int card = 0; card < 52; ++card) {
        if (counts[card] != expected[card]) {
            return ::testing::AssertionFailure()
                   << PositionText::cardName(card) << " lies " << counts[card]
                   << " times, the decks hold it " << expected[card] << " times\n"
                   << describe();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace deck_check
