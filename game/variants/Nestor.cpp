// Nestor's card table: layout, card placement, deal order, saved games, named events, new and
// same deal. The pointer's work (pick up, drop, the pair, the cheat) is in NestorInput.cpp.
#include "game/variants/Nestor.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "game/variants/CardPlacement.h"
#include "game/variants/NestorState.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <cstring>
#include <string>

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

const char kGameNameKey[] = "IDS_NESTOR_GAMENAME";
const int kParkedX = 1000;
const int kParkedY = 1000;
const int kUpdateRetryDelay = 3;
const int kLimitedReserveChallenge = 22;
const int kFirstRectLeftOut = 12; // piles 12 to 15 have no place in challenge 22

} // namespace

Nestor::Nestor() : m_originPile(-1), m_originIndex(-1), m_deckSeed(0) {
    for (PileRect& rect : m_pileRects) {
        rect = PileRect{false, 0, 0};
    }
}

Nestor::~Nestor() = default;

bool Nestor::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Nestor") == 0 || CardGame::isInstanceOf(className);
}

NestorState* Nestor::getNestorState() const {
    return m_state != nullptr && m_state->isInstanceOf("NestorState")
               ? static_cast<NestorState*>(m_state)
               : nullptr;
}

// ---- Layout ----------------------------------------------------------------------------------

void Nestor::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    for (const char* name : {"icardsparkle_foundationcomplete", "fpo_nestor"}) {
        sprite::SpriteBase* sprite = getSprite(name);
        if (sprite != nullptr) {
            sprite->setVisible(false);
        }
    }
    readLayoutNumbers(nested, LayoutNumberCount);
    sprite::SpriteBase* highlight = getSprite("cardselecthighlight");
    if (highlight != nullptr) {
        highlight->setVisible(false);
        setSelectionHighlight(highlight);
    }
    // The limited-reserve table has no places for piles 12 to 15.
    bool limitedReserve = getSprite("itableauthirteenrect") == nullptr;
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        sprite::SpriteBase* rect = getSprite(PILE_RECT_NAMES[pile]);
        if (rect == nullptr) {
            if (!limitedReserve || pile < kFirstRectLeftOut || pile > 15) {
                OutputDebugStringA(
                    (std::string("Nestor: no pile rectangle \"") + PILE_RECT_NAMES[pile] + "\"\n")
                        .c_str());
            }
            continue;
        }
        m_pileRects[pile] = PileRect{true, rect->getX(), rect->getY()};
    }
    resumeGame();
}

void Nestor::showOwnBoard() {
    sprite::SpriteBase* board = getSprite("inestortableboard");
    FennimoorCanvas* canvas = getCanvas();
    if (board != nullptr && canvas != nullptr) {
        board->setVisible(FennimoorCanvas::boardPictureName(canvas->getCurrentId())[0] == '\0');
    }
}

bool Nestor::getPileRect(int pile, int& left, int& top) const {
    if (pile < 0 || pile >= PILE_COUNT || !m_pileRects[pile].bound) {
        return false;
    }
    left = m_pileRects[pile].left;
    top = m_pileRects[pile].top;
    return true;
}

void Nestor::placeOf(int pile, int index, int& x, int& y) {
    int left = 0;
    int top = 0;
    getPileRect(pile, left, top);
    x = left - PILE_ORIGIN_DX + getCardWidth() / 2;
    y = top - PILE_ORIGIN_DY + getCardHeight() / 2;
    NestorState* state = getNestorState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    if (pile == NestorState::DISCARD) {
        x += index / 3;
        if (count >= 3 && index > count - 4) {
            x += (index - count + 3) * DISCARD_FAN;
        } else if (count == 2 && index == 1) {
            x += DISCARD_FAN;
        }
        return;
    }
    // The fans spread downward; a long one closes up to keep within the column's height.
    int faceUp = 0;
    while (state != nullptr && faceUp < count && state->getShownValue(pile, faceUp) == -1) {
        ++faceUp;
    }
    int down = FACE_DOWN_STEP;
    int up = FACE_UP_STEP;
    if (count * FACE_UP_STEP > COLUMN_HEIGHT) {
        do {
            if (down > 4) {
                --down;
            } else {
                --up;
            }
        } while (faceUp * down + (count - faceUp) * up > COLUMN_HEIGHT && up > 1);
    }
    y += index < faceUp ? index * down : faceUp * down + (index - faceUp) * up;
}

