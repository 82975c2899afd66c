// Addiction's card table: the cells and their highlights, the deal that ends with the aces
// leaving, the one-click move, the reshuffle, undo, saved games and named events.
#include "game/variants/Addiction.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/AddictionState.h"
#include "game/variants/CardPlacement.h"
#include "game/variants/TableSaves.h"
#include "lang/ObjectLock.h"
#include "platform/kernel/kernel.h"
#include "sprite/ButtonMixin.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

#include <cstring>
#include <vector>

lang::StartupGlobal<Addiction::AddictionClass> Addiction::classObject;

lang::Object* Addiction::AddictionClass::newInstance() {
    return new Addiction();
}

void placeAddictionGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<Addiction::classObject>(
        lang::StartupRun::GameUnits, lang::startup::AddictionClass, "Addiction"));
}

namespace {

const char kGameNameKey[] = "IDS_ADDICTION_GAMENAME";
const char kOwnBoard[] = "iaddictionboard";
const char kHighlightPrototype[] = "moveablecardhighlightpurple";
const int kButtonSelected = 3;
const int kButtonSelectedHover = 4;
const int kHighlightDelay = 5;

const char* word(int n) {
    static const char* const words[] = {"one", "two",   "three",  "four",   "five",
                                        "six", "seven", "eight",  "nine",   "ten",
                                        "eleven", "twelve", "thirteen"};
    return n >= 1 && n <= 13 ? words[n - 1] : "null";
}

void post(FennimoorCanvas* canvas, int delay, const char* name) {
    if (canvas != nullptr) {
        canvas->notifyIn(delay, name, 0, nullptr, nullptr);
    }
}

} // namespace

Addiction::Addiction()
    : m_deckSeed(0), m_redealSeed(0), m_redealing(false), m_acesPending(false) {
    for (CellRect& rect : m_cellRects) {
        rect = CellRect{false, 0, 0, 0, 0};
    }
    for (sprite::SpriteBase*& highlight : m_highlights) {
        highlight = nullptr;
    }
}

Addiction::~Addiction() {
    for (sprite::SpriteBase*& highlight : m_highlights) {
        lang::safeRelease(highlight);
    }
}

bool Addiction::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Addiction") == 0 || CardGame::isInstanceOf(className);
}

std::string Addiction::cellRectName(int row, int column) {
    return std::string("itableau") + word(row) + word(column) + "rect";
}

AddictionState* Addiction::getAddictionState() const {
    return m_state != nullptr && m_state->isInstanceOf("AddictionState")
               ? static_cast<AddictionState*>(m_state)
               : nullptr;
}

void Addiction::setRedealSeed(int seed) {
    m_redealSeed = seed;
    if (AddictionState* state = getAddictionState()) {
        state->setRedealSeed(seed);
    }
}

// ---- Layout ----------------------------------------------------------------------------------

void Addiction::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    for (const char* name : {"icardsparkle_foundationcomplete", "icardsparkle2_foundationcomplete",
                             "fpo_addiction", kHighlightPrototype}) {
        sprite::SpriteBase* sprite = getSprite(name);
        if (sprite != nullptr) {
            sprite->setVisible(false);
        }
    }
    readLayoutNumbers(nested, LayoutNumberCount);
    sprite::SpriteBase* prototype = getSprite(kHighlightPrototype);
    for (int row = 1; row <= AddictionState::ROWS; ++row) {
        for (int column = 1; column <= AddictionState::COLUMNS; ++column) {
            int cell = (row - 1) * AddictionState::COLUMNS + (column - 1);
            std::string name = cellRectName(row, column);
            sprite::SpriteBase* rect = getSprite(name.c_str());
            if (rect == nullptr) {
                OutputDebugStringA(("Addiction: no cell rectangle \"" + name + "\"\n").c_str());
                continue;
            }
            m_cellRects[cell] =
                CellRect{true, rect->getX(), rect->getY(), rect->getWidth(), rect->getHeight()};
            if (prototype != nullptr && m_highlights[cell] == nullptr) {
                sprite::SpriteBase* highlight = prototype->clone();
                highlight->setLocation(rect->getX(), rect->getY());
                highlight->setVisible(false);
                add(highlight);
                m_highlights[cell] = highlight;
            }
        }
    }
    resumeGame();
}

