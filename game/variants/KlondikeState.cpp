// Klondike's deal, move table, stock, moves, undo and end test.
#include "game/variants/KlondikeState.h"

#include "game/shell/Cards.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/GameContext.h"
#include "lang/Integer.h"
#include "platform/kernel/kernel.h"

#include <cstdio>
#include <cstring>

namespace {

// Holds a Klondike position for one deck or two and decides which moves are open in it. Dealing,
// turning the stock, moving cards and undoing each rebuild a move table, whose entry for a pair of
// piles is the index of the first card that would move; drops, autoplay and the end test read that
// table instead of working out the rules again. A shown value of -1 marks a face-down card, whose
// real value is kept beside it. A pair of flags remembers whether the current pass through the
// stock has offered a useful move: rebuilding the table raises them, turning the discard back
// clears them, and the end test reads them.
const int kAce = 1;
const int kKing = 13;

// Cards run in blocks of 13 per suit, so 0 gives 1 (Ace), 12 gives 13 (King) and 13 gives 1 again.
int rankOf(int card) {
    return card % 13 + 1;
}

} // namespace

KlondikeState::KlondikeState(sprite::User* settings)
    : SolitaireState(settings), m_moveFound(false), m_moveFoundSaved(false) {
    // The layout follows the challenge current at construction. One deck makes 2 + 4 + 7 = 13
    // piles with the columns from 6; two decks make 2 + 8 + 9 = 19 with the columns from 10. The
    // double decker's rectangle names and last foundation must agree with these numbers.
    bool twoDecks = GameContext::get().getCurrentId() == 12;
    m_decks = twoDecks ? 2 : 1;
    m_pileCount = twoDecks ? 19 : 13;
    m_firstPile = 0;
    m_lastPile = m_pileCount - 1;
    m_firstFoundation = 2;
    m_lastFoundation = twoDecks ? 9 : 5;
    m_firstTableau = m_lastFoundation + 1;
    m_lastTableau = m_lastPile;
    initPiles(m_firstPile, m_lastPile);
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            entry = NO_MOVE;
        }
    }
}

void KlondikeState::deal() {
    SolitaireState::deal();
    clearUndoList();
    initPiles(m_firstPile, m_lastPile);
    // The reverse-order rule belongs to the challenge, whether it is dealt fresh or resumed.
    setUpsideDown(ChallengeLadder::isReverseOrderChallenge(GameContext::get().getCurrentId()));
    if (m_deck == nullptr) {
        newDeck(GameContext::get().getCurrentId());
    }
    int total = m_decks * 52;
    int dealt = 0;
    // Each row starts one column further right, so column n (from 0) gets n + 1 cards: 28 cards on
    // seven columns leave 24 for the stock, 45 on nine columns leave 59 of 104.
    for (int row = 0; row <= m_lastTableau - m_firstTableau; ++row) {
        for (int pile = m_firstTableau + row; pile <= m_lastTableau && dealt < total; ++pile) {
            addCardToPile(pile, m_deck->nextCard());
            addShownValue(pile, -1);
            ++dealt;
        }
    }
    for (int pile = m_firstTableau; pile <= m_lastTableau; ++pile) {
        turnTopFaceUp(pile);
    }
    for (; dealt < total; ++dealt) {
        addCardToPile(STOCK, m_deck->nextCard());
        addShownValue(STOCK, -1);
    }
    // Cleared before the rebuild, which can raise the flags but never lowers them.
    m_moveFound = false;
    m_moveFoundSaved = false;
    buildMoveTable();
}

SolitaireState* KlondikeState::clone() const {
    KlondikeState* copy = new KlondikeState(m_settings);
    // The constructor chose a layout from the current challenge, which may not be this position's,
    // so the pile ranges are copied before the piles that depend on them.
    copy->m_decks = m_decks;
    copy->m_pileCount = m_pileCount;
    copy->m_firstPile = m_firstPile;
    copy->m_lastPile = m_lastPile;
    copy->m_firstFoundation = m_firstFoundation;
    copy->m_lastFoundation = m_lastFoundation;
    copy->m_firstTableau = m_firstTableau;
    copy->m_lastTableau = m_lastTableau;
    copy->copyPositionFrom(this, m_firstPile, m_lastPile);
    copy->m_moveFound = m_moveFound;
    copy->m_moveFoundSaved = m_moveFoundSaved;
    std::memcpy(copy->m_moveTable, m_moveTable, sizeof(m_moveTable));
    return copy;
}

