// Spider's deal, move rule, stock deal, undo and end test.
#include "game/variants/SpiderState.h"

#include "game/shell/Cards.h"
#include "game/shell/GameContext.h"
#include "lang/Integer.h"

namespace {

// Cards 0 to 12 give ranks 1 to 13, and card 13 starts again at 1. A face-down value of -1 would
// give 0, so callers test for -1 first.
int rankOf(int card) {
    return card % 13 + 1;
}

// Cards dealt to the columns and how many of them lie face down, by deck count.
const int kTableauCards[2] = {54, 64};
// Of 54 cards the last 10 are dealt face up, one per column. Of 64 only the last one is, on column
// 4, and the closing loop of deal turns up the other nine tops.
const int kFaceDownCards[2] = {44, 63};
const int kColumns = SpiderState::LAST_COLUMN - SpiderState::FIRST_COLUMN + 1;
// The three-deck game's last stock deal serves the two middle columns.
const int kShortDealFirstColumn = 5;

} // namespace

SpiderState::SpiderState(sprite::User* settings) : SolitaireState(settings) {
    // The deck count comes from the running game's id at construction, so that id must be set
    // before a state is made. The deal sizes and the undo of a stock deal depend on it.
    m_decks = GameContext::get().getCurrentId() == THREE_DECK_ID ? 3 : 2;
    initPiles(STOCK, COMPLETED);
}

// Starts from empty piles and an empty undo list, so no record can refer to the position before
// the deal. A deck already present is dealt on from its next card; only a missing one is created.
void SpiderState::deal() {
    SolitaireState::deal();
    clearUndoList();
    initPiles(STOCK, COMPLETED);
    if (m_deck == nullptr) {
        int id = GameContext::get().getCurrentId();
        newDeck(id == THREE_DECK_ID ? THREE_DECK_ID : 9);
    }
    int figures = isThreeDecks() ? 1 : 0;
    int tableau = kTableauCards[figures];
    int faceDown = kFaceDownCards[figures];
    int total = m_deck->getCardCount();
    // Deals row by row: card 0 goes to column 1, card 9 to column 10, card 10 to column 1 again.
    // The test against total stops the loop early with a short deck.
    for (int dealt = 0; dealt < tableau && dealt < total; ++dealt) {
        int pile = FIRST_COLUMN + dealt % kColumns;
        int card = m_deck->nextCard();
        addCardToPile(pile, card);
        addShownValue(pile, dealt < faceDown ? -1 : card);
    }
    for (int dealt = tableau; dealt < total; ++dealt) {
        addCardToPile(STOCK, m_deck->nextCard());
        addShownValue(STOCK, -1);
    }
    for (int pile = FIRST_COLUMN; pile <= LAST_COLUMN; ++pile) {
        turnTopFaceUp(pile);
    }
    // hasMove answers true at once while the stock holds cards, so the end test can only run here
    // when the deck left no stock.
    if (!hasMove()) {
        checkEndGame();
    }
}

SolitaireState* SpiderState::clone() const {
    SpiderState* copy = new SpiderState(m_settings);
    copy->copyPositionFrom(this, STOCK, COMPLETED);
    return copy;
}

// For a column this is the index of the first face-up card: with two backs under a face it returns
// 2, and with no face-up card it returns the whole size, which is 0 for an empty column.
int SpiderState::countFaceDown(int pile) const {
    int size = getPileSize(pile);
    if (pile == STOCK) {
        return size - 1;
    }
    for (int i = 0; i < size; ++i) {
        if (getShownValue(pile, i) != -1) {
            return i;
        }
    }
    return size;
}

// The run's lowest card is not compared with the card beneath it. In one suit, ranks 9, 8, 7 pass
// with n = 3, while 9, 8, 6 pass only with n = 1.
bool SpiderState::isMovableRun(int pile, int n) const {
    int size = getPileSize(pile);
    if (n <= 0 || n > size) {
        return false;
    }
    for (int i = size - n; i < size; ++i) {
        int shown = getShownValue(pile, i);
        if (shown < 0) {
            return false;
        }
        if (i > size - n) {
            int below = getShownValue(pile, i - 1);
            if (suitOfCard(shown) != suitOfCard(below) || rankOf(shown) != rankOf(below) - 1) {
                return false;
            }
        }
    }
    return true;
}

