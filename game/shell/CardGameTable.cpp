// CardGame: the steps every game's table takes alike. The piles' places bound from the layout
// by name, where a card of a pile lies and how its sprite gets there, the sprites shown as the
// position has them, new deal and same deal, the saved game resumed, and the named events every
// table answers. A game gives its names, its places and its own steps.
#include "game/shell/CardGame.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/shell/CardPlacement.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SolitaireState.h"
#include "platform/kernel/kernel.h"
#include "sprite/RotateCardSprite.h"

#include <string>

// ---- Piles and places ------------------------------------------------------------------------

bool CardGame::layOutTable(sprite::DataLoader* nested, const char* const* pileNames, int pileCount,
                           std::initializer_list<const char*> hidden, int layoutNumbers) {
    // The result is kept for the return value; the rectangles are bound and the sprites hidden
    // even when reading the numbers fails.
    bool numbers = readLayoutNumbers(nested, layoutNumbers);
    bindPileRects(pileNames, 0, pileCount - 1);
    // Names the layout does not have are passed over, so one list can serve layouts that differ.
    for (const char* name : hidden) {
        sprite::SpriteBase* sprite = getSprite(name);
        if (sprite != nullptr)
            sprite->setVisible(false);
    }
    sprite::SpriteBase* highlight = getSprite("cardselecthighlight");
    if (highlight != nullptr) {
        highlight->setVisible(false);
        setSelectionHighlight(highlight);
    }
    return numbers;
}

// Binds piles first to last, both included, stopping at MaxPiles. names is indexed by the pile
// number itself, not counted from first, so it must reach as far as last.
void CardGame::bindPileRects(const char* const* names, int first, int last, bool mayBeMissing) {
    for (int pile = first; pile <= last && pile < MaxPiles; ++pile) {
        sprite::SpriteBase* rect = getSprite(names[pile]);
        if (rect == nullptr) {
            // A missing rectangle is reported to the debugger and the loop goes on; the pile's
            // entry in m_pileRects is left as it was.
            if (!mayBeMissing)
                OutputDebugStringA((std::string(getClassName()) + ": no pile rectangle \"" +
                                    names[pile] + "\"\n")
                                       .c_str());
            continue;
        }
        // Position and size are copied, so moving the sprite afterwards does not move the pile.
        m_pileRects[pile] =
            PileRect{true, rect->getX(), rect->getY(), rect->getWidth(), rect->getHeight()};
    }
}

// Returns false for a pile out of range or not bound and then leaves the outputs untouched, so
// callers set them beforehand.
bool CardGame::getPileRect(int pile, int& left, int& top, int& width, int& height) const {
    if (pile < 0 || pile >= MaxPiles || !m_pileRects[pile].bound)
        return false;
    const PileRect& rect = m_pileRects[pile];
    left = rect.left;
    top = rect.top;
    width = rect.width;
    height = rect.height;
    return true;
}

bool CardGame::getPileRect(int pile, int& left, int& top) const {
    int width = 0;
    int height = 0;
    return getPileRect(pile, left, top, width, height);
}

// Left and top edges belong to the rectangle, right and bottom do not: left 100 and width 70 cover
// x 100 to 169. An unbound pile is not hit anywhere.
bool CardGame::isOverPileRect(int pile, int x, int y) const {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    return getPileRect(pile, left, top, width, height) && x >= left && x < left + width &&
           y >= top && y < top + height;
}

// Kept for placeOf, which subtracts it from the corner of a pile's rectangle.
void CardGame::setPileOrigin(int dx, int dy) {
    m_pileOriginDx = dx;
    m_pileOriginDy = dy;
}

// Ignores the index, so all cards of a pile get one place; a fanned pile needs a different
// calculation. With left 100, an origin of 4 and cards 72 wide, x is 100 - 4 + 36 = 132. An
// unbound pile counts as lying at 0, 0.
void CardGame::placeOf(int pile, int, int& x, int& y) {
    int left = 0;
    int top = 0;
    getPileRect(pile, left, top);
    x = left - m_pileOriginDx + m_cardWidth / 2;
    y = top - m_pileOriginDy + m_cardHeight / 2;
}

