// TriPeaks' card table: layout, deal order, card placement, card sprites, saved games, new and
// same deal. The pointer's work and the named events are in TriPeaksInput.cpp.
#include "game/variants/TriPeaks.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "game/variants/CardPlacement.h"
#include "game/variants/TriPeaksState.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <cstring>
#include <string>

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

const char kGameNameKey[] = "IDS_TRIPEAKS_GAMENAME";
// The stock's cards stand out a pixel right and up for every third card below the top.
const int kStockStep = 3;

} // namespace

TriPeaks::TriPeaks() : m_deckSeed(0), m_firstTurnPending(false), m_queuedStockClicks(0) {
    for (PileRect& rect : m_pileRects) {
        rect = PileRect{false, 0, 0, 0, 0};
    }
}

TriPeaks::~TriPeaks() = default;

bool TriPeaks::isInstanceOf(const char* className) const {
    return std::strcmp(className, "TriPeaks") == 0 || CardGame::isInstanceOf(className);
}

TriPeaksState* TriPeaks::getTriPeaksState() const {
    return m_state != nullptr && m_state->isInstanceOf("TriPeaksState")
               ? static_cast<TriPeaksState*>(m_state)
               : nullptr;
}

// ---- Layout ----------------------------------------------------------------------------------

void TriPeaks::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    readLayoutNumbers(nested, LayoutNumberCount);
    for (int pile = 0; pile < RECT_COUNT; ++pile) {
        sprite::SpriteBase* rect = getSprite(PILE_RECT_NAMES[pile]);
        if (rect == nullptr) {
            OutputDebugStringA(
                (std::string("TriPeaks: no pile rectangle \"") + PILE_RECT_NAMES[pile] + "\"\n")
                    .c_str());
            continue;
        }
        m_pileRects[pile] =
            PileRect{true, rect->getX(), rect->getY(), rect->getWidth(), rect->getHeight()};
    }
    for (const char* hidden : {"fpo_tripeaks", "icardsparkle_foundationcomplete"}) {
        sprite::SpriteBase* sprite = getSprite(hidden);
        if (sprite != nullptr) {
            sprite->setVisible(false);
        }
    }
    sprite::SpriteBase* highlight = getSprite("cardselecthighlight");
    if (highlight != nullptr) {
        highlight->setVisible(false);
        setSelectionHighlight(highlight);
    }
    resumeGame();
}

bool TriPeaks::getPileRect(int pile, int& left, int& top, int& width, int& height) const {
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

void TriPeaks::placeOf(int pile, int index, int& x, int& y) {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    getPileRect(pile, left, top, width, height);
    x = left - PILE_ORIGIN_DX + getCardWidth() / 2;
    y = top - PILE_ORIGIN_DY + getCardHeight() / 2;
    if (pile == TriPeaksState::STOCK) {
        x += index / kStockStep;
        y -= index / kStockStep;
    }
}

void TriPeaks::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

// ---- Card sprites ----------------------------------------------------------------------------

std::vector<int> TriPeaks::spriteCards() const {
    std::vector<int> cards(getCardSpriteCount(), -1);
    TriPeaksState* state = getTriPeaksState();
    for (int i = 0; state != nullptr && i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->pile >= TriPeaksState::STOCK && card->pile <= TriPeaksState::LAST_PLACE &&
            card->index >= 0 && card->index < state->getPileSize(card->pile)) {
            cards[i] = state->getCard(card->pile, card->index);
        }
    }
    return cards;
}

