// Forty's card table: layout, deal order, card placement, resume, named events, new deal, undo. The pointer's work (press, drop, double click, stock, autoplay) is in
// FortyInput.cpp.
#include "game/variants/Forty.h"

#include "game/shell/CardPlacement.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameContext.h"
#include "game/variants/FortyState.h"
#include "sprite/RotateCardSprite.h"

#include <string>

// Connects a FortyState to the card sprites on the table. Loading lays out the pile rects and then
// resumes a game, while a new deal prepares the state first and queues the cards' flights in
// startDealing. The state is the authority: undo and resume change or complete it, call
// syncCardsToState to bring the sprites into line, and then search for moves again. The table
// holds its own draw count and deck turn limit and copies them into the state at each new deal or
// resume.
lang::StartupGlobal<Forty::FortyClass> Forty::classObject;

lang::Object* Forty::FortyClass::newInstance() {
    return new Forty();
}

void placeFortyGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Forty::classObject>(lang::StartupRun::GameUnits,
                                                      lang::startup::FortyClass, "Forty"));
}

// Eight foundations, ten tableau piles, the stock and the discard. layOutTable receives only this
// array and its length, so the order of the names matters.
const char* const Forty::PILE_RECT_NAMES[RECT_COUNT] = {
    "iclubsfoundationrect",    "ispadesfoundationrect",    "iheartsfoundationrect",
    "idiamondsfoundationrect", "iclubsfoundationrect1",    "ispadesfoundationrect1",
    "iheartsfoundationrect1",  "idiamondsfoundationrect1", "itableauonerect",
    "itableautworect",         "itableauthreerect",        "itableaufourrect",
    "itableaufiverect",        "itableausixrect",          "itableausevenrect",
    "itableaueightrect",       "itableauninerect",         "itableautenrect",
    "istockpilerect",          "idiscardpilerect",
};

namespace {

const char kOwnBoard[] = "ifortytable";
const int kUpdateRetryDelay = 3;
// A card flies to the discard pile in this many frames.
const int kDiscardFrames = 3;
// A tableau pile's face-down and face-up steps and the height it keeps to (small cards).
const CardPlacement::ColumnFan kTableau = {10, 16, 160, 4, false};

} // namespace

Forty::Forty() : m_autoplayStart(0) {
    setPileOrigin(28, 40);
}

// The cast is unchecked and needs the running state to be the type newGameState makes. A null
// state stays null, which is why callers test for it.
FortyState* Forty::getFortyState() const {
    return static_cast<FortyState*>(runningState());
}

// ---- Layout and placement ----------------------------------------------------------------------

void Forty::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    layOutTable(nested, PILE_RECT_NAMES, RECT_COUNT,
                {"icardsparkle_foundationcomplete", "fpo_forty"});
    // Resuming comes last because the cards can be placed only after the pile rects have been laid
    // out.
    resumeGame();
}

void Forty::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    if (!FortyState::isTableau(pile)) {
        const bool deep = pile == FortyState::STOCK || pile == FortyState::DISCARD;
        // Each step raises the card one pixel and shifts it one to the right, which gives the pile
        // some thickness. On a foundation, index 7 gives 7 / 3 = 2 pixels.
        const int step = index / (deep ? STACK_CARDS_PER_STEP : 3);
        x += step;
        y -= step;
        return;
    }
    FortyState* state = getFortyState();
    // The offset is worked out from the whole pile, so the state must already hold the new
    // position when a card is placed. Without a state the card counts as the top of a face-up
    // pile.
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    int faceDown = 0;
    while (state != nullptr && faceDown < count && state->getShownValue(pile, faceDown) == -1) {
        ++faceDown;
    }
    y += CardPlacement::columnOffset(kTableau, count, faceDown, index);
}

void Forty::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile != FortyState::DISCARD) {
        CardGame::placeCardSprite(card, animate);
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    // The function passed here ignores its argument, so a card takes the same time to the discard
    // from near or far.
    CardPlacement::flyCard(card, x, y, animate, [](int) { return kDiscardFrames; });
}

void Forty::syncCardsToState() {
    if (getFortyState() == nullptr) {
        return;
    }
    showPosition(0, PILE_COUNT - 1, false);
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
}