// Can stop at the first failure, because a run of n + 1 cards always contains the run of n above
// it.
int SpiderState::movableRunLength(int pile) const {
    int n = 0;
    while (isMovableRun(pile, n + 1)) {
        ++n;
    }
    return n;
}

// The completed pile is never a source, so finished runs come back only through undoLast. Between
// columns the suit matters within the moving run, not against the card it lands on.
bool SpiderState::canMove(int from, int to, int n) const {
    if (from == to || from == STOCK || to == STOCK || from < STOCK || from > COMPLETED ||
        to < STOCK || to > COMPLETED || from == COMPLETED || !isMovableRun(from, n)) {
        return false;
    }
    // Thirteen cards of one suit, each a rank below the last, can only run from King to Ace, so
    // the length is the whole test.
    if (to == COMPLETED) {
        return n == RUN_LENGTH;
    }
    if (getPileSize(to) + n > COLUMN_CAP) {
        return false;
    }
    int lowest = getShownValue(from, getPileSize(from) - n);
    if (getPileSize(to) == 0) {
        return true;
    }
    // A face-down top reads as -1 and takes no card until it has been turned up.
    int top = getTopCard(to);
    return top != -1 && rankOf(lowest) == rankOf(top) - 1;
}

bool SpiderState::moveCards(int from, int to, int n) {
    if (!canMove(from, to, n)) {
        return false;
    }
    int first = getPileSize(from) - n;
    for (int i = first; i < first + n; ++i) {
        int shown = getShownValue(from, i);
        // The shown value can stand in for the card, since canMove has made sure that every card
        // of the run lies face up.
        appendCard(to, shown, shown);
    }
    // Each removal shifts the later entries down, so the same index is removed n times: with 8
    // cards and n = 3, index 5 three times. Both lists must shrink together to stay aligned.
    for (int i = 0; i < n; ++i) {
        m_cardLists[from]->removeElementAt(first);
        m_shownLists[from]->removeElementAt(first);
    }
    // Asked after the removal: the flag is true when the source has no face-up card left, which
    // includes an emptied column.
    recordMove(from, to, n, countFaceDown(from) == getPileSize(from));
    endTestWhenStuck();
    return true;
}

void SpiderState::turnTopFaceUp(int pile) {
    int size = getPileSize(pile);
    if (size > 0) {
        setShownValue(pile, size - 1, getCard(pile, size - 1));
    }
}

bool SpiderState::turnUpAndRecord(int pile) {
    if (!isColumn(pile) || getPileSize(pile) == 0 || getTopCard(pile) != -1) {
        return false;
    }
    turnTopFaceUp(pile);
    // Equal source and target with a count of 1 mark a turned card. undoLast tells it from a stock
    // deal, which is recorded as stock to stock with count 0.
    recordMove(pile, pile, 1, true);
    return true;
}

// The array must have room for ten entries. A count of 10 or more fills columns 1 to 10, a count
// of 2 gives columns 5 and 6, and a count of 0 writes nothing.
int SpiderState::columnsOfDeal(int stockCount, int* columns) const {
    if (stockCount >= kColumns) {
        for (int i = 0; i < kColumns; ++i) {
            columns[i] = FIRST_COLUMN + i;
        }
        return kColumns;
    }
    // Fewer than ten left (the three-deck game's last two): the middle columns take them.
    int first = stockCount <= 2 ? kShortDealFirstColumn : FIRST_COLUMN;
    for (int i = 0; i < stockCount; ++i) {
        columns[i] = first + i;
    }
    return stockCount;
}

// Neither empty columns nor COLUMN_CAP hold up a deal. The record carries no card count, because
// undoLast works out the columns served from the stock that is left.
bool SpiderState::dealRow() {
    int stock = getPileSize(STOCK);
    if (stock == 0) {
        return false;
    }
    int columns[kColumns];
    int count = columnsOfDeal(stock, columns);
    // The stock's top card goes to the first column served.
    for (int i = 0; i < count; ++i) {
        int card;
        int shown;
        takeTopCard(STOCK, card, shown);
        appendCard(columns[i], card, card);
    }
    recordMove(STOCK, STOCK, 0, false);
    endTestWhenStuck();
    return true;
}

