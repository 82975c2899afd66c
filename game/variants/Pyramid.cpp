// Pyramid's card table: layout, card placement, deal order, saved games, named events, new and
// same deal. The pointer's work (selection, pairs, stock, autoplay, cheat) is in
// PyramidInput.cpp.
#include "game/variants/Pyramid.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "game/variants/CardPlacement.h"
#include "game/variants/PyramidState.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <cstring>
#include <string>

lang::StartupGlobal<Pyramid::PyramidClass> Pyramid::classObject;

lang::Object* Pyramid::PyramidClass::newInstance() {
    return new Pyramid();
}

void placePyramidGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Pyramid::classObject>(lang::StartupRun::GameUnits,
                                                        lang::startup::PyramidClass, "Pyramid"));
}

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

const char kGameNameKey[] = "IDS_PYRAMID_GAMENAME";
const int kParkedX = 1000;
const int kParkedY = 1000;
const int kUpdateRetryDelay = 3;

} // namespace

Pyramid::Pyramid()
    : m_selectedPile(-1), m_selectedIndex(-1), m_selected(false), m_pickedByPress(false),
      m_deckSeed(0) {
    for (PileRect& rect : m_pileRects) {
        rect = PileRect{false, 0, 0};
    }
    m_layoutValueA = 3;
}

Pyramid::~Pyramid() = default;

bool Pyramid::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Pyramid") == 0 || CardGame::isInstanceOf(className);
}

PyramidState* Pyramid::getPyramidState() const {
    return m_state != nullptr && m_state->isInstanceOf("PyramidState")
               ? static_cast<PyramidState*>(m_state)
               : nullptr;
}

// ---- Layout ----------------------------------------------------------------------------------

void Pyramid::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    if (readLayoutNumbers(nested, LAYOUT_NUMBERS)) {
        m_layoutValueA = nested->data.data[1];
        if (m_layoutValueA != 3) {
            // The stock turn always serves three discard piles.
            OutputDebugStringA("Pyramid: the layout must give 3 discard piles\n");
            m_layoutValueA = 3;
        }
    }
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        sprite::SpriteBase* rect = getSprite(PILE_RECT_NAMES[pile]);
        if (rect == nullptr) {
            OutputDebugStringA(
                (std::string("Pyramid: no pile rectangle \"") + PILE_RECT_NAMES[pile] + "\"\n")
                    .c_str());
            continue;
        }
        m_pileRects[pile] = PileRect{true, rect->getX(), rect->getY()};
    }
    sprite::SpriteBase* placeholder = getSprite("fpo_pyramid");
    if (placeholder != nullptr) {
        placeholder->setVisible(false);
    }
    sprite::SpriteBase* highlight = getSprite("cardselecthighlight");
    if (highlight != nullptr) {
        highlight->setVisible(false);
        setSelectionHighlight(highlight);
    }
    resumeGame();
}

void Pyramid::showOwnBoard() {
    sprite::SpriteBase* board = getSprite("ipyramidtableboard");
    FennimoorCanvas* canvas = getCanvas();
    if (board != nullptr && canvas != nullptr) {
        board->setVisible(FennimoorCanvas::boardPictureName(canvas->getCurrentId())[0] == '\0');
    }
}

bool Pyramid::getPileRect(int pile, int& left, int& top) const {
    if (pile < 0 || pile >= PILE_COUNT || !m_pileRects[pile].bound) {
        return false;
    }
    left = m_pileRects[pile].left;
    top = m_pileRects[pile].top;
    return true;
}

void Pyramid::placeOf(int pile, int index, int& x, int& y) {
    int left = 0;
    int top = 0;
    getPileRect(pile, left, top);
    x = left - PILE_ORIGIN_DX + getCardWidth() / 2;
    y = top - PILE_ORIGIN_DY + getCardHeight() / 2;
    // The stock and the discard piles show an edge as they grow.
    if (pile <= PyramidState::LAST_DISCARD) {
        x += index / 3;
        y -= index / 3;
    }
}

void Pyramid::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

sprite::RotateCardSprite* Pyramid::spriteAt(int pile, int index) const {
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card != nullptr && card->pile == pile && card->index == index && card->isVisible()) {
            return card;
        }
    }
    return nullptr;
}

void Pyramid::rebuildCardSprites() {
    PyramidState* state = getPyramidState();
    if (state == nullptr) {
        return;
    }
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        card->pile = -1;
        card->index = -1;
        card->setShadow(0, 0, 0, 0);
        card->setLocation(kParkedX, kParkedY);
        card->setVisible(false);
    }
    m_heldCards.removeAllElements();
    int next = 0;
    // Piles in order: the later rows of either pyramid lie over the earlier ones.
    for (int pile = PyramidState::STOCK; pile <= PyramidState::LAST_PLACE; ++pile) {
        for (int i = 0; i < state->getPileSize(pile) && next < getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = getCardSprite(next);
            card->pile = pile;
            card->index = i;
            int shown = state->getShownValue(pile, i);
            showCard(next, shown, false);
            add(card);
            placeCardSprite(card, false);
            ++next;
        }
    }
}

