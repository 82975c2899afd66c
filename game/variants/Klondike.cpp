// Klondike's card table: layout, deal order, card placement, saved games, named events, new and
// same deal. The pointer's work (press, drop, autoplay, cheat) is in KlondikeInput.cpp.
#include "game/variants/Klondike.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "game/variants/CardPlacement.h"
#include "game/variants/KlondikeState.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <algorithm>
#include <cstring>

lang::StartupGlobal<Klondike::KlondikeClass> Klondike::classObject;

lang::Object* Klondike::KlondikeClass::newInstance() {
    return new Klondike();
}

void placeKlondikeGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Klondike::classObject>(lang::StartupRun::GameUnits,
                                                         lang::startup::KlondikeClass, "Klondike"));
}

const char* const Klondike::PILE_RECT_NAMES[RECT_COUNT] = {
    "istockpilerect",        "idiscardpilerect",      "iclubsfoundationrect",
    "ispadesfoundationrect", "iheartsfoundationrect", "idiamondsfoundationrect",
    "itableauonerect",       "itableautworect",       "itableauthreerect",
    "itableaufourrect",      "itableaufiverect",      "itableausixrect",
    "itableausevenrect",
};

namespace {

const char kGameNameKey[] = "IDS_KLONDIKE_GAMENAME";

} // namespace

Klondike::Klondike() : m_originPile(-1), m_originIndex(-1), m_deckSeed(0), m_pressCount(0) {
    for (PileRect& rect : m_pileRects) {
        rect = PileRect{false, 0, 0, 0, 0};
    }
}

Klondike::~Klondike() = default;

bool Klondike::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Klondike") == 0 || CardGame::isInstanceOf(className);
}

KlondikeState* Klondike::getKlondikeState() const {
    return m_state != nullptr && m_state->isInstanceOf("KlondikeState")
               ? static_cast<KlondikeState*>(m_state)
               : nullptr;
}

// ---- Layout ----------------------------------------------------------------------------------

void Klondike::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    readLayoutNumbers(nested, LayoutNumberCount);
    for (int pile = 0; pile < getPileRectCount() && pile < MAX_RECT_COUNT; ++pile) {
        sprite::SpriteBase* rect = getSprite(getPileRectName(pile));
        if (rect == nullptr) {
            OutputDebugStringA(
                (std::string("Klondike: no pile rectangle \"") + getPileRectName(pile) + "\"\n")
                    .c_str());
            continue;
        }
        m_pileRects[pile] =
            PileRect{true, rect->getX(), rect->getY(), rect->getWidth(), rect->getHeight()};
    }
    sprite::SpriteBase* placeholder = getSprite("fpo_klondike");
    if (placeholder != nullptr) {
        placeholder->setVisible(false);
    }
    sprite::SpriteBase* highlight = getSprite("cardselecthighlight");
    if (highlight != nullptr) {
        highlight->setVisible(false);
        setSelectionHighlight(highlight);
    }
    sprite::SpriteBase* sparkle = getSprite("icardsparkle_foundationcomplete");
    if (sparkle != nullptr) {
        sparkle->setVisible(false);
    }
    resumeGame();
}

bool Klondike::getPileRect(int pile, int& left, int& top, int& width, int& height) const {
    if (pile < 0 || pile >= getPileRectCount() || pile >= MAX_RECT_COUNT ||
        !m_pileRects[pile].bound) {
        return false;
    }
    const PileRect& rect = m_pileRects[pile];
    left = rect.left;
    top = rect.top;
    width = rect.width;
    height = rect.height;
    return true;
}

void Klondike::placeOf(int pile, int index, int& x, int& y) {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    getPileRect(pile, left, top, width, height);
    x = left - PILE_ORIGIN_DX + getCardWidth() / 2;
    y = top - PILE_ORIGIN_DY + getCardHeight() / 2;
    KlondikeState* state = getKlondikeState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    if (state != nullptr ? state->isTableau(pile) : pile >= 6) {
        int faceUp = state != nullptr ? std::min(state->firstFaceUpIndex(pile), count) : 0;
        y += columnOffset(count, faceUp, index, FACE_DOWN_STEP, FACE_UP_STEP, COLUMN_HEIGHT);
    } else if (pile == KlondikeState::DISCARD) {
        x += index / 3;
        if (count >= 3 && index > count - 4) {
            x += (index - count + 3) * DISCARD_FAN;
        } else if (count == 2 && index == 1) {
            x += DISCARD_FAN;
        }
    } else {
        x += index / 3;
        y -= index / 3;
    }
}

int Klondike::columnOffset(int count, int faceDown, int index, int downStep, int upStep,
                           int height) {
    int down = downStep;
    int up = upStep;
    if (count * upStep > height) {
        do {
            if (down > 4) {
                --down;
            } else {
                --up;
            }
        } while (faceDown * down + (count - faceDown) * up > height && up > 1);
    }
    return index < faceDown ? index * down : faceDown * down + (index - faceDown) * up;
}

void Klondike::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

void Klondike::rebuildCardSprites() {
    KlondikeState* state = getKlondikeState();
    if (state == nullptr) {
        return;
    }
    int next = 0;
    for (int pile = state->m_firstPile; pile <= state->m_lastPile; ++pile) {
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
            card->setShadow(0, 0, 0, 0);
            showFace(next, state->getShownValue(pile, i), false);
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
}

std::vector<int> Klondike::spriteCards() const {
    std::vector<int> cards(getCardSpriteCount(), -1);
    KlondikeState* state = getKlondikeState();
    for (int i = 0; state != nullptr && i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->pile >= state->m_firstPile && card->pile <= state->m_lastPile &&
            card->index >= 0 && card->index < state->getPileSize(card->pile)) {
            cards[i] = state->getCard(card->pile, card->index);
        }
    }
    return cards;
}

