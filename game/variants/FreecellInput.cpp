// Freecell at the pointer: the press that picks up a card or a run, the drag over the piles, the
// drop with its rating of the piles, moves to the foundations with their sparkle, and autoplay.
#include "game/variants/Freecell.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/FreecellState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

// The right button's events carry this bit among their modifier flags.
const int kRightButton = 4;
const int kAutoplayDelay = 10;
// The press event's type in a drop: a click that puts held cards down.
const int kPressEvent = window::Event::MOUSE_DOWN;

void post(FennimoorCanvas* canvas, int delay, const char* name) {
    if (canvas != nullptr) {
        canvas->notifyIn(delay, name, 0, nullptr, nullptr);
    }
}

} // namespace

bool Freecell::checkEnd() {
    FreecellState* state = getFreecellState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr) {
        return false;
    }
    bool over = state->checkEndGame();
    if (!over && canvas != nullptr && !canvas->isGameLost() && !canvas->isGameWon() &&
        canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING) {
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    return over;
}

void Freecell::pickUpCards(int pile, int index) {
    FreecellState* state = getFreecellState();
    FennimoorCanvas* canvas = getCanvas();
    post(canvas, 1, "Sound: pick up card");
    m_sourcePile = pile;
    m_sourceIndex = index;
    m_heldCards.removeAllElements();
    int size = state->getPileSize(pile);
    int half = getCardHeight() / 2;
    for (int i = index; i < size; ++i) {
        sprite::RotateCardSprite* card = spriteAt(pile, i);
        if (card == nullptr) {
            continue;
        }
        m_heldCards.addElement(card);
        add(card);
        // The shadow of a run lies under its first card and its last: one shadow for the stack.
        card->setShadow(5, 5, i == index ? 0 : half + 1, i == size - 1 ? 0 : half - 14);
    }
    if (canvas != nullptr) {
        canvas->setState(FennimoorCanvas::STATE_CARDS_MOVING);
    }
}

int Freecell::mousePressed(window::Event* event) {
    int result = CardGame::mousePressed(event);
    FennimoorCanvas* canvas = getCanvas();
    FreecellState* state = getFreecellState();
    if (!isVisible() || canvas == nullptr || state == nullptr || isOverPopUpMenu(event)) {
        return result;
    }
    if (canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING && hasHeldCards()) {
        // Cards picked up by a click: the next press puts them down, the right button back.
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
    sprite::RotateCardSprite* hit = nullptr;
    for (int i = getChildren()->size() - 1; i >= 0 && hit == nullptr; --i) {
        auto* child = static_cast<sprite::SpriteBase*>(getChildren()->elementAt(i));
        if (child->isInstanceOf("RotateCardSprite") && child->isVisible() &&
            child->contains(event->x, event->y) && !isHeld(child)) {
            hit = static_cast<sprite::RotateCardSprite*>(child);
        }
    }
    if (hit != nullptr && hit->pile >= 0 && hit->pile < PILE_COUNT) {
        canvas->setGameInProgress(true);
        int pile = hit->pile;
        int lifted = state->getPileSize(pile) - hit->index;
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
        overTop = card != nullptr && card->index == state->getPileSize(pile) - 1;
    }
    if (overTop) {
        for (int i = 0; i < m_heldCards.size(); ++i) {
            add(static_cast<sprite::SpriteBase*>(m_heldCards.elementAt(i)));
        }
    } else if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    return true;
}

int Freecell::rateTarget(int pile, int x, int y) {
    FreecellState* state = getFreecellState();
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool inside = getPileRect(pile, left, top, width, height) && x >= left && x < left + width &&
                  y >= top && y < top + height;
    // A cell is a target wherever the pointer lies in it, full or not: a refused cell hands the
    // card on to a usable cell that is free.
    if (state != nullptr && state->isFreeCell(pile)) {
        return inside ? RATING_TAKEN : RATING_REFUSED;
    }
    int spritePile = -1;
    int spriteIndex = -1;
    if (cardAtPoint(spritePile, spriteIndex, x, y) && spritePile == pile) {
        return RATING_TAKEN;
    }
    return inside ? RATING_TAKEN : RATING_REFUSED;
}

void Freecell::landHeldCards(int pile, const char* sound) {
    FreecellState* state = getFreecellState();
    FennimoorCanvas* canvas = getCanvas();
    int held = m_heldCards.size();
    int first = state->getPileSize(pile) - held;
    for (int i = 0; i < held; ++i) {
        auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
        card->pile = pile;
        card->index = first + i;
        card->setShadow(0, 0, 0, 0);
        add(card);
        placeCardSprite(card, true);
    }
    // The cards left on the source keep their indexes; nothing else moved.
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    post(canvas, 1, sound);
    m_heldCards.removeAllElements();
    placeAllCardSprites();
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    checkEnd();
}

bool Freecell::moveHeldTo(int pile) {
    FreecellState* state = getFreecellState();
    FennimoorCanvas* canvas = getCanvas();
    if (!hasHeldCards() || state == nullptr) {
        if (canvas != nullptr) {
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
        }
        return false;
    }
    if (!state->moveCards(m_sourcePile, pile, m_heldCards.size())) {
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
        !state->moveCards(m_sourcePile, foundation, m_heldCards.size())) {
        return false;
    }
    bool complete = isPileComplete(foundation);
    landHeldCards(foundation, "Sound: pick up card");
    if (complete) {
        sparkleFoundation(foundation);
    }
    return true;
}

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
    for (int pile = 0; pile < PILE_COUNT && target < 0; ++pile) {
        if (rateTarget(pile, event->x, event->y) == RATING_TAKEN) {
            target = pile;
        }
    }
    if (target >= 0 && target != m_sourcePile) {
        if (moveHeldTo(target)) {
            return true;
        }
        if (state->isFoundation(target) && offerHeldToFoundations()) {
            return true;
        }
        if (state->isFreeCell(target)) {
            for (int cell = state->m_firstUsableCell; cell <= state->m_lastUsableCell; ++cell) {
                if (moveHeldTo(cell)) {
                    return true;
                }
            }
        }
    }
    endCardMove();
    return true;
}

void Freecell::endCardMove() {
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

bool Freecell::autoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    FreecellState* state = getFreecellState();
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
            m_sourcePile = pile;
            m_sourceIndex = size - 1;
            m_heldCards.removeAllElements();
            m_heldCards.addElement(top);
            if (moveHeldToFoundation(foundation)) {
                add(top);
                post(canvas, kAutoplayDelay, "Autoplay");
                post(canvas, 1, "Sound: autoplay");
                checkEnd();
                return true;
            }
            m_heldCards.removeAllElements();
        }
    }
    return false;
}