bool Addiction::getCellRect(int cell, int& left, int& top, int& width, int& height) const {
    if (cell < 0 || cell >= CELL_COUNT || !m_cellRects[cell].bound) {
        return false;
    }
    left = m_cellRects[cell].left;
    top = m_cellRects[cell].top;
    width = m_cellRects[cell].width;
    height = m_cellRects[cell].height;
    return true;
}

sprite::SpriteBase* Addiction::getCellHighlight(int cell) const {
    return cell >= 0 && cell < CELL_COUNT ? m_highlights[cell] : nullptr;
}

void Addiction::placeOf(int cell, int& x, int& y) {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    getCellRect(cell, left, top, width, height);
    x = left - CELL_ORIGIN_DX + getCardWidth() / 2;
    y = top - CELL_ORIGIN_DY + getCardHeight() / 2;
}

void Addiction::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

sprite::RotateCardSprite* Addiction::spriteAt(int cell) const {
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card != nullptr && card->pile == cell && card->index == 0) {
            return card;
        }
    }
    return nullptr;
}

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
        card->pile = -1;
        card->index = -1;
        card->setShadow(0, 0, 0, 0);
        card->rotate(-card->getRotation());
        card->setLocation(m_gatherX, m_gatherY);
        if (ace < 4) {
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
        state->traceMove(cell, cell);
    }
    if (state->getMoveableCells().empty()) {
        state->checkEndGame();
    }
}

void Addiction::setShimmer(bool on) {
    FennimoorCanvas* canvas = getCanvas();
    ConsoleDialog* console =
        canvas != nullptr ? ConsoleDialog::cast(canvas->getConsoleDialog()) : nullptr;
    if (console != nullptr) {
        console->setReshuffleShimmer(on);
    }
}

// ---- Per-frame work and the deal -------------------------------------------------------------

bool Addiction::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!isVisible()) {
        return false;
    }
    ObjectLock guard(this, true);
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_DEALING) {
        dealStep();
        // The deal's end hands the table over: the aces leave, the movable cards light up.
        if (m_acesPending && getCardIndexCurrentlyDealing() == DealFinished) {
            OutputDebugStringA("Got to end of getNextDealToPosition\n");
            m_acesPending = false;
            showAcesLeaving();
            showMoveableHighlights();
        }
    }
    return tickCardTable(frame, outBounds, region);
}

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
    CardGame::newDeal(first, second);
    FennimoorCanvas* canvas = getCanvas();
    int id = canvas != nullptr ? canvas->getCurrentId() : ChallengeLadder::ADDICTION;
    AddictionState* state = getAddictionState();
    if (state == nullptr) {
        state = new AddictionState(getUser());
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

void Addiction::gatherCards(bool clearHeld) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->setState(FennimoorCanvas::STATE_GATHERING);
    }
    hideHighlights();
    CardGame::gatherCards(clearHeld);
}

void Addiction::redeal() {
    FennimoorCanvas* canvas = getCanvas();
    AddictionState* state = getAddictionState();
    hideHighlights();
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
        // The whole position counts: a column of cells may share the gather position's x.
        bool gathered = card->getX() == m_gatherX && card->getY() == m_gatherY;
        if (card->isVisible() && !gathered && card->pile >= 0 && !state->isInPlace(card->pile)) {
            add(card);
            card->moveTo(m_gatherX, m_gatherY, REDEAL_GATHER_FRAMES);
        }
    }
    post(canvas, REDEAL_DELAY, "Delay shuffle Redeal");
    canvas->updateUndoButton();
}

void Addiction::undo() {
    AddictionState* state = getAddictionState();
    if (state == nullptr) {
        return;
    }
    state->undoLastMove();
    syncCardSprites();
    showMoveableHighlights();
    setShimmer(false);
}

void Addiction::endCardMove() {
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    m_heldCards.removeAllElements();
}

// ---- The press -------------------------------------------------------------------------------

