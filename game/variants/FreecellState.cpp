// Freecell's deal, move rule, movable counts, undo and end test.
#include "game/variants/FreecellState.h"

#include "game/shell/Cards.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/GameContext.h"

namespace {

// Judges and carries out moves on sixteen piles of card numbers. canMove reads the position alone;
// moveCards asks it, then copies the cards over, records the move, renews the movable counts and
// runs the end test, while undoLast carries a recorded move back without asking the rules. The
// usable cell range comes from the running challenge and has to be set before cells are counted,
// since the number of empty ones caps a run. hasMove looks for a move worth making, so some legal
// moves do not count there.
const int kKing = 13;
const int kDealtCards = 52;

// Each suit fills thirteen consecutive numbers from the ace up: 0 gives 1, 12 gives 13, and 13
// starts again at 1.
int rankOf(int card) {
    return card % 13 + 1;
}

int currentRule() {
    return ChallengeLadder::ruleTypeOf(GameContext::get().getCurrentId());
}

bool kingsOnlyToEmptyColumns() {
    return currentRule() == ChallengeLadder::CHALLENGE_RULE_KINGS_TO_EMPTY_TABLEAUS;
}

// c may lie on t in a column: the other colour and one rank below.
bool buildsOn(int card, int top) {
    return isBlackCard(card) != isBlackCard(top) && rankOf(card) + 1 == rankOf(top);
}

} // namespace

FreecellState::FreecellState(sprite::User* settings)
    : SolitaireState(settings), m_firstUsableCell(FIRST_CELL), m_lastUsableCell(LAST_CELL),
      m_capacity(1) {
    m_decks = 1;
    // The counts read both the pile lists and the cell range, so they come last; with every cell
    // empty the capacity starts at 5, or at 3 with two cells.
    initPiles(0, PILE_COUNT - 1);
    setFreeCellRange();
    recomputeMovableCounts();
}

void FreecellState::addCardToPile(int, int) {}

void FreecellState::setFreeCellRange() {
    m_firstUsableCell = FIRST_CELL;
    bool twoCells = currentRule() == ChallengeLadder::CHALLENGE_RULE_LIMITED_FREECELLS;
    m_lastUsableCell = twoCells ? FIRST_CELL + 1 : LAST_CELL;
}

bool FreecellState::isUsableCell(int pile) const {
    return pile >= m_firstUsableCell && pile <= m_lastUsableCell;
}

void FreecellState::deal() {
    SolitaireState::deal();
    clearUndoList();
    initPiles(0, PILE_COUNT - 1);
    bool acesAndTwosFirst =
        currentRule() == ChallengeLadder::CHALLENGE_RULE_DEAL_ACES_AND_TWOS_FIRST;
    // A deck that is already there is reset and not shuffled here, so its own order decides the
    // deal.
    if (m_deck == nullptr) {
        newDeck(DECK_GAME_ID);
        m_deck->shuffle();
        if (acesAndTwosFirst) {
            m_deck->stackAcesAndTwos();
        }
        m_deck->saveOrder();
    } else {
        m_deck->resetDeck();
        if (acesAndTwosFirst) {
            m_deck->stackAcesAndTwos();
        }
    }
    int dealt = 0;
    // Six full passes deal 48 cards; the seventh gives one each to columns 8 to 11 and reaches 52,
    // so an eighth never starts.
    for (int pass = 0; pass < 8 && dealt < kDealtCards; ++pass) {
        for (int pile = FIRST_COLUMN; pile <= LAST_COLUMN && dealt < kDealtCards; ++pile) {
            int card = m_deck->nextCard();
            appendCard(pile, card, card);
            ++dealt;
        }
    }
    setFreeCellRange();
    recomputeMovableCounts();
}

