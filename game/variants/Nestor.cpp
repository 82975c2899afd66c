// Nestor's card table: layout, card placement, deal order, saved games, named events, new deal.
// The pointer's work (pick up, drop, the pair, the cheat) is in NestorInput.cpp.
#include "game/variants/Nestor.h"

#include "game/shell/CardPlacement.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/NestorState.h"

lang::StartupGlobal<Nestor::NestorClass> Nestor::classObject;

lang::Object* Nestor::NestorClass::newInstance() {
    return new Nestor();
}

void placeNestorGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Nestor::classObject>(lang::StartupRun::GameUnits,
                                                       lang::startup::NestorClass, "Nestor"));
}

const char* const Nestor::PILE_RECT_NAMES[PILE_COUNT] = {
    "itableauonerect",      "itableautworect",      "itableauthreerect",
    "itableaufourrect",     "itableaufiverect",     "itableausixrect",
    "itableausevenrect",    "itableaueightrect",    "itableauninerect",
    "itableautenrect",      "itableauelevenrect",   "itableautwelverect",
    "itableauthirteenrect", "itableaufourteenrect", "itableaufifteenrect",
    "itableausixteenrect",  "idiscardpilerect",
};

namespace {

const char kOwnBoard[] = "inestortableboard";
const int kUpdateRetryDelay = 3;
// Piles 12 to 15 have no place in the limited-reserve challenge.
const int kFirstRectLeftOut = 12;
const int kLastRectLeftOut = 15;
// A column's face-down and face-up steps and the height it keeps to, shrinking at least once.
const CardPlacement::ColumnFan kColumn = {15, 18, 220, 4, true};

} // namespace

NestorState* Nestor::getNestorState() const {
    return static_cast<NestorState*>(runningState());
}

// ---- Layout and card sprites -------------------------------------------------------------------

void Nestor::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    layOutTable(nested, PILE_RECT_NAMES, 0, {"icardsparkle_foundationcomplete", "fpo_nestor"});
    // The limited-reserve table has no places for piles 12 to 15.
    bool limitedReserve = getSprite("itableauthirteenrect") == nullptr;
    bindPileRects(PILE_RECT_NAMES, 0, kFirstRectLeftOut - 1);
    bindPileRects(PILE_RECT_NAMES, kFirstRectLeftOut, kLastRectLeftOut, limitedReserve);
    bindPileRects(PILE_RECT_NAMES, kLastRectLeftOut + 1, PILE_COUNT - 1);
    resumeGame();
}

void Nestor::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    NestorState* state = getNestorState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    if (pile == NestorState::DISCARD) {
        x += CardPlacement::discardOffset(count, index, DISCARD_FAN);
        return;
    }
    // The fans spread downward; a long one closes up to keep within the column's height.
    int faceDown = 0;
    while (state != nullptr && faceDown < count && state->getShownValue(pile, faceDown) == -1) {
        ++faceDown;
    }
    y += CardPlacement::columnOffset(kColumn, count, faceDown, index);
}

void Nestor::syncCardSprites() {
    showPosition(NestorState::FIRST_COLUMN, NestorState::DISCARD, true);
}

// ---- Deal, new deal, undo ----------------------------------------------------------------------

void Nestor::buildDealOrder() {
    NestorState* state = getNestorState();
    if (state == nullptr) {
        return;
    }
    // Pass by pass over the columns, as the cards were dealt, then the reserve: only places
    // that hold a card.
    for (int pass = 0; pass < 8; ++pass) {
        for (int pile = NestorState::FIRST_COLUMN; pile <= NestorState::LAST_COLUMN; ++pile) {
            if (pass < state->getPileSize(pile)) {
                addDealEntry(pile, pass);
            }
        }
    }
    for (int pile = NestorState::FIRST_RESERVE; pile <= NestorState::LAST_RESERVE; ++pile) {
        if (state->getPileSize(pile) > 0) {
            addDealEntry(pile, 0);
        }
    }
    setDealInterval(DEAL_INTERVAL);
}

void Nestor::startDealing() {
    if (!enterDealing()) {
        return;
    }
    buildDealOrder();
    armDeal();
}

void Nestor::buildMoveTable() {
    if (NestorState* state = getNestorState()) {
        state->buildMoveTable();
    }
}

bool Nestor::newDeal(int first, int second) {
    int id = getDeckGameId();
    auto* state = static_cast<NestorState*>(beginNewDeal(first, second, id));
    showOwnBoard(kOwnBoard);
    state->m_deckTurnLimit = m_deckTurnLimit;
    state->m_drawCount = m_drawCount;
    // Each deal that offers no pair is made again from a new deck (the next seed).
    for (int attempt = 1; !state->newDeal() && attempt < MAX_DEALS_FOR_A_PAIR; ++attempt) {
        if (m_deckSeed != 0) {
            state->newDeck(id, m_deckSeed + attempt);
        } else {
            state->newDeck(id);
        }
    }
    return dealNewGame();
}

void Nestor::undo() {
    NestorState* state = getNestorState();
    if (state == nullptr || !state->undoPair()) {
        return;
    }
    syncCardSprites();
    // The table stays in its state, so nothing else tells the button what is left to undo.
    if (getCanvas() != nullptr) {
        getCanvas()->updateUndoButton();
    }
}

// ---- Saved games and resume ----------------------------------------------------------------------

bool Nestor::acceptLoadedState(SolitaireState* state, bool current) {
    if (!static_cast<NestorState*>(state)->isWhole()) {
        refuseRecord(current,
                     "its cards do not make one deck, or its undo list is not a list of pairs");
        return false;
    }
    return true;
}

SolitaireState* Nestor::newGameState() {
    return new NestorState(getUser());
}

bool Nestor::resumeGame() {
    showOwnBoard(kOwnBoard);
    return resumeTable();
}

void Nestor::showResumedGame() {
    NestorState* state = getNestorState();
    state->m_deckTurnLimit = m_deckTurnLimit;
    state->m_drawCount = m_drawCount;
    syncCardSprites();
    state->buildMoveTable();
}

// ---- Named events ----------------------------------------------------------------------------

int Nestor::onNamedEvent(lang::String* eventName) {
    if (eventName != nullptr && getCanvas() != nullptr &&
        eventName->equalsIgnoreCase("Update cards to state")) {
        if (anyCardSpriteMoving() || hasHeldCards()) {
            notify(kUpdateRetryDelay, "Update cards to state");
        } else {
            syncCardSprites();
        }
    }
    return onTableEvent(eventName);
}
