// Addiction's card table: the cells and their highlights, the deal that ends with the aces
// leaving, the one-click move, the reshuffle, undo, saved games and named events.
#include "game/variants/Addiction.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/AddictionState.h"
#include "platform/kernel/kernel.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

#include <vector>

// Runs a card table where each cell holds at most one card and a single click moves a card to a
// target the state picks. The state decides what is moveable, in place or removed; this class
// turns its answers into sprites, highlights and delayed events. A deal goes through startDealing,
// which queues the cells, and then buildMoveTable, which sends the aces off and lights the
// moveable cards. A reshuffle takes the same path with m_redealing set, so that cards already in
// place stay where they are.
lang::StartupGlobal<Addiction::AddictionClass> Addiction::classObject;

lang::Object* Addiction::AddictionClass::newInstance() {
    return new Addiction();
}

void placeAddictionGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Addiction::classObject>(
        lang::StartupRun::GameUnits, lang::startup::AddictionClass, "Addiction"));
}

namespace {

const char kOwnBoard[] = "iaddictionboard";
const char kHighlightPrototype[] = "moveablecardhighlightpurple";
const int kHighlightDelay = 5;

// Spells 1 to 13 for the layout's rectangle names; any other number gives the text "null", so the
// result can always be joined to a string.
const char* word(int n) {
    static const char* const words[] = {"one", "two",   "three",  "four",   "five",
                                        "six", "seven", "eight",  "nine",   "ten",
                                        "eleven", "twelve", "thirteen"};
    return n >= 1 && n <= 13 ? words[n - 1] : "null";
}

} // namespace

// The highlight slots must start as null: childrenLoaded fills only null slots, and the destructor
// releases whatever the slots hold.
Addiction::Addiction() : m_redealSeed(0), m_redealing(false), m_acesPending(false) {
    setPileOrigin(CELL_ORIGIN_DX, CELL_ORIGIN_DY);
    for (sprite::SpriteBase*& highlight : m_highlights) {
        highlight = nullptr;
    }
}

Addiction::~Addiction() {
    for (sprite::SpriteBase*& highlight : m_highlights) {
        lang::safeRelease(highlight);
    }
}

// Row and column count from 1, so row 2, column 3 gives "itableautwothreerect".
std::string Addiction::cellRectName(int row, int column) {
    return std::string("itableau") + word(row) + word(column) + "rect";
}

AddictionState* Addiction::getAddictionState() const {
    return static_cast<AddictionState*>(runningState());
}

// The seed is kept here as well as in the running state, because newDeal, sameDeal and
// acceptLoadedState hand it on to the state they bring in.
void Addiction::setRedealSeed(int seed) {
    m_redealSeed = seed;
    if (AddictionState* state = getAddictionState()) {
        state->setRedealSeed(seed);
    }
}

// ---- Layout ----------------------------------------------------------------------------------

void Addiction::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    std::vector<std::string> names;
    // Cells are numbered row by row from 0, while the names count from 1: cell 0 becomes
    // "itableauoneonerect", and cell COLUMNS starts the second row.
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        names.push_back(cellRectName(cell / AddictionState::COLUMNS + 1,
                                     cell % AddictionState::COLUMNS + 1));
    }
    // The pointers are taken only once names is complete: a later push_back could move the strings
    // and leave earlier pointers dangling. Both vectors must outlive the layOutTable call.
    std::vector<const char*> cellNames;
    for (const std::string& name : names) {
        cellNames.push_back(name.c_str());
    }
    layOutTable(nested, cellNames.data(), CELL_COUNT,
                {"icardsparkle_foundationcomplete", "icardsparkle2_foundationcomplete",
                 "fpo_addiction", kHighlightPrototype});
    sprite::SpriteBase* prototype = getSprite(kHighlightPrototype);
    for (int cell = 0; cell < CELL_COUNT && prototype != nullptr; ++cell) {
        int left = 0;
        int top = 0;
        // A cell without a rectangle gets no highlight, and a slot already filled is left alone,
        // so a second load does not clone over it. Code that uses the slots therefore checks for
        // null.
        if (getPileRect(cell, left, top) && m_highlights[cell] == nullptr) {
            sprite::SpriteBase* highlight = prototype->clone();
            highlight->setLocation(left, top);
            highlight->setVisible(false);
            add(highlight);
            m_highlights[cell] = highlight;
        }
    }
    // Resuming comes last because it draws the position, which needs the cell places and the
    // highlights made above.
    resumeGame();
}

