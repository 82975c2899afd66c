// Addiction's deal, move rule, undo, reshuffle and end test.
#include "game/variants/AddictionState.h"

#include "game/shell/Cards.h"
#include "game/shell/GameContext.h"
#include "game/shell/SolitaireDeck.h"
#include "lang/IntArray.h"
#include "lang/Integer.h"
#include "util/Random.h"

#include <cstring>

namespace {

// Holds an Addiction position and applies its rules to plain card numbers. A card is suit x 13 +
// rank, so 0, 13, 26 and 39 are the aces, and an empty cell reads as -1. A deal or reshuffle fills
// the cells, takes the aces out to make the gaps, and then lists the movable cards; moves and
// undos shift one card between cells and rebuild that list. All questions about moves go through
// targetFor, which tries each gap with fits. The end test reads the same cells, plus the clock and
// the reshuffles left in the game context.
const int kAces[4] = {0, 13, 26, 39};

bool isAce(int card) {
    return card >= 0 && card % 13 == 0;
}

bool isTwo(int card) {
    return card >= 0 && card % 13 == 1;
}

bool firstColumn(int cell) {
    return cell % AddictionState::COLUMNS == 0;
}

// The next card of the same suit: one value up, unless the card is a King.
bool follows(int card, int left) {
    // The King test stops a run from crossing suits: 13 is 12 + 1, yet 12 is a King and 13 the
    // next suit's ace. The test on left keeps a gap (-1) from being followed by card 0.
    return left >= 0 && card == left + 1 && left % 13 != 12;
}

} // namespace

AddictionState::AddictionState(sprite::User* settings)
    : SolitaireState(settings), m_redealSeed(0) {
    initPiles(0, CELL_COUNT - 1);
    // The marks are a plain array with no initial value, so they must be cleared before isInPlace
    // can be asked.
    clearInPlace();
}

// A cell's card list and shown list change together; code that empties a cell must clear both.
void AddictionState::placeCard(int cell, int card) {
    addCardToPile(cell, card);
    addShownValue(cell, card);
}

void AddictionState::deal() {
    beginDeal(0, CELL_COUNT - 1);
    int total = m_decks * 52;
    for (int cell = 0; cell < CELL_COUNT && cell < total; ++cell) {
        placeCard(cell, m_deck->nextCard());
    }
    // The table shows the aces dealt and taken away at the end of its deal; the position has
    // its gaps at once.
    m_removedAces.clear();
    m_removedAceCells = removeAces();
    findMoveableCards();
}

// Appends to m_removedAces without clearing it, so a caller clears that list first. Entry n there
// is the ace that lay in the nth returned cell.
std::vector<int> AddictionState::removeAces() {
    std::vector<int> cells;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        if (isAce(cardAt(cell))) {
            m_removedAces.push_back(cardAt(cell));
            m_cardLists[cell]->removeAllElements();
            m_shownLists[cell]->removeAllElements();
            cells.push_back(cell);
        }
    }
    return cells;
}

void AddictionState::recallRemovedAces() {
    // Cells already recorded by a deal, a reshuffle or an earlier call are kept, as they are known
    // exactly.
    if (!m_removedAceCells.empty()) {
        return;
    }
    m_removedAces.clear();
    bool used[4] = {false, false, false, false};
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        if (!isEmpty(cell)) {
            continue;
        }
        // -1 holds the place of an ace the saved deck order can't name, so both lists stay the
        // same length. The used marks keep one ace from being named twice.
        int ace = -1;
        if (m_deck != nullptr && cell < m_deck->getSavedCount() &&
            isAce(m_deck->savedCardAt(cell)) && !used[m_deck->savedCardAt(cell) / 13]) {
            ace = m_deck->savedCardAt(cell);
        }
        m_removedAceCells.push_back(cell);
        m_removedAces.push_back(ace);
        if (ace >= 0) {
            used[ace / 13] = true;
        }
    }
    // Without the deck's word, the aces not yet named leave in suit order.
    for (int& ace : m_removedAces) {
        // With gaps at 5, 20, 30 and 41 and only ace 13 known, at cell 20, the list -1, 13, -1, -1
        // becomes 0, 13, 26, 39.
        for (int suit = 0; ace < 0 && suit < 4; ++suit) {
            if (!used[suit]) {
                used[suit] = true;
                ace = suit * 13;
            }
        }
    }
}

SolitaireState* AddictionState::clone() const {
    AddictionState* copy = new AddictionState(m_settings);
    copy->m_decks = m_decks;
    copy->copyPositionFrom(this, 0, CELL_COUNT - 1);
    std::memcpy(copy->m_inPlace, m_inPlace, sizeof(m_inPlace));
    copy->m_redealSeed = m_redealSeed;
    copy->m_removedAceCells = m_removedAceCells;
    copy->m_removedAces = m_removedAces;
    // The movable list is worked out afresh from the copied cells instead of being copied.
    copy->findMoveableCards();
    return copy;
}

bool AddictionState::newDeal() {
    clearInPlace();
    if (m_deck == nullptr) {
        newDeck(GameContext::get().getCurrentId());
    } else {
        m_deck->resetDeck();
    }
    deal();
    return true;
}

// ---- Moves -----------------------------------------------------------------------------------

bool AddictionState::fits(int card, int target) const {
    if (!isEmpty(target)) {
        return false;
    }
    // In the first column there is no left neighbour, and target - 1 would be the last cell of the
    // row above, so this case must come first.
    if (firstColumn(target)) {
        return isTwo(card);
    }
    return follows(card, cardAt(target - 1));
}

