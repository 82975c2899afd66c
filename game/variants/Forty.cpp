// Forty's card table: layout, deal order, card placement, saved games, named events, new and
// same deal, undo. The pointer's work (press, drop, double click, stock, autoplay) is in
// FortyInput.cpp.
#include "game/variants/Forty.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameContext.h"
#include "game/shell/SavedGameStore.h"
#include "game/variants/FortyState.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

lang::StartupGlobal<Forty::FortyClass> Forty::classObject;

lang::Object* Forty::FortyClass::newInstance() {
    return new Forty();
}

void placeFortyGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Forty::classObject>(lang::StartupRun::GameUnits,
                                                      lang::startup::FortyClass, "Forty"));
}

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

const char kGameNameKey[] = "IDS_FORTY_GAMENAME";
const int kUpdateRetryDelay = 3;
// A card flies to the discard pile in this many frames.
const int kDiscardFrames = 3;

} // namespace

Forty::Forty() : m_autoplayStart(0), m_dragSource(-1), m_deckSeed(0), m_pressCount(0) {
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        m_pileX[pile] = -1;
        m_pileY[pile] = -1;
    }
    for (PileRect& rect : m_pileRects) {
        rect = PileRect{false, 0, 0, 0, 0};
    }
}

Forty::~Forty() = default;

bool Forty::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Forty") == 0 || CardGame::isInstanceOf(className);
}

FortyState* Forty::getFortyState() const {
    return m_state != nullptr && m_state->isInstanceOf("FortyState")
               ? static_cast<FortyState*>(m_state)
               : nullptr;
}

int Forty::getStockPile() const {
    return FortyState::STOCK;
}

// ---- Layout and placement ----------------------------------------------------------------------

void Forty::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    for (const char* name : {"icardsparkle_foundationcomplete", "fpo_forty"}) {
        sprite::SpriteBase* sprite = getSprite(name);
        if (sprite != nullptr) {
            sprite->setVisible(false);
        }
    }
    readLayoutNumbers(nested, LayoutNumberCount);
    for (int pile = 0; pile < RECT_COUNT; ++pile) {
        sprite::SpriteBase* rect = getSprite(PILE_RECT_NAMES[pile]);
        if (rect == nullptr) {
            OutputDebugStringA(
                (std::string("Forty: no pile rectangle \"") + PILE_RECT_NAMES[pile] + "\"\n")
                    .c_str());
            continue;
        }
        m_pileRects[pile] =
            PileRect{true, rect->getX(), rect->getY(), rect->getWidth(), rect->getHeight()};
        m_pileX[pile] = rect->getX() - PILE_ORIGIN_DX;
        m_pileY[pile] = rect->getY() - PILE_ORIGIN_DY;
    }
    sprite::SpriteBase* highlight = getSprite("cardselecthighlight");
    if (highlight != nullptr) {
        highlight->setVisible(false);
        setSelectionHighlight(highlight);
    }
    resumeGame();
}

bool Forty::getPileRect(int pile, int& left, int& top, int& width, int& height) const {
    if (pile < 0 || pile >= RECT_COUNT || !m_pileRects[pile].bound) {
        return false;
    }
    const PileRect& rect = m_pileRects[pile];
    left = rect.left;
    top = rect.top;
    width = rect.width;
    height = rect.height;
    return true;
}

void Forty::placeOf(int pile, int index, int& x, int& y) {
    bool known = pile >= 0 && pile < PILE_COUNT;
    x = (known ? m_pileX[pile] : 0) + getCardWidth() / 2;
    y = (known ? m_pileY[pile] : 0) + getCardHeight() / 2;
    FortyState* state = getFortyState();
    if (!FortyState::isTableau(pile)) {
        const bool deep = pile == FortyState::STOCK || pile == FortyState::DISCARD;
        const int step = index / (deep ? STACK_CARDS_PER_STEP : 3);
        x += step;
        y -= step;
        return;
    }
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    int faceDown = 0;
    while (state != nullptr && faceDown < count && state->getShownValue(pile, faceDown) == -1) {
        ++faceDown;
    }
    int down = FACE_DOWN_STEP;
    int up = FACE_UP_STEP;
    if (count * FACE_UP_STEP > TABLEAU_HEIGHT) {
        while (faceDown * down + (count - faceDown) * up > TABLEAU_HEIGHT && up > 1) {
            if (down > 4) {
                --down;
            } else {
                --up;
            }
        }
    }
    y += index < faceDown ? index * down : faceDown * down + (index - faceDown) * up;
}

void Forty::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    card->rotate(-card->getRotation());
    if (card->pile < 0) {
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    if (card->getX() != x || card->getY() != y) {
        if (animate) {
            int dx = x - card->getX();
            int dy = y - card->getY();
            int frames = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy)) / 70 + 1;
            frames = card->pile == FortyState::DISCARD ? kDiscardFrames : std::max(frames, 5);
            card->moveTo(x, y, frames);
        } else {
            card->setLocation(x, y);
        }
    }
    card->setVisible(true);
}

namespace {

// The side a sprite ends on once a turn under way is over: true for the back.
bool endsOnBack(sprite::RotateCardSprite* card) {
    bool turning =
        card->isFlipping() && card->getFlipStep() <= sprite::RotateCardSprite::TurnFaceStep;
    return (turning ? card->getPendingColumn() : card->getColumn()) == 0;
}

} // namespace

