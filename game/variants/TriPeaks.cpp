// TriPeaks' card table: layout, deal order, card placement, card sprites, saved games, new deal.
// The pointer's work and the named events are in TriPeaksInput.cpp.
#include "game/variants/TriPeaks.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/TriPeaksState.h"

#include <vector>

// Runs the table around a TriPeaksState, which holds the cards and decides what may be played. The
// methods here change or check that state first and then bring the sprites into line with it
// through followPosition. For a fresh game startDealing queues the places and buildMoveTable
// schedules the first stock turn; a loaded one is checked by acceptLoadedState and drawn by
// showResumedGame. Both startDealing and showResumedGame clear the pending first turn and the
// queued stock clicks, so neither carries over from an earlier game.
lang::StartupGlobal<TriPeaks::TriPeaksClass> TriPeaks::classObject;

lang::Object* TriPeaks::TriPeaksClass::newInstance() {
    return new TriPeaks();
}

void placeTriPeaksGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<TriPeaks::classObject>(lang::StartupRun::GameUnits,
                                                         lang::startup::TriPeaksClass, "TriPeaks"));
}

const char* const TriPeaks::PILE_RECT_NAMES[RECT_COUNT] = {
    "istockpilerect",          "idiscardpilerect",        "itableauonerect",
    "itableautworect",         "itableauthreerect",       "itableaufourrect",
    "itableaufiverect",        "itableausixrect",         "itableausevenrect",
    "itableaueightrect",       "itableauninerect",        "itableautenrect",
    "itableauelevenrect",      "itableautwelverect",      "itableauthirteenrect",
    "itableaufourteenrect",    "itableaufifteenrect",     "itableausixteenrect",
    "itableauseventeenrect",   "itableaueighteenrect",    "itableaunineteenrect",
    "itableautwentyrect",      "itableautwentyonerect",   "itableautwentytworect",
    "itableautwentythreerect", "itableautwentyfourrect",  "itableautwentyfiverect",
    "itableautwentysixrect",   "itableautwentysevenrect", "itableautwentyeightrect",
};

namespace {

// The stock's cards stand out a pixel right and up for every third card below the top.
const int kStockStep = 3;

} // namespace

TriPeaks::TriPeaks() : m_firstTurnPending(false), m_queuedStockClicks(0) {}

TriPeaksState* TriPeaks::getTriPeaksState() const {
    return static_cast<TriPeaksState*>(runningState());
}

// ---- Layout and card sprites -------------------------------------------------------------------

void TriPeaks::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    layOutTable(nested, PILE_RECT_NAMES, RECT_COUNT,
                {"fpo_tripeaks", "icardsparkle_foundationcomplete"});
    // Comes last, because showing a resumed position needs the pile rectangles laid out just
    // above.
    resumeGame();
}

void TriPeaks::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    if (pile == TriPeaksState::STOCK) {
        // Integer division moves the cards in groups of three: indexes 0 to 2 stay on the
        // reference point, and index 7 lies 2 pixels right and 2 up.
        x += index / kStockStep;
        y -= index / kStockStep;
    }
}

void TriPeaks::rebuildCardSprites() {
    followPosition(spriteCards(), false, true);
}

// ---- Deal, new deal, undo ----------------------------------------------------------------------

void TriPeaks::startDealing() {
    if (!enterDealing()) {
        return;
    }
    showSlots();
    m_firstTurnPending = false;
    m_queuedStockClicks = 0;
    // Each place holds a single card, so its one entry has index 0; the stock and the discard get
    // no entry.
    for (int pile = TriPeaksState::FIRST_PLACE; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        addDealEntry(pile, 0);
    }
    setDealInterval(DEAL_INTERVAL);
    armDeal();
}

void TriPeaks::buildMoveTable() {
    TriPeaksState* state = getTriPeaksState();
    if (state == nullptr) {
        return;
    }
    state->buildMoveTable();
    // An empty discard means the opening card has not been turned. The delayed event checks the
    // discard again, so a stock click that opens the game first does not lead to a second turn.
    if (getCanvas() != nullptr && state->getPileSize(TriPeaksState::DISCARD) == 0) {
        m_firstTurnPending = true;
        notify(FIRST_TURN_DELAY, "Turn over one card from deck to discard stack");
    }
}

bool TriPeaks::newDeal(int first, int second) {
    auto* state = static_cast<TriPeaksState*>(beginNewDeal(first, second, getDeckGameId()));
    state->m_deck->resetDeck();
    state->deal();
    return dealNewGame();
}

void TriPeaks::undo() {
    TriPeaksState* state = getTriPeaksState();
    if (state == nullptr) {
        return;
    }
    state->m_changed = true;
    // Read before undoLast changes the position, so that followPosition can compare the old
    // arrangement with the new one.
    std::vector<int> before = spriteCards();
    state->undoLast();
    followPosition(before, false, true);
    // undoLast returns early when nothing is recorded, so the faces and the move table are brought
    // up to date here in either case, before the sprites are rebuilt from them.
    state->updateFaceDown();
    rebuildCardSprites();
    // The table stays in its state, so nothing else tells the button what is left to undo.
    if (getCanvas() != nullptr) {
        getCanvas()->updateUndoButton();
    }
}

// ---- Saved games -----------------------------------------------------------------------------

bool TriPeaks::acceptLoadedState(SolitaireState* state, bool current) {
    auto* peaks = static_cast<TriPeaksState*>(state);
    // The shared reader checks piles and counts; the moves themselves are TriPeaks' own.
    if (!peaks->hasValidUndoList()) {
        refuseRecord(current, "an undo record no TriPeaks move makes");
        return false;
    }
    // Runs after the check, since it reads the first record and may remove it. The move table is
    // then built from the accepted position.
    peaks->forgetOpeningTurn();
    peaks->buildMoveTable();
    return true;
}

SolitaireState* TriPeaks::newGameState() {
    return new TriPeaksState(getUser());
}

void TriPeaks::showResumedGame() {
    showSlots();
    m_firstTurnPending = false;
    m_queuedStockClicks = 0;
    getTriPeaksState()->updateFaceDown();
    rebuildCardSprites();
}
