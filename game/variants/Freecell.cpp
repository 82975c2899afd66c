// Freecell's card table: layout, deal order, card placement, saved games, named events, new and
// same deal. The pointer's work (press, drag, drop, autoplay) is in FreecellInput.cpp.
#include "game/variants/Freecell.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "game/variants/CardPlacement.h"
#include "game/variants/FreecellState.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/AnimateSprite.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <cstring>
#include <string>

lang::StartupGlobal<Freecell::FreecellClass> Freecell::classObject;

lang::Object* Freecell::FreecellClass::newInstance() {
    return new Freecell();
}

void placeFreecellGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Freecell::classObject>(lang::StartupRun::GameUnits,
                                                         lang::startup::FreecellClass, "Freecell"));
}

const char* const Freecell::PILE_RECT_NAMES[PILE_COUNT] = {
    "ifreecellonerect",      "ifreecelltworect",        "ifreecellthreerect",
    "ifreecellfourrect",     "iclubsfoundationrect",    "ispadesfoundationrect",
    "iheartsfoundationrect", "idiamondsfoundationrect", "itableauonerect",
    "itableautworect",       "itableauthreerect",       "itableaufourrect",
    "itableaufiverect",      "itableausixrect",         "itableausevenrect",
    "itableaueightrect",
};

namespace {

const char kGameNameKey[] = "IDS_FREECELL_GAMENAME";

} // namespace

Freecell::Freecell() : m_sourcePile(-1), m_sourceIndex(-1), m_deckSeed(0), m_pressCount(0) {
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        m_pileRects[pile] = PileRect{false, 0, 0, 0, 0};
        m_pileOriginX[pile] = -1;
        m_pileOriginY[pile] = -1;
    }
}

Freecell::~Freecell() = default;

bool Freecell::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Freecell") == 0 || CardGame::isInstanceOf(className);
}

FreecellState* Freecell::getFreecellState() const {
    return m_state != nullptr && m_state->isInstanceOf("FreecellState")
               ? static_cast<FreecellState*>(m_state)
               : nullptr;
}

// ---- Layout ----------------------------------------------------------------------------------

void Freecell::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    const char* hidden[] = {"icardsparkle_foundationcomplete", "fpo_freecell"};
    for (const char* name : hidden) {
        sprite::SpriteBase* sprite = getSprite(name);
        if (sprite != nullptr) {
            sprite->setVisible(false);
        }
    }
    readLayoutNumbers(nested, LayoutNumberCount);
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        sprite::SpriteBase* rect = getSprite(PILE_RECT_NAMES[pile]);
        if (rect == nullptr) {
            OutputDebugStringA(
                (std::string("Freecell: no pile rectangle \"") + PILE_RECT_NAMES[pile] + "\"\n")
                    .c_str());
            continue;
        }
        m_pileRects[pile] =
            PileRect{true, rect->getX(), rect->getY(), rect->getWidth(), rect->getHeight()};
        m_pileOriginX[pile] = rect->getX() - PILE_ORIGIN_DX;
        m_pileOriginY[pile] = rect->getY() - PILE_ORIGIN_DY;
    }
    sprite::SpriteBase* highlight = getSprite("cardselecthighlight");
    if (highlight != nullptr) {
        highlight->setVisible(false);
        setSelectionHighlight(highlight);
    }
    resumeGame();
}

bool Freecell::getPileRect(int pile, int& left, int& top, int& width, int& height) const {
    if (pile < 0 || pile >= PILE_COUNT || !m_pileRects[pile].bound) {
        return false;
    }
    const PileRect& rect = m_pileRects[pile];
    left = rect.left;
    top = rect.top;
    width = rect.width;
    height = rect.height;
    return true;
}

void Freecell::placeOf(int pile, int index, int& x, int& y) {
    bool bound = pile >= 0 && pile < PILE_COUNT && m_pileRects[pile].bound;
    x = (bound ? m_pileOriginX[pile] : 0) + getCardWidth() / 2;
    y = (bound ? m_pileOriginY[pile] : 0) + getCardHeight() / 2;
    if (pile < FreecellState::FIRST_COLUMN) {
        x += index / 3;
        y -= index / 3;
        return;
    }
    FreecellState* state = getFreecellState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    int step = COLUMN_STEP;
    if (count * step > COLUMN_HEIGHT) {
        step = COLUMN_HEIGHT / count;
    }
    y += index * step;
}

void Freecell::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

void Freecell::placeAllCardSprites() {
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card != nullptr && card->pile >= 0 && !isHeld(card)) {
            placeCardSprite(card, true);
        }
    }
}

