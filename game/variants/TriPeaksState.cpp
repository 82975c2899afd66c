// TriPeaks' deal, cover relation, play rule, move table, stock, undo and end test.
#include "game/variants/TriPeaksState.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/GameContext.h"
#include "lang/Integer.h"
#include "platform/kernel/kernel.h"

#include <cstdio>
#include <cstring>

namespace {

// Holds a position and applies the rules to it. Plays and stock turns put one card on the discard
// and record the move, except for the opening card; undoLast reverses the latest record. Whatever
// changes the discard's top or uncovers a place makes the move table out of date, so turnStock,
// playCard and undoLast each end in a rebuild. That rebuild also sets m_playable, which
// checkEndGame relies on to recognise a lost game. The face-down and no-wrapping rules depend on
// the current id in GameContext, not on anything stored in the position.
const int kAce = 1;
const int kKing = 13;

// The two places covering each of the places 2..19, in pile order.
const int kCovers[18][2] = {
    {5, 6},   {7, 8},   {9, 10},  {11, 12}, {12, 13}, {14, 15}, {15, 16}, {17, 18}, {18, 19},
    {20, 21}, {21, 22}, {22, 23}, {23, 24}, {24, 25}, {25, 26}, {26, 27}, {27, 28}, {28, 29},
};

// Cards run through the ranks in blocks of 13: card 12 is a King (13) and card 13 an Ace (1). The
// argument must not be negative: -1 would give rank 0, which counts as next to an Ace.
int rankOf(int card) {
    return card % 13 + 1;
}

bool isFaceDownGame() {
    return ChallengeLadder::isFaceDownChallenge(GameContext::get().getCurrentId());
}

} // namespace

TriPeaksState::TriPeaksState(sprite::User* settings) : SolitaireState(settings), m_playable(false) {
    m_decks = 1;
    initPiles(STOCK, LAST_PLACE);
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            // The empty mark is -1 and not 0, because 0 is the entry of a playable place.
            entry = NO_MOVE;
        }
    }
}

void TriPeaksState::deal() {
    beginDeal(STOCK, LAST_PLACE);
    dealPlacesAndStock(FIRST_PLACE, LAST_PLACE, isFaceDownGame() ? FIRST_OPEN_PLACE : FIRST_PLACE,
                       STOCK, STOCK_CARDS);
    m_playable = false;
}

SolitaireState* TriPeaksState::clone() const {
    TriPeaksState* copy = new TriPeaksState(m_settings);
    copy->m_decks = m_decks;
    copy->copyPositionFrom(this, STOCK, LAST_PLACE);
    copy->m_playable = m_playable;
    // The table is a plain array of ints, so a byte copy is complete and the clone needs no
    // rebuild.
    std::memcpy(copy->m_moveTable, m_moveTable, sizeof(m_moveTable));
    return copy;
}

bool TriPeaksState::afterDeal() {
    if (getPileSize(DISCARD) != 0) {
        return false;
    }
    return turnStock();
}

bool TriPeaksState::coversOf(int pile, int& first, int& second) {
    if (pile < FIRST_PLACE || pile >= FIRST_OPEN_PLACE) {
        return false;
    }
    // Rows start at place 2: place 2 reads row 0 and is covered by 5 and 6, place 19 reads row 17
    // and is covered by 28 and 29.
    first = kCovers[pile - FIRST_PLACE][0];
    second = kCovers[pile - FIRST_PLACE][1];
    return true;
}

bool TriPeaksState::isExposed(int pile) const {
    // Needed before coversOf, which also returns false for the stock and the discard; without it
    // they would pass for uncovered places. An empty place can still count as exposed, so callers
    // test its size themselves.
    if (pile < FIRST_PLACE || pile > LAST_PLACE) {
        return false;
    }
    int first = 0;
    int second = 0;
    if (!coversOf(pile, first, second)) {
        return true;
    }
    return getPileSize(first) == 0 && getPileSize(second) == 0;
}

bool TriPeaksState::canPlay(int pile) const {
    int top = getTopCard(pile);
    int discard = getTopCard(DISCARD);
    if (top < 0 || discard < 0) {
        return false;
    }
    int rank = rankOf(top);
    int discardRank = rankOf(discard);
    // On a Queen (12) this takes a Jack (11) or a King (13). King and Ace differ by 12, so they
    // get past here only through the wrapping rule below.
    if (rank == discardRank + 1 || rank == discardRank - 1) {
        return true;
    }
    if (ChallengeLadder::isNoWrappingChallenge(GameContext::get().getCurrentId())) {
        return false;
    }
    return (discardRank == kKing && rank == kAce) || (discardRank == kAce && rank == kKing);
}

bool TriPeaksState::turnStock() {
    if (getPileSize(STOCK) == 0) {
        return false;
    }
    // The discard's first card opens the game (the dealer's turn, or a click that came before
    // it): it is never taken back, so an undo never leaves the discard empty.
    bool opening = getPileSize(DISCARD) == 0;
    turnCards(STOCK, DISCARD, 1, true);
    // The flag was read before turnCards, which has filled the discard by now.
    if (!opening) {
        recordMove(STOCK, DISCARD, 1, true);
    }
    m_playable = false;
    // The new top card changes which places match, so the old entries no longer hold.
    buildMoveTable();
    return true;
}

