// Forty Thieves' deal, move rules, stock, undo, move search and end test.
#include "game/variants/FortyState.h"

#include "game/shell/Cards.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/GameContext.h"
#include "lang/Integer.h"

#include <cstring>

namespace {

// Holds the rules of the game on plain pile numbers and card values, where a card's remainder by
// 13 is its rank with the ace at 0, and a shown value of -1 is a face-down card. Moves pass
// through canMove, change the piles, are recorded for undo, and then refresh the movable counts
// and run the end test. The stock has its own path in turnStock, which may take several cards as
// one record. findMoves serves both as the refresh of the counts and as the search that decides
// whether the game can go on.
bool isAce(int card) {
    return card >= 0 && card % 13 == 0;
}

} // namespace

FortyState::FortyState(sprite::User* settings) : SolitaireState(settings) {
    m_spare2 = 0;
    m_deckTurnLimit = 0;
    m_drawCount = 0;
    m_decks = 2;
    initPiles(0, PILE_COUNT - 1);
    for (int& count : m_movableCounts) {
        count = 0;
    }
}

// The caller owns the new state. The movable counts are copied along with the piles, so the copy
// can be used without another findMoves.
SolitaireState* FortyState::clone() const {
    FortyState* copy = new FortyState(m_settings);
    copy->copyFrom(this);
    return copy;
}

void FortyState::copyFrom(const FortyState* source) {
    copyPositionFrom(source, 0, PILE_COUNT - 1);
    m_decks = source->m_decks;
    std::memcpy(m_movableCounts, source->m_movableCounts, sizeof(m_movableCounts));
}

