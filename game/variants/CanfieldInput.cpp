// Canfield at the pointer: the press (stock, picking up a top card or a whole tableau pile), the
// hover, the drop with its rating of the piles, double clicks and autoplay to the foundations.
#include "game/variants/Canfield.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/CanfieldState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

const int kStateUpdateDelay = 10;

} // namespace

bool Canfield::turnStockCards() {
    CanfieldState* state = getCanfieldState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || (state->getPileSize(CanfieldState::STOCK) == 0 &&
                             state->getPileSize(CanfieldState::DISCARD) == 0)) {
        return false;
    }
    notify(1, "Sound: flip cards to discard pile");
    if (!state->canTurnStock()) {
        // The one-deck-turn challenge: the empty stock only answers with its sound.
        return false;
    }
    bool recycles = state->getPileSize(CanfieldState::STOCK) == 0;
    if (recycles) {
        notify(1, "Sound: flip cards to discard pile");
    }
    std::vector<int> before = spriteCards();
    state->turnStock();
    followPosition(before, true);
    playMoveDeckCardsSound();
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        canvas->updateUndoButton();
    }
    checkEnd();
    notify(6, "Delay card state update");
    return true;
}

int Canfield::mousePressed(window::Event* event) {
    // Cards picked up by a click: the next press puts them down (the second press of a double
    // click sends a single card to its foundation), the right button back.
    int result = NOT_HANDLED;
    if (!beginTablePress(event, true, result)) {
        return result;
    }
    FennimoorCanvas* canvas = getCanvas();
    CanfieldState* state = getCanfieldState();
    recordPress(event);
    m_pressCount = event->count;
    if (rateDropTarget(CanfieldState::STOCK, event->x, event->y) == RATING_TAKEN &&
        turnStockCards()) {
        return CONSUMED;
    }
    // The topmost card under the pointer decides.
    sprite::RotateCardSprite* hit = topCardAt(event->x, event->y);
    if (hit == nullptr || hit->pile < 0 || hit->pile >= PILE_COUNT) {
        return result;
    }
    int pile = hit->pile;
    int size = state->getPileSize(pile);
    canvas->setGameInProgress(true);
    if (pile == CanfieldState::STOCK) {
        turnStockCards();
        return CONSUMED;
    }
    if (state->isFoundation(pile) || hit->index >= size) {
        return result;
    }
    // A tableau pile gives its top card or, from its bottom card, all of them.
    int count = hit->index == size - 1 ? 1 : size - hit->index;
    if (state->canPickUp(pile, count)) {
        pickUp(pile, size - count, event, true);
    }
    if (hasHeldCards() && m_heldCards.size() == 1 && m_pressCount >= 2) {
        m_pressCount = 0;
        moveHeldToFoundation();
    }
    return hasHeldCards() ? CONSUMED : result;
}

bool Canfield::mouseMoved(window::Event* event) {
    bool held = hasHeldCards();
    bool moved = CardGame::mouseMoved(event);
    if (held) {
        hoverHeldCards(false);
    }
    return moved;
}

bool Canfield::applyMove(int from, int to, int count) {
    CanfieldState* state = getCanfieldState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || !state->canMove(from, to, count)) {
        return false;
    }
    letGoOfHeldCards();
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    std::vector<int> before = spriteCards();
    int reserveBefore = state->getPileSize(CanfieldState::RESERVE);
    state->moveCards(from, to, count);
    notify(1, "Sound: place card");
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        if (canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING) {
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
        }
    }
    // The winning card lands at once; the others fly.
    bool over = state->getFoundationCount() == 52 || (canvas != nullptr && canvas->isGameLost());
    followPosition(before, !over);
    // A tableau pile the move emptied took the reserve's top card with it.
    if (state->getPileSize(CanfieldState::RESERVE) < reserveBefore - (from == 0 ? 1 : 0)) {
        notify(1, "Sound: place card");
    }
    if (state->isFoundation(to) && isPileComplete(to)) {
        sparkleOverPile(to);
    }
    checkEnd();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
    notify(kStateUpdateDelay, "Delay card state update");
    return true;
}

bool Canfield::moveHeldToFoundation() {
    CanfieldState* state = getCanfieldState();
    if (state == nullptr || m_heldCards.size() != 1) {
        return false;
    }
    for (int f = CanfieldState::FIRST_FOUNDATION; f <= CanfieldState::LAST_FOUNDATION; ++f) {
        if (applyMove(m_originPile, f, 1)) {
            return true;
        }
    }
    return false;
}

bool Canfield::dropHeldCards(window::Event* event) {
    CanfieldState* state = getCanfieldState();
    if (state == nullptr || !hasHeldCards()) {
        return CardGame::dropHeldCards(event);
    }
    int held = m_heldCards.size();
    if (held == 1 && m_pressCount >= 2) {
        m_pressCount = 0;
        if (moveHeldToFoundation()) {
            return true;
        }
    }
    int target = -1;
    // The stock and the discard are never targets.
    for (int pile = CanfieldState::RESERVE; pile <= CanfieldState::LAST_TABLEAU && target < 0;
         ++pile) {
        if (rateDropTarget(pile, event->x, event->y) == RATING_TAKEN) {
            target = pile;
        }
    }
    if (target < 0) {
        endCardMove();
        return CardGame::dropHeldCards(event);
    }
    if (target == m_originPile || target == CanfieldState::RESERVE) {
        endCardMove();
        return true;
    }
    if (applyMove(m_originPile, target, held)) {
        return true;
    }
    if (state->isFoundation(target) && moveHeldToFoundation()) {
        return true;
    }
    endCardMove();
    return state->isFoundation(target) ? CardGame::dropHeldCards(event) : true;
}

bool Canfield::autoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    CanfieldState* state = getCanfieldState();
    if (state == nullptr || hasHeldCards() || !beginAutoplayStep()) {
        return false;
    }
    canvas->setGameInProgress(true);
    int from = -1;
    int to = -1;
    if (canvas->getState() == FennimoorCanvas::STATE_PLAYING && isAutoplayOn() &&
        state->findAutoplayMove(from, to) && applyMove(from, to, 1)) {
        autoplayMoved();
        return true;
    }
    endCardMove();
    return false;
}
