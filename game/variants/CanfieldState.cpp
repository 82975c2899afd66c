// Canfield's deal, move rules, searches, stock, reserve fill, undo and end test.
#include "game/variants/CanfieldState.h"

#include "game/shell/Cards.h"
#include "game/shell/GameContext.h"
#include "lang/Integer.h"

#include <cstring>

namespace {

// Keeps a Canfield position consistent while cards are dealt, moved, turned and taken back. A move
// must pass canMove; it is then carried out and recorded, an emptied tableau pile is refilled from
// the reserve, and the move search and end test follow. A stock turn records its own steps and
// ends with the same search. Shown values run beside the cards, with -1 for face down, and the
// rules read them. The base rank in m_spare5 has to be set by placeBaseCard before an empty
// foundation can accept a card. m_moveMark carries what the searches found through a pass of the
// stock to isOutOfMoves.
const int kAce = 1;
const int kKing = 13;
const int kDeckSize = 52;

// Card 0 gives 1, card 12 gives 13 and card 13 starts again at 1. A negative card would give a
// rank below the Ace, so callers test for that first where a pile may have no top.
int rankOf(int card) {
    return card % 13 + 1;
}

} // namespace

CanfieldState::CanfieldState(sprite::User* settings) : SolitaireState(settings), m_moveMark(false) {
    m_spare2 = 0;
    m_spare4 = 0;
    m_deckTurnLimit = 0;
    m_drawCount = 0;
    initPiles(RESERVE, DISCARD);
    clearTable();
}

void CanfieldState::clearTable() {
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            entry = NO_MOVE;
        }
    }
}

void CanfieldState::deal() {
    clearUndoList();
    SolitaireState::deal();
    initPiles(RESERVE, DISCARD);
    if (m_deck == nullptr) {
        newDeck(6);
    }
    // The size chosen here also sets where the stock loop below starts, so the two must stay in
    // step.
    int reserve = GameContext::get().getCurrentId() == LIMITED_RESERVE_ID ? LIMITED_RESERVE_SIZE
                                                                           : RESERVE_SIZE;
    for (int i = 0; i < reserve; ++i) {
        addCardToPile(RESERVE, m_deck->nextCard());
        addShownValue(RESERVE, -1);
    }
    // The loop above laid every reserve card face down; this turns up the last one, the only one
    // canPickUp will then allow.
    exposeReserveTop();
    // The base card goes to the first foundation whatever its suit, because placeBaseCard looks
    // for it there, reads the rank and moves it on.
    int base = m_deck->nextCard();
    appendCard(FIRST_FOUNDATION, base, base);
    placeBaseCard();
    for (int pile = FIRST_TABLEAU; pile <= LAST_TABLEAU; ++pile) {
        int card = m_deck->nextCard();
        appendCard(pile, card, card);
    }
    // The 5 stands for the base card and the four tableau cards. A reserve of 10 leaves 52 - 15 =
    // 37 cards for the stock, and one of 13 leaves 34.
    for (int dealt = reserve + 5; dealt < kDeckSize; ++dealt) {
        addCardToPile(STOCK, m_deck->nextCard());
        addShownValue(STOCK, -1);
    }
    // Searches of the previous deal must not leave entries or a set mark behind, since the mark
    // would delay the loss test of this one.
    clearTable();
    m_moveMark = false;
}

SolitaireState* CanfieldState::clone() const {
    CanfieldState* copy = new CanfieldState(m_settings);
    copy->copyPositionFrom(this, RESERVE, DISCARD);
    // The base rank rules the foundations: a replayed deal without it could start none.
    copy->m_spare5 = m_spare5;
    copy->m_moveMark = m_moveMark;
    std::memcpy(copy->m_moveTable, m_moveTable, sizeof(m_moveTable));
    return copy;
}

