// Canfield at the pointer: the press (stock, picking up a top card or a whole tableau pile), the
// hover, the drop with its rating of the piles, double clicks and autoplay to the foundations.
#include "game/variants/Canfield.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/CanfieldState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

// The right button's events carry this bit among their modifier flags.
const int kRightButton = 4;
const int kAutoplayDelay = 10;
const int kStateUpdateDelay = 10;

void post(FennimoorCanvas* canvas, int delay, const char* name) {
    if (canvas != nullptr) {
        canvas->notifyIn(delay, name, 0, nullptr, nullptr);
    }
}

} // namespace

bool Canfield::checkEnd() {
    CanfieldState* state = getCanfieldState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr) {
        return false;
    }
    bool over = state->checkEndGame();
    if (!over && canvas != nullptr && !canvas->isGameLost() && !canvas->isGameWon() &&
        canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING && !hasHeldCards()) {
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    return over;
}

int Canfield::rateTarget(int pile, int x, int y) {
    int spritePile = -1;
    int spriteIndex = -1;
    if (cardAtPoint(spritePile, spriteIndex, x, y) && spritePile == pile) {
        return RATING_TAKEN;
    }
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if (!getPileRect(pile, left, top, width, height)) {
        return RATING_REFUSED;
    }
    return x >= left && x < left + width && y >= top && y < top + height ? RATING_TAKEN
                                                                          : RATING_REFUSED;
}

bool Canfield::turnStockCards() {
    CanfieldState* state = getCanfieldState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || (state->getPileSize(CanfieldState::STOCK) == 0 &&
                             state->getPileSize(CanfieldState::DISCARD) == 0)) {
        return false;
    }
    post(canvas, 1, "Sound: flip cards to discard pile");
    if (!state->canTurnStock()) {
        // The one-deck-turn challenge: the empty stock only answers with its sound.
        return false;
    }
    bool recycles = state->getPileSize(CanfieldState::STOCK) == 0;
    if (recycles) {
        post(canvas, 1, "Sound: flip cards to discard pile");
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
    post(canvas, 6, "Delay card state update");
    return true;
}

void Canfield::pickUp(int pile, int index, window::Event* event) {
    CanfieldState* state = getCanfieldState();
    FennimoorCanvas* canvas = getCanvas();
    post(canvas, 1, "Sound: pick up card");
    m_originPile = pile;
    m_originIndex = index;
    m_heldCards.removeAllElements();
    int size = state->getPileSize(pile);
    for (int i = index; i < size; ++i) {
        sprite::RotateCardSprite* card = spriteAt(pile, i);
        if (card == nullptr) {
            continue;
        }
        m_heldCards.addElement(card);
        add(card);
        int below = i == index ? 0 : getCardHeight() / 2 + 1;
        int above = i == size - 1 ? 0 : getCardHeight() / 2 - 14;
        card->setShadow(5, 5, below, above);
    }
    if (canvas != nullptr) {
        canvas->setState(FennimoorCanvas::STATE_CARDS_MOVING);
    }
    if (event != nullptr) {
        layoutHeldCards(event);
    }
}

int Canfield::mousePressed(window::Event* event) {
    int result = CardGame::mousePressed(event);
    FennimoorCanvas* canvas = getCanvas();
    CanfieldState* state = getCanfieldState();
    if (!isVisible() || canvas == nullptr || state == nullptr || isOverPopUpMenu(event)) {
        return result;
    }
    if (canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING && hasHeldCards()) {
        // Cards picked up by a click: the next press puts them down (the second press of a
        // double click sends a single card to its foundation), the right button back.
        m_pressCount = event->count;
        if ((event->modifiers & kRightButton) == 0) {
            post(canvas, 1, "Sound: place card");
            dropHeldCards(event);
        } else {
            endCardMove();
        }
        return CONSUMED;
    }
    if (canvas->getState() != FennimoorCanvas::STATE_PLAYING) {
        return result;
    }
    recordPress(event);
    m_pressCount = event->count;
    if (rateTarget(CanfieldState::STOCK, event->x, event->y) == RATING_TAKEN &&
        turnStockCards()) {
        return CONSUMED;
    }
    sprite::RotateCardSprite* hit = nullptr;
    // The topmost card under the pointer decides.
    for (int i = getChildren()->size() - 1; i >= 0 && hit == nullptr; --i) {
        auto* child = static_cast<sprite::SpriteBase*>(getChildren()->elementAt(i));
        if (child->isInstanceOf("RotateCardSprite") && child->isVisible() &&
            child->contains(event->x, event->y) && !isHeld(child)) {
            hit = static_cast<sprite::RotateCardSprite*>(child);
        }
    }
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
        pickUp(pile, size - count, event);
    }
    if (hasHeldCards() && m_heldCards.size() == 1 && m_pressCount >= 2) {
        m_pressCount = 0;
        moveHeldToFoundation();
    }
    return hasHeldCards() ? CONSUMED : result;
}

bool Canfield::mouseMoved(window::Event* event) {
    if (!hasHeldCards()) {
        return CardGame::mouseMoved(event);
    }
    bool moved = CardGame::mouseMoved(event);
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    return moved;
}

bool Canfield::applyMove(int from, int to, int count) {
    CanfieldState* state = getCanfieldState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || !state->canMove(from, to, count)) {
        return false;
    }
    for (int i = 0; i < m_heldCards.size(); ++i) {
        static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i))->setShadow(0, 0, 0, 0);
    }
    m_heldCards.removeAllElements();
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    std::vector<int> before = spriteCards();
    int reserveBefore = state->getPileSize(CanfieldState::RESERVE);
    state->moveCards(from, to, count);
    post(canvas, 1, "Sound: place card");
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
        post(canvas, 1, "Sound: place card");
    }
    if (state->isFoundation(to) && isPileComplete(to)) {
        sparkleFoundation(to);
        sprite::SpriteBase* sparkle = getSprite("icardsparkle_foundationcomplete");
        if (sparkle != nullptr) {
            int x = 0;
            int y = 0;
            placeOf(to, state->getPileSize(to) - 1, x, y);
            sparkle->setLocation(x + getCardWidth() / 2 - sparkle->getWidth() / 2,
                                 y + getCardHeight() / 2 - sparkle->getHeight() / 2);
        }
    }
    checkEnd();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
    post(canvas, kStateUpdateDelay, "Delay card state update");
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
        if (rateTarget(pile, event->x, event->y) == RATING_TAKEN) {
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

void Canfield::endCardMove() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING) {
        for (int i = 0; i < m_heldCards.size(); ++i) {
            auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
            card->setShadow(0, 0, 0, 0);
            placeCardSprite(card, true);
            add(card);
        }
    }
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    m_heldCards.removeAllElements();
    if (canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING) {
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
}

bool Canfield::autoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    CanfieldState* state = getCanfieldState();
    if (canvas == nullptr || state == nullptr || hasHeldCards()) {
        return false;
    }
    sprite::SpriteBase* sign = canvas->getAutoplaySign();
    if (sign != nullptr) {
        sign->setVisible(true);
    }
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    canvas->setGameInProgress(true);
    int from = -1;
    int to = -1;
    if (canvas->getState() == FennimoorCanvas::STATE_PLAYING && isAutoplayOn() &&
        state->findAutoplayMove(from, to) && applyMove(from, to, 1)) {
        post(canvas, kAutoplayDelay, "Autoplay");
        post(canvas, 1, "Sound: autoplay");
        return true;
    }
    endCardMove();
    return false;
}