// Turns over only tableau tops that the state has face up while their sprites still show the back,
// and leaves the positions of all sprites alone. Empty piles and tops without a sprite are passed
// over.
void Forty::showTopsAsPosition() {
    FortyState* state = getFortyState();
    for (int pile = FortyState::FIRST_TABLEAU; state != nullptr && pile <= FortyState::LAST_TABLEAU;
         ++pile) {
        int size = state->getPileSize(pile);
        sprite::RotateCardSprite* top = size > 0 ? spriteAt(pile, size - 1) : nullptr;
        if (top == nullptr) {
            continue;
        }
        int shown = state->getShownValue(pile, size - 1);
        if (shown >= 0 && isCardShowingBack(top)) {
            showCard(indexOfCardSprite(top), shown, true);
        }
    }
}

// ---- The deal ---------------------------------------------------------------------------------

void Forty::startDealing() {
    if (!enterDealing()) {
        return;
    }
    // The passes are the outer loop, so one card goes to each tableau pile before any pile gets
    // its next. The pass number is also the card's index in its pile.
    for (int pass = 0; pass < FortyState::DEALT_PER_PILE; ++pass) {
        for (int pile = FortyState::FIRST_TABLEAU; pile <= FortyState::LAST_TABLEAU; ++pile) {
            addDealEntry(pile, pass);
        }
    }
    setDealInterval(DEAL_INTERVAL);
    // Armed only after all entries and the interval are in place.
    armDeal();
}

void Forty::buildMoveTable() {
    FortyState* state = getFortyState();
    if (state != nullptr) {
        state->findMoves();
    }
}

bool Forty::newDeal(int first, int second) {
    auto* state = static_cast<FortyState*>(beginNewDeal(first, second, getDeckGameId()));
    // The new state gets the table's rules before it deals, since it does not take them from the
    // game before it.
    state->m_drawCount = m_drawCount;
    state->m_deckTurnLimit = m_deckTurnLimit;
    state->dealFromSavedOrder();
    m_autoplayStart = 0;
    return dealNewGame();
}

void Forty::undo() {
    FortyState* state = getFortyState();
    if (state == nullptr) {
        return;
    }
    // Set even if there turns out to be nothing to take back.
    state->m_changed = true;
    state->undoLastMove();
    syncCardsToState();
    // The moves found before the undo belong to another position, so they are searched again.
    state->findMoves();
}

// ---- Resume and named events ------------------------------------------------------------------

SolitaireState* Forty::newGameState() {
    return new FortyState(getUser());
}

bool Forty::resumeGame() {
    showOwnBoard(kOwnBoard);
    return resumeTable();
}

void Forty::showResumedGame() {
    FortyState* state = getFortyState();
    // The table's settings replace whatever the resumed state held, and they must be in place
    // before the search. There is no null test: a running state is required here.
    state->m_drawCount = m_drawCount;
    state->m_deckTurnLimit = m_deckTurnLimit;
    syncCardsToState();
    state->findMoves();
}

int Forty::onNamedEvent(lang::String* eventName) {
    int handled = onTableEvent(eventName);
    FennimoorCanvas* canvas = getCanvas();
    if (eventName != nullptr && canvas != nullptr && eventName->equals("UpdateCardsToState")) {
        // Cards in flight or in the player's hand would be pulled to their places by a sync, so
        // the event is sent again after a short delay until the table is at rest. The return value
        // stays that of onTableEvent either way.
        if (!anyCardSpriteMoving() && !hasHeldCards()) {
            syncCardsToState();
        } else {
            notify(kUpdateRetryDelay, "UpdateCardsToState");
        }
    }
    return handled;
}

int Forty::keyPressed(int key) {
    int answer = CardGame::keyPressed(key);
    // The debug mode's t also gives the running position three more deck turns.
    if ((key == 'T' || key == 't') && GameContext::get().isDebugMode() && hasState()) {
        // Only the running state gains the turns. The table's own m_deckTurnLimit is not changed
        // here, so the next deal or resume starts from that again.
        m_state->m_deckTurnLimit += 3;
    }
    return answer;
}
