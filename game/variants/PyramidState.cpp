// Pyramid's deal, cover relation, move table, stock turns, removals, undo and end test.
#include "game/variants/PyramidState.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/GameContext.h"
#include "lang/Integer.h"
#include "platform/kernel/kernel.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Holds the position and the rules: which cards are exposed, which may go, and when the game is
// won or lost. Every removal and stock turn leaves an Undo record, which serves undoLast and also
// lets isWhole account for the cards that have left the piles. Exposure is worked out from the
// pile sizes on each call, whereas the move table and m_moveAvailable are stored, so each change
// to the piles has to end in buildMoveTable, directly or through updateFaceDown.
const int kUpsideDownChallenge = 26;
const int kNoPile = -1;

// The places that cover each place (two at most; kNoPile ends a list), from place 4 on.
const int kCovers[28][2] = {
    {5, 6},     {7, 8},     {8, 9},     {10, 11},   {11, 12},   {12, 13},   {14, 15},
    {15, 16},   {16, 17},   {17, 18},   {19, 20},   {20, 21},   {21, 22},   {22, 23},
    {23, 24},   {25, 26},   {26, 27},   {27, 28},   {28, 29},   {29, 30},   {30, 31},
    {-1, -1},   {-1, -1},   {-1, -1},   {-1, -1},   {-1, -1},   {-1, -1},   {-1, -1},
};

// The same for the upside-down pyramid, whose rows hold 7, 6, 5, 4, 3, 2 and 1 places.
const int kUpsideDownCovers[28][2] = {
    {11, -1},   {11, 12},   {12, 13},   {13, 14},   {14, 15},   {15, 16},   {16, -1},
    {17, -1},   {17, 18},   {18, 19},   {19, 20},   {20, 21},   {21, -1},   {22, -1},
    {22, 23},   {23, 24},   {24, 25},   {25, -1},   {26, -1},   {26, 27},   {27, 28},
    {28, -1},   {29, -1},   {29, 30},   {30, -1},   {31, -1},   {31, -1},   {-1, -1},
};

// Ranks run from 0 to 12, so card 25 is a King: 25 % 13 = 12.
const int kKingRank = 12; // card % 13 of a King
// The first place of the pyramid's bottom row.
const int kBottomRow = 25;

// Both tests are needed: the current game must be a face-down challenge and must also have Pyramid
// as its base game.
bool isFaceDownGame() {
    return ChallengeLadder::isFaceDownChallenge(GameContext::get().getCurrentId()) &&
           ChallengeLadder::baseGameOf(GameContext::get().getCurrentId()) == ChallengeLadder::PYRAMID;
}

} // namespace

// isWhole later compares the count of each card with m_decks, so the single deck set here decides
// which records are accepted.
PyramidState::PyramidState(sprite::User* settings) : SolitaireState(settings), m_moveAvailable(false) {
    m_decks = 1;
    m_layoutValueA = 3;
    initPiles(STOCK, LAST_PLACE);
    clearMoveTable();
}

void PyramidState::deal() {
    beginDeal(STOCK, LAST_PLACE);
    // The face-down challenge shows only the bottom row, which nothing covers.
    dealPlacesAndStock(FIRST_PLACE, LAST_PLACE, isFaceDownGame() ? kBottomRow : FIRST_PLACE,
                       STOCK, STOCK_CARDS);
    m_moveAvailable = false;
    buildMoveTable();
}

// The move table and its flag are copied along with the piles, so the copy can answer getMove
// without a rebuild.
SolitaireState* PyramidState::clone() const {
    PyramidState* copy = new PyramidState(m_settings);
    copy->copyPositionFrom(this, STOCK, LAST_PLACE);
    copy->m_moveAvailable = m_moveAvailable;
    std::memcpy(copy->m_moveTable, m_moveTable, sizeof(m_moveTable));
    return copy;
}

// A discard pile counts as exposed while it holds a card, and the stock never does. For a covered
// place the answer concerns the covering cards alone, so it can be true for an empty place;
// callers check the top card themselves.
bool PyramidState::isExposed(int pile) const {
    if (pile >= FIRST_DISCARD && pile <= LAST_DISCARD) {
        return getPileSize(pile) > 0;
    }
    if (pile < FIRST_PLACE || pile > LAST_PLACE) {
        return false;
    }
    bool upsideDown = GameContext::get().getCurrentId() == kUpsideDownChallenge;
    // The tables start at place 4: pile 4 reads entry 0, which is {5, 6} upright and {11, -1}
    // upside down.
    const int* covers = (upsideDown ? kUpsideDownCovers : kCovers)[pile - FIRST_PLACE];
    if (covers[0] == kNoPile) {
        // Nothing covers the place: exposed while it holds its card.
        return getPileSize(pile) > 0 || upsideDown;
    }
    // Stopping at kNoPile keeps -1 from being used as a pile number when a place has a single
    // cover.
    for (int i = 0; i < 2 && covers[i] != kNoPile; ++i) {
        if (getPileSize(covers[i]) > 0) {
            return false;
        }
    }
    return true;
}