// The lowest pile that rateDropTarget accepts wins. Failing that, the pile of a card under the
// point is returned, which may lie outside first to last, or -1 when there is none.
int CardGame::dropPileAt(int first, int last, int x, int y) {
    for (int pile = first; pile <= last; ++pile) {
        if (rateDropTarget(pile, x, y) == RATING_TAKEN)
            return pile;
    }
    int pile = -1;
    pileAtPoint(x, y, pile);
    return pile;
}

// A card without a pile is only turned upright, neither moved nor shown. Otherwise pile and index
// must already be set, because placeOf works from them.
void CardGame::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    if (card->pile < 0) {
        card->rotate(-card->getRotation());
        return;
    }
    int x = 0;
    int y = 0;
    placeOf(card->pile, card->index, x, y);
    CardPlacement::moveCard(card, x, y, animate);
}

// Hands out the sprites in order, pile by pile, so a sprite is not tied to one card: with piles of
// 2 and 3 cards and nothing held, sprites 0 and 1 show the first pile and 2 to 4 the second.
void CardGame::showPosition(int firstPile, int lastPile, bool raise) {
    if (m_state == nullptr)
        return;
    int next = 0;
    int count = getCardSpriteCount();
    for (int pile = firstPile; pile <= lastPile; ++pile) {
        for (int i = 0; i < m_state->getPileSize(pile); ++i) {
            // Held sprites are passed over, so a refresh does not pull cards away from the
            // pointer.
            while (next < count && isHeld(getCardSprite(next)))
                ++next;
            // With the sprites used up, the remaining cards of the position are not shown.
            if (next >= count)
                return;
            sprite::RotateCardSprite* card = getCardSprite(next);
            card->pile = pile;
            card->index = i;
            card->setShadow(0, 0, 0, 0);
            showFace(next, m_state->getShownValue(pile, i), false);
            if (raise)
                add(card);
            placeCardSprite(card, false);
            ++next;
        }
    }
    // Sprites left over are hidden and lose their pile and index, so none keeps pointing at a card
    // of an earlier position. Held ones are spared here too.
    for (; next < count; ++next) {
        sprite::RotateCardSprite* card = getCardSprite(next);
        if (!isHeld(card)) {
            card->pile = -1;
            card->index = -1;
            card->setVisible(false);
        }
    }
}

// Taken when the card met at the point belongs to the pile, margin included, or when the point is
// inside the pile's rectangle. The rectangle lets an empty pile be hit, and still decides when a
// card of another pile lies in front.
int CardGame::rateCardOrRect(int pile, int x, int y) {
    int spritePile = -1;
    int spriteIndex = -1;
    if (cardAtPoint(spritePile, spriteIndex, x, y) && spritePile == pile)
        return RATING_TAKEN;
    return isOverPileRect(pile, x, y) ? RATING_TAKEN : RATING_REFUSED;
}

// Needs the point to be on the card itself, without the margin of cardAtPoint, and does not mark
// the game as in progress.
sprite::RotateCardSprite* CardGame::topCardAt(int x, int y) {
    for (int i = getChildren()->size() - 1; i >= 0; --i) {
        auto* child = static_cast<sprite::SpriteBase*>(getChildren()->elementAt(i));
        if (child->isInstanceOf("RotateCardSprite") && child->isVisible() &&
            child->contains(x, y) && !isHeld(child))
            return static_cast<sprite::RotateCardSprite*>(child);
    }
    return nullptr;
}

void CardGame::showOwnBoard(const char* name) {
    sprite::SpriteBase* board = getSprite(name);
    FennimoorCanvas* canvas = getCanvas();
    // The canvas lays the challenges' boards under the table; drawn twice, slots would darken.
    if (board != nullptr && canvas != nullptr)
        board->setVisible(FennimoorCanvas::boardPictureName(canvas->getCurrentId())[0] == '\0');
}

// Gives null for a state of another class too, so callers can rely on the position being one of
// this game's.
SolitaireState* CardGame::runningState() const {
    return m_state != nullptr && m_state->isInstanceOf(getStateClassName()) ? m_state : nullptr;
}

void CardGame::notify(int delay, const char* name) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr)
        canvas->notifyIn(delay, name, 0, nullptr, nullptr);
}

// ---- New deal, same deal, resume ---------------------------------------------------------------

