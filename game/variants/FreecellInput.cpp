// Freecell at the pointer: the press that picks up a card or a run, the drag over the piles, the
// drop with its rating of the piles, moves to the foundations with their sparkle, and autoplay.
#include "game/variants/Freecell.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/FreecellState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

// The press event's type in a drop: a click that puts held cards down.
const int kPressEvent = window::Event::MOUSE_DOWN;

} // namespace

// The sprite under the pointer names a pile and an index, then the position decides whether
// everything from there up may leave together. A second click on a single held card offers it to
// the foundations, and it stays in the hand when none takes it.
int Freecell::mousePressed(window::Event* event) {
    // Cards picked up by a click: the next press puts them down, the right button back.
    int result = NOT_HANDLED;
    if (!beginTablePress(event, true, result)) {
        return result;
    }
    FennimoorCanvas* canvas = getCanvas();
    FreecellState* state = getFreecellState();
    sprite::RotateCardSprite* hit = topCardAt(event->x, event->y);
    if (hit != nullptr && hit->pile >= 0 && hit->pile < PILE_COUNT) {
        canvas->setGameInProgress(true);
        int pile = hit->pile;
        // Counts the pressed card and those above it: index 4 in a pile of 7 lifts three. Zero or
        // less means the sprite's index lies beyond the pile, and nothing is picked up.
        int lifted = state->getPileSize(pile) - hit->index;
        // The counts are as of their last computation, so they are refreshed before the limit is
        // read.
        state->recomputeMovableCounts();
        if (!state->isFoundation(pile) && lifted > 0 && lifted <= state->getMovableCount(pile)) {
            pickUpCards(pile, hit->index);
        }
    }
    recordPress(event);
    m_pressCount = event->count;
    if (canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING && m_heldCards.size() == 1 &&
        event->count >= 2) {
        m_pressCount = 0;
        if (offerHeldToFoundations()) {
            canvas->updateUndoButton();
            return CONSUMED;
        }
    }
    if (hasHeldCards()) {
        layoutHeldCards(event);
    }
    canvas->updateUndoButton();
    return hasHeldCards() ? CONSUMED : result;
}

bool Freecell::mouseMoved(window::Event* event) {
    bool handled = CardGame::mouseMoved(event);
    FreecellState* state = getFreecellState();
    if (!hasHeldCards() || state == nullptr) {
        return handled;
    }
    int pile = -1;
    int spriteIndex = -1;
    bool overTop = false;
    if (cardAtPoint(pile, spriteIndex, event->x, event->y) &&
        pile >= FreecellState::FIRST_FOUNDATION && pile < PILE_COUNT) {
        sprite::RotateCardSprite* card = getCardSprite(spriteIndex);
        // The position keeps held cards on their source until the drop, so the card they uncovered
        // has an index below size - 1 and does not count as a top card.
        overTop = card != nullptr && card->index == state->getPileSize(pile) - 1;
    }
    hoverHeldCards(overTop);
    return true;
}

int Freecell::rateDropTarget(int pile, int x, int y) {
    FreecellState* state = getFreecellState();
    bool inside = isOverPileRect(pile, x, y);
    // A cell is a target wherever the pointer lies in it, full or not: a refused cell hands the
    // card on to a usable cell that is free.
    if (state != nullptr && state->isFreeCell(pile)) {
        return inside ? RATING_TAKEN : RATING_REFUSED;
    }
    return rateCardOrRect(pile, x, y);
}

// Runs after moveCards has changed the position, so the sprites are brought into line with a move
// already made and recorded.
void Freecell::landHeldCards(int pile, const char* sound) {
    FennimoorCanvas* canvas = getCanvas();
    putHeldOnPile(pile, true);
    // The cards left on the source keep their indexes; nothing else moved.
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    notify(1, sound);
    // A column's step depends on its length, so cards that stayed on their pile may need new
    // places too.
    placeAllCardSprites();
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    checkEnd();
}

// A refusal by the rules keeps the cards in the hand and the canvas state as it was, which lets
// dropHeldCards try one pile after another.
bool Freecell::moveHeldTo(int pile) {
    FreecellState* state = getFreecellState();
    FennimoorCanvas* canvas = getCanvas();
    if (!hasHeldCards() || state == nullptr) {
        if (canvas != nullptr) {
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
        }
        return false;
    }
    if (!state->moveCards(m_originPile, pile, m_heldCards.size())) {
        if (m_selectionHighlight != nullptr) {
            m_selectionHighlight->setVisible(false);
        }
        return false;
    }
    landHeldCards(pile, "Sound: place card");
    return true;
}

