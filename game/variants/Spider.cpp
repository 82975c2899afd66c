// Spider's card table: layout, deal order, card placement, sprites following the position, saved
// games, named events, new and same deal. The pointer's work (press, drag, release, drop, stock)
// is in SpiderInput.cpp.
#include "game/variants/Spider.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SavedGameStore.h"
#include "game/variants/CardPlacement.h"
#include "game/variants/SpiderState.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

lang::StartupGlobal<Spider::SpiderClass> Spider::classObject;

lang::Object* Spider::SpiderClass::newInstance() {
    return new Spider();
}

void placeSpiderGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Spider::classObject>(lang::StartupRun::GameUnits,
                                                       lang::startup::SpiderClass, "Spider"));
}

const char* const Spider::PILE_RECT_NAMES[PILE_COUNT] = {
    "istockpilerect",    "itableauonerect",  "itableautworect", "itableauthreerect",
    "itableaufourrect",  "itableaufiverect", "itableausixrect", "itableausevenrect",
    "itableaueightrect", "itableauninerect", "itableautenrect", "icompleterect",
};

namespace {

const char kGameNameKey[] = "IDS_SPIDER_GAMENAME";
const char kOwnBoard[] = "ispiderboard";

// Column steps and the height a column keeps to, by table (two decks, three decks on small
// cards): face-down step, face-up step, height, the face-down step's floor.
struct ColumnSteps {
    int down;
    int up;
    int height;
    int downFloor;
};
const ColumnSteps kTwoDeckSteps = {10, 18, 290, 3};
const ColumnSteps kThreeDeckSteps = {8, 16, 310, 4};
// The three-deck table's cards sit this far from the pile origin (small cards).
const int kThreeDeckBaseX = 36;
const int kThreeDeckBaseY = 50;
// The completed pile fans right: per card and more per run. Twelve runs of the three-deck game
// would pass the screen's edge at five pixels a card, so that table fans tighter.
const int kCompletedStep = 5;
const int kThreeDeckCompletedStep = 3;
const int kCompletedRunGap = 8;

} // namespace

Spider::Spider() : m_sourcePile(-1), m_sourceIndex(-1), m_deckSeed(0), m_pressCount(0) {
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        m_pileRects[pile] = PileRect{false, 0, 0, 0, 0};
        m_pileOriginX[pile] = -1;
        m_pileOriginY[pile] = -1;
    }
}

Spider::~Spider() = default;

bool Spider::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Spider") == 0 || CardGame::isInstanceOf(className);
}

SpiderState* Spider::getSpiderState() const {
    return m_state != nullptr && m_state->isInstanceOf("SpiderState")
               ? static_cast<SpiderState*>(m_state)
               : nullptr;
}

bool Spider::isThreeDeckGame() const {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && canvas->getCurrentId() == SpiderState::THREE_DECK_ID;
}

// ---- Layout ----------------------------------------------------------------------------------