void Nestor::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

sprite::RotateCardSprite* Nestor::spriteAt(int pile, int index) const {
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card != nullptr && card->pile == pile && card->index == index && card->isVisible()) {
            return card;
        }
    }
    return nullptr;
}

void Nestor::syncCardSprites() {
    NestorState* state = getNestorState();
    if (state == nullptr) {
        return;
    }
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (isHeld(card)) {
            continue;
        }
        card->pile = -1;
        card->index = -1;
        card->setShadow(0, 0, 0, 0);
        card->setLocation(kParkedX, kParkedY);
        card->setVisible(false);
    }
    int next = 0;
    for (int pile = NestorState::FIRST_COLUMN; pile <= NestorState::DISCARD; ++pile) {
        for (int i = 0; i < state->getPileSize(pile); ++i) {
            while (next < getCardSpriteCount() && isHeld(getCardSprite(next))) {
                ++next;
            }
            if (next >= getCardSpriteCount()) {
                return;
            }
            sprite::RotateCardSprite* card = getCardSprite(next);
            card->pile = pile;
            card->index = i;
            showCard(next, state->getShownValue(pile, i), false);
            add(card);
            placeCardSprite(card, false);
            ++next;
        }
    }
}

// ---- Per-frame work and deal -----------------------------------------------------------------

bool Nestor::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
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
    NestorState* state = getNestorState();
    if (state != nullptr) {
        state->buildMoveTable();
    }
}

bool Nestor::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    showOwnBoard();
    FennimoorCanvas* canvas = getCanvas();
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::NESTOR;
    NestorState* state = getNestorState();
    if (state == nullptr) {
        state = new NestorState(getUser());
        setRunningState(state);
    }
    state->m_deckTurnLimit = m_deckTurnLimit;
    state->m_drawCount = m_drawCount;
    for (int attempt = 0; attempt < MAX_DEALS_FOR_A_PAIR; ++attempt) {
        if (m_deckSeed != 0) {
            state->newDeck(id, m_deckSeed + attempt);
        } else {
            state->newDeck(id);
        }
        if (state->newDeal()) {
            break;
        }
    }
    saveSameDealState();
    startDealing();
    return true;
}

void Nestor::sameDeal() {
    if (restoreSameDealState()) {
        startDealing();
    }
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

// ---- Saved games -----------------------------------------------------------------------------

bool Nestor::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    if (profile == nullptr || state == nullptr || !state->isInstanceOf("NestorState")) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(kGameNameKey))) {
        return false;
    }
    NestorState* nestor = static_cast<NestorState*>(state);
    SavedGameRecord::CommonBlock common;
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::NESTOR;
    if (!SavedGameStore::loadGame(profile, nestor, nestor->getFormat(), ChallengeLadder::NESTOR, id,
                                  current, &common)) {
        return false;
    }
    if (!nestor->isWhole()) {
        SavedGameRecord::refusal(
            SavedGameStore::valueName(ChallengeLadder::NESTOR, current).getBytes(),
            "its cards do not make one deck, or its undo list is not a list of pairs");
        return false;
    }
    if (current) {
        applyCommonState(common);
    }
    return true;
}

SolitaireState* Nestor::newGameState() {
    return new NestorState(getUser());
}

bool Nestor::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    showOwnBoard();
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        NestorState* state = getNestorState();
        state->m_deckTurnLimit = m_deckTurnLimit;
        state->m_drawCount = m_drawCount;
        syncCardSprites();
        state->buildMoveTable();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

int Nestor::onNamedEvent(lang::String* eventName) {
    FennimoorCanvas* canvas = getCanvas();
    if (eventName != nullptr && canvas != nullptr) {
        if (eventName->equalsIgnoreCase("Update cards to state")) {
            if (anyCardSpriteMoving() || hasHeldCards()) {
                canvas->notifyIn(kUpdateRetryDelay, "Update cards to state", 0, nullptr, nullptr);
            } else {
                syncCardSprites();
            }
        } else if (eventName->equals("bmainmenupopup")) {
            // Stored before the base handler leaves the table.
            saveGameInProgress();
        }
    }
    int handled = CardGame::onNamedEvent(eventName);
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    if (eventName->equalsIgnoreCase("Delay check for engame again")) {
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