bool KlondikeState::isFoundation(int pile) const {
    return pile >= m_firstFoundation && pile <= m_lastFoundation;
}

bool KlondikeState::isTableau(int pile) const {
    return pile >= m_firstTableau && pile <= m_lastTableau;
}

// Returns the pile's size when it is empty or wholly face down, so callers must compare the result
// with the size before using it as an index.
int KlondikeState::firstFaceUpIndex(int pile) const {
    int size = getPileSize(pile);
    for (int i = 0; i < size; ++i) {
        if (getShownValue(pile, i) != -1) {
            return i;
        }
    }
    return size;
}

// In normal order a foundation starts with an Ace and a 5 takes the 6 of its suit; in reverse
// order it starts with a King and a 5 takes the 4.
bool KlondikeState::acceptsOnFoundation(int foundation, int card) const {
    int top = getTopCard(foundation);
    if (getPileSize(foundation) == 0) {
        return rankOf(card) == (m_upsideDown ? kKing : kAce);
    }
    if (top == -1 || suitOfCard(top) != suitOfCard(card)) {
        return false;
    }
    return rankOf(card) == rankOf(top) + (m_upsideDown ? -1 : 1);
}

// A black 7 takes a red 6, or a red 8 when the order is reversed.
bool KlondikeState::acceptsOnColumn(int topCard, int card) const {
    return isBlackCard(card) != isBlackCard(topCard) &&
           rankOf(card) == rankOf(topCard) + (m_upsideDown ? 1 : -1);
}

// Takes a shown value, so a face-down card (-1) fits nowhere. The rule that a second foundation
// waits for the first need not be repeated here: while the first is empty it accepts the starting
// card itself.
bool KlondikeState::fitsFoundation(int card) const {
    if (card < 0) {
        return false;
    }
    int foundation = m_firstFoundation + suitOfCard(card);
    return acceptsOnFoundation(foundation, card) ||
           (m_decks == 2 && acceptsOnFoundation(foundation + 4, card));
}

void KlondikeState::checkFoundationMoves(int pile, int card, int index) {
    int foundation = m_firstFoundation + suitOfCard(card);
    if (acceptsOnFoundation(foundation, card)) {
        m_moveTable[pile][foundation] = index;
        traceMove(pile, foundation);
    }
    if (m_decks != 2) {
        return;
    }
    // The suit's second foundation starts only once the first has begun.
    int second = foundation + 4;
    bool starts = getPileSize(second) == 0;
    if (acceptsOnFoundation(second, card) && (!starts || getPileSize(foundation) != 0)) {
        m_moveTable[pile][second] = index;
        traceMove(pile, second);
    }
}

void KlondikeState::checkTableauMoves(int pile) {
    int size = getPileSize(pile);
    // From the discard only its top card moves.
    int firstUp = pile == DISCARD ? size - 1 : firstFaceUpIndex(pile);
    // The size test comes first because an empty discard gives a firstUp of -1, which must not be
    // used as an index.
    if (size == 0 || firstUp >= size || getShownValue(pile, firstUp) == -1) {
        return;
    }
    bool traced = false;
    for (int target = m_firstTableau; target <= m_lastTableau; ++target) {
        if (target == pile) {
            continue;
        }
        int found = NO_MOVE;
        if (getPileSize(target) == 0) {
            // Only the whole face-up run can enter an empty column, so its first card alone is
            // tested.
            if (rankOf(getCard(pile, firstUp)) == (m_upsideDown ? kAce : kKing)) {
                found = firstUp;
            }
        } else {
            int targetTop = getTopCard(target);
            if (targetTop == -1) {
                continue; // a face-down top takes nothing until it is turned
            }
            // The lowest fitting card wins and takes everything above it. With two hidden cards
            // under 9, 8, 7, a target showing an 8 of the colour opposite the 7 gives index 4, so
            // only the 7 moves.
            for (int i = firstUp; i < size; ++i) {
                if (acceptsOnColumn(targetTop, getShownValue(pile, i))) {
                    found = i;
                    break;
                }
            }
        }
        if (found == NO_MOVE) {
            continue;
        }
        m_moveTable[pile][target] = found;
        // The table records every target found, but after the first one traceMove is called only
        // for targets whose move would free a card for a foundation.
        bool freesFoundationCard = found > 0 && fitsFoundation(getShownValue(pile, found - 1));
        if (!traced || freesFoundationCard) {
            traceMove(pile, target);
            traced = true;
        }
    }
}