// ---- Per-frame work and deal -----------------------------------------------------------------

bool Pyramid::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!isVisible()) {
        return false;
    }
    ObjectLock guard(this, true);
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_DEALING) {
        dealStep();
    }
    return tickCardTable(frame, outBounds, region);
}

void Pyramid::startDealing() {
    if (!enterDealing()) {
        return;
    }
    clearSelection();
    for (int pile = PyramidState::FIRST_PLACE; pile <= PyramidState::LAST_PLACE; ++pile) {
        addDealEntry(pile, 0);
    }
    setDealInterval(DEAL_INTERVAL);
    armDeal();
}

void Pyramid::buildMoveTable() {
    clearSelection();
    PyramidState* state = getPyramidState();
    if (state != nullptr) {
        state->buildMoveTable();
    }
}

bool Pyramid::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    clearSelection();
    showOwnBoard();
    FennimoorCanvas* canvas = getCanvas();
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::PYRAMID;
    PyramidState* state = getPyramidState();
    if (state == nullptr) {
        state = new PyramidState(getUser());
        setRunningState(state);
    }
    if (m_deckSeed != 0) {
        state->newDeck(id, m_deckSeed);
    } else {
        state->newDeck(id);
    }
    state->m_deck->resetDeck();
    state->m_layoutValueA = m_layoutValueA;
    state->m_deckTurnLimit = m_deckTurnLimit;
    state->m_drawCount = m_drawCount;
    state->deal();
    saveSameDealState();
    startDealing();
    return true;
}

void Pyramid::sameDeal() {
    if (restoreSameDealState()) {
        clearSelection();
        startDealing();
    }
}

void Pyramid::undo() {
    PyramidState* state = getPyramidState();
    if (state == nullptr) {
        return;
    }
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

// ---- Saved games -----------------------------------------------------------------------------

bool Pyramid::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    if (profile == nullptr || state == nullptr || !state->isInstanceOf("PyramidState")) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(kGameNameKey))) {
        return false;
    }
    PyramidState* pyramid = static_cast<PyramidState*>(state);
    SavedGameRecord::CommonBlock common;
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::PYRAMID;
    if (!SavedGameStore::loadGame(profile, pyramid, pyramid->getFormat(), ChallengeLadder::PYRAMID,
                                  id, current, &common)) {
        return false;
    }
    if (!pyramid->isWhole()) {
        SavedGameRecord::refusal(SavedGameStore::valueName(ChallengeLadder::PYRAMID, current).getBytes(),
                                 "its cards and removals do not make one deck");
        return false;
    }
    if (current) {
        applyCommonState(common);
    }
    return true;
}

SolitaireState* Pyramid::newGameState() {
    return new PyramidState(getUser());
}

bool Pyramid::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    showOwnBoard();
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        PyramidState* state = getPyramidState();
        state->m_deckTurnLimit = m_deckTurnLimit;
        state->m_drawCount = m_drawCount;
        state->m_layoutValueA = m_layoutValueA;
        clearSelection();
        rebuildCardSprites();
        state->buildMoveTable();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

void Pyramid::updateCardsToState() {
    FennimoorCanvas* canvas = getCanvas();
    PyramidState* state = getPyramidState();
    if (canvas == nullptr || state == nullptr || canvas->isGameLost()) {
        return;
    }
    if (anyCardSpriteMoving() || hasHeldCards()) {
        canvas->notifyIn(kUpdateRetryDelay, "Update cards to state", 0, nullptr, nullptr);
        return;
    }
    rebuildCardSprites();
    state->updateFaceDown();
    checkEnd();
}

int Pyramid::onNamedEvent(lang::String* eventName) {
    FennimoorCanvas* canvas = getCanvas();
    if (eventName != nullptr && canvas != nullptr && eventName->equals("bmainmenupopup")) {
        // Stored before the base handler leaves the table.
        saveGameInProgress();
    }
    int handled = CardGame::onNamedEvent(eventName);
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    if (eventName->equals("Update cards to state")) {
        updateCardsToState();
    } else if (eventName->equals("Delay check for engame again")) {
        if (FennimoorCanvas::isTableState(canvas->getState())) {
            checkEnd();
        }
    } else if (eventName->equals("Delay same deal")) {
        sameDeal();
    } else if (eventName->equals("Delay new deal")) {
        canvas->resetGameOutcome();
        startNewGameAndDeal();
    }
    return handled;
}