int CanfieldState::placeBaseCard() {
    int total = 0;
    for (int pile = FIRST_FOUNDATION; pile <= LAST_FOUNDATION; ++pile) {
        total += getPileSize(pile);
    }
    // Any other count means that play has begun or the card has already moved, so the stored rank
    // stands and a second call changes nothing.
    if (total != 1 || getPileSize(FIRST_FOUNDATION) != 1) {
        return m_spare5 - 1;
    }
    int card = getShownValue(FIRST_FOUNDATION, 0);
    if (card < 0) {
        return m_spare5 - 1;
    }
    // The rank is stored before the card moves, so it is right even when the suit is 0 and the
    // card stays put. A card of suit 2 goes to foundation 3, and the first foundation is emptied
    // first so that the card does not lie on both.
    m_spare5 = rankOf(card);
    int foundation = suitOfCard(card) + FIRST_FOUNDATION;
    if (foundation != FIRST_FOUNDATION) {
        initPiles(FIRST_FOUNDATION, FIRST_FOUNDATION);
        appendCard(foundation, card, card);
    }
    return card % 13;
}

// Rewrites every shown value instead of only the top one, so it is correct after a card has left
// the reserve and also after undo has put one back on a card that was face up.
void CanfieldState::exposeReserveTop() {
    int size = getPileSize(RESERVE);
    for (int i = 0; i < size; ++i) {
        setShownValue(RESERVE, i, i == size - 1 ? getCard(RESERVE, i) : -1);
    }
}

// For the reserve and the foundations this is the top card, or 0 when the pile is empty. Elsewhere
// it is the first card not shown as -1, and a pile that is wholly face down, or empty, answers its
// size.
int CanfieldState::firstFaceUpIndex(int pile) const {
    int size = getPileSize(pile);
    if (pile <= LAST_FOUNDATION) {
        return size > 0 ? size - 1 : 0;
    }
    for (int i = 0; i < size; ++i) {
        if (getShownValue(pile, i) != -1) {
            return i;
        }
    }
    return size;
}

int CanfieldState::getFoundationCount() const {
    int total = 0;
    for (int pile = FIRST_FOUNDATION; pile <= LAST_FOUNDATION; ++pile) {
        total += getPileSize(pile);
    }
    return total;
}

// ---- Rules -----------------------------------------------------------------------------------

bool CanfieldState::canPickUp(int pile, int count) const {
    if (pile < RESERVE || pile > DISCARD) {
        return false;
    }
    // The card at size - count is the lowest one to be lifted. It must be face up, and the range
    // test before it keeps the index within the pile.
    int size = getPileSize(pile);
    if (count < 1 || count > size || getShownValue(pile, size - count) == -1) {
        return false;
    }
    // A tableau pile gives one card or all of them: from a pile of 5, counts 1 and 5 pass and 2 to
    // 4 fail. canMove is stricter when the target is another tableau pile.
    if (isTableau(pile)) {
        return count == 1 || count == size;
    }
    return (pile == RESERVE || pile == DISCARD) && count == 1;
}

bool CanfieldState::acceptsOnFoundation(int foundation, int card) const {
    // Each foundation holds one suit: the base rank starts only its own suit's pile.
    if (suitOfCard(card) + FIRST_FOUNDATION != foundation) {
        return false;
    }
    if (getPileSize(foundation) == 0) {
        return rankOf(card) == m_spare5;
    }
    int top = getTopCard(foundation);
    if (top < 0) {
        return false;
    }
    // The King-to-Ace step lets a foundation started at 11 run 11, 12, 13, 1, 2 and end at 10.
    return (rankOf(top) == kKing && rankOf(card) == kAce) || rankOf(card) == rankOf(top) + 1;
}

bool CanfieldState::acceptsOnTableau(int pile, int card) const {
    if (getPileSize(pile) == 0) {
        return true;
    }
    int top = getTopCard(pile);
    if (top < 0 || isBlackCard(top) == isBlackCard(card)) {
        return false;
    }
    // The second test puts a 5 on a 6. The first closes the circle downwards, so an Ace takes a
    // King of the other colour.
    return (rankOf(top) == kAce && rankOf(card) == kKing) || rankOf(card) + 1 == rankOf(top);
}

bool CanfieldState::canMove(int from, int to, int count) const {
    if (!canPickUp(from, count) || from == to || to < RESERVE || to > DISCARD || to == RESERVE ||
        to == STOCK || to == DISCARD) {
        return false;
    }
    // The lowest card of the moved group is the one that meets the target, so it alone is tested
    // against it.
    int moved = getShownValue(from, getPileSize(from) - count);
    if (isTableau(to)) {
        // Between tableau piles only a whole pile may travel. A single card passes just when it is
        // the entire pile, although canPickUp lets the top card be lifted for a foundation.
        if (isTableau(from) && count != getPileSize(from)) {
            return false;
        }
        if (getPileSize(to) + count > MAX_TABLEAU_CARDS) {
            return false;
        }
        return acceptsOnTableau(to, moved);
    }
    return count == 1 && acceptsOnFoundation(to, moved);
}

