// Suit and colour of a card value.
#include "game/shell/Cards.h"

int suitOfCard(int card) {
    if (card < 13) {
        return 0;
    }
    if (card < 26) {
        return 1;
    }
    if (card < 39) {
        return 2;
    }
    return 3;
}

bool isBlackCard(int card) {
    return suitOfCard(card) < 2;
}