bool SpiderState::hasMove() {
    if (getPileSize(STOCK) > 0) {
        traceMove(0, 0);
        return true;
    }
    bool emptyColumn = false;
    bool faceUpTop = false;
    for (int pile = FIRST_COLUMN; pile <= LAST_COLUMN; ++pile) {
        int size = getPileSize(pile);
        if (size == 0) {
            emptyColumn = true;
        } else if (getTopCard(pile) == -1) {
            // A click turns it up.
            traceMove(-1, -1);
            return true;
        } else {
            faceUpTop = true;
        }
    }
    // A face-up top may always go to an empty column, even a lone card that merely changes places.
    // With stock and columns all empty no top exists, so a cleared table has no move and
    // checkEndGame must tell the win from the loss.
    if (emptyColumn && faceUpTop) {
        traceMove(-1, -1);
        return true;
    }
    for (int from = FIRST_COLUMN; from <= LAST_COLUMN; ++from) {
        int run = movableRunLength(from);
        // Shorter parts of a run are tried too, since a part may fit where the whole does not:
        // from 9, 8, 7 the 8 and 7 can go onto another 9.
        for (int n = 1; n <= run; ++n) {
            for (int to = FIRST_COLUMN; to <= COMPLETED; ++to) {
                if (canMove(from, to, n)) {
                    traceMove(from, to);
                    return true;
                }
            }
        }
    }
    return false;
}

// A move and the turning of the card it uncovered are separate records, so taking both back needs
// two calls.
bool SpiderState::undoLast() {
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    int from = record->m_from;
    int to = record->m_to;
    int card;
    int shown;
    if (from == STOCK && to == STOCK && record->m_count == 0) {
        // The stock deal's cards go back, the first column served last, so its card lies on top.
        int stock = getPileSize(STOCK);
        // Only the last three-deck deal serves two cards, and it leaves the stock empty. The last
        // two-deck deal also empties it but served ten, hence the test of the deck count.
        int dealt = isThreeDecks() && stock == 0 ? 2 : kColumns;
        int columns[kColumns];
        int count = columnsOfDeal(dealt, columns);
        for (int i = count - 1; i >= 0; --i) {
            if (getPileSize(columns[i]) > 0) {
                takeTopCard(columns[i], card, shown);
                appendCard(STOCK, card, -1);
            }
        }
    } else if (from == to) {
        int size = getPileSize(from);
        if (size > 0) {
            setShownValue(from, size - 1, -1);
        }
    } else {
        // The count is limited to what the pile holds, so first cannot become negative.
        int count = record->m_count < getPileSize(to) ? record->m_count : getPileSize(to);
        int first = getPileSize(to) - count;
        for (int i = first; i < first + count; ++i) {
            int value = getShownValue(to, i);
            appendCard(from, value, value);
        }
        for (int i = 0; i < count; ++i) {
            m_cardLists[to]->removeElementAt(first);
            m_shownLists[to]->removeElementAt(first);
        }
    }
    dropLastUndo();
    return true;
}

void SpiderState::endTestWhenStuck() {
    if (!hasMove()) {
        checkEndGame();
    }
}

bool SpiderState::checkEndGame() {
    if (isEndTestDeferred()) {
        return false;
    }
    GameContext& context = GameContext::get();
    if (getPileSize(STOCK) > 0 || !SolitaireState::checkEndGame()) {
        return false;
    }
    bool lost = takeRunOutClock();
    if (!hasMove()) {
        bool cleared = true;
        // The completed pile is left out, as it holds the finished runs of a won game. A cleared
        // table wins even if lost was already set by the clock.
        for (int pile = STOCK; pile <= LAST_COLUMN; ++pile) {
            cleared = cleared && getPileSize(pile) == 0;
        }
        if (cleared) {
            context.setGameWon(true);
            ++m_wins;
            return true;
        }
        lost = true;
    }
    if (lost) {
        return declareLost();
    }
    return false;
}

PositionFormat SpiderState::getFormat() const {
    return {STOCK, COMPLETED, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}