void Freecell::rebuildCardSprites() {
    FreecellState* state = getFreecellState();
    if (state == nullptr) {
        return;
    }
    int next = 0;
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        for (int i = 0; i < state->getPileSize(pile) && next < getCardSpriteCount(); ++i, ++next) {
            sprite::RotateCardSprite* card = getCardSprite(next);
            card->pile = pile;
            card->index = i;
            card->setShadow(0, 0, 0, 0);
            showCard(next, state->getShownValue(pile, i), false);
            placeCardSprite(card, false);
        }
    }
    for (; next < getCardSpriteCount(); ++next) {
        sprite::RotateCardSprite* card = getCardSprite(next);
        card->pile = -1;
        card->index = -1;
        card->setVisible(false);
    }
}

// ---- Per-frame work, deal and moves ------------------------------------------------------------

bool Freecell::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!isVisible()) {
        return false;
    }
    ObjectLock guard(this, true);
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_DEALING) {
        dealStep();
    }
    showOwnBoard();
    return tickCardTable(frame, outBounds, region);
}

void Freecell::showOwnBoard() {
    FennimoorCanvas* canvas = getCanvas();
    sprite::SpriteBase* own = getSprite("freecellboard");
    if (canvas == nullptr || own == nullptr) {
        return;
    }
    int id = canvas->getCurrentId();
    const char* layout = ChallengeLadder::layoutOf(id);
    // A challenge with a layout of its own (two free cells) has a board of its own too: the
    // canvas's picture of the four-cell table would show cells that take no card.
    bool ownLayout =
        layout != nullptr &&
        std::strcmp(layout, ChallengeLadder::GAME_LAYOUTS[ChallengeLadder::FREECELL]) != 0;
    sprite::SpriteBase* canvasBoard = canvas->getBoardSprite();
    if (ownLayout && canvasBoard != nullptr && canvasBoard->isVisible()) {
        canvasBoard->setVisible(false);
    }
    bool show = ownLayout || FennimoorCanvas::boardPictureName(id)[0] == '\0';
    if (own->isVisible() != show) {
        own->setVisible(show);
    }
}

void Freecell::buildDealOrder() {
    for (int row = 0; row < DEAL_ROWS; ++row) {
        for (int pile = FreecellState::FIRST_COLUMN; pile <= FreecellState::LAST_COLUMN; ++pile) {
            addDealEntry(pile, row);
        }
    }
    setDealInterval(DEAL_INTERVAL);
}

void Freecell::startDealing() {
    if (!enterDealing()) {
        return;
    }
    buildDealOrder();
    armDeal();
}

void Freecell::buildMoveTable() {
    FreecellState* state = getFreecellState();
    if (state != nullptr) {
        state->hasMove();
    }
}

bool Freecell::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    FreecellState* state = getFreecellState();
    if (state == nullptr) {
        state = new FreecellState(getUser());
        setRunningState(state);
    }
    if (m_deckSeed != 0) {
        state->newDeck(FreecellState::DECK_GAME_ID, m_deckSeed);
    } else {
        state->newDeck(FreecellState::DECK_GAME_ID);
    }
    state->deal();
    saveSameDealState();
    startDealing();
    return true;
}

void Freecell::sameDeal() {
    if (restoreSameDealState()) {
        FreecellState* state = getFreecellState();
        if (state != nullptr) {
            state->setFreeCellRange();
            state->recomputeMovableCounts();
        }
        startDealing();
    }
}

void Freecell::undo() {
    FreecellState* state = getFreecellState();
    if (state == nullptr) {
        return;
    }
    state->m_changed = true;
    state->undoLast();
    rebuildCardSprites();
    state->hasMove();
    if (FennimoorCanvas* canvas = getCanvas()) {
        canvas->updateUndoButton();
    }
}

// ---- Saved games -----------------------------------------------------------------------------

bool Freecell::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    if (profile == nullptr || state == nullptr || !state->isInstanceOf("FreecellState")) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(kGameNameKey))) {
        return false;
    }
    FreecellState* freecell = static_cast<FreecellState*>(state);
    SavedGameRecord::CommonBlock common;
    if (!SavedGameStore::loadGame(profile, freecell, freecell->getFormat(),
                                  ChallengeLadder::FREECELL, FreecellState::DECK_GAME_ID, current,
                                  &common)) {
        return false;
    }
    if (current) {
        applyCommonState(common);
    }
    return true;
}

SolitaireState* Freecell::newGameState() {
    return new FreecellState(getUser());
}

bool Freecell::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        FreecellState* state = getFreecellState();
        state->setFreeCellRange();
        rebuildCardSprites();
        state->hasMove();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

int Freecell::onNamedEvent(lang::String* eventName) {
    int handled = CardGame::onNamedEvent(eventName);
    FennimoorCanvas* canvas = getCanvas();
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    if (eventName->equals("bmainmenupopup")) {
        saveGameInProgress();
    } else if (eventName->equals("Delay check for engame again")) {
        if (isPlaying()) {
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