PositionFormat FortyState::getFormat() const {
    return {0, PILE_COUNT - 1, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}

// ---- Deal -------------------------------------------------------------------------------------

void FortyState::dealFromSavedOrder() {
    if (m_deck == nullptr) {
        newDeck(ChallengeLadder::FORTY);
    }
    m_deck->resetDeck();
    // The reordering comes after the reset and before the deal, so it works on the restored order
    // and takes effect in the cards dealt next.
    if (GameContext::get().getCurrentId() == ACES_AND_TWOS_FIRST_ID) {
        m_deck->stackAcesAndTwos();
    }
    deal();
}

void FortyState::deal() {
    clearUndoList();
    SolitaireState::deal();
    initPiles(0, PILE_COUNT - 1);
    if (m_deck == nullptr) {
        newDeck(ChallengeLadder::FORTY);
    }
    bool faceDown = GameContext::get().getCurrentId() == FACE_DOWN_ID;
    int total = m_decks * 52;
    int dealt = 0;
    // Four passes over ten piles deal 40 of the 104 cards, one to each pile in a pass. The other
    // 64 go to the stock, where the last card dealt lies on top and is turned first.
    for (int pass = 0; pass < DEALT_PER_PILE; ++pass) {
        for (int pile = FIRST_TABLEAU; pile <= LAST_TABLEAU && dealt < total; ++pile) {
            int card = m_deck->nextCard();
            appendCard(pile, card, faceDown ? -1 : card);
            ++dealt;
        }
    }
    // In the face-down challenge this turns up the ten top cards; in the other deals they show
    // their face already.
    for (int pile = FIRST_TABLEAU; pile <= LAST_TABLEAU; ++pile) {
        exposeTop(pile);
    }
    for (; dealt < total; ++dealt) {
        appendCard(STOCK, m_deck->nextCard(), -1);
    }
    findMoves();
}

// ---- Rules ------------------------------------------------------------------------------------

int FortyState::movableCount(int pile) const {
    bool source = isTableau(pile) || pile == STOCK || pile == DISCARD;
    return source && getPileSize(pile) > 0 ? 1 : 0;
}

// True when above is the next higher rank of the same suit. Rank 3 is followed by rank 4; a king
// has rank 12, and 12 + 1 = 13 is never a remainder by 13, so nothing follows it and no run wraps
// round to the ace.
bool FortyState::isSuccessor(int card, int above) const {
    return card >= 0 && above >= 0 && suitOfCard(card) == suitOfCard(above) &&
           card % 13 + 1 == above % 13;
}

bool FortyState::canGoToFoundation(int card) const {
    if (card < 0) {
        return false;
    }
    // No foundation needs checking for an ace: two decks hold two aces of each suit, each suit has
    // two foundations, and only an ace can start one, so a free one is left.
    if (isAce(card)) {
        return true;
    }
    int suit = suitOfCard(card);
    for (int foundation : {suit, suit + 4}) {
        int top = getTopCard(foundation);
        if (getPileSize(foundation) > 0 && top >= 0 && isSuccessor(top, card)) {
            return true;
        }
    }
    return false;
}

bool FortyState::canMove(int from, int to, int count) const {
    if (from < 0 || from >= PILE_COUNT || to < 0 || to >= PILE_COUNT || from == to || count <= 0 ||
        count > movableCount(from) || getPileSize(from) < count) {
        return false;
    }
    // Nothing is put on the stock; the discard takes only the stock's cards; pile 20 stays empty.
    if (to == STOCK || to == UNUSED_PILE) {
        return false;
    }
    // The stock and the discard pile are joined in one direction only. A stock card can go nowhere
    // but to the discard pile, and no other card can go there.
    if (from == STOCK || to == DISCARD) {
        return from == STOCK && to == DISCARD;
    }
    // The shown value is used, not the card itself, so a face-down card comes out negative and is
    // refused.
    int moving = getShownValue(from, getPileSize(from) - count);
    int top = getTopCard(to);
    if (moving < 0) {
        return false;
    }
    if (isFoundation(to)) {
        // The pile number fixes the suit: foundations 2 and 6 both take suit 2, since 6 % 4 is 2.
        if (count != 1 || suitOfCard(moving) != to % 4) {
            return false;
        }
        return getPileSize(to) == 0 ? isAce(moving) : isSuccessor(top, moving);
    }
    // A pile of 14 may grow to 15; one of 15 would reach 16 and refuses even a fitting card.
    if (getPileSize(to) + count > MAX_TABLEAU_CARDS) {
        return false;
    }
    // An empty tableau pile takes any card. Otherwise the arguments are the other way round from
    // the foundation test, because here the card already lying there must be the higher one.
    return getPileSize(to) == 0 || isSuccessor(moving, top);
}

void FortyState::exposeTop(int pile) {
    int size = getPileSize(pile);
    if (size > 0) {
        setShownValue(pile, size - 1, getCard(pile, size - 1));
    }
}

bool FortyState::moveCards(int from, int to, int count) {
    if (!canMove(from, to, count)) {
        return false;
    }
    if (from == STOCK) {
        recordMove(STOCK, DISCARD, turnCards(STOCK, DISCARD, count, true), true);
    } else {
        // The size is read before the move, so first is where the moved card lay and first - 1 is
        // the card it uncovers. From a pile of 4, first is 3 and index 2 is checked for a
        // face-down card.
        int first = getPileSize(from) - count;
        moveCardsFrom(from, first, to);
        // The face-down challenge turns up what a move uncovers; the flag tells the undo to turn
        // it down again, and only then.
        bool uncovered = isTableau(from) && first > 0 && getShownValue(from, first - 1) == -1;
        if (uncovered) {
            exposeTop(from);
        }
        recordMove(from, to, count, uncovered);
    }
    findMoves();
    checkEndGame();
    return true;
}

bool FortyState::turnStock() {
    int size = getPileSize(STOCK);
    if (size == 0) {
        return false;
    }
    int draw = m_drawCount < 1 ? 1 : m_drawCount;
    // turnCards reports how many cards it really turned, and that number is recorded, so a last
    // turn with fewer cards than the draw count is undone with the right count.
    recordMove(STOCK, DISCARD, turnCards(STOCK, DISCARD, draw, true), true);
    findMoves();
    checkEndGame();
    return true;
}

bool FortyState::undoLastMove() {
    m_changed = true;
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    int from = record->m_from;
    int to = record->m_to;
    bool flagged = record->m_flag != 0;
    // A record with impossible piles is thrown away, so that it does not block the records before
    // it.
    if (from < 0 || from >= PILE_COUNT || to < 0 || to >= PILE_COUNT || from == to) {
        dropLastUndo();
        return false;
    }
    if (!undoStockTurn(STOCK, from, to, record->m_count)) {
        int size = getPileSize(from);
        // The uncovered card must be turned down before the moved card returns, while it is still
        // the top. In a pile left with 3 cards, index 2 is hidden and the card then comes back to
        // index 3; the other way round would hide the returning card.
        if (flagged && isTableau(from) && size > 0) {
            setShownValue(from, size - 1, -1);
        }
        moveTopCards(to, record->m_count, from);
    }
    finishUndo();
    findMoves();
    checkEndGame();
    return true;
}

// ---- Moves left and the end of the game --------------------------------------------------------

bool FortyState::isUsefulTableauMove(int pile, int onto) const {
    int index = getPileSize(pile) - 1;
    int card = getShownValue(pile, index);
    if (onto == pile || card < 0 || getPileSize(onto) + 1 > MAX_TABLEAU_CARDS) {
        return false;
    }
    if (getPileSize(onto) == 0) {
        return index > 0; // the move uncovers a card
    }
    if (!isSuccessor(card, getTopCard(onto))) {
        return false;
    }
    if (index == 0) {
        return true; // the move empties the pile
    }
    int below = getShownValue(pile, index - 1);
    if (below < 0 || !isSuccessor(card, below)) {
        return true;
    }
    // The card lies on its natural successor already: moving it to the twin successor helps
    // only when the card it uncovers can then go up or onto another pile.
    if (canGoToFoundation(below)) {
        return true;
    }
    for (int other = FIRST_TABLEAU; other <= LAST_TABLEAU; ++other) {
        // The source pile and the target are left out: the uncovered card lies on the first, and
        // the moved card would cover the second.
        if (other != pile && other != onto && getPileSize(other) < MAX_TABLEAU_CARDS &&
            isSuccessor(below, getTopCard(other))) {
            return true;
        }
    }
    return false;
}

bool FortyState::findMoves() {
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        m_movableCounts[pile] = movableCount(pile);
    }
    // A card in the stock is enough to answer true, so the tableau and discard pile are searched
    // only once the stock is empty. The counts above are set in either case.
    if (getPileSize(STOCK) > 0) {
        traceMove(STOCK, STOCK);
        return true;
    }
    for (int pile = FIRST_TABLEAU; pile <= LAST_TABLEAU; ++pile) {
        int top = getTopCard(pile);
        if (top < 0) {
            continue;
        }
        if (canGoToFoundation(top)) {
            traceMove(pile, suitOfCard(top));
            return true;
        }
        for (int onto = FIRST_TABLEAU; onto <= LAST_TABLEAU; ++onto) {
            if (isUsefulTableauMove(pile, onto)) {
                traceMove(pile, onto);
                return true;
            }
        }
    }
    int discardTop = getTopCard(DISCARD);
    if (discardTop >= 0) {
        if (canGoToFoundation(discardTop)) {
            traceMove(DISCARD, suitOfCard(discardTop));
            return true;
        }
        for (int onto = FIRST_TABLEAU; onto <= LAST_TABLEAU; ++onto) {
            // Plain legality is enough for the discard pile. A card that leaves it can never
            // return there, so every such move is progress.
            if (canMove(DISCARD, onto, 1)) {
                traceMove(DISCARD, onto);
                return true;
            }
        }
    }
    return false;
}

// Eight piles of 13 make up all 104 cards. Suit and order are not checked again, since canMove
// lets a foundation grow only in sequence.
bool FortyState::areFoundationsComplete() const {
    for (int pile = FIRST_FOUNDATION; pile <= LAST_FOUNDATION; ++pile) {
        if (getPileSize(pile) != 13) {
            return false;
        }
        for (int i = 0; i < 13; ++i) {
            if (getShownValue(pile, i) < 0) {
                return false;
            }
        }
    }
    return true;
}

bool FortyState::checkEndGame() {
    // The second test does more than answer: findMoves also rewrites the movable counts whenever
    // it is run.
    return checkEndOnFoundations([this] { return areFoundationsComplete(); },
                                 [this] { return findMoves(); });
}