void Klondike::followPosition(const std::vector<int>& before, bool animate) {
    KlondikeState* state = getKlondikeState();
    if (state == nullptr) {
        return;
    }
    std::vector<bool> used(getCardSpriteCount(), false);
    std::vector<sprite::RotateCardSprite*> moved;
    // With two decks every card is there twice: a card that stays where it was keeps its own
    // sprite, so the twin's sprite is never taken from another pile.
    std::vector<int> staying;
    for (int pile = state->m_firstPile; pile <= state->m_lastPile; ++pile) {
        for (int index = 0; index < state->getPileSize(pile); ++index) {
            int value = state->getCard(pile, index);
            int found = -1;
            for (int i = 0; i < getCardSpriteCount() && found < 0; ++i) {
                sprite::RotateCardSprite* card = getCardSprite(i);
                if (!used[i] && before[i] == value && card->pile == pile && card->index == index &&
                    !isHeld(card)) {
                    found = i;
                }
            }
            if (found >= 0) {
                used[found] = true;
            }
            staying.push_back(found);
        }
    }
    size_t next = 0;
    for (int pile = state->m_firstPile; pile <= state->m_lastPile; ++pile) {
        for (int index = 0; index < state->getPileSize(pile); ++index) {
            int value = state->getCard(pile, index);
            int found = staying[next++];
            for (int i = 0; i < getCardSpriteCount() && found < 0; ++i) {
                if (!used[i] && before[i] == value && !isHeld(getCardSprite(i))) {
                    found = i;
                }
            }
            if (found < 0) {
                continue;
            }
            used[found] = true;
            sprite::RotateCardSprite* card = getCardSprite(found);
            bool changedPlace = card->pile != pile || card->index != index;
            card->pile = pile;
            card->index = index;
            int shown = state->getShownValue(pile, index);
            if (shown < 0 && !isCardShowingBack(card)) {
                showFace(found, -1, false);
            } else if (shown >= 0 && isCardShowingBack(card)) {
                showFace(found, shown, true);
            }
            // Piles stacked bottom first; the cards that change place fly over the rest.
            add(card);
            placeCardSprite(card, animate);
            if (changedPlace) {
                moved.push_back(card);
            }
        }
    }
    for (sprite::RotateCardSprite* card : moved) {
        add(card);
    }
}

// ---- Per-frame work, deal and moves ------------------------------------------------------------

bool Klondike::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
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

void Klondike::buildDealOrder() {
    KlondikeState* state = getKlondikeState();
    int first = state != nullptr ? state->m_firstTableau : 6;
    int last = state != nullptr ? state->m_lastTableau : 12;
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
    buildDealOrder();
    armDeal();
}

void Klondike::buildMoveTable() {
    KlondikeState* state = getKlondikeState();
    if (state != nullptr) {
        state->buildMoveTable();
    }
}

bool Klondike::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    FennimoorCanvas* canvas = getCanvas();
    int id = canvas != nullptr ? canvas->getCurrentId() : 0;
    KlondikeState* state = getKlondikeState();
    if (state == nullptr) {
        state = new KlondikeState(getUser());
        setRunningState(state);
    }
    if (m_deckSeed != 0) {
        state->newDeck(id, m_deckSeed);
    } else {
        state->newDeck(id);
    }
    state->m_deck->resetDeck();
    state->m_deckTurnLimit = id == 40 ? 1 : m_deckTurnLimit;
    state->m_drawCount = id == 40 ? 1 : m_drawCount;
    state->deal();
    saveSameDealState();
    startDealing();
    return true;
}

void Klondike::sameDeal() {
    if (restoreSameDealState()) {
        startDealing();
    }
}

void Klondike::undo() {
    KlondikeState* state = getKlondikeState();
    if (state == nullptr) {
        return;
    }
    state->undoMove();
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

bool Klondike::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    if (profile == nullptr || state == nullptr || !state->isInstanceOf("KlondikeState")) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(kGameNameKey))) {
        return false;
    }
    KlondikeState* klondike = static_cast<KlondikeState*>(state);
    SavedGameRecord::CommonBlock common;
    int id = canvas != nullptr ? canvas->getCurrentId() : 0;
    if (!SavedGameStore::loadGame(profile, klondike, klondike->getFormat(),
                                  ChallengeLadder::KLONDIKE, id, current, &common)) {
        return false;
    }
    if (current) {
        applyCommonState(common);
    }
    // The pass through the stock that was under way is not saved: count it as having found a
    // move, so a resumed game is never lost on half a pass.
    klondike->m_moveFound = true;
    klondike->m_moveFoundSaved = true;
    return true;
}

SolitaireState* Klondike::newGameState() {
    return new KlondikeState(getUser());
}

bool Klondike::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        KlondikeState* state = getKlondikeState();
        int id = canvas->getCurrentId();
        state->m_deckTurnLimit = id == 40 ? 1 : m_deckTurnLimit;
        state->m_drawCount = id == 40 ? 1 : m_drawCount;
        rebuildCardSprites();
        state->setUpsideDown(ChallengeLadder::isReverseOrderChallenge(id));
        state->buildMoveTable();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

int Klondike::onNamedEvent(lang::String* eventName) {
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