void TriPeaksState::playCard(int pile) {
    if (pile < FIRST_PLACE || pile > LAST_PLACE || getPileSize(pile) == 0) {
        return;
    }
    turnCards(pile, DISCARD, 1, true);
    recordMove(pile, DISCARD, 1, true);
    // The places it uncovered turn up at once in the face-down challenge.
    updateFaceDown();
}

void TriPeaksState::updateFaceDown() {
    // An ordinary game skips the loop but still gets the rebuild below. A shown value of -1 is a
    // card's back. Exposure depends on pile sizes alone, so turning one place does not affect the
    // test of the next.
    if (isFaceDownGame()) {
        for (int pile = FIRST_PLACE; pile <= LAST_PLACE; ++pile) {
            if (getPileSize(pile) == 0) {
                continue;
            }
            int shown = getShownValue(pile, 0);
            bool exposed = isExposed(pile);
            if (exposed && shown == -1) {
                setShownValue(pile, 0, getCard(pile, 0));
            } else if (!exposed && shown != -1) {
                setShownValue(pile, 0, -1);
            }
        }
    }
    buildMoveTable();
}

void TriPeaksState::buildMoveTable() {
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            entry = NO_MOVE;
        }
    }
    m_playable = false;
    if (getPileSize(STOCK) > 0) {
        // The stock's entry is a count, such as 24 after the deal, and leaves m_playable alone;
        // that flag speaks for the places only.
        m_moveTable[STOCK][DISCARD] = getPileSize(STOCK);
    }
    for (int pile = FIRST_PLACE; pile <= LAST_PLACE; ++pile) {
        if (getPileSize(pile) > 0 && isExposed(pile) && canPlay(pile)) {
            traceMove(pile, DISCARD);
            m_moveTable[pile][DISCARD] = 0;
            m_playable = true;
        }
    }
    traceMoveTable(&m_moveTable[0][0], PILE_COUNT, 0, PILE_COUNT - 1);
}

int TriPeaksState::getMove(int from, int to) const {
    if (from < 0 || from >= PILE_COUNT || to < 0 || to >= PILE_COUNT) {
        return NO_MOVE;
    }
    return m_moveTable[from][to];
}

bool TriPeaksState::undoLast() {
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    int from = record->m_from;
    bool backToStock = from == STOCK;
    // A place holds one card, so a card can go back only to an empty one; the stock takes its card
    // back at any size.
    bool backToPlace = from >= FIRST_PLACE && from <= LAST_PLACE && getPileSize(from) == 0;
    // A record of another shape cannot be taken back; it is dropped so the rest still can.
    if (record->m_to != DISCARD || getPileSize(DISCARD) == 0 || (!backToStock && !backToPlace)) {
        dropLastUndo();
        buildMoveTable();
        return false;
    }
    // Turns the source pile's present top face down before the card returns on it. Only the stock
    // can have cards left here, as a place was just required to be empty.
    if (record->m_flag != 0 && getPileSize(from) > 0) {
        setShownValue(from, getPileSize(from) - 1, -1);
    }
    // A card returns to the stock face down and to a place face up.
    turnCards(DISCARD, from, 1, !backToStock);
    finishUndo();
    // The places it covers again turn down in the face-down challenge.
    updateFaceDown();
    return true;
}

void TriPeaksState::forgetOpeningTurn() {
    // Every card of the discard came by a record: the first one put the opening card there.
    int records = getUndoCount();
    // With the opening card recorded, five discard cards have five records; without it they have
    // four, and the list is left as it is.
    if (records > 0 && records == getPileSize(DISCARD) && getUndo(0)->m_from == STOCK) {
        m_undoList.removeElementAt(0);
    }
}

bool TriPeaksState::hasValidUndoList() const {
    for (int i = 0; i < getUndoCount(); ++i) {
        const Undo* record = getUndo(i);
        bool fromOk = record->m_from == STOCK ||
                      (record->m_from >= FIRST_PLACE && record->m_from <= LAST_PLACE);
        // One bad record rejects the whole list; an empty list passes.
        if (!fromOk || record->m_to != DISCARD || record->m_count != 1) {
            return false;
        }
    }
    return true;
}

bool TriPeaksState::arePlacesCleared() const {
    for (int pile = FIRST_PLACE; pile <= LAST_PLACE; ++pile) {
        if (getPileSize(pile) != 0) {
            return false;
        }
    }
    return true;
}

bool TriPeaksState::checkEndGame() {
    if (isEndTestDeferred()) {
        return false;
    }
    GameContext& context = GameContext::get();
    if (!SolitaireState::checkEndGame()) {
        return false;
    }
    int remaining = context.getRemainingReshuffles();
    // While a reshuffle remains the game is neither won nor lost, even with the places cleared.
    if (remaining >= 1) {
        return false;
    }
    bool clockOut = takeRunOutClock();
    // Tested before the clock's result is used, so clearing the last place as time runs out still
    // wins.
    if (arePlacesCleared()) {
        return declareWon();
    }
    // An empty stock alone does not lose: a place that can still be played keeps the game going.
    if (clockOut || (getPileSize(STOCK) == 0 && !m_playable)) {
        return declareLost();
    }
    return false;
}

PositionFormat TriPeaksState::getFormat() const {
    return {STOCK, LAST_PLACE, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}