SolitaireState* FreecellState::clone() const {
    FreecellState* copy = new FreecellState(m_settings);
    copy->copyPositionFrom(this, 0, PILE_COUNT - 1);
    // The constructor took its range from the running challenge; the source's range replaces it
    // before the counts are worked out.
    copy->m_firstUsableCell = m_firstUsableCell;
    copy->m_lastUsableCell = m_lastUsableCell;
    copy->recomputeMovableCounts();
    return copy;
}

bool FreecellState::canGoToFoundation(int card) const {
    if (card < 0) {
        return false;
    }
    // An ace still in play means its foundation is empty, so no pile is looked at. Returning here
    // also keeps card - 1 below from reaching into the previous suit.
    if (rankOf(card) == 1) {
        return true;
    }
    int foundation = FIRST_FOUNDATION + suitOfCard(card);
    return getPileSize(foundation) > 0 && getTopCard(foundation) == card - 1;
}

int FreecellState::emptyUsableCells() const {
    int empty = 0;
    for (int cell = m_firstUsableCell; cell <= m_lastUsableCell; ++cell) {
        if (getPileSize(cell) == 0) {
            ++empty;
        }
    }
    return empty;
}

// Counts down from the top card while each builds on the one beneath. Ranks 9, 5, 4, 3 in
// alternating colours give 3 with capacity 5, and 2 with capacity 2. The test against size keeps
// the lower index from passing 0.
int FreecellState::runLength(int pile, int capacity) const {
    int size = getPileSize(pile);
    if (size == 0) {
        return 0;
    }
    int count = 1;
    while (count < capacity && count < size &&
           buildsOn(getShownValue(pile, size - count), getShownValue(pile, size - count - 1))) {
        ++count;
    }
    return count;
}

void FreecellState::recomputeMovableCounts() {
    // One card moves directly and each empty usable cell can hold another: three empty cells allow
    // a run of 4. Empty columns add nothing.
    m_capacity = 1 + emptyUsableCells();
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        if (isFreeCell(pile)) {
            m_movable[pile] = isUsableCell(pile) && getPileSize(pile) > 0 ? 1 : 0;
        } else if (isFoundation(pile)) {
            m_movable[pile] = 0;
        } else {
            m_movable[pile] = runLength(pile, m_capacity);
        }
    }
}

int FreecellState::getMovableCount(int pile) const {
    return pile >= 0 && pile < PILE_COUNT ? m_movable[pile] : 0;
}

bool FreecellState::canMove(int from, int to, int n) const {
    if (from < 0 || from >= PILE_COUNT || to < 0 || to >= PILE_COUNT || from == to || n <= 0) {
        return false;
    }
    // Judged on the position itself, never on counts an earlier move left behind.
    int movable = 0;
    if (isFreeCell(from)) {
        movable = getPileSize(from) > 0 ? 1 : 0;
    } else if (isColumn(from)) {
        movable = runLength(from, 1 + emptyUsableCells());
    }
    if (n > movable) {
        return false;
    }
    // The lowest of the n cards is the one that must fit: 3 from a pile of 7 gives index 4.
    int card = getShownValue(from, getPileSize(from) - n);
    int top = getTopCard(to);
    if (isFoundation(to)) {
        if (n != 1 || to != FIRST_FOUNDATION + suitOfCard(card)) {
            return false;
        }
        return rankOf(card) == 1 ? getPileSize(to) == 0 : (top != -1 && card == top + 1);
    }
    if (isFreeCell(to)) {
        return n == 1 && isUsableCell(to) && getPileSize(to) == 0;
    }
    if (getPileSize(to) == 0) {
        return !kingsOnlyToEmptyColumns() || rankOf(card) == kKing;
    }
    return buildsOn(card, top);
}

void FreecellState::removeTop(int pile, int count) {
    int size = getPileSize(pile);
    for (int i = 0; i < count && size > 0; ++i, --size) {
        m_cardLists[pile]->removeElementAt(size - 1);
        m_shownLists[pile]->removeElementAt(size - 1);
    }
}

