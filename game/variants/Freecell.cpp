// Freecell's card table: layout, the board, deal order, card placement, new and same deal,
// resume. The pointer's work (press, drag, drop, autoplay) is in FreecellInput.cpp.
#include "game/variants/Freecell.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/FreecellState.h"
#include "sprite/AnimateSprite.h"
#include "sprite/RotateCardSprite.h"

#include <cstring>

// Sets up Freecell's table and keeps its sprites in step with the FreecellState position. Loading
// lays out the piles and then resumes a game; a new or repeated deal prepares the position first
// and then starts the dealing. Undo and resume do not replay single moves but rebuild the sprites
// from the whole position. On each tick of a visible table, the choice between this table's own
// board and the canvas's board is checked again.
lang::StartupGlobal<Freecell::FreecellClass> Freecell::classObject;

lang::Object* Freecell::FreecellClass::newInstance() {
    return new Freecell();
}

void placeFreecellGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Freecell::classObject>(lang::StartupRun::GameUnits,
                                                         lang::startup::FreecellClass, "Freecell"));
}

// The place in this list is the pile number: four free cells, four foundations, then eight
// columns. Changing the order would move a pile's cards to another pile's rectangle.
const char* const Freecell::PILE_RECT_NAMES[PILE_COUNT] = {
    "ifreecellonerect",      "ifreecelltworect",        "ifreecellthreerect",
    "ifreecellfourrect",     "iclubsfoundationrect",    "ispadesfoundationrect",
    "iheartsfoundationrect", "idiamondsfoundationrect", "itableauonerect",
    "itableautworect",       "itableauthreerect",       "itableaufourrect",
    "itableaufiverect",      "itableausixrect",         "itableausevenrect",
    "itableaueightrect",
};

// The cast relies on newGameState creating a FreecellState for this table. Callers test for null
// where no game may be running.
FreecellState* Freecell::getFreecellState() const {
    return static_cast<FreecellState*>(runningState());
}

// ---- Layout ----------------------------------------------------------------------------------

void Freecell::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    layOutTable(nested, PILE_RECT_NAMES, PILE_COUNT,
                {"icardsparkle_foundationcomplete", "fpo_freecell"});
    // Resuming comes last because the cards it shows need the pile places set just above.
    resumeGame();
}

void Freecell::placeOf(int pile, int index, int& x, int& y) {
    CardGame::placeOf(pile, index, x, y);
    if (pile < FreecellState::FIRST_COLUMN) {
        // Cells and foundations step one pixel right and up every three cards, so the thirteenth
        // card, index 12, lies 4 pixels off the first.
        x += index / 3;
        y -= index / 3;
        return;
    }
    FreecellState* state = getFreecellState();
    int count = state != nullptr ? state->getPileSize(pile) : index + 1;
    int step = COLUMN_STEP;
    // A column too long for its height is squeezed. The division rounds down, so count times step
    // never exceeds the height, and an empty column never gets here to divide by zero. Since the
    // step depends on the count, a change of size moves the other cards of a squeezed column too.
    if (count * step > COLUMN_HEIGHT) {
        step = COLUMN_HEIGHT / count;
    }
    y += index * step;
}

void Freecell::placeAllCardSprites() {
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        // Held cards belong to the pointer and would jump out of the hand if placed here; a
        // negative pile means the sprite lies on no pile.
        if (card != nullptr && card->pile >= 0 && !isHeld(card)) {
            placeCardSprite(card, true);
        }
    }
}

void Freecell::rebuildCardSprites() {
    if (getFreecellState() != nullptr) {
        showPosition(0, PILE_COUNT - 1, false);
    }
}

// ---- Per-frame work, deal and moves ------------------------------------------------------------

bool Freecell::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (isVisible()) {
        // Done before the base class's tick, so a board change is in place when that runs.
        showOwnBoard();
    }
    return CardGame::tick(frame, outBounds, region);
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
    // The own board shows in two cases: the challenge has its own layout, or the canvas has no
    // picture name for this game. Otherwise it is hidden and the canvas's board stands. Visibility
    // is set only when it differs, so an unchanged table causes no calls on each tick.
    bool show = ownLayout || FennimoorCanvas::boardPictureName(id)[0] == '\0';
    if (own->isVisible() != show) {
        own->setVisible(show);
    }
}

void Freecell::buildDealOrder() {
    // The rows are the outer loop, so the cards are dealt across the columns and not down one
    // column at a time.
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
        // The answer is dropped; the call is made only for the work the search does on the state.
        state->hasMove();
    }
}

bool Freecell::newDeal(int first, int second) {
    // The position is dealt before dealNewGame is called, so the table starts from finished piles.
    static_cast<FreecellState*>(beginNewDeal(first, second, getDeckGameId()))->deal();
    return dealNewGame();
}

int Freecell::getDeckGameId() const {
    return FreecellState::DECK_GAME_ID;
}

void Freecell::sameDeal() {
    if (restoreSameDealState()) {
        FreecellState* state = getFreecellState();
        if (state != nullptr) {
            // The cell range is set before the movable counts are worked out, and both are done
            // before the dealing starts. Nothing happens when there is no deal to restore.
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
    // The sprites are shown from the position after the undo, so this works alike for any kind of
    // move. The search for moves then runs on the restored position, and the button is updated
    // last, when the undo list has already changed.
    rebuildCardSprites();
    state->hasMove();
    if (FennimoorCanvas* canvas = getCanvas()) {
        canvas->updateUndoButton();
    }
}

// ---- Resume ----------------------------------------------------------------------------------

SolitaireState* Freecell::newGameState() {
    return new FreecellState(getUser());
}

void Freecell::showResumedGame() {
    FreecellState* state = getFreecellState();
    // The cell range is set first, so that the search for moves at the end runs with this game's
    // cells. A game must be running when this is called.
    state->setFreeCellRange();
    rebuildCardSprites();
    state->hasMove();
}