sprite::SpriteBase* Addiction::getCellHighlight(int cell) const {
    return cell >= 0 && cell < CELL_COUNT ? m_highlights[cell] : nullptr;
}

// Rebuilds the sprites from the state, with no animation. Sprites are not tied to cells: they are
// handed out in cell order to the filled cells, so with cells 0 and 2 filled and 1 empty, sprites
// 0 and 1 show them. Those left over become the removed aces or are hidden.
void Addiction::syncCardSprites() {
    AddictionState* state = getAddictionState();
    if (state == nullptr) {
        return;
    }
    int next = 0;
    for (int cell = 0; cell < CELL_COUNT && next < getCardSpriteCount(); ++cell) {
        if (state->isEmpty(cell)) {
            continue;
        }
        sprite::RotateCardSprite* card = getCardSprite(next);
        card->pile = cell;
        card->index = 0;
        card->setShadow(0, 0, 0, 0);
        showCard(next, state->cardAt(cell), false);
        placeCardSprite(card, false);
        ++next;
    }
    // The aces are off the board for good: they stay in sight where they went at the deal,
    // stacked in the order they left, so the top one keeps its suit. A resumed game does not
    // know that order and stacks them by suit.
    const std::vector<int>& left = state->getRemovedAces();
    int ace = 0;
    for (; next < getCardSpriteCount(); ++next) {
        sprite::RotateCardSprite* card = getCardSprite(next);
        // Pile -1 marks a sprite as off the board; mousePressed passes over it, so a click cannot
        // move a removed ace.
        card->pile = -1;
        card->index = -1;
        card->setShadow(0, 0, 0, 0);
        card->rotate(-card->getRotation());
        card->setLocation(m_gatherX, m_gatherY);
        if (ace < 4) {
            // Without a full list of four the aces come from their card values, 13 apart: 0, 13,
            // 26 and 39.
            showCard(next, left.size() == 4 ? left[ace] : ace * 13, false);
            ++ace;
        } else {
            card->setVisible(false);
        }
    }
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
}

// ---- Highlights ------------------------------------------------------------------------------

void Addiction::hideHighlights() {
    for (sprite::SpriteBase* highlight : m_highlights) {
        if (highlight != nullptr) {
            highlight->setVisible(false);
        }
    }
}

// Asks the state for a fresh list of moveable cells before lighting them, as the old list may
// belong to an earlier position. When the list comes out empty, the state's end test is run.
void Addiction::showMoveableHighlights() {
    FennimoorCanvas* canvas = getCanvas();
    AddictionState* state = getAddictionState();
    if (state == nullptr || (canvas != nullptr && canvas->getCurrentId() == NO_HINTS_ID)) {
        return;
    }
    hideHighlights();
    state->findMoveableCards();
    for (int cell : state->getMoveableCells()) {
        if (m_highlights[cell] != nullptr) {
            m_highlights[cell]->setVisible(true);
            add(m_highlights[cell]);
        }
        // The list names cells without their targets, so the same cell is traced as both ends.
        state->traceMove(cell, cell);
    }
    if (state->getMoveableCells().empty()) {
        state->checkEndGame();
    }
}

// ---- The deal ---------------------------------------------------------------------------------

void Addiction::keepInPlaceSpritesLast() {
    AddictionState* state = getAddictionState();
    std::vector<sprite::RotateCardSprite*> dealt;
    std::vector<sprite::RotateCardSprite*> kept;
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        bool stays = m_redealing && state != nullptr && card->isVisible() && card->pile >= 0 &&
                     state->isInPlace(card->pile);
        if (!stays) {
            card->pile = -1;
            card->index = -1;
        }
        (stays ? kept : dealt).push_back(card);
    }
    dealt.insert(dealt.end(), kept.begin(), kept.end());
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        m_cardSprites.set(i, dealt[i]);
    }
}

