// Pyramid's card table: layout, card placement, deal order, saved games, named events, new and
// same deal. The pointer's work (selection, pairs, stock, autoplay, cheat) is in
// PyramidInput.cpp.
#include "game/variants/Pyramid.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/PyramidState.h"
#include "platform/kernel/kernel.h"
#include "sprite/DataLoader.h"

// Keeps the table in step with a PyramidState, which holds the position while this class holds the
// sprites and the selection. Once the layout has loaded, the pile rectangles and the discard count
// are taken and the saved game is resumed; a new deal fills a state and then hands over to the
// dealing. After an undo, a resume or a removal the sprites are rebuilt from the state. A
// selection is just a pile and an index, so the deal, undo and resume paths clear it.
lang::StartupGlobal<Pyramid::PyramidClass> Pyramid::classObject;

lang::Object* Pyramid::PyramidClass::newInstance() {
    return new Pyramid();
}

void placePyramidGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Pyramid::classObject>(lang::StartupRun::GameUnits,
                                                        lang::startup::PyramidClass, "Pyramid"));
}

// The index is the pile number: entry 0 is the stock, 1 to 3 are the discard piles and 4 to 31 the
// places, so place 4 reads "itableauonerect". Changing the order would put piles in each other's
// rectangles.
const char* const Pyramid::PILE_RECT_NAMES[PILE_COUNT] = {
    "istockpilerect",          "idiscardpileonerect",       "idiscardpiletworect",
    "idiscardpilethreerect",   "itableauonerect",           "itableautworect",
    "itableauthreerect",       "itableaufourrect",          "itableaufiverect",
    "itableausixrect",         "itableausevenrect",         "itableaueightrect",
    "itableauninerect",        "itableautenrect",           "itableauelevenrect",
    "itableautwelverect",      "itableauthirteenrect",      "itableaufourteenrect",
    "itableaufifteenrect",     "itableausixteenrect",       "itableauseventeenrect",
    "itableaueighteenrect",    "itableaunineteenrect",      "itableautwentyrect",
    "itableautwentyonerect",   "itableautwentytworect",     "itableautwentythreerect",
    "itableautwentyfourrect",  "itableautwentyfiverect",    "itableautwentysixrect",
    "itableautwentysevenrect", "itableautwentyeightrect",
};

namespace {

const char kOwnBoard[] = "ipyramidtableboard";
const int kUpdateRetryDelay = 3;

} // namespace

Pyramid::Pyramid()
    : m_selectedPile(-1), m_selectedIndex(-1), m_selected(false), m_pickedByPress(false) {
    m_layoutValueA = 3;
}

PyramidState* Pyramid::getPyramidState() const {
    return static_cast<PyramidState*>(runningState());
}

// ---- Layout and card sprites -------------------------------------------------------------------

void Pyramid::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    if (layOutTable(nested, PILE_RECT_NAMES, PILE_COUNT, {"fpo_pyramid"}, LAYOUT_NUMBERS)) {
        // This has to be settled before resumeGame below, because showResumedGame copies
        // m_layoutValueA into the state.
        m_layoutValueA = nested->data.data[1];
        if (m_layoutValueA != 3) {
            // The stock turn always serves three discard piles.
            OutputDebugStringA("Pyramid: the layout must give 3 discard piles\n");
            m_layoutValueA = 3;
        }
    }
    resumeGame();
}

void Pyramid::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    if (pile <= PyramidState::LAST_DISCARD) {
        // Integer division gives one step to the right and up for every three cards: indexes 0 to
        // 2 lie on the pile's own spot, 3 to 5 are shifted by 1, and index 23 by 7.
        x += index / 3;
        y -= index / 3;
    }
}

void Pyramid::rebuildCardSprites() {
    if (getPyramidState() == nullptr) {
        return;
    }
    // Piles in order: the later rows of either pyramid lie over the earlier ones.
    m_heldCards.removeAllElements();
    showPosition(PyramidState::STOCK, PyramidState::LAST_PLACE, true);
}

// ---- Deal, new deal, undo ----------------------------------------------------------------------

void Pyramid::startDealing() {
    if (!enterDealing()) {
        return;
    }
    clearSelection();
    // The places alone get deal entries, each for index 0, its single card; the stock is not dealt
    // card by card.
    for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE; ++pile) {
        addDealEntry(pile, 0);
    }
    setDealInterval(DEAL_INTERVAL);
    armDeal();
}

void Pyramid::buildMoveTable() {
    clearSelection();
    if (PyramidState* state = getPyramidState()) {
        state->buildMoveTable();
    }
}

bool Pyramid::newDeal(int first, int second) {
    auto* state = static_cast<PyramidState*>(beginNewDeal(first, second, getDeckGameId()));
    clearSelection();
    showOwnBoard(kOwnBoard);
    // The order matters: the deck is reset and the table's settings are copied before deal() lays
    // out the cards, and dealNewGame comes last, when the state holds a full position.
    state->m_deck->resetDeck();
    state->m_layoutValueA = m_layoutValueA;
    state->m_deckTurnLimit = m_deckTurnLimit;
    state->m_drawCount = m_drawCount;
    state->deal();
    return dealNewGame();
}

void Pyramid::undo() {
    PyramidState* state = getPyramidState();
    if (state == nullptr) {
        return;
    }
    // The selected pile and index may no longer fit once cards return, so the selection goes
    // first, even when there turns out to be nothing to undo.
    clearSelection();
    if (!state->undoLast()) {
        return;
    }
    rebuildCardSprites();
    if (getCanvas() != nullptr) {
        getCanvas()->updateUndoButton();
    }
    checkEnd();
}

// ---- Saved games and resume ----------------------------------------------------------------------

bool Pyramid::acceptLoadedState(SolitaireState* state, bool current) {
    if (!static_cast<PyramidState*>(state)->isWhole()) {
        refuseRecord(current, "its cards and removals do not make one deck");
        return false;
    }
    return true;
}

SolitaireState* Pyramid::newGameState() {
    return new PyramidState(getUser());
}

bool Pyramid::resumeGame() {
    showOwnBoard(kOwnBoard);
    return resumeTable();
}

void Pyramid::showResumedGame() {
    PyramidState* state = getPyramidState();
    // The table's own settings replace whatever the resumed state carried, so play goes on under
    // the present limits.
    state->m_deckTurnLimit = m_deckTurnLimit;
    state->m_drawCount = m_drawCount;
    state->m_layoutValueA = m_layoutValueA;
    clearSelection();
    rebuildCardSprites();
    state->buildMoveTable();
}

// ---- Named events ----------------------------------------------------------------------------

void Pyramid::updateCardsToState() {
    FennimoorCanvas* canvas = getCanvas();
    PyramidState* state = getPyramidState();
    if (canvas == nullptr || state == nullptr || canvas->isGameLost()) {
        return;
    }
    // Rebuilding now would cut off a flight or empty the player's hand, so the event is posted
    // again until the table is at rest.
    if (anyCardSpriteMoving() || hasHeldCards()) {
        notify(kUpdateRetryDelay, "Update cards to state");
        return;
    }
    rebuildCardSprites();
    // The move table is rebuilt here even when no card turns over, so checkEnd judges by a fresh
    // m_moveAvailable.
    state->updateFaceDown();
    checkEnd();
}

int Pyramid::onNamedEvent(lang::String* eventName) {
    // The shared table events run first and their result is what the caller gets; handling the
    // update event does not change it.
    int handled = onTableEvent(eventName);
    if (eventName != nullptr && getCanvas() != nullptr &&
        eventName->equals("Update cards to state")) {
        updateCardsToState();
    }
    return handled;
}
