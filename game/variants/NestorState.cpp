// Nestor's deal, pair table, removals, undo and end test.
#include "game/variants/NestorState.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/GameContext.h"
#include "lang/Integer.h"

#include <cstring>
#include <vector>

namespace {

// 46 cards over six columns are seven full passes (42) and four more, so columns 0 to 3 get eight
// cards and columns 4 and 5 get seven.
const int kLimitedReserveChallenge = 22;
const int kPasses = 7;
const int kLimitedReservePasses = 8;
const int kLimitedReserveColumnCards = 46;

// The id comes from the game context, not from the position, so deal and undoLastMove both depend
// on the current game being set correctly.
bool isFaceDownGame() {
    int id = GameContext::get().getCurrentId();
    return ChallengeLadder::isFaceDownChallenge(id) &&
           ChallengeLadder::baseGameOf(id) == ChallengeLadder::NESTOR;
}

} // namespace

// The table is a plain array without initial values, so it has to be cleared before getMove may
// read it.
NestorState::NestorState(sprite::User* settings) : SolitaireState(settings), m_pairAvailable(false) {
    m_decks = 1;
    initPiles(FIRST_COLUMN, DISCARD);
    clearMoveTable();
}

// Needs a deck in place, which newDeal sees to. dealt runs on through both loops, so the reserve
// starts with the card after the last column card.
void NestorState::deal() {
    beginDeal(FIRST_COLUMN, DISCARD);
    bool limitedReserve = GameContext::get().getCurrentId() == kLimitedReserveChallenge;
    bool faceDown = isFaceDownGame();
    int total = m_decks * 52;
    int columnCards = limitedReserve ? kLimitedReserveColumnCards : kPasses * 6;
    int passes = limitedReserve ? kLimitedReservePasses : kPasses;
    int dealt = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (int pile = FIRST_COLUMN; pile <= LAST_COLUMN && dealt < columnCards; ++pile, ++dealt) {
            int card = m_deck->nextCard();
            addCardToPile(pile, card);
            addShownValue(pile, faceDown ? -1 : card);
        }
    }
    // The usual deal has 52 - 42 = 10 cards left and fills piles 6 to 15; the limited reserve has
    // 52 - 46 = 6 and leaves piles 12 to 15 empty.
    for (int pile = FIRST_RESERVE; pile <= LAST_RESERVE && dealt < total; ++pile, ++dealt) {
        int card = m_deck->nextCard();
        addCardToPile(pile, card);
        addShownValue(pile, faceDown ? -1 : card);
    }
    // Must come after the last card is dealt, so that only final tops turn up, and before the pair
    // table is built, which skips face-down tops.
    turnTopsFaceUp();
    m_pairAvailable = false;
    buildMoveTable();
}

// A false result leaves the pairless deal standing; Nestor::newDeal answers it by installing
// another deck and calling again.
bool NestorState::newDeal() {
    if (m_deck != nullptr) {
        m_deck->resetDeck();
    } else {
        newDeck(GameContext::get().getCurrentId());
    }
    deal();
    return m_pairAvailable;
}

SolitaireState* NestorState::clone() const {
    NestorState* copy = new NestorState(m_settings);
    copy->copyPositionFrom(this, FIRST_COLUMN, DISCARD);
    copy->m_pairAvailable = m_pairAvailable;
    std::memcpy(copy->m_moveTable, m_moveTable, sizeof(m_moveTable));
    return copy;
}

void NestorState::clearMoveTable() {
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            entry = NO_PAIR;
        }
    }
    m_pairAvailable = false;
}

// Cards are numbered 0 to 51 and the remainder by 13 is the rank, so 5, 18, 31 and 44 pair with
// one another. Each pair is met from both sides and therefore traced twice. The discard pile is
// not scanned, so its row and column stay NO_PAIR.
bool NestorState::buildMoveTable() {
    clearMoveTable();
    for (int a = FIRST_COLUMN; a <= LAST_RESERVE; ++a) {
        int top = getTopCard(a);
        if (top == -1) {
            continue; // empty, or a face-down top
        }
        for (int b = FIRST_COLUMN; b <= LAST_RESERVE; ++b) {
            int other = getTopCard(b);
            if (b == a || other == -1 || top % 13 != other % 13) {
                continue;
            }
            m_moveTable[a][b] = PAIR;
            m_moveTable[b][a] = PAIR;
            traceMove(a, b);
            m_pairAvailable = true;
        }
    }
    return m_pairAvailable;
}

// The range test lets callers pass -1 for no pile without reading outside the table.
int NestorState::getMove(int a, int b) const {
    if (a < FIRST_COLUMN || a > DISCARD || b < FIRST_COLUMN || b > DISCARD) {
        return NO_PAIR;
    }
    return m_moveTable[a][b];
}