void Spider::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    for (const char* hidden : {"icardsparkle_foundationcomplete", "fpo_spider"}) {
        sprite::SpriteBase* sprite = getSprite(hidden);
        if (sprite != nullptr) {
            sprite->setVisible(false);
        }
    }
    readLayoutNumbers(nested, LayoutNumberCount);
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        sprite::SpriteBase* rect = getSprite(PILE_RECT_NAMES[pile]);
        if (rect == nullptr) {
            OutputDebugStringA(
                (std::string("Spider: no pile rectangle \"") + PILE_RECT_NAMES[pile] + "\"\n")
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

void Spider::showOwnBoard() {
    sprite::SpriteBase* board = getSprite(kOwnBoard);
    FennimoorCanvas* canvas = getCanvas();
    if (board != nullptr && canvas != nullptr) {
        board->setVisible(FennimoorCanvas::boardPictureName(canvas->getCurrentId())[0] == '\0');
    }
}

bool Spider::getPileRect(int pile, int& left, int& top, int& width, int& height) const {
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

void Spider::placeOf(int pile, int index, int& x, int& y) {
    bool threeDecks = isThreeDeckGame();
    x = 0;
    y = 0;
    if (pile < 0 || pile >= PILE_COUNT) {
        return;
    }
    x = m_pileOriginX[pile] + (threeDecks ? kThreeDeckBaseX : getCardWidth() / 2);
    y = m_pileOriginY[pile] + (threeDecks ? kThreeDeckBaseY : getCardHeight() / 2);
    SpiderState* state = getSpiderState();
    if (pile == SpiderState::STOCK) {
        x += threeDecks ? index / 10 : 2 * (index / 10);
    } else if (pile == SpiderState::COMPLETED) {
        int step = threeDecks ? kThreeDeckCompletedStep : kCompletedStep;
        x += step * index + kCompletedRunGap * (index / SpiderState::RUN_LENGTH);
    } else {
        const ColumnSteps& steps = threeDecks ? kThreeDeckSteps : kTwoDeckSteps;
        int count = state != nullptr ? state->getPileSize(pile) : index + 1;
        int faceDown = state != nullptr ? std::min(state->countFaceDown(pile), count) : 0;
        int down = steps.down;
        int up = steps.up;
        if (count * up > steps.height) {
            while (faceDown * down + (count - faceDown) * up > steps.height && up > 1) {
                if (down > steps.downFloor) {
                    --down;
                } else {
                    --up;
                }
            }
        }
        y += index < faceDown ? down * index : down * faceDown + (index - faceDown) * up;
    }
}

void Spider::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

void Spider::rebuildCardSprites() {
    SpiderState* state = getSpiderState();
    if (state == nullptr) {
        return;
    }
    int next = 0;
    for (int pile = SpiderState::STOCK; pile <= SpiderState::COMPLETED; ++pile) {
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
}

std::vector<int> Spider::spriteCards() const {
    std::vector<int> cards(getCardSpriteCount(), -1);
    SpiderState* state = getSpiderState();
    for (int i = 0; state != nullptr && i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->pile >= 0 && card->pile < PILE_COUNT && card->index >= 0 &&
            card->index < state->getPileSize(card->pile)) {
            cards[i] = state->getCard(card->pile, card->index);
        }
    }
    return cards;
}

void Spider::followPosition(const std::vector<int>& before, bool animate) {
    SpiderState* state = getSpiderState();
    if (state == nullptr) {
        return;
    }
    int sprites = getCardSpriteCount();
    std::vector<bool> used(sprites, false);
    std::vector<int> slotSprite;
    std::vector<std::pair<int, int>> slots;
    for (int pile = SpiderState::STOCK; pile <= SpiderState::COMPLETED; ++pile) {
        for (int index = 0; index < state->getPileSize(pile); ++index) {
            slots.push_back({pile, index});
            slotSprite.push_back(-1);
        }
    }
    // A sprite whose card still lies where it lay stays; with two or three decks a card of the
    // same value elsewhere must not take its place.
    for (size_t s = 0; s < slots.size(); ++s) {
        int value = state->getCard(slots[s].first, slots[s].second);
        for (int i = 0; i < sprites; ++i) {
            sprite::RotateCardSprite* card = getCardSprite(i);
            if (!used[i] && card->pile == slots[s].first && card->index == slots[s].second &&
                before[i] == value && !isHeld(card)) {
                used[i] = true;
                slotSprite[s] = i;
                break;
            }
        }
    }
    for (size_t s = 0; s < slots.size(); ++s) {
        if (slotSprite[s] >= 0) {
            continue;
        }
        int value = state->getCard(slots[s].first, slots[s].second);
        for (int i = 0; i < sprites; ++i) {
            if (!used[i] && before[i] == value && !isHeld(getCardSprite(i))) {
                used[i] = true;
                slotSprite[s] = i;
                break;
            }
        }
    }
    std::vector<sprite::RotateCardSprite*> moved;
    for (size_t s = 0; s < slots.size(); ++s) {
        int found = slotSprite[s];
        if (found < 0) {
            continue;
        }
        int pile = slots[s].first;
        int index = slots[s].second;
        sprite::RotateCardSprite* card = getCardSprite(found);
        bool changedPlace = card->pile != pile || card->index != index;
        card->pile = pile;
        card->index = index;
        card->setShadow(0, 0, 0, 0);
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
    for (sprite::RotateCardSprite* card : moved) {
        add(card);
    }
}

// ---- Per-frame work, deal and new games --------------------------------------------------------

bool Spider::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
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

void Spider::buildDealOrder() {
    SpiderState* state = getSpiderState();
    bool threeDecks = state != nullptr ? state->isThreeDecks() : isThreeDeckGame();
    int entries = threeDecks ? 64 : 54;
    int rows = threeDecks ? 7 : 6;
    int added = 0;
    for (int row = 0; row < rows; ++row) {
        for (int pile = SpiderState::FIRST_COLUMN; pile <= SpiderState::LAST_COLUMN; ++pile) {
            if (added < entries) {
                addDealEntry(pile, row);
                ++added;
            }
        }
    }
    setDealInterval(DEAL_INTERVAL);
}

void Spider::startDealing() {
    if (!enterDealing()) {
        return;
    }
    buildDealOrder();
    armDeal();
}

bool Spider::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    FennimoorCanvas* canvas = getCanvas();
    int id = canvas != nullptr ? canvas->getCurrentId() : 9;
    int deckId = id == SpiderState::THREE_DECK_ID ? id : 9;
    SpiderState* state = getSpiderState();
    if (state == nullptr) {
        state = new SpiderState(getUser());
        setRunningState(state);
    }
    if (m_deckSeed != 0) {
        state->newDeck(deckId, m_deckSeed);
    } else {
        state->newDeck(deckId);
    }
    state->m_deck->resetDeck();
    state->deal();
    showOwnBoard();
    saveSameDealState();
    startDealing();
    return true;
}

void Spider::sameDeal() {
    if (restoreSameDealState()) {
        showOwnBoard();
        startDealing();
    }
}

void Spider::undo() {
    SpiderState* state = getSpiderState();
    if (state == nullptr) {
        return;
    }
    state->m_changed = true;
    std::vector<int> before = spriteCards();
    state->undoLast();
    followPosition(before, true);
    if (FennimoorCanvas* canvas = getCanvas()) {
        canvas->updateUndoButton();
    }
}

// ---- Saved games -----------------------------------------------------------------------------

bool Spider::loadGame(SolitaireState* state, bool current) {
    FennimoorCanvas* canvas = getCanvas();
    sprite::User* profile = canvas != nullptr ? canvas->getProfileStore() : getUser();
    if (profile == nullptr || state == nullptr || !state->isInstanceOf("SpiderState")) {
        return false;
    }
    // A plain game takes back only its own record.
    if (canvas != nullptr && canvas->getChallengeMode() != 1 &&
        !canvas->getGameKey().equals(loadText(kGameNameKey))) {
        return false;
    }
    SpiderState* spider = static_cast<SpiderState*>(state);
    SavedGameRecord::CommonBlock common;
    // The deck follows the running id, whatever the titles say.
    int id = canvas != nullptr ? canvas->getCurrentId() : 9;
    if (!SavedGameStore::loadGame(profile, spider, spider->getFormat(), ChallengeLadder::SPIDER,
                                  id == SpiderState::THREE_DECK_ID ? id : 9, current, &common)) {
        return false;
    }
    if (current) {
        applyCommonState(common);
    }
    spider->hasMove();
    return true;
}

SolitaireState* Spider::newGameState() {
    return new SpiderState(getUser());
}

bool Spider::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        rebuildCardSprites();
        showOwnBoard();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

int Spider::onNamedEvent(lang::String* eventName) {
    FennimoorCanvas* canvas = getCanvas();
    // Leaving for the menu stores the game (the empty record when no move was made).
    if (eventName != nullptr && canvas != nullptr && eventName->equals("bmainmenupopup")) {
        saveGameInProgress();
    }
    int handled = CardGame::onNamedEvent(eventName);
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    if (eventName->equalsIgnoreCase("Delay check for engame again")) {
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