void TriPeaks::followPosition(const std::vector<int>& before, bool animate) {
    TriPeaksState* state = getTriPeaksState();
    if (state == nullptr) {
        return;
    }
    std::vector<bool> used(getCardSpriteCount(), false);
    std::vector<sprite::RotateCardSprite*> moved;
    for (int pile = TriPeaksState::STOCK; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        for (int index = 0; index < state->getPileSize(pile); ++index) {
            int value = state->getCard(pile, index);
            int found = -1;
            for (int i = 0; i < getCardSpriteCount() && found < 0; ++i) {
                if (!used[i] && before[i] == value) {
                    found = i;
                }
            }
            // A card no sprite shows yet takes a free sprite.
            for (int i = 0; i < getCardSpriteCount() && found < 0; ++i) {
                if (!used[i] && before[i] == -1) {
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
            card->setShadow(0, 0, 0, 0);
            int shown = state->getShownValue(pile, index);
            if (shown < 0 && !isCardShowingBack(card)) {
                showCard(found, -1, false);
            } else if (shown >= 0 && isCardShowingBack(card)) {
                showCard(found, shown, true);
            } else if (shown >= 0 &&
                       (card->getRow() != shown / 13 || card->getColumn() != shown % 13 + 1)) {
                // A sprite that takes over another card shows that card's face at once.
                showCard(found, shown, false);
            }
            // Piles stacked in pile order, so each row of the peaks lies over the row above;
            // the cards that change place fly over the rest.
            add(card);
            if (animate || card->getMoveFrames() == 0) {
                placeCardSprite(card, animate);
            }
            card->setVisible(true);
            if (changedPlace) {
                moved.push_back(card);
            }
        }
    }
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        if (!used[i]) {
            sprite::RotateCardSprite* card = getCardSprite(i);
            card->pile = -1;
            card->index = -1;
            card->setLocation(1000, 1000);
            card->setVisible(false);
        }
    }
    for (sprite::RotateCardSprite* card : moved) {
        add(card);
    }
}

void TriPeaks::rebuildCardSprites() {
    followPosition(spriteCards(), false);
}

// ---- Per-frame work, deal, new and same deal --------------------------------------------------

bool TriPeaks::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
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

void TriPeaks::showSlots() {
    sprite::SpriteBase* slots = getSprite("itripeaksslots");
    FennimoorCanvas* canvas = getCanvas();
    if (slots != nullptr && canvas != nullptr) {
        // The challenges get the same picture from the canvas, under the table.
        slots->setVisible(*FennimoorCanvas::boardPictureName(canvas->getCurrentId()) == 0);
    }
}

void TriPeaks::startDealing() {
    if (!enterDealing()) {
        return;
    }
    showSlots();
    m_firstTurnPending = false;
    m_queuedStockClicks = 0;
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
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr && state->getPileSize(TriPeaksState::DISCARD) == 0) {
        m_firstTurnPending = true;
        canvas->notifyIn(FIRST_TURN_DELAY, "Turn over one card from deck to discard stack", 0,
                         nullptr, nullptr);
    }
}

bool TriPeaks::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    FennimoorCanvas* canvas = getCanvas();
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::TRIPEAKS;
    TriPeaksState* state = getTriPeaksState();
    if (state == nullptr) {
        state = new TriPeaksState(getUser());
        setRunningState(state);
    }
    if (m_deckSeed != 0) {
        state->newDeck(id, m_deckSeed);
    } else {
        state->newDeck(id);
    }
    state->m_deck->resetDeck();
    state->deal();
    saveSameDealState();
    startDealing();
    return true;
}

void TriPeaks::sameDeal() {
    if (restoreSameDealState()) {
        startDealing();
    }
}

void TriPeaks::undo() {
    TriPeaksState* state = getTriPeaksState();
    if (state == nullptr) {
        return;
    }
    state->m_changed = true;
    std::vector<int> before = spriteCards();
    state->undoLast();
    followPosition(before, false);
    state->updateFaceDown();
    rebuildCardSprites();
    // The table stays in its state, so nothing else tells the button what is left to undo.
    if (getCanvas() != nullptr) {
        getCanvas()->updateUndoButton();
    }
}

// ---- Saved games -----------------------------------------------------------------------------

bool TriPeaks::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    if (profile == nullptr || state == nullptr || !state->isInstanceOf("TriPeaksState")) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(kGameNameKey))) {
        return false;
    }
    TriPeaksState* peaks = static_cast<TriPeaksState*>(state);
    SavedGameRecord::CommonBlock common;
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::TRIPEAKS;
    if (!SavedGameStore::loadGame(profile, peaks, peaks->getFormat(), ChallengeLadder::TRIPEAKS, id,
                                  current, &common)) {
        return false;
    }
    // The shared reader checks piles and counts; the moves themselves are TriPeaks' own.
    if (!peaks->hasValidUndoList()) {
        SavedGameRecord::refusal(
            SavedGameStore::valueName(ChallengeLadder::TRIPEAKS, current).getBytes(),
            "an undo record no TriPeaks move makes");
        return false;
    }
    peaks->forgetOpeningTurn();
    if (current) {
        applyCommonState(common);
    }
    peaks->buildMoveTable();
    return true;
}

SolitaireState* TriPeaks::newGameState() {
    return new TriPeaksState(getUser());
}

bool TriPeaks::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        showSlots();
        m_firstTurnPending = false;
        m_queuedStockClicks = 0;
        TriPeaksState* state = getTriPeaksState();
        state->updateFaceDown();
        rebuildCardSprites();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}
