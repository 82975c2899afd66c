// Canfield's card table: layout, deal order, card placement, saved games, named events, new and
// same deal. The pointer's work (press, drop, stock, autoplay) is in CanfieldInput.cpp.
#include "game/variants/Canfield.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "game/variants/CanfieldState.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/AnimateSprite.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

lang::StartupGlobal<Canfield::CanfieldClass> Canfield::classObject;

lang::Object* Canfield::CanfieldClass::newInstance() {
    return new Canfield();
}

void placeCanfieldGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Canfield::classObject>(lang::StartupRun::GameUnits,
                                                         lang::startup::CanfieldClass, "Canfield"));
}

const char* const Canfield::PILE_RECT_NAMES[PILE_COUNT] = {
    "ireservepilerect",      "iclubsfoundationrect", "ispadesfoundationrect",
    "iheartsfoundationrect", "idiamondsfoundationrect", "itableauonerect",
    "itableautworect",       "itableauthreerect",    "itableaufourrect",
    "istockpilerect",        "idiscardpilerect",
};

namespace {

const char kGameNameKey[] = "IDS_CANFIELD_GAMENAME";
const char kOwnBoard[] = "icanfieldtable";

void post(FennimoorCanvas* canvas, int delay, const char* name) {
    if (canvas != nullptr) {
        canvas->notifyIn(delay, name, 0, nullptr, nullptr);
    }
}

} // namespace

Canfield::Canfield() : m_originPile(-1), m_originIndex(-1), m_deckSeed(0), m_pressCount(0) {
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        m_pileRects[pile] = PileRect{false, 0, 0, 0, 0};
        m_pileX[pile] = -1;
        m_pileY[pile] = -1;
    }
    for (sprite::AnimateSprite*& marker : m_markers) {
        marker = nullptr;
    }
}

Canfield::~Canfield() = default;

bool Canfield::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Canfield") == 0 || CardGame::isInstanceOf(className);
}

CanfieldState* Canfield::getCanfieldState() const {
    return m_state != nullptr && m_state->isInstanceOf("CanfieldState")
               ? static_cast<CanfieldState*>(m_state)
               : nullptr;
}

int Canfield::getStockPile() const {
    return CanfieldState::STOCK;
}

// ---- Layout ----------------------------------------------------------------------------------

void Canfield::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    for (const char* name : {"icardsparkle_foundationcomplete", "fpo_canfield"}) {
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
                (std::string("Canfield: no pile rectangle \"") + PILE_RECT_NAMES[pile] + "\"\n")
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
    for (int i = 0; i < MARKER_COUNT; ++i) {
        std::string name = "cardsuitid" + std::to_string(i + 1);
        sprite::SpriteBase* marker = getSprite(name.c_str());
        m_markers[i] = marker != nullptr && marker->isInstanceOf("AnimateSprite")
                           ? static_cast<sprite::AnimateSprite*>(marker)
                           : nullptr;
        if (m_markers[i] == nullptr) {
            OutputDebugStringA(("Canfield: no base-rank marker \"" + name + "\"\n").c_str());
        }
    }
    resumeGame();
}

void Canfield::showOwnBoard() {
    sprite::SpriteBase* board = getSprite(kOwnBoard);
    FennimoorCanvas* canvas = getCanvas();
    if (board != nullptr && canvas != nullptr) {
        // The canvas lays the challenges' board under the game; the plain game brings its own.
        board->setVisible(FennimoorCanvas::boardPictureName(canvas->getCurrentId())[0] == '\0');
    }
}

void Canfield::showBaseRank(int frame) {
    for (sprite::AnimateSprite* marker : m_markers) {
        if (marker != nullptr && frame >= 0) {
            marker->setFrame(frame);
            marker->setVisible(true);
        }
    }
}

int Canfield::getMarkerFrame() const {
    return m_markers[0] != nullptr ? m_markers[0]->getFrame() : -1;
}

