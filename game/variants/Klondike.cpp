// Klondike's card table: layout, deal order, card placement, saved games, new deal. The pointer's
// work (press, drop, autoplay, cheat) is in KlondikeInput.cpp.
#include "game/variants/Klondike.h"

#include "game/shell/CardPlacement.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/KlondikeState.h"

#include <algorithm>

// Shows the position a KlondikeState holds: a sprite's place is worked out from its pile, its
// index and the pile's size, and an undo or a resumed game is followed by a rebuild of the
// sprites. A new deal resets the deck and applies its turns before the state deals, and the table
// then starts its own deal. The layout has to be bound before cards are placed, because places
// start from the pile origins.
lang::StartupGlobal<Klondike::KlondikeClass> Klondike::classObject;

lang::Object* Klondike::KlondikeClass::newInstance() {
    return new Klondike();
}

void placeKlondikeGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Klondike::classObject>(lang::StartupRun::GameUnits,
                                                         lang::startup::KlondikeClass, "Klondike"));
}

// An entry's position is its pile number: stock 0, discard 1, foundations 2 to 5, columns 6 to 12.
// Reordering the names would put cards on the wrong rectangles.
const char* const Klondike::PILE_RECT_NAMES[RECT_COUNT] = {
    "istockpilerect",        "idiscardpilerect",      "iclubsfoundationrect",
    "ispadesfoundationrect", "iheartsfoundationrect", "idiamondsfoundationrect",
    "itableauonerect",       "itableautworect",       "itableauthreerect",
    "itableaufourrect",      "itableaufiverect",      "itableausixrect",
    "itableausevenrect",
};

namespace {

// A column's face-down and face-up steps and the height it keeps to, shrinking at least once.
const CardPlacement::ColumnFan kColumn = {15, 18, 220, 4, true};

} // namespace

// The cast is unchecked; it holds because newGameState makes a KlondikeState.
KlondikeState* Klondike::getKlondikeState() const {
    return static_cast<KlondikeState*>(runningState());
}

// ---- Layout and placement ----------------------------------------------------------------------

void Klondike::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    layOutTable(nested, getPileRectNames(), getPileRectCount(),
                {"fpo_klondike", "icardsparkle_foundationcomplete"});
    // Comes last, since a resumed game places its sprites on the piles just laid out.
    resumeGame();
}

void Klondike::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    KlondikeState* state = getKlondikeState();
    // With no state the card is placed as the top of a face-up column.
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    if (state != nullptr ? state->isTableau(pile) : pile >= 6) {
        int faceDown = state != nullptr ? std::min(state->firstFaceUpIndex(pile), count) : 0;
        y += CardPlacement::columnOffset(kColumn, count, faceDown, index);
    } else if (pile == KlondikeState::DISCARD) {
        x += CardPlacement::discardOffset(count, index, DISCARD_FAN);
    } else {
        // One pixel right and up for every three cards: indexes 0 to 2 lie flush, and index 51 is
        // 17 off.
        x += index / 3;
        y -= index / 3;
    }
}

void Klondike::rebuildCardSprites() {
    if (KlondikeState* state = getKlondikeState()) {
        showPosition(state->m_firstPile, state->m_lastPile, false);
    }
}

// ---- Deal and moves ----------------------------------------------------------------------------

void Klondike::buildDealOrder() {
    KlondikeState* state = getKlondikeState();
    int first = state != nullptr ? state->m_firstTableau : 6;
    int last = state != nullptr ? state->m_lastTableau : 12;
    // Row 0 gives a card to all seven columns, row 1 skips the first, and row 6 reaches the last
    // alone. That makes 28 entries, from one for pile 6 to seven for pile 12.
    for (int row = 0; row <= last - first; ++row) {
        for (int pile = first + row; pile <= last; ++pile) {
            addDealEntry(pile, row);
        }
    }
    setDealInterval(DEAL_INTERVAL);
}

void Klondike::startDealing() {
    if (!enterDealing()) {
        return;
    }
    // The entries and their interval have to be in place before the deal is armed.
    buildDealOrder();
    armDeal();
}

void Klondike::buildMoveTable() {
    if (KlondikeState* state = getKlondikeState()) {
        state->buildMoveTable();
    }
}

bool Klondike::newDeal(int first, int second) {
    auto* state = static_cast<KlondikeState*>(beginNewDeal(first, second, getDeckGameId()));
    state->m_deck->resetDeck();
    applyDeckTurns(state);
    state->deal();
    return dealNewGame();
}

void Klondike::undo() {
    KlondikeState* state = getKlondikeState();
    if (state == nullptr) {
        return;
    }
    state->undoMove();
    // The whole table is placed again, as an undone move can change faces as well as piles.
    rebuildCardSprites();
    // The table stays in its state, so nothing else tells the button what is left to undo.
    if (getCanvas() != nullptr) {
        getCanvas()->updateUndoButton();
    }
}

int Klondike::getFirstFoundation() {
    return 2;
}

int Klondike::getLastFoundation() {
    return 5;
}

// ---- Saved games -----------------------------------------------------------------------------

bool Klondike::acceptLoadedState(SolitaireState* state, bool) {
    auto* klondike = static_cast<KlondikeState*>(state);
    klondike->m_moveFound = true;
    klondike->m_moveFoundSaved = true;
    return true;
}

SolitaireState* Klondike::newGameState() {
    return new KlondikeState(getUser());
}

void Klondike::showResumedGame() {
    KlondikeState* state = getKlondikeState();
    applyDeckTurns(state);
    rebuildCardSprites();
    state->setUpsideDown(ChallengeLadder::isReverseOrderChallenge(getCanvas()->getCurrentId()));
    // Built after setUpsideDown, because the direction the foundations build in decides which
    // moves are allowed.
    state->buildMoveTable();
}