void Forty::syncCardsToState() {
    FortyState* state = getFortyState();
    if (state == nullptr) {
        return;
    }
    int next = 0;
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        for (int i = 0; i < state->getPileSize(pile); ++i) {
            while (next < getCardSpriteCount() && isHeld(getCardSprite(next))) {
                ++next;
            }
            if (next >= getCardSpriteCount()) {
                return;
            }
            sprite::RotateCardSprite* card = getCardSprite(next);
            int shown = state->getShownValue(pile, i);
            showCard(next, shown, false);
            // A turn still under way would change the face at its middle: it ends on this side.
            if (card->isFlipping() &&
                card->getFlipStep() <= sprite::RotateCardSprite::TurnFaceStep) {
                card->turnOver(shown < 0 ? card->getRow() : shown / 13,
                               shown < 0 ? 0 : shown % 13 + 1);
            }
            card->pile = pile;
            card->index = i;
            card->setShadow(0, 0, 0, 0);
            placeCardSprite(card, false);
            ++next;
        }
    }
    for (; next < getCardSpriteCount(); ++next) {
        sprite::RotateCardSprite* card = getCardSprite(next);
        if (!isHeld(card)) {
            card->pile = -1;
            card->index = -1;
            card->setVisible(false);
        }
    }
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
}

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
        if (shown >= 0 && endsOnBack(top)) {
            showCard(indexOfCardSprite(top), shown, true);
        }
    }
}

// ---- Per-frame work and the deal ----------------------------------------------------------------

bool Forty::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!isVisible()) {
        return false;
    }
    ObjectLock guard(this, true);
    if (!isVisible()) {
        return false;
    }
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_DEALING) {
        dealStep();
    }
    return tickCardTable(frame, outBounds, region);
}

void Forty::startDealing() {
    if (!enterDealing()) {
        return;
    }
    for (int pass = 0; pass < FortyState::DEALT_PER_PILE; ++pass) {
        for (int pile = FortyState::FIRST_TABLEAU; pile <= FortyState::LAST_TABLEAU; ++pile) {
            addDealEntry(pile, pass);
        }
    }
    setDealInterval(DEAL_INTERVAL);
    armDeal();
}

void Forty::buildMoveTable() {
    FortyState* state = getFortyState();
    if (state != nullptr) {
        state->findMoves();
    }
}

bool Forty::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    FortyState* state = getFortyState();
    if (state == nullptr) {
        state = new FortyState(getUser());
        setRunningState(state);
    }
    state->m_decks = m_decksToShow;
    if (m_deckSeed != 0) {
        state->newDeck(ChallengeLadder::FORTY, m_deckSeed);
    } else {
        state->newDeck(ChallengeLadder::FORTY);
    }
    state->m_drawCount = m_drawCount;
    state->m_deckTurnLimit = m_deckTurnLimit;
    state->dealFromSavedOrder();
    m_autoplayStart = 0;
    saveSameDealState();
    startDealing();
    return true;
}

void Forty::undo() {
    FortyState* state = getFortyState();
    if (state == nullptr) {
        return;
    }
    state->m_changed = true;
    state->undoLastMove();
    syncCardsToState();
    state->findMoves();
}

// ---- Saved games -------------------------------------------------------------------------------

bool Forty::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    if (profile == nullptr || state == nullptr || !state->isInstanceOf("FortyState")) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(kGameNameKey))) {
        return false;
    }
    FortyState* forty = static_cast<FortyState*>(state);
    SavedGameRecord::CommonBlock common;
    if (!SavedGameStore::loadGame(profile, forty, forty->getFormat(), ChallengeLadder::FORTY,
                                  ChallengeLadder::FORTY, current, &common)) {
        return false;
    }
    if (current) {
        applyCommonState(common);
    }
    return true;
}

SolitaireState* Forty::newGameState() {
    return new FortyState(getUser());
}

bool Forty::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    // The challenges' board comes from the canvas; the plain game draws its own.
    sprite::SpriteBase* board = getSprite("ifortytable");
    if (board != nullptr) {
        board->setVisible(*FennimoorCanvas::boardPictureName(canvas->getCurrentId()) == '\0');
    }
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        FortyState* state = getFortyState();
        state->m_drawCount = m_drawCount;
        state->m_deckTurnLimit = m_deckTurnLimit;
        syncCardsToState();
        state->findMoves();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events and keys ----------------------------------------------------------------------

int Forty::onNamedEvent(lang::String* eventName) {
    FennimoorCanvas* canvas = getCanvas();
    // The record writer stores the empty record for a game without a move, so that an older
    // game is not resumed in place of this one.
    if (eventName != nullptr && canvas != nullptr && eventName->equals("bmainmenupopup")) {
        saveGameInProgress();
    }
    int handled = CardGame::onNamedEvent(eventName);
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    if (eventName->equals("UpdateCardsToState")) {
        if (!anyCardSpriteMoving() && !hasHeldCards()) {
            syncCardsToState();
        } else {
            canvas->notifyIn(kUpdateRetryDelay, "UpdateCardsToState", 0, nullptr, nullptr);
        }
    } else if (eventName->equals("Delay check for engame again")) {
        if (FennimoorCanvas::isTableState(canvas->getState())) {
            afterMove();
        }
    } else if (eventName->equals("Delay same deal")) {
        if (restoreSameDealState()) {
            startDealing();
        }
    } else if (eventName->equals("Delay new deal")) {
        canvas->resetGameOutcome();
        startNewGameAndDeal();
    }
    return handled;
}

int Forty::keyPressed(int key) {
    int answer = CardGame::keyPressed(key);
    // The debug mode's t also gives the running position three more deck turns.
    if ((key == 'T' || key == 't') && GameContext::get().isDebugMode() && hasState()) {
        m_state->m_deckTurnLimit += 3;
    }
    return answer;
}