void KlondikeState::buildMoveTable() {
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            entry = NO_MOVE;
        }
    }
    // The stock's cards lie face down; it is turned, never played from.
    for (int pile = m_firstPile; pile <= m_lastPile; ++pile) {
        int top = getTopCard(pile);
        if (pile == STOCK || isFoundation(pile) || top == -1) {
            continue;
        }
        checkFoundationMoves(pile, top, getPileSize(pile) - 1);
        if (isTableau(pile) || pile == DISCARD) {
            checkTableauMoves(pile);
        }
    }
    // A pass that offers only moves that change nothing has found nothing.
    if (hasUsefulMove()) {
        m_moveFound = true;
        m_moveFoundSaved = true;
    }
    traceMoveTable(&m_moveTable[0][0], MAX_KLONDIKE_PILES, m_firstPile, m_lastPile);
}

// Callers compare the result with the index they hold: a drop passes only if the run was picked up
// at exactly this card.
int KlondikeState::getMove(int from, int to) const {
    if (from < m_firstPile || from > m_lastPile || to < m_firstPile || to > m_lastPile) {
        return NO_MOVE;
    }
    return m_moveTable[from][to];
}

bool KlondikeState::hasAnyMove() const {
    for (int from = m_firstPile; from <= m_lastPile; ++from) {
        for (int to = m_firstPile; to <= m_lastPile; ++to) {
            if (m_moveTable[from][to] != NO_MOVE) {
                return true;
            }
        }
    }
    return false;
}

// Foundation moves and moves from the discard count as progress; moves between columns must change
// something, or shuttling a run to and fro would keep a lost game alive.
bool KlondikeState::isUsefulMove(int from, int to) const {
    int index = getMove(from, to);
    if (index == NO_MOVE || isFoundation(to) || !isTableau(from)) {
        return index != NO_MOVE;
    }
    if (index == 0) {
        // The whole column: into an empty column it only changes places.
        return getPileSize(to) != 0;
    }
    int below = getShownValue(from, index - 1);
    // An entry above 0 into an empty column means hidden cards lie under the run, since only a
    // whole face-up run goes there.
    if (getPileSize(to) == 0 || below == -1 || fitsFoundation(below)) {
        return true;
    }
    // For example, a red 6 lying on a black 7 gains nothing by moving to the other black 7.
    int top = getTopCard(to);
    // A run taken off a card of the rank and colour of the one it goes onto leaves an equal
    // card on top where it was.
    return rankOf(below) != rankOf(top) || isBlackCard(below) != isBlackCard(top);
}

bool KlondikeState::hasUsefulMove() const {
    for (int from = m_firstPile; from <= m_lastPile; ++from) {
        for (int to = m_firstPile; to <= m_lastPile; ++to) {
            if (isUsefulMove(from, to)) {
                return true;
            }
        }
    }
    return false;
}

// Searches in pile order, so the discard is tried before the columns. On failure from and to keep
// the caller's values.
bool KlondikeState::findFoundationMove(int& from, int& to) const {
    for (int pile = m_firstPile; pile <= m_lastPile; ++pile) {
        if (isFoundation(pile)) {
            continue;
        }
        for (int foundation = m_firstFoundation; foundation <= m_lastFoundation; ++foundation) {
            if (m_moveTable[pile][foundation] != NO_MOVE) {
                from = pile;
                to = foundation;
                return true;
            }
        }
    }
    return false;
}

// A limit of -1 means no limit; at 1 or 0 the discard can no longer be turned back.
bool KlondikeState::mayTurnBack() const {
    return m_deckTurnLimit == -1 || m_deckTurnLimit > 1;
}

bool KlondikeState::canTurnStock() const {
    return getPileSize(STOCK) > 0 || (getPileSize(DISCARD) > 0 && mayTurnBack());
}

bool KlondikeState::turnStock() {
    if (!canTurnStock()) {
        return false;
    }
    if (getPileSize(STOCK) == 0) {
        // The discard's top card becomes the stock's bottom card.
        recordMove(DISCARD, STOCK, turnCards(DISCARD, STOCK, getPileSize(DISCARD), false), false);
        // A new pass begins, so what the last one offered no longer counts; the rebuild below may
        // raise the flags again at once.
        m_moveFound = false;
        m_moveFoundSaved = false;
    }
    int draw = m_drawCount < 1 ? 1 : m_drawCount;
    recordMove(STOCK, DISCARD, turnCards(STOCK, DISCARD, draw, true), false);
    buildMoveTable();
    return true;
}