bool Freecell::moveHeldToFoundation(int foundation) {
    FreecellState* state = getFreecellState();
    if (!hasHeldCards() || state == nullptr ||
        !state->moveCards(m_originPile, foundation, m_heldCards.size())) {
        return false;
    }
    bool complete = isPileComplete(foundation);
    landHeldCards(foundation, "Sound: pick up card");
    if (complete) {
        sparkleFoundation(foundation);
    }
    return true;
}

// A foundation takes one card at a time and of its own suit, so at most one of the four accepts:
// an ace of suit 2 is refused by piles 4 and 5 and lands on 6. A held run is refused by all four.
bool Freecell::offerHeldToFoundations() {
    for (int foundation = FreecellState::FIRST_FOUNDATION;
         foundation <= FreecellState::LAST_FOUNDATION; ++foundation) {
        if (moveHeldToFoundation(foundation)) {
            return true;
        }
    }
    return false;
}

bool Freecell::dropHeldCards(window::Event* event) {
    FreecellState* state = getFreecellState();
    if (state == nullptr || !hasHeldCards()) {
        return CardGame::dropHeldCards(event);
    }
    bool doubleClick = event->id == kPressEvent && event->count >= 2 && m_heldCards.size() == 1;
    if (doubleClick || isAutoplayOn()) {
        m_pressCount = 0;
        if (offerHeldToFoundations()) {
            return true;
        }
    }
    int target = -1;
    // The lowest-numbered pile that claims the point wins; whether the move is legal is left to
    // moveHeldTo.
    for (int pile = 0; pile < PILE_COUNT && target < 0; ++pile) {
        if (rateDropTarget(pile, event->x, event->y) == RATING_TAKEN) {
            target = pile;
        }
    }
    if (target >= 0 && target != m_originPile) {
        if (moveHeldTo(target)) {
            return true;
        }
        // A card let go over another suit's foundation still finds its own.
        if (state->isFoundation(target) && offerHeldToFoundations()) {
            return true;
        }
        if (state->isFreeCell(target)) {
            // Occupied cells and runs of two or more are refused by canMove, so this finds the
            // first empty usable cell for a single card.
            for (int cell = state->m_firstUsableCell; cell <= state->m_lastUsableCell; ++cell) {
                if (moveHeldTo(cell)) {
                    return true;
                }
            }
        }
    }
    // No pile took the cards: the position is unchanged, and the drop still counts as handled.
    endCardMove();
    return true;
}

// Makes at most one move per call and returns true when it did. Piles are tried in order, so cards
// in the free cells go before those in the columns.
bool Freecell::autoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    FreecellState* state = getFreecellState();
    if (state == nullptr || hasHeldCards() || !beginAutoplayStep()) {
        return false;
    }
    canvas->setGameInProgress(true);
    if (canvas->getState() != FennimoorCanvas::STATE_PLAYING) {
        return false;
    }
    for (int pile = 0; pile < PILE_COUNT; ++pile) {
        int size = state->getPileSize(pile);
        sprite::RotateCardSprite* top = size > 0 ? spriteAt(pile, size - 1) : nullptr;
        if (top == nullptr || state->isFoundation(pile)) {
            continue;
        }
        for (int foundation = FreecellState::FIRST_FOUNDATION;
             foundation <= FreecellState::LAST_FOUNDATION; ++foundation) {
            if (!state->canMove(pile, foundation, 1)) {
                continue;
            }
            // These fields stand in for a pick-up by the pointer: moveHeldToFoundation takes its
            // source and its card count from them.
            m_originPile = pile;
            m_originIndex = size - 1;
            m_heldCards.removeAllElements();
            m_heldCards.addElement(top);
            if (moveHeldToFoundation(foundation)) {
                add(top);
                autoplayMoved();
                checkEnd();
                return true;
            }
            // A card left in the list would make the next step stop at the hasHeldCards test.
            m_heldCards.removeAllElements();
        }
    }
    return false;
}