bool CanfieldState::isSearchMove(int from, int to, int count) const {
    if (!canMove(from, to, count)) {
        return false;
    }
    // A whole pile carried to an empty pile changes nothing: it would keep a dead game going.
    return !(isTableau(from) && getPileSize(to) == 0 && count == getPileSize(from));
}

bool CanfieldState::moveCards(int from, int to, int count) {
    if (count <= 0 || from == to || !canMove(from, to, count)) {
        return false;
    }
    moveTopCards(from, count, to);
    // The move is recorded before any refill, so that a refill is the newer record and undoMove
    // meets it first.
    recordMove(from, to, count, false);
    exposeReserveTop();
    int filled = -1;
    // Each round uses up one reserve card and one empty pile, so the loop ends when either runs
    // out. The work is all in the condition.
    while (fillEmptyTableau(filled)) {
    }
    // Run for its effect on m_moveMark; the answer is not needed here because the end test
    // searches again.
    findMoves(false);
    checkEndGame();
    return true;
}

bool CanfieldState::fillEmptyTableau(int& pile) {
    pile = -1;
    if (getPileSize(RESERVE) == 0) {
        return false;
    }
    for (int p = FIRST_TABLEAU; p <= LAST_TABLEAU; ++p) {
        if (getPileSize(p) == 0) {
            int card;
            int shown;
            takeTopCard(RESERVE, card, shown);
            appendCard(p, card, card);
            // The true flag tells this refill from a reserve card the player moved to the tableau,
            // and undoMove depends on that difference.
            recordMove(RESERVE, p, 1, true);
            exposeReserveTop();
            pile = p;
            return true;
        }
    }
    return false;
}

// ---- Searches --------------------------------------------------------------------------------

bool CanfieldState::findMoves(bool fillTable) {
    clearTable();
    auto found = [this](int from, int to) {
        traceMove(from, to);
        m_moveMark = true;
        return true;
    };
    for (int t = FIRST_TABLEAU; t <= LAST_TABLEAU; ++t) {
        int size = getPileSize(t);
        if (size == 0) {
            // An empty pile accepts any card, so one still in the stock or discard counts as a
            // move even before it has been turned up.
            if (!fillTable && (getPileSize(STOCK) > 0 || getPileSize(DISCARD) > 0)) {
                return found(DISCARD, t);
            }
            continue;
        }
        for (int f = FIRST_FOUNDATION; f <= LAST_FOUNDATION; ++f) {
            if (isSearchMove(t, f, 1)) {
                if (!fillTable) {
                    return found(t, f);
                }
                m_moveTable[t][f] = 1;
            }
        }
        if (fillTable) {
            continue;
        }
        for (int p = FIRST_TABLEAU; p <= LAST_TABLEAU; ++p) {
            if (p != t && (isSearchMove(t, p, 1) || isSearchMove(t, p, size))) {
                return found(t, p);
            }
        }
    }
    for (int from : {RESERVE, DISCARD}) {
        for (int f = FIRST_FOUNDATION; f <= LAST_FOUNDATION; ++f) {
            if (isSearchMove(from, f, 1)) {
                if (!fillTable) {
                    return found(from, f);
                }
                m_moveTable[from][f] = 1;
            }
        }
    }
    if (fillTable) {
        return false;
    }
    for (int from : {RESERVE, DISCARD}) {
        for (int p = FIRST_TABLEAU; p <= LAST_TABLEAU; ++p) {
            if (isSearchMove(from, p, 1)) {
                return found(from, p);
            }
        }
    }
    return false;
}

bool CanfieldState::findAutoplayMove(int& from, int& to) {
    // The table is rebuilt on each call, so entries from an earlier position cannot be returned.
    // When nothing is found, from and to keep the caller's values.
    findMoves(true);
    for (int pile : {RESERVE, 5, 6, 7, 8, DISCARD}) {
        for (int target = FIRST_FOUNDATION; target <= LAST_TABLEAU; ++target) {
            if (m_moveTable[pile][target] == 1) {
                from = pile;
                to = target;
                return true;
            }
        }
    }
    return false;
}

