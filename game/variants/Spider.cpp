// Spider's card table: layout, deal order, card placement, saved games, new deal, resume. The
// pointer's work (press, drag, release, drop, stock) is in SpiderInput.cpp.
#include "game/variants/Spider.h"

#include "game/shell/CardPlacement.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/SpiderState.h"

#include <algorithm>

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

const char kOwnBoard[] = "ispiderboard";

// Column steps and the height a column keeps to, by table (two decks, three decks on small
// cards): face-down step, face-up step, height, the face-down step's floor.
const CardPlacement::ColumnFan kTwoDeckSteps = {10, 18, 290, 3, false};
const CardPlacement::ColumnFan kThreeDeckSteps = {8, 16, 310, 4, false};
// The three-deck table's cards sit this far from the pile origin (small cards).
const int kThreeDeckBaseX = 36;
const int kThreeDeckBaseY = 50;
// The completed pile fans right: per card and more per run. Twelve runs of the three-deck game
// would pass the screen's edge at five pixels a card, so that table fans tighter.
const int kCompletedStep = 5;
const int kThreeDeckCompletedStep = 3;
const int kCompletedRunGap = 8;

} // namespace

SpiderState* Spider::getSpiderState() const {
    return static_cast<SpiderState*>(runningState());
}

bool Spider::isThreeDeckGame() const {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && canvas->getCurrentId() == SpiderState::THREE_DECK_ID;
}

// ---- Layout ----------------------------------------------------------------------------------

void Spider::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    layOutTable(nested, PILE_RECT_NAMES, PILE_COUNT,
                {"icardsparkle_foundationcomplete", "fpo_spider"});
    resumeGame();
}

void Spider::placeOf(int pile, int index, int& x, int& y) {
    bool threeDecks = isThreeDeckGame();
    x = 0;
    y = 0;
    if (pile < 0 || pile >= PILE_COUNT) {
        return;
    }
    CardGame::placeOf(pile, index, x, y);
    if (threeDecks) {
        x += kThreeDeckBaseX - getCardWidth() / 2;
        y += kThreeDeckBaseY - getCardHeight() / 2;
    }
    SpiderState* state = getSpiderState();
    if (pile == SpiderState::STOCK) {
        x += threeDecks ? index / 10 : 2 * (index / 10);
    } else if (pile == SpiderState::COMPLETED) {
        int step = threeDecks ? kThreeDeckCompletedStep : kCompletedStep;
        x += step * index + kCompletedRunGap * (index / SpiderState::RUN_LENGTH);
    } else {
        int count = state != nullptr ? state->getPileSize(pile) : index + 1;
        int faceDown = state != nullptr ? std::min(state->countFaceDown(pile), count) : 0;
        y += CardPlacement::columnOffset(threeDecks ? kThreeDeckSteps : kTwoDeckSteps, count,
                                         faceDown, index);
    }
}

void Spider::rebuildCardSprites() {
    if (getSpiderState() != nullptr) {
        showPosition(SpiderState::STOCK, SpiderState::COMPLETED, true);
    }
}

// ---- Deal and new games ------------------------------------------------------------------------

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
    showOwnBoard(kOwnBoard);
    if (!enterDealing()) {
        return;
    }
    buildDealOrder();
    armDeal();
}

bool Spider::newDeal(int first, int second) {
    auto* state = static_cast<SpiderState*>(beginNewDeal(first, second, getDeckGameId()));
    state->m_deck->resetDeck();
    state->deal();
    return dealNewGame();
}

int Spider::getDeckGameId() const {
    return isThreeDeckGame() ? SpiderState::THREE_DECK_ID : ChallengeLadder::SPIDER;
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

// ---- Saved games and resume ----------------------------------------------------------------------

bool Spider::acceptLoadedState(SolitaireState* state, bool) {
    static_cast<SpiderState*>(state)->hasMove();
    return true;
}

SolitaireState* Spider::newGameState() {
    return new SpiderState(getUser());
}

void Spider::showResumedGame() {
    rebuildCardSprites();
    showOwnBoard(kOwnBoard);
}