int PyramidState::getVisibleTop(int pile) const {
    if (pile < STOCK || pile > LAST_PLACE) {
        return -1;
    }
    return getTopCard(pile);
}

bool PyramidState::isRemovableKing(int pile) const {
    int top = getVisibleTop(pile);
    return top != -1 && top % 13 == kKingRank && isExposed(pile);
}

// Both cards must be exposed at the same time, so a card cannot pair with one that still covers
// it.
bool PyramidState::isPair(int first, int second) const {
    if (first == second) {
        return false;
    }
    int a = getVisibleTop(first);
    int b = getVisibleTop(second);
    if (a == -1 || b == -1 || !isExposed(first) || !isExposed(second)) {
        return false;
    }
    // Adding 2 turns ranks that start at 0 into card values: cards 4 and 20 have ranks 4 and 7,
    // and 4 + 7 + 2 = 13. A Queen and an Ace give 11 + 0 + 2.
    return a % 13 + b % 13 + 2 == 13;
}

void PyramidState::clearMoveTable() {
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            entry = NO_MOVE;
        }
    }
    m_moveAvailable = false;
}

// Kings are entered on the diagonal and pairs on both sides of it, so getMove gives the same
// answer in either order. The stock is scanned too but gains no entry, because isExposed refuses
// it.
void PyramidState::buildMoveTable() {
    clearMoveTable();
    for (int a = STOCK; a <= LAST_PLACE; ++a) {
        if (getVisibleTop(a) == -1) {
            continue;
        }
        for (int b = STOCK; b <= LAST_PLACE; ++b) {
            if (b == a) {
                continue;
            }
            // This test does not depend on b, so a lone King is found even when all other piles
            // are empty.
            if (isRemovableKing(a)) {
                m_moveTable[a][a] = MOVE;
            } else if (isRemovableKing(b)) {
                m_moveTable[b][b] = MOVE;
            } else if (isPair(a, b)) {
                traceMove(a, b);
                m_moveTable[a][b] = MOVE;
                m_moveTable[b][a] = MOVE;
            } else {
                continue;
            }
            m_moveAvailable = true;
        }
    }
    traceMoveTable(&m_moveTable[0][0], PILE_COUNT, STOCK, LAST_PLACE);
}

int PyramidState::getMove(int first, int second) const {
    if (first < STOCK || first > LAST_PLACE || second < STOCK || second > LAST_PLACE) {
        return NO_MOVE;
    }
    return m_moveTable[first][second];
}

// The pile must not be empty, or the index would be -1; the callers check first. The card and its
// shown value sit in parallel lists, and both entries must go together to keep the indexes
// matching.
void PyramidState::takeTop(int pile, int& card, int& index) {
    index = getPileSize(pile) - 1;
    card = getCard(pile, index);
    m_cardLists[pile]->removeElementAt(index);
    m_shownLists[pile]->removeElementAt(index);
}

// The card returns face up; in the face-down challenge the updateFaceDown that follows hides it if
// it is covered.
void PyramidState::putBack(int pile, int card) {
    appendCard(pile, card, card);
}

// The stock's top card goes to discard pile 1, the next to pile 2 and the third to pile 3. No
// place changes, so the move table is rebuilt without a look at the faces.
bool PyramidState::turnStock() {
    if (getPileSize(STOCK) == 0) {
        return false;
    }
    for (int pile = FIRST_DISCARD; pile <= LAST_DISCARD && getPileSize(STOCK) > 0; ++pile) {
        int card;
        int index;
        takeTop(STOCK, card, index);
        appendCard(pile, card, card);
    }
    // A first value of -1 marks a stock turn. No cards are stored, because undoing brings the
    // record back to the end of the list only when the turned cards are on top of the discard
    // piles again.
    Undo* record = new Undo(-1, -1, -1, -1, -1, -1);
    addUndo(record);
    record->release();
    buildMoveTable();
    return true;
}

bool PyramidState::removeKing(int pile) {
    if (!isRemovableKing(pile)) {
        return false;
    }
    int card;
    int index;
    takeTop(pile, card, index);
    // The third value is the removed card and the fourth, -1, says there was no second one;
    // undoLast and isWhole read them as m_count and m_extra.
    Undo* record = new Undo(pile, -1, card, -1, index, -1);
    addUndo(record);
    record->release();
    updateFaceDown();
    return true;
}

