// La Belle Lucie's card table: layout, deal order, card placement, redeal, saved games, named
// events, new and same deal. The pointer's work (press, drop, autoplay, cheat) is in
// LaBelleLucieInput.cpp.
#include "game/variants/LaBelleLucie.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/CardPlacement.h"
#include "game/variants/LaBelleLucieState.h"
#include "game/variants/TableSaves.h"
#include "lang/ObjectLock.h"
#include "platform/kernel/kernel.h"
#include "sprite/ButtonMixin.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <cstring>
#include <string>
#include <vector>

lang::StartupGlobal<LaBelleLucie::LaBelleLucieClass> LaBelleLucie::classObject;

lang::Object* LaBelleLucie::LaBelleLucieClass::newInstance() {
    return new LaBelleLucie();
}

void placeLaBelleLucieGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<LaBelleLucie::classObject>(
        lang::StartupRun::GameUnits, lang::startup::LaBelleLucieClass, "LaBelleLucie"));
}

const char* const LaBelleLucie::PILE_RECT_NAMES[RECT_COUNT] = {
    "iclubsfoundationrect", "ispadesfoundationrect", "iheartsfoundationrect",
    "idiamondsfoundationrect", "itableauonerect", "itableautworect",
    "itableauthreerect", "itableaufourrect", "itableaufiverect",
    "itableausixrect", "itableausevenrect", "itableaueightrect",
    "itableauninerect", "itableautenrect", "itableauelevenrect",
    "itableautwelverect", "itableauthirteenrect", "itableaufourteenrect",
    "itableaufifteenrect", "itableausixteenrect",
};

namespace {

const char kGameNameKey[] = "IDS_LABELLELUCIE_GAMENAME";
const char kOwnBoard[] = "ilabellelucieboard";
const int kButtonSelected = 3;
const int kButtonSelectedHover = 4;

} // namespace

LaBelleLucie::LaBelleLucie()
    : m_originPile(-1), m_originIndex(-1), m_deckSeed(0), m_redealSeed(0), m_redealing(false),
      m_pressCount(0) {
    for (PileRect& rect : m_pileRects) {
        rect = PileRect{false, 0, 0, 0, 0};
    }
}

LaBelleLucie::~LaBelleLucie() = default;

bool LaBelleLucie::isInstanceOf(const char* className) const {
    return std::strcmp(className, "LaBelleLucie") == 0 || CardGame::isInstanceOf(className);
}

LaBelleLucieState* LaBelleLucie::getLaBelleLucieState() const {
    return m_state != nullptr && m_state->isInstanceOf("LaBelleLucieState")
               ? static_cast<LaBelleLucieState*>(m_state)
               : nullptr;
}

void LaBelleLucie::setRedealSeed(int seed) {
    m_redealSeed = seed;
    if (LaBelleLucieState* state = getLaBelleLucieState()) {
        state->setRedealSeed(seed);
    }
}

// ---- Layout ----------------------------------------------------------------------------------

void LaBelleLucie::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    for (const char* name : {"icardsparkle_foundationcomplete", "fpo_lbl"}) {
        sprite::SpriteBase* sprite = getSprite(name);
        if (sprite != nullptr) {
            sprite->setVisible(false);
        }
    }
    readLayoutNumbers(nested, LayoutNumberCount);
    for (int pile = 0; pile < RECT_COUNT; ++pile) {
        sprite::SpriteBase* rect = getSprite(PILE_RECT_NAMES[pile]);
        if (rect == nullptr) {
            OutputDebugStringA((std::string("LaBelleLucie: no pile rectangle \"") +
                                PILE_RECT_NAMES[pile] + "\"\n")
                                   .c_str());
            continue;
        }
        m_pileRects[pile] =
            PileRect{true, rect->getX(), rect->getY(), rect->getWidth(), rect->getHeight()};
    }
    sprite::SpriteBase* highlight = getSprite("cardselecthighlight");
    if (highlight != nullptr) {
        highlight->setVisible(false);
        setSelectionHighlight(highlight);
    }
    resumeGame();
}