bool Canfield::getPileRect(int pile, int& left, int& top, int& width, int& height) const {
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

void Canfield::placeOf(int pile, int index, int& x, int& y) {
    x = m_pileX[pile] + getCardWidth() / 2;
    y = m_pileY[pile] + getCardHeight() / 2;
    CanfieldState* state = getCanfieldState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    if (pile >= CanfieldState::FIRST_TABLEAU && pile <= CanfieldState::LAST_TABLEAU) {
        int faceDown = state != nullptr ? std::min(state->firstFaceUpIndex(pile), count) : 0;
        int down = FACE_DOWN_STEP;
        int up = FACE_UP_STEP;
        if (count * FACE_UP_STEP > COLUMN_HEIGHT) {
            while (faceDown * down + (count - faceDown) * up > COLUMN_HEIGHT && up > 1) {
                if (down > 4 && faceDown > 0) {
                    --down;
                } else {
                    --up;
                }
            }
        }
        y += index < faceDown ? index * down : faceDown * down + (index - faceDown) * up;
    } else if (pile == CanfieldState::DISCARD && state != nullptr && state->m_drawCount != 1) {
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

void Canfield::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    card->rotate(-card->getRotation());
    if (card->pile < 0 || card->pile >= PILE_COUNT) {
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    if (card->getX() != x || card->getY() != y) {
        if (animate) {
            int dx = x - card->getX();
            int dy = y - card->getY();
            int frames = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy)) / 80 + 1;
            card->moveTo(x, y, frames < 4 ? 5 : frames);
        } else {
            card->setLocation(x, y);
        }
    }
    card->setVisible(true);
}

void Canfield::syncCardsToState() {
    CanfieldState* state = getCanfieldState();
    if (state == nullptr) {
        return;
    }
    state->exposeReserveTop();
    int next = 0;
    for (int pile = CanfieldState::RESERVE; pile <= CanfieldState::DISCARD; ++pile) {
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
            showFace(next, pile == CanfieldState::STOCK ? -1 : state->getShownValue(pile, i), false);
            add(card);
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
    if (getCanvas() != nullptr) {
        getCanvas()->updateUndoButton();
    }
}

// ---- Per-frame work, deal and moves ------------------------------------------------------------

bool Canfield::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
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

void Canfield::startDealing() {
    if (!enterDealing()) {
        return;
    }
    CanfieldState* state = getCanfieldState();
    if (state != nullptr) {
        for (int i = 0; i < state->getPileSize(CanfieldState::RESERVE); ++i) {
            addDealEntry(CanfieldState::RESERVE, i);
        }
        // The base card lies on its suit's foundation already; the empty ones are skipped.
        for (int f = CanfieldState::FIRST_FOUNDATION; f <= CanfieldState::LAST_FOUNDATION; ++f) {
            if (state->getPileSize(f) > 0) {
                addDealEntry(f, 0);
            }
        }
        for (int t = CanfieldState::FIRST_TABLEAU; t <= CanfieldState::LAST_TABLEAU; ++t) {
            addDealEntry(t, 0);
        }
        showBaseRank(state->placeBaseCard());
    }
    setDealInterval(DEAL_INTERVAL);
    showOwnBoard();
    armDeal();
}

void Canfield::buildMoveTable() {
    CanfieldState* state = getCanfieldState();
    if (state != nullptr) {
        state->findMoves(false);
    }
}

bool Canfield::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    FennimoorCanvas* canvas = getCanvas();
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::CANFIELD;
    CanfieldState* state = getCanfieldState();
    if (state == nullptr) {
        state = new CanfieldState(getUser());
        setRunningState(state);
    }
    if (m_deckSeed != 0) {
        state->newDeck(ChallengeLadder::CANFIELD, m_deckSeed);
    } else {
        state->newDeck(ChallengeLadder::CANFIELD);
    }
    state->m_deck->resetDeck();
    bool oneTurn = id == CanfieldState::ONE_DECK_TURN_ID;
    state->m_deckTurnLimit = oneTurn ? 1 : m_deckTurnLimit;
    state->m_drawCount = oneTurn ? 1 : m_drawCount;
    state->deal();
    saveSameDealState();
    startDealing();
    return true;
}

void Canfield::undo() {
    CanfieldState* state = getCanfieldState();
    if (state == nullptr) {
        return;
    }
    state->undoMove();
    syncCardsToState();
}

// ---- Saved games -----------------------------------------------------------------------------

bool Canfield::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    if (profile == nullptr || state == nullptr || !state->isInstanceOf("CanfieldState")) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(kGameNameKey))) {
        return false;
    }
    CanfieldState* canfield = static_cast<CanfieldState*>(state);
    SavedGameRecord::CommonBlock common;
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::CANFIELD;
    if (!SavedGameStore::loadGame(profile, canfield, canfield->getFormat(),
                                  ChallengeLadder::CANFIELD, id, current, &common)) {
        return false;
    }
    if (current) {
        applyCommonState(common);
    }
    showBaseRank(canfield->getBaseRank() - 1);
    canfield->m_restored = true;
    // The pass through the stock that was under way is not saved: count it as having found a
    // move, so a resumed game is never lost on half a pass.
    canfield->setMoveMark(true);
    return true;
}

SolitaireState* Canfield::newGameState() {
    return new CanfieldState(getUser());
}

bool Canfield::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        showOwnBoard();
        createCardSprites(m_decksToShow);
        CanfieldState* state = getCanfieldState();
        // A resumed one-deck-turn game keeps its rule: one card at a time, no recycling.
        bool oneTurn = canvas->getCurrentId() == CanfieldState::ONE_DECK_TURN_ID;
        state->m_drawCount = oneTurn ? 1 : m_drawCount;
        state->m_deckTurnLimit = oneTurn ? 1 : m_deckTurnLimit;
        syncCardsToState();
        state->findMoves(false);
        state->setMoveMark(true);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

int Canfield::onNamedEvent(lang::String* eventName) {
    int handled = CardGame::onNamedEvent(eventName);
    FennimoorCanvas* canvas = getCanvas();
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    bool settled = !anyCardSpriteMoving() && !hasHeldCards();
    if (eventName->equals("bmainmenupopup")) {
        saveGameInProgress();
    } else if (eventName->equals("Delay check for engame again")) {
        if (isPlaying()) {
            checkEnd();
        }
    } else if (eventName->equals("Delay same deal")) {
        if (restoreSameDealState()) {
            startDealing();
        }
    } else if (eventName->equals("Delay new deal")) {
        canvas->resetGameOutcome();
        startNewGameAndDeal();
    } else if (eventName->equals("Delay card state update") ||
               eventName->equals("UpdateCardsToState") ||
               eventName->equals("Make sure cards in stockpile are face down")) {
        // The position is whole at every move; once the cards settle, the sprites match it.
        if (!isPlaying()) {
            return handled;
        }
        if (settled) {
            syncCardsToState();
        } else {
            post(canvas, 3, "Delay card state update");
        }
    }
    return handled;
}