// Queues one deal entry for each filled cell, leaving out the cells in place during a reshuffle.
// m_redealing is read both by keepInPlaceSpritesLast and by the loop, so it may be cleared only
// after them.
void Addiction::startDealing() {
    AddictionState* state = getAddictionState();
    if (state == nullptr || !enterDealing()) {
        return;
    }
    hideHighlights();
    keepInPlaceSpritesLast();
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        if (!state->isEmpty(cell) && !(m_redealing && state->isInPlace(cell))) {
            addDealEntry(cell, 0);
        }
    }
    setDealInterval(DEAL_INTERVAL);
    m_redealing = false;
    m_acesPending = true;
    armDeal();
}

// m_acesPending makes this act once for each deal: startDealing sets it, and the first call here
// clears it, so later calls do nothing until the next deal.
void Addiction::buildMoveTable() {
    if (m_acesPending) {
        OutputDebugStringA("Got to end of getNextDealToPosition\n");
        m_acesPending = false;
        showAcesLeaving();
        showMoveableHighlights();
    }
}

// Pairs the removed aces with the cells they left, by position in the two lists, and gives each
// pair a sprite that has no pile. The sprite is first set on the old cell and then flies to the
// gather position. It stops when sprites or either list run out.
void Addiction::showAcesLeaving() {
    AddictionState* state = getAddictionState();
    if (state == nullptr) {
        return;
    }
    const std::vector<int>& cells = state->getRemovedAceCells();
    const std::vector<int>& aces = state->getRemovedAces();
    size_t shown = 0;
    for (int i = 0; i < getCardSpriteCount() && shown < aces.size() && shown < cells.size(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->pile >= 0) {
            continue;
        }
        showCard(i, aces[shown], false);
        int x = 0;
        int y = 0;
        placeOf(cells[shown], x, y);
        card->rotate(-card->getRotation());
        card->setLocation(x, y);
        card->setVisible(true);
        add(card);
        card->moveTo(m_gatherX, m_gatherY, ACE_FRAMES);
        ++shown;
    }
}

// Reports true only while the canvas is in the playing state, so a position without moves does not
// count during a deal or a gathering.
bool Addiction::isOutOfMoves() {
    FennimoorCanvas* canvas = getCanvas();
    AddictionState* state = getAddictionState();
    return canvas != nullptr && state != nullptr &&
           canvas->getState() == FennimoorCanvas::STATE_PLAYING && !state->hasMove();
}

void Addiction::startNewGame() {
    if (AddictionState* state = getAddictionState()) {
        state->clearInPlace();
    }
    CardGame::startNewGame();
}

bool Addiction::newDeal(int first, int second) {
    auto* state = static_cast<AddictionState*>(beginNewDeal(first, second, getDeckGameId()));
    // The seed goes in before the state deals, since beginNewDeal may hand over a state that has
    // not been given it.
    state->setRedealSeed(m_redealSeed);
    m_redealing = false;
    state->newDeal();
    return dealNewGame();
}

void Addiction::gatherCards(bool clearHeld) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        // Leaving the playing state also makes onNamedEvent ignore a highlight refresh still on
        // its way, so the highlights hidden below are not lit again.
        canvas->setState(FennimoorCanvas::STATE_GATHERING);
    }
    hideHighlights();
    CardGame::gatherCards(clearHeld);
}

void Addiction::redeal() {
    hideHighlights();
    if (!beginRedeal()) {
        return;
    }
    AddictionState* state = getAddictionState();
    // Set only once beginRedeal has agreed; startDealing reads it later, when "Delay shuffle
    // Redeal" arrives, to leave the cards in place untouched.
    m_redealing = true;
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        // The whole position counts: a column of cells may share the gather position's x.
        bool gathered = card->getX() == m_gatherX && card->getY() == m_gatherY;
        if (card->isVisible() && !gathered && card->pile >= 0 && !state->isInPlace(card->pile)) {
            add(card);
            card->moveTo(m_gatherX, m_gatherY, REDEAL_GATHER_FRAMES);
        }
    }
    awaitRedeal(REDEAL_DELAY);
}

// The sprites are set from the restored position before the highlights are worked out, and the
// reshuffle shimmer is turned off.
void Addiction::undo() {
    AddictionState* state = getAddictionState();
    if (state == nullptr) {
        return;
    }
    state->undoLastMove();
    syncCardSprites();
    showMoveableHighlights();
    setReshuffleShimmer(false);
}