void LaBelleLucie::showOwnBoard() {
    sprite::SpriteBase* board = getSprite(kOwnBoard);
    FennimoorCanvas* canvas = getCanvas();
    if (board != nullptr && canvas != nullptr) {
        // The challenges have their board under the table already; drawn twice its slots darken.
        board->setVisible(*FennimoorCanvas::boardPictureName(canvas->getCurrentId()) == '\0');
    }
}

bool LaBelleLucie::getPileRect(int pile, int& left, int& top, int& width, int& height) const {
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

void LaBelleLucie::placeOf(int pile, int index, int& x, int& y) {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    getPileRect(pile, left, top, width, height);
    x = left - PILE_ORIGIN_DX + getCardWidth() / 2;
    y = top - PILE_ORIGIN_DY + getCardHeight() / 2;
    if (pile < LaBelleLucieState::FIRST_FAN) {
        // A slight staircase shows a foundation's depth.
        x += index / 3;
        y -= index / 3;
        return;
    }
    LaBelleLucieState* state = getLaBelleLucieState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    // Every card lies face up: the face-down part of the rule has nothing to shrink.
    int faceDown = 0;
    int down = FACE_DOWN_STEP;
    int up = FACE_UP_STEP;
    if (count * FACE_UP_STEP > FAN_HEIGHT) {
        while (faceDown * down + (count - faceDown) * up > FAN_HEIGHT && up > 1) {
            if (down > 4) {
                --down;
            } else {
                --up;
            }
        }
    }
    y += index < faceDown ? index * down : faceDown * down + (index - faceDown) * up;
}

void LaBelleLucie::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

void LaBelleLucie::syncCardSprites() {
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state == nullptr) {
        return;
    }
    int next = 0;
    for (int pile = 0; pile < LaBelleLucieState::PILE_COUNT; ++pile) {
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
            showCard(next, state->getShownValue(pile, i), false);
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

// ---- Per-frame work and the deal -------------------------------------------------------------

bool LaBelleLucie::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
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

void LaBelleLucie::buildDealOrder() {
    LaBelleLucieState* state = getLaBelleLucieState();
    setDealInterval(DEAL_INTERVAL);
    if (state == nullptr) {
        return;
    }
    // The position is dealt already (the redeal's three and one made two twos): the order
    // walks it, fan by fan.
    int first = m_redealing ? LaBelleLucieState::FIRST_FAN : 0;
    for (int pile = first; pile < LaBelleLucieState::PILE_COUNT; ++pile) {
        for (int i = 0; i < state->getPileSize(pile); ++i) {
            addDealEntry(pile, i);
        }
    }
}

void LaBelleLucie::keepFoundationSpritesLast() {
    LaBelleLucieState* state = getLaBelleLucieState();
    std::vector<sprite::RotateCardSprite*> dealt;
    std::vector<sprite::RotateCardSprite*> kept;
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        bool stays = state != nullptr && card->isVisible() && card->pile >= 0 &&
                     card->pile < LaBelleLucieState::FIRST_FAN &&
                     card->index < state->getPileSize(card->pile);
        (stays ? kept : dealt).push_back(card);
    }
    dealt.insert(dealt.end(), kept.begin(), kept.end());
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        m_cardSprites.set(i, dealt[i]);
    }
}

void LaBelleLucie::startDealing() {
    if (!enterDealing()) {
        return;
    }
    if (m_redealing) {
        keepFoundationSpritesLast();
    }
    buildDealOrder();
    m_redealing = false;
    armDeal();
}

void LaBelleLucie::buildMoveTable() {
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state != nullptr) {
        state->buildMoveTable();
    }
}

bool LaBelleLucie::isOutOfMoves() {
    FennimoorCanvas* canvas = getCanvas();
    LaBelleLucieState* state = getLaBelleLucieState();
    if (canvas == nullptr || state == nullptr ||
        canvas->getState() != FennimoorCanvas::STATE_PLAYING) {
        return false;
    }
    state->buildMoveTable();
    return !state->hasAnyMove();
}

void LaBelleLucie::setShimmer(bool on) {
    FennimoorCanvas* canvas = getCanvas();
    ConsoleDialog* console = canvas != nullptr ? ConsoleDialog::cast(canvas->getConsoleDialog())
                                               : nullptr;
    if (console != nullptr) {
        console->setReshuffleShimmer(on);
    }
}