int CanfieldState::getMove(int from, int to) const {
    if (from < RESERVE || from > DISCARD || to < RESERVE || to > DISCARD) {
        return NO_MOVE;
    }
    return m_moveTable[from][to];
}

// ---- Stock -----------------------------------------------------------------------------------

bool CanfieldState::mayRecycle() const {
    return GameContext::get().getCurrentId() != ONE_DECK_TURN_ID &&
           (m_deckTurnLimit == -1 || m_deckTurnLimit > 1);
}

bool CanfieldState::canTurnStock() const {
    return getPileSize(STOCK) > 0 || (getPileSize(DISCARD) > 0 && mayRecycle());
}

bool CanfieldState::turnStock() {
    if (!canTurnStock()) {
        return false;
    }
    if (getPileSize(STOCK) == 0) {
        // The discard's top becomes the stock's bottom: the next pass turns the same order.
        recordMove(DISCARD, STOCK, turnCards(DISCARD, STOCK, getPileSize(DISCARD), false), false);
        m_moveMark = false;
    }
    // A draw count below 1, such as the constructor's 0, still turns one card.
    int draw = m_drawCount < 1 ? 1 : m_drawCount;
    recordMove(STOCK, DISCARD, turnCards(STOCK, DISCARD, draw, true), false);
    // A found move already shows that the game goes on, so the end test is needed only when the
    // search fails.
    if (!findMoves(false)) {
        checkEndGame();
    }
    return true;
}

// ---- Undo ------------------------------------------------------------------------------------

bool CanfieldState::undoMove() {
    m_changed = true;
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    // These fields are read before undoLastMove takes the record back. If pile 6 gave its last
    // card to foundation 2, the records are 6 to 2, then 0 to 6 with the flag set. The first undo
    // empties pile 6, and that leads to the second.
    bool fill = record->m_from == RESERVE && isTableau(record->m_to) && record->m_flag != 0;
    int filledPile = record->m_to;
    undoLastMove();
    // A fill came with the move that emptied the pile: one undo takes back both.
    if (fill && getPileSize(filledPile) == 0 && getUndoCount() > 0) {
        undoLastMove();
    }
    return true;
}

bool CanfieldState::undoLastMove() {
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    int from = record->m_from;
    int to = record->m_to;
    bool valid = from >= RESERVE && from <= DISCARD && to >= RESERVE && to <= DISCARD;
    // A record with a pile outside 0 to 10 gets count 0 and moves no cards through moveTopCards,
    // but finishUndo still runs for it.
    int count = valid ? record->m_count : 0;
    if (!undoStockTurn(STOCK, from, to, count) && valid) {
        moveTopCards(to, count, from);
    }
    // The reserve may have regained a card, which leaves two face up until this hides the lower
    // one.
    exposeReserveTop();
    finishUndo();
    // The pass under way is no longer the one the mark judged.
    m_moveMark = true;
    return true;
}

// ---- End of game -----------------------------------------------------------------------------

bool CanfieldState::isOutOfMoves() {
    // The search also sets the mark, which records moves that were found, whether or not they were
    // played. Cards left in the stock always keep the game open.
    if (findMoves(false) || getPileSize(STOCK) > 0) {
        return false;
    }
    if (getPileSize(DISCARD) == 0 || !mayRecycle()) {
        return true;
    }
    // Turning the discard back repeats the last pass exactly when nothing changed in it, so a
    // pass that found no move would find none again.
    return !m_moveMark;
}

bool CanfieldState::checkEndGame() {
    if (isEndTestDeferred()) {
        return false;
    }
    // The win is tested ahead of the base class's check, so a full set of foundations wins
    // whatever that check or the clock would say.
    if (getFoundationCount() == kDeckSize) {
        return declareWon();
    }
    if (!SolitaireState::checkEndGame()) {
        return false;
    }
    // Taken before the condition, because the || would skip the call whenever isOutOfMoves is
    // true.
    bool clockRunOut = takeRunOutClock();
    if (isOutOfMoves() || clockRunOut) {
        return declareLost();
    }
    return false;
}

PositionFormat CanfieldState::getFormat() const {
    return {RESERVE, DISCARD, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}