// Half of a pair's removal: the pair table and the uncovered card are left as they were, and
// removePair brings both up to date afterwards. The card and shown lists must shrink together, as
// they share their indices.
void NestorState::discardTopCard(int pile) {
    int last = getPileSize(pile) - 1;
    if (last < 0 || pile == DISCARD) {
        return;
    }
    int card = getCard(pile, last);
    appendCard(DISCARD, card, card);
    m_cardLists[pile]->removeElementAt(last);
    m_shownLists[pile]->removeElementAt(last);
    recordMove(pile, DISCARD, 1, true);
}

bool NestorState::removePair(int first, int second) {
    if (first == second || first < FIRST_COLUMN || first > LAST_RESERVE || second < FIRST_COLUMN ||
        second > LAST_RESERVE) {
        return false;
    }
    // The tops themselves are compared, not the table, and nothing has changed yet when this
    // refuses. A face-down top reads as -1 and cannot pair.
    int a = getTopCard(first);
    int b = getTopCard(second);
    if (a == -1 || b == -1 || a % 13 != b % 13) {
        return false;
    }
    discardTopCard(first);
    discardTopCard(second);
    turnTopsFaceUp();
    buildMoveTable();
    return true;
}

void NestorState::turnTopsFaceUp() {
    for (int pile = FIRST_COLUMN; pile <= LAST_RESERVE; ++pile) {
        int last = getPileSize(pile) - 1;
        if (last >= 0 && getShownValue(pile, last) == -1) {
            setShownValue(pile, last, getCard(pile, last));
        }
    }
}

bool NestorState::undoLastMove() {
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    int from = record->m_from;
    int to = record->m_to;
    // The card it uncovered lay face down before the pair left.
    if (isFaceDownGame() && getPileSize(from) > 0) {
        // This has to precede moveTopCards: now the last card is the one the move uncovered,
        // afterwards it would be the returning card.
        setShownValue(from, getPileSize(from) - 1, -1);
    }
    moveTopCards(to, record->m_count, from);
    finishUndo();
    buildMoveTable();
    return true;
}

// Relies on the undo list holding two records per pair, as removePair writes them. The second
// pile's card returns first, then the first's, the reverse of their leaving.
bool NestorState::undoPair() {
    if (getUndoCount() == 0) {
        return false;
    }
    m_changed = true;
    undoLastMove();
    undoLastMove();
    return true;
}

bool NestorState::isWhole() const {
    std::vector<int> seen(52, 0);
    for (int pile = FIRST_COLUMN; pile <= DISCARD; ++pile) {
        if (pile >= FIRST_RESERVE && pile <= LAST_RESERVE && getPileSize(pile) > 1) {
            return false;
        }
        for (int i = 0; i < getPileSize(pile); ++i) {
            int card = getCard(pile, i);
            // Tested before the value is used as an index into seen.
            if (card < 0 || card >= 52) {
                return false;
            }
            ++seen[card];
        }
    }
    for (int card = 0; card < 52; ++card) {
        // Catches a missing card (0) as well as a duplicate (2).
        if (seen[card] != m_decks) {
            return false;
        }
    }
    if (getUndoCount() % 2 != 0) {
        return false;
    }
    for (int i = 0; i < getUndoCount(); ++i) {
        const Undo* record = getUndo(i);
        if (record->m_to != DISCARD || record->m_count != 1 || record->m_from < FIRST_COLUMN ||
            record->m_from > LAST_RESERVE) {
            return false;
        }
    }
    // Each record takes one card back off the discard pile, so six records over four discarded
    // cards could not be undone.
    return getUndoCount() <= getPileSize(DISCARD);
}

// Relies on m_pairAvailable matching the position, so changes to the piles must be followed by
// buildMoveTable.
bool NestorState::checkEndGame() {
    if (isEndTestDeferred()) {
        return false;
    }
    GameContext& context = GameContext::get();
    if (!SolitaireState::checkEndGame()) {
        return false;
    }
    if (context.getRemainingReshuffles() > 0) {
        return false;
    }
    // A run-out clock goes straight to the loss, past both tests. Otherwise the full discard pile
    // must be tested first: it leaves no pair either and would count as lost.
    if (!takeRunOutClock()) {
        if (getPileSize(DISCARD) == m_decks * 52) {
            return declareWon();
        }
        if (m_pairAvailable) {
            return false;
        }
    }
    return declareLost();
}

PositionFormat NestorState::getFormat() const {
    return {FIRST_COLUMN, DISCARD, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}