bool FreecellState::moveCards(int from, int to, int n) {
    setFreeCellRange();
    if (!canMove(from, to, n)) {
        return false;
    }
    int first = getPileSize(from) - n;
    // Copied from the lowest card up to keep their order, and removed afterwards, because the
    // indexes count on the source being intact.
    for (int i = first; i < first + n; ++i) {
        int card = getShownValue(from, i);
        appendCard(to, card, card);
    }
    removeTop(from, n);
    recordMove(from, to, n, false);
    recomputeMovableCounts();
    checkEndGame();
    return true;
}

bool FreecellState::undoLast() {
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    int from = record->m_from;
    int to = record->m_to;
    // Capped so that a record longer than the pile cannot start at a negative index.
    int count = record->m_count < getPileSize(to) ? record->m_count : getPileSize(to);
    int first = getPileSize(to) - count;
    for (int i = first; i < first + count; ++i) {
        int card = getShownValue(to, i);
        appendCard(from, card, card);
    }
    removeTop(to, count);
    finishUndo();
    recomputeMovableCounts();
    return true;
}

bool FreecellState::isWon() const {
    for (int pile = FIRST_FOUNDATION; pile <= LAST_FOUNDATION; ++pile) {
        if (getPileSize(pile) != 13) {
            return false;
        }
    }
    return true;
}

bool FreecellState::breaksRun(int pile, int index) const {
    return index == 0 || !buildsOn(getShownValue(pile, index), getShownValue(pile, index - 1));
}

bool FreecellState::hasMove() {
    setFreeCellRange();
    recomputeMovableCounts();
    for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column) {
        // A run shorter than the capacity means the capacity is at least 2, so a usable cell is
        // empty and the top card can go there.
        if (m_movable[column] > 0 && m_movable[column] < m_capacity) {
            traceMove(column, column);
            return true;
        }
    }
    bool kingsOnly = kingsOnlyToEmptyColumns();
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        int size = getPileSize(pile);
        if (isFoundation(pile) || size == 0) {
            continue;
        }
        int topCard = getTopCard(pile);
        if (canGoToFoundation(topCard)) {
            traceMove(pile, FIRST_FOUNDATION + suitOfCard(topCard));
            return true;
        }
        int run = m_movable[pile];
        // Starts at the lowest movable card. Those above it number at most capacity - 1, which the
        // empty cells can hold, so a covered card that fits its foundation counts as a move.
        for (int index = size - run; index < size; ++index) {
            int card = getShownValue(pile, index);
            if (canGoToFoundation(card)) {
                traceMove(pile, FIRST_FOUNDATION + suitOfCard(card));
                return true;
            }
            // A whole column gains nothing from an empty one; a free cell's card frees the cell.
            bool leavesSomething = index > 0 || isFreeCell(pile);
            for (int target = FIRST_COLUMN; target <= LAST_COLUMN; ++target) {
                if (target == pile) {
                    continue;
                }
                if (getPileSize(target) == 0) {
                    if (leavesSomething && (!kingsOnly || rankOf(card) == kKing)) {
                        traceMove(-1, -1);
                        return true;
                    }
                    continue;
                }
                if (!buildsOn(card, getTopCard(target))) {
                    continue;
                }
                // Shifting part of a run between equal parents, such as a black 6 from one red 7
                // to another, gains nothing and could be repeated forever. It counts when the
                // whole movable run goes or the card beneath is freed for a foundation. At index 0
                // breaksRun answers true, so index - 1 is not read.
                if (index == size - run || breaksRun(pile, index) ||
                    canGoToFoundation(getShownValue(pile, index - 1))) {
                    traceMove(pile, target);
                    return true;
                }
            }
        }
    }
    return false;
}

bool FreecellState::checkEndGame() {
    return checkEndOnFoundations([this] { return isWon(); }, [this] { return hasMove(); });
}

// The shown lists are enough for a record, because the card lists repeat them.
PositionFormat FreecellState::recordFormat() {
    return {0, PILE_COUNT - 1, PositionFormat::SHOWN_ONLY, PositionFormat::FIVE_VALUES};
}
