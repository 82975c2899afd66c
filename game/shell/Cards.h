// Card values as every game reads them: 0..51, suit = value / 13 in the order clubs, spades,
// hearts, diamonds, rank = value % 13 + 1; -1 is no card. Several decks repeat the values.
#pragma once

// 0 for cards below 13, 1 for 13..25, 2 for 26..38, 3 for 39 and above.
int suitOfCard(int card);
// True for clubs and spades.
bool isBlackCard(int card);