// Leaves the move table as it was: a caller that turns a card by itself must call buildMoveTable
// afterwards. The result is true only if a card really changed.
bool KlondikeState::turnTopFaceUp(int pile) {
    int size = getPileSize(pile);
    if (size == 0 || getShownValue(pile, size - 1) != -1) {
        return false;
    }
    setShownValue(pile, size - 1, getCard(pile, size - 1));
    return true;
}

void KlondikeState::turnTopFaceDown(int pile) {
    int size = getPileSize(pile);
    if (size > 0) {
        setShownValue(pile, size - 1, -1);
    }
}

// Checks only the index and the piles, not the rules, so the index should come from the move
// table. From a pile of 7, index 4 moves 3 cards.
void KlondikeState::moveCards(int from, int to, int firstIndex) {
    int count = getPileSize(from) - firstIndex;
    if (count <= 0 || firstIndex < 0 || from == to) {
        return;
    }
    moveCardsFrom(from, firstIndex, to);
    // The flag tells the undo to hide the card again: only when this move uncovered it.
    recordMove(from, to, count, turnTopFaceUp(from));
    bool stockAndDiscardEmpty = getPileSize(STOCK) == 0 && getPileSize(DISCARD) == 0;
    if (stockAndDiscardEmpty) {
        if (m_deckTurnLimit != 0) {
            m_moveFound = m_moveFoundSaved;
        } else {
            m_moveFound = false;
            m_moveFoundSaved = false;
        }
    }
    buildMoveTable();
    // Nothing left to turn and nothing to play: over at once. A move that completes the
    // foundations is a win, which the end test declares.
    if (stockAndDiscardEmpty && !hasUsefulMove() && !areFoundationsComplete()) {
        markLost();
    }
}

bool KlondikeState::undoMove() {
    m_changed = true;
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    // After an undo the pass is treated as having offered a move, so isOutOfMoves cannot declare a
    // dead end on the flag alone.
    m_moveFound = true;
    m_moveFoundSaved = true;
    int from = record->m_from;
    int to = record->m_to;
    // The uncovered card must be hidden while it is still on top, before the moved cards return
    // and cover it.
    if (record->m_flag != 0) {
        turnTopFaceDown(from);
    }
    if (from == STOCK && to == DISCARD) {
        turnCards(DISCARD, STOCK, record->m_count, false);
    } else if (from == DISCARD && to == STOCK) {
        turnCards(STOCK, DISCARD, record->m_count, true);
    } else {
        moveTopCards(to, record->m_count, from);
    }
    finishUndo();
    buildMoveTable();
    return true;
}

bool KlondikeState::areFoundationsComplete() const {
    for (int pile = m_firstFoundation; pile <= m_lastFoundation; ++pile) {
        // Counting is enough, because a foundation accepts only the next card of its suit.
        if (getPileSize(pile) != 13) {
            return false;
        }
    }
    return true;
}

bool KlondikeState::isOutOfMoves() const {
    if (hasUsefulMove() || getPileSize(STOCK) > 0) {
        return false;
    }
    if (getPileSize(DISCARD) == 0 || !mayTurnBack()) {
        return true;
    }
    // Turning back repeats the last pass exactly when nothing moved in it, so a pass that found
    // no move would find none again.
    return !m_moveFound;
}

// The clock's path in checkEndGame sets the lost flag directly and leaves these counts alone.
void KlondikeState::markLost() {
    GameContext::get().setGameLost(true);
    if (areFoundationsComplete()) {
        ++m_wins;
    } else {
        ++m_deadEnds;
    }
}

bool KlondikeState::checkEndGame() {
    if (isEndTestDeferred()) {
        return false;
    }
    GameContext& context = GameContext::get();
    // The win is tested before the dead end and the clock, so a last card that completes the
    // foundations wins even with no moves left.
    if (areFoundationsComplete()) {
        return declareWon();
    }
    if (context.getRemainingReshuffles() > 0) {
        return false;
    }
    if (!SolitaireState::checkEndGame()) {
        return false;
    }
    bool clockRunOut = takeRunOutClock();
    // If the clock has run out in a dead end, the game is counted as a dead end.
    if (isOutOfMoves()) {
        markLost();
        return true;
    }
    if (clockRunOut) {
        context.setGameLost(true);
        return true;
    }
    return false;
}

PositionFormat KlondikeState::getFormat() const {
    // Both values are needed for each card, since a face-down card's shown value of -1 does not
    // tell which card it is.
    return {m_firstPile, m_lastPile, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}