SolitaireState* CardGame::beginNewDeal(int first, int second, int deckId) {
    // Named with its class so that CardGame's own newDeal runs, not an override in the game.
    CardGame::newDeal(first, second);
    SolitaireState* state = runningState();
    // A state of the right class is used again for the new deck; otherwise a fresh one takes its
    // place.
    if (state == nullptr) {
        state = newGameState();
        setRunningState(state);
    }
    // A seed of 0 stands for none, and the deck is then made without one.
    if (m_deckSeed != 0)
        state->newDeck(deckId, m_deckSeed);
    else
        state->newDeck(deckId);
    return state;
}

bool CardGame::dealNewGame() {
    // Saved before the dealing starts, so that sameDeal can go back to this position.
    saveSameDealState();
    startDealing();
    return true;
}

// When there is no deal to restore, nothing happens and the table stays as it is.
void CardGame::sameDeal() {
    if (restoreSameDealState())
        startDealing();
}

bool CardGame::resumeTable() {
    // False means that the canvas is absent or still loading. Once past this test the answer is
    // true, whether the saved game is resumed or a new start is made.
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_LOADING)
        return false;
    // The saved game is loaded first and then asked whether it is lost; a lost game is not
    // resumed.
    if (loadSavedGame() && !canvas->isGameLost()) {
        canvas->showPlayTable();
        canvas->showGameTable();
        // The sprites must exist before showResumedGame can lay them out, and play begins after
        // that.
        createCardSprites(m_decksToShow);
        showResumedGame();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        return true;
    }
    canvas->startGameWithInstructions();
    return true;
}

// ---- Named events ----------------------------------------------------------------------------

int CardGame::onTableEvent(lang::String* eventName) {
    FennimoorCanvas* canvas = getCanvas();
    // Stored before the base leaves the table; a game without a move stores the empty record.
    if (eventName != nullptr && canvas != nullptr && eventName->equals("bmainmenupopup"))
        saveGameInProgress();
    // The base handles the event first, and its answer is returned even when a name below matches.
    int handled = CardGame::onNamedEvent(eventName);
    if (eventName == nullptr || canvas == nullptr)
        return handled;
    if (eventName->equalsIgnoreCase("Delay check for engame again")) {
        if (isEndCheckDue())
            checkEnd();
    } else if (eventName->equals("Delay same deal")) {
        sameDeal();
    } else if (eventName->equals("Delay new deal")) {
        // The old outcome is cleared before the new deal begins.
        canvas->resetGameOutcome();
        startNewGameAndDeal();
    }
    return handled;
}

bool CardGame::isEndCheckDue() {
    return isPlaying();
}

bool CardGame::isDealingOrGathering() const {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && (canvas->getState() == FennimoorCanvas::STATE_DEALING ||
                                 canvas->getState() == FennimoorCanvas::STATE_GATHERING);
}

bool CardGame::isInTableState() const {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && FennimoorCanvas::isTableState(canvas->getState());
}

void CardGame::setReshuffleShimmer(bool on) {
    FennimoorCanvas* canvas = getCanvas();
    ConsoleDialog* console =
        canvas != nullptr ? ConsoleDialog::cast(canvas->getConsoleDialog()) : nullptr;
    if (console != nullptr)
        console->setReshuffleShimmer(on);
}

// Starts a redeal if the position allows one. The highlight is hidden even when it is refused, and
// with a canvas and a running state the game also counts as in progress.
bool CardGame::beginRedeal() {
    FennimoorCanvas* canvas = getCanvas();
    if (m_selectionHighlight != nullptr)
        m_selectionHighlight->setVisible(false);
    if (canvas == nullptr || runningState() == nullptr)
        return false;
    canvas->setGameInProgress(true);
    // The state is tested before redealShuffle, so a second request during a redeal or a deal does
    // not shuffle again.
    int now = canvas->getState();
    if (now == FennimoorCanvas::STATE_REDEAL || now == FennimoorCanvas::STATE_DEALING ||
        !m_state->redealShuffle())
        return false;
    canvas->setState(FennimoorCanvas::STATE_REDEAL);
    return true;
}

// Posts the named event to come after the delay, while the undo button is updated at once.
void CardGame::awaitRedeal(int delay) {
    notify(delay, "Delay shuffle Redeal");
    if (getCanvas() != nullptr)
        getCanvas()->updateUndoButton();
}