bool PyramidState::removePair(int first, int second) {
    if (!isPair(first, second)) {
        return false;
    }
    int firstCard;
    int firstIndex;
    int secondCard;
    int secondIndex;
    takeTop(first, firstCard, firstIndex);
    takeTop(second, secondCard, secondIndex);
    Undo* record = new Undo(first, second, firstCard, secondCard, firstIndex, secondIndex);
    addUndo(record);
    record->release();
    updateFaceDown();
    return true;
}

// Returns false and changes nothing when no record is left. The record is read in full before
// dropLastUndo takes it off the list.
bool PyramidState::undoLast() {
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    m_changed = true;
    if (record->m_from == -1) {
        // A turn filled discard piles 1, 2 and 3 from the stock's top: the stock takes pile 3's
        // card first so that pile 1's lies on top again. Every turn serves all three piles,
        // whatever the position says of its layout.
        for (int pile = LAST_DISCARD; pile >= FIRST_DISCARD; --pile) {
            if (getPileSize(pile) > 0) {
                int card;
                int index;
                takeTop(pile, card, index);
                appendCard(STOCK, card, -1);
            }
        }
    } else {
        putBack(record->m_from, record->m_count);
        if (record->m_extra != -1 && record->m_to >= STOCK && record->m_to <= LAST_PLACE) {
            putBack(record->m_to, record->m_extra);
        }
    }
    dropLastUndo();
    updateFaceDown();
    return true;
}

// Matches each place's face to its exposure in both directions, since an undo can cover a card
// again. In other games no face changes, but the move table is still rebuilt. The result tells
// whether a card turned.
bool PyramidState::updateFaceDown() {
    bool turned = false;
    if (isFaceDownGame()) {
        for (int pile = FIRST_PLACE; pile <= LAST_PLACE; ++pile) {
            if (getPileSize(pile) == 0) {
                continue;
            }
            int last = getPileSize(pile) - 1;
            int card = getCard(pile, last);
            int shown = getShownValue(pile, last);
            bool exposed = isExposed(pile);
            if (exposed && shown == -1) {
                setShownValue(pile, last, card);
                turned = true;
            } else if (!exposed && shown != -1) {
                setShownValue(pile, last, -1);
                turned = true;
            }
        }
    }
    buildMoveTable();
    return turned;
}

bool PyramidState::isCleared() const {
    for (int pile = STOCK; pile <= LAST_PLACE; ++pile) {
        if (getPileSize(pile) > 0) {
            return false;
        }
    }
    return true;
}

// Counts the cards in the piles together with those in the undo records; after one pair is
// removed, 50 lie in the piles and 2 in a record. Each of the 52 must turn up exactly m_decks
// times, so a missing, doubled or out-of-range card fails, as does a place with two cards.
bool PyramidState::isWhole() const {
    std::vector<int> seen(52, 0);
    auto count = [&seen](int card) {
        if (card < 0 || card >= 52) {
            return false;
        }
        ++seen[card];
        return true;
    };
    for (int pile = STOCK; pile <= LAST_PLACE; ++pile) {
        if (pile >= FIRST_PLACE && getPileSize(pile) > 1) {
            return false;
        }
        for (int i = 0; i < getPileSize(pile); ++i) {
            if (!count(getCard(pile, i))) {
                return false;
            }
        }
    }
    for (int i = 0; i < getUndoCount(); ++i) {
        const Undo* record = getUndo(i);
        if (record->m_from == -1) {
            continue; // a stock turn takes no card away
        }
        if (!count(record->m_count) || (record->m_extra != -1 && !count(record->m_extra))) {
            return false;
        }
    }
    for (int card = 0; card < 52; ++card) {
        if (seen[card] != m_decks) {
            return false;
        }
    }
    return true;
}

// A stock that still has cards keeps the game open, whatever the move table says. The cleared test
// must come before the stuck test, because an empty table has no moves either and would otherwise
// count as lost.
bool PyramidState::checkEndGame() {
    if (isEndTestDeferred()) {
        return false;
    }
    if (getPileSize(STOCK) > 0) {
        return false;
    }
    if (isCleared()) {
        return declareWon();
    }
    if (!SolitaireState::checkEndGame()) {
        return false;
    }
    return loseWhenStuck([this] { return m_moveAvailable; });
}

// The undo records are kept with all six of their values, and isWhole needs the removed cards
// among them to check a loaded game.
PositionFormat PyramidState::getFormat() const {
    return {STOCK, LAST_PLACE, PositionFormat::CARD_AND_SHOWN, PositionFormat::SIX_VALUES};
}