int Addiction::mousePressed(window::Event* event) {
    FennimoorCanvas* canvas = getCanvas();
    AddictionState* state = getAddictionState();
    if (!isVisible() || canvas == nullptr || state == nullptr) {
        return NOT_HANDLED;
    }
    if (canvas->getState() == FennimoorCanvas::STATE_PLAYING) {
        sprite::SpriteBase* menus[] = {canvas->getPopUpMenu(), canvas->getChallengePopUpMenu()};
        for (sprite::SpriteBase* menu : menus) {
            if (menu != nullptr && menu->isVisible() && menu->contains(event->x, event->y)) {
                return CardGame::mousePressed(event);
            }
        }
        // One click moves the topmost card under the pointer to its first target.
        for (int i = getChildren()->size() - 1; i >= 0; --i) {
            auto* child = static_cast<sprite::SpriteBase*>(getChildren()->elementAt(i));
            if (!child->isInstanceOf("RotateCardSprite") || !child->isVisible() ||
                !child->contains(event->x, event->y)) {
                continue;
            }
            auto* card = static_cast<sprite::RotateCardSprite*>(child);
            if (card->pile < 0 || card->pile >= CELL_COUNT) {
                continue;
            }
            canvas->setGameInProgress(true);
            int target = state->tryMoveCard(card->pile, true);
            if (target == AddictionState::NO_TARGET) {
                break;
            }
            hideHighlights();
            card->pile = target;
            card->index = 0;
            add(card);
            placeCardSprite(card, true);
            state->checkEndGame();
            post(canvas, kHighlightDelay, "Delay resetMoveableHighlights");
            post(canvas, 1, "Sound: pick up card");
            canvas->updateUndoButton();
            if (!state->hasMove()) {
                setShimmer(true);
            }
            post(canvas, 1, "Sound: place card");
            return CONSUMED;
        }
    }
    return CardGame::mousePressed(event);
}

// ---- Saved games -----------------------------------------------------------------------------

bool Addiction::loadGame(SolitaireState* state, bool current) {
    return state != nullptr && state->isInstanceOf("AddictionState") &&
           TableSaves::load(this, state, static_cast<AddictionState*>(state)->getFormat(),
                            ChallengeLadder::ADDICTION, kGameNameKey, current);
}

bool Addiction::loadSavedGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (hasState()) {
        m_state->clearUndoList();
    }
    AddictionState* current = new AddictionState(getUser());
    if (!loadGame(current, true)) {
        current->release();
        return false;
    }
    current->setRedealSeed(m_redealSeed);
    current->findMoveableCards();
    setRunningState(current);
    AddictionState* dealt = new AddictionState(getUser());
    lang::safeRelease(m_sameDealState);
    m_sameDealState = nullptr;
    if (loadGame(dealt, false)) {
        dealt->recallRemovedAces();
        m_sameDealState = dealt;
    } else {
        dealt->release();
    }
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
    }
    return true;
}

bool Addiction::resumeGame() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING) {
        return false;
    }
    sprite::SpriteBase* board = getSprite(kOwnBoard);
    if (board != nullptr) {
        // The challenges have their board under the table already.
        board->setVisible(*FennimoorCanvas::boardPictureName(canvas->getCurrentId()) == '\0');
    }
    m_redealing = false;
    m_acesPending = false;
    hideHighlights();
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        createCardSprites(m_decksToShow);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        syncCardSprites();
        showMoveableHighlights();
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

int Addiction::onNamedEvent(lang::String* eventName) {
    FennimoorCanvas* canvas = getCanvas();
    // Saved before the base gathers the cards; a game without a move stores the empty record.
    if (eventName != nullptr && canvas != nullptr && eventName->equals("bmainmenupopup")) {
        saveGameInProgress();
    }
    if (eventName != nullptr && eventName->equals("Delay resetMoveableHighlights") &&
        canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_PLAYING) {
        showMoveableHighlights();
    }
    int handled = CardGame::onNamedEvent(eventName);
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    if (eventName->equalsIgnoreCase("Delay check for engame again")) {
        AddictionState* state = getAddictionState();
        if (state != nullptr && FennimoorCanvas::isTableState(canvas->getState())) {
            state->checkEndGame();
        }
    } else if (eventName->equals("Delay same deal")) {
        m_redealing = false;
        if (restoreSameDealState()) {
            if (AddictionState* state = getAddictionState()) {
                state->clearInPlace();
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