void LaBelleLucie::updateShimmer() {
    FennimoorCanvas* canvas = getCanvas();
    LaBelleLucieState* state = getLaBelleLucieState();
    if (canvas != nullptr && state != nullptr && !canvas->isGameLost()) {
        setShimmer(!state->hasAnyMove());
    }
}

bool LaBelleLucie::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    FennimoorCanvas* canvas = getCanvas();
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::LABELLELUCIE;
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state == nullptr) {
        state = new LaBelleLucieState(getUser());
        setRunningState(state);
    }
    state->setRedealSeed(m_redealSeed);
    if (m_deckSeed != 0) {
        state->newDeck(id, m_deckSeed);
    } else {
        state->newDeck(id);
    }
    m_redealing = false;
    state->newDeal();
    saveSameDealState();
    startDealing();
    return true;
}

void LaBelleLucie::redeal() {
    FennimoorCanvas* canvas = getCanvas();
    LaBelleLucieState* state = getLaBelleLucieState();
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    if (canvas == nullptr || state == nullptr) {
        return;
    }
    canvas->setGameInProgress(true);
    int now = canvas->getState();
    if (now == FennimoorCanvas::STATE_REDEAL || now == FennimoorCanvas::STATE_DEALING ||
        !state->redealShuffle()) {
        return;
    }
    canvas->setState(FennimoorCanvas::STATE_REDEAL);
    m_redealing = true;
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->isVisible() && card->pile >= LaBelleLucieState::FIRST_FAN) {
            add(card);
            card->moveTo(m_gatherX, m_gatherY, GatherFrames);
        }
    }
    canvas->notifyIn(REDEAL_DELAY, "Delay shuffle Redeal", 0, nullptr, nullptr);
    canvas->updateUndoButton();
}

void LaBelleLucie::undo() {
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state == nullptr) {
        return;
    }
    state->undoLastMove();
    syncCardSprites();
    setShimmer(false);
}

// ---- Saved games -----------------------------------------------------------------------------

bool LaBelleLucie::loadGame(SolitaireState* state, bool current) {
    return state != nullptr && state->isInstanceOf("LaBelleLucieState") &&
           TableSaves::load(this, state, static_cast<LaBelleLucieState*>(state)->getFormat(),
                            ChallengeLadder::LABELLELUCIE, kGameNameKey, current);
}

bool LaBelleLucie::loadSavedGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (hasState()) {
        m_state->clearUndoList();
    }
    LaBelleLucieState* current = new LaBelleLucieState(getUser());
    if (!loadGame(current, true)) {
        current->release();
        return false;
    }
    current->setRedealSeed(m_redealSeed);
    setRunningState(current);
    LaBelleLucieState* dealt = new LaBelleLucieState(getUser());
    lang::safeRelease(m_sameDealState);
    m_sameDealState = nullptr;
    if (loadGame(dealt, false)) {
        m_sameDealState = dealt;
    } else {
        dealt->release();
    }
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
    }
    return true;
}

bool LaBelleLucie::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    showOwnBoard();
    m_redealing = false;
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        syncCardSprites();
        ConsoleDialog* console = ConsoleDialog::cast(canvas->getConsoleDialog());
        sprite::ButtonSprite* giveUp = console != nullptr ? console->getGiveUpButton() : nullptr;
        if (giveUp != nullptr && giveUp->getState() != kButtonSelected &&
            giveUp->getState() != kButtonSelectedHover) {
            giveUp->setState(sprite::ButtonMixin::NORMAL);
        }
        getLaBelleLucieState()->buildMoveTable();
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

int LaBelleLucie::onNamedEvent(lang::String* eventName) {
    FennimoorCanvas* canvas = getCanvas();
    // Saved before the base gathers the cards; a game without a move stores the empty record.
    if (eventName != nullptr && canvas != nullptr && eventName->equals("bmainmenupopup")) {
        saveGameInProgress();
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
        m_redealing = false;
        if (restoreSameDealState()) {
            if (LaBelleLucieState* state = getLaBelleLucieState()) {
                state->setRedealSeed(m_redealSeed);
            }
            startDealing();
        }
    } else if (eventName->equals("Delay shuffle Redeal")) {
        startDealing();
    } else if (eventName->equals("Delay new deal")) {
        canvas->resetGameOutcome();
        startNewGameAndDeal();
    }
    return handled;
}
