// Suit and colour of card values at every suit boundary.
#include "game/shell/Cards.h"

#include <gtest/gtest.h>

namespace {

TEST(CardsTest, SuitAndColourAtTheBoundaries) {
    struct Case {
        int card;
        int suit;
        bool black;
    } cases[] = {
        {0, 0, true},   {12, 0, true},  {13, 1, true},  {25, 1, true},
        {26, 2, false}, {38, 2, false}, {39, 3, false}, {51, 3, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(suitOfCard(c.card), c.suit) << c.card;
        EXPECT_EQ(isBlackCard(c.card), c.black) << c.card;
    }
}

} // namespace