int AddictionState::targetFor(int from) const {
    int card = from >= 0 && from < CELL_COUNT ? cardAt(from) : -1;
    if (card < 0) {
        return NO_TARGET;
    }
    // A two may have several targets, and the lowest cell wins: with gaps at 0 and 26 it goes to
    // 0. Any other card can only go right of its predecessor.
    for (int target = 0; target < CELL_COUNT; ++target) {
        if (target != from && fits(card, target)) {
            return target;
        }
    }
    return NO_TARGET;
}

int AddictionState::tryMoveCard(int from, bool doMove) {
    int target = targetFor(from);
    if (doMove && target != NO_TARGET) {
        recordMove(from, target, 1, true);
        // The card is read from its old cell, so that cell is emptied only after the placing.
        placeCard(target, cardAt(from));
        m_cardLists[from]->removeAllElements();
        m_shownLists[from]->removeAllElements();
        findMoveableCards();
    }
    return target;
}

bool AddictionState::hasMove() const {
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        if (targetFor(cell) != NO_TARGET) {
            return true;
        }
    }
    return false;
}

// One move changes both a gap and a left neighbour, which can free or block cards elsewhere, so
// the whole board is scanned after every change.
void AddictionState::findMoveableCards() {
    m_moveable.clear();
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        if (targetFor(cell) != NO_TARGET) {
            m_moveable.push_back(cell);
        }
    }
}

bool AddictionState::undoLastMove() {
    m_changed = true;
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    int from = record->m_from;
    int to = record->m_to;
    // A record that doesn't match the board moves no card, but it is still finished and the call
    // returns true.
    if (from >= 0 && from < CELL_COUNT && to >= 0 && to < CELL_COUNT && !isEmpty(to) &&
        isEmpty(from)) {
        placeCard(from, cardAt(to));
        m_cardLists[to]->removeAllElements();
        m_shownLists[to]->removeAllElements();
    }
    finishUndo();
    findMoveableCards();
    return true;
}

// ---- Reshuffle -------------------------------------------------------------------------------

void AddictionState::clearInPlace() {
    for (bool& mark : m_inPlace) {
        mark = false;
    }
}

int AddictionState::markInPlace() {
    clearInPlace();
    int marked = 0;
    for (int row = 0; row < ROWS; ++row) {
        int first = row * COLUMNS;
        if (!isTwo(cardAt(first))) {
            continue;
        }
        m_inPlace[first] = true;
        ++marked;
        for (int cell = first + 1; cell < first + COLUMNS; ++cell) {
            // A gap reads as -1 and ends the run. A row starting 14, 15, 16, 20 gets three marks.
            // A run stops at the King, so a row has at most 12 marks and at least four cells stay
            // open.
            if (!follows(cardAt(cell), cardAt(cell - 1))) {
                break;
            }
            m_inPlace[cell] = true;
            ++marked;
        }
    }
    return marked;
}

bool AddictionState::redealShuffle() {
    util::Random random;
    // A seed other than 0 makes the reshuffle repeatable; 0 leaves the generator as it was
    // constructed.
    if (m_redealSeed != 0) {
        random.setSeed(m_redealSeed);
    }
    return redealShuffle(random);
}

bool AddictionState::redealShuffle(util::Random& random) {
    // Recorded moves name cells that are about to be refilled, so they can't be taken back across
    // a reshuffle.
    clearUndoList();
    int kept = markInPlace();
    // The open cells match the loose cards plus four aces: with 10 of the 48 cards in place, 42
    // cells take 38 cards and 4 aces.
    int count = CELL_COUNT - kept;
    lang::IntArray cards(count);
    int next = 0;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        if (m_inPlace[cell]) {
            continue;
        }
        if (!isEmpty(cell) && next < count) {
            cards.data[next++] = cardAt(cell);
        }
        // Emptying each open cell lets the refill below find it with isEmpty, while the cells in
        // place stay full and are passed over.
        m_cardLists[cell]->removeAllElements();
        m_shownLists[cell]->removeAllElements();
    }
    // The aces mark where the new gaps will be.
    for (int ace : kAces) {
        if (next < count) {
            cards.data[next++] = ace;
        }
    }
    swapShuffle(cards, random);
    next = 0;
    for (int cell = 0; cell < CELL_COUNT && next < count; ++cell) {
        if (isEmpty(cell)) {
            placeCard(cell, cards.data[next++]);
        }
    }
    m_removedAces.clear();
    m_removedAceCells = removeAces();
    findMoveableCards();
    return true;
}

// ---- End of game -----------------------------------------------------------------------------

bool AddictionState::isComplete() const {
    for (int row = 0; row < ROWS; ++row) {
        int first = row * COLUMNS;
        if (!isTwo(cardAt(first))) {
            return false;
        }
        // Stops one cell short of the row's end: a two and eleven followers reach the King in the
        // twelfth cell, and the thirteenth is the gap.
        for (int cell = first + 1; cell < first + COLUMNS - 1; ++cell) {
            if (!follows(cardAt(cell), cardAt(cell - 1))) {
                return false;
            }
        }
    }
    return true;
}

bool AddictionState::checkEndGame() {
    if (isEndTestDeferred()) {
        return false;
    }
    GameContext& context = GameContext::get();
    if (!SolitaireState::checkEndGame()) {
        return false;
    }
    bool timedOut = takeRunOutClock();
    // The win is tested before the clock's result is used, so a finished board wins even when time
    // has run out.
    if (isComplete()) {
        return declareWon();
    }
    // While a reshuffle is left, neither a stuck board nor the clock loses the game here.
    if (context.getRemainingReshuffles() < 1 && (timedOut || !hasMove())) {
        return declareLost();
    }
    return false;
}

PositionFormat AddictionState::getFormat() const {
    return {0, CELL_COUNT - 1, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}