// ---- The press -------------------------------------------------------------------------------

int Addiction::mousePressed(window::Event* event) {
    FennimoorCanvas* canvas = getCanvas();
    AddictionState* state = getAddictionState();
    if (!isVisible() || canvas == nullptr || state == nullptr) {
        return NOT_HANDLED;
    }
    if (canvas->getState() == FennimoorCanvas::STATE_PLAYING) {
        if (isOverPopUpMenu(event)) {
            return CardGame::mousePressed(event);
        }
        // One click moves the topmost card under the pointer to its first target.
        for (int i = getChildren()->size() - 1; i >= 0; --i) {
            auto* child = static_cast<sprite::SpriteBase*>(getChildren()->elementAt(i));
            if (!child->isInstanceOf("RotateCardSprite") || !child->isVisible() ||
                !child->contains(event->x, event->y)) {
                continue;
            }
            auto* card = static_cast<sprite::RotateCardSprite*>(child);
            // A card without a cell is passed over rather than ending the search, so a board card
            // beneath it can still take the click.
            if (card->pile < 0 || card->pile >= CELL_COUNT) {
                continue;
            }
            canvas->setGameInProgress(true);
            int target = state->tryMoveCard(card->pile, true);
            // A card with no target ends the search: cards beneath it are not tried, and the press
            // goes on to the base class.
            if (target == AddictionState::NO_TARGET) {
                break;
            }
            hideHighlights();
            card->pile = target;
            card->index = 0;
            add(card);
            placeCardSprite(card, true);
            state->checkEndGame();
            // The highlights hidden above come back through this delayed event, which onNamedEvent
            // answers with a fresh search if the game is still being played.
            notify(kHighlightDelay, "Delay resetMoveableHighlights");
            notify(1, "Sound: pick up card");
            canvas->updateUndoButton();
            if (!state->hasMove()) {
                setReshuffleShimmer(true);
            }
            notify(1, "Sound: place card");
            return CONSUMED;
        }
    }
    return CardGame::mousePressed(event);
}

// ---- Saved games and resume ----------------------------------------------------------------------

bool Addiction::acceptLoadedState(SolitaireState* state, bool current) {
    auto* addiction = static_cast<AddictionState*>(state);
    // The current state is made ready for play with the reshuffle seed and its moveable cells; any
    // other state only has its removed aces recalled.
    if (current) {
        addiction->setRedealSeed(m_redealSeed);
        addiction->findMoveableCards();
    } else {
        addiction->recallRemovedAces();
    }
    return true;
}

SolitaireState* Addiction::newGameState() {
    return new AddictionState(getUser());
}

bool Addiction::resumeGame() {
    showOwnBoard(kOwnBoard);
    // Both deal flags are dropped, since a resumed position is drawn as it stands: a leftover
    // m_acesPending would replay the aces leaving.
    m_redealing = false;
    m_acesPending = false;
    hideHighlights();
    return resumeTable();
}

void Addiction::showResumedGame() {
    syncCardSprites();
    showMoveableHighlights();
}

// ---- Named events ----------------------------------------------------------------------------

int Addiction::onNamedEvent(lang::String* eventName) {
    FennimoorCanvas* canvas = getCanvas();
    if (eventName != nullptr && eventName->equals("Delay resetMoveableHighlights") &&
        canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_PLAYING) {
        showMoveableHighlights();
    }
    int handled = onTableEvent(eventName);
    // The table's own handling runs first, and only then does the deal of the reshuffled cards
    // begin; its answer is what the caller gets.
    if (eventName != nullptr && canvas != nullptr && eventName->equals("Delay shuffle Redeal")) {
        startDealing();
    }
    return handled;
}

// Deals the restored position in full: with m_redealing false and the in-place marks cleared, no
// card is held back on its cell. When nothing can be restored, no deal starts.
void Addiction::sameDeal() {
    m_redealing = false;
    if (restoreSameDealState()) {
        if (AddictionState* state = getAddictionState()) {
            state->clearInPlace();
            state->setRedealSeed(m_redealSeed);
        }
        startDealing();
    }
}
