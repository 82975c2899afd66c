// Klondike at the pointer: the press (stock, discard, turning a hidden top, picking up a run),
// the drop with its rating of the piles, moves to the foundations with their sparkle, autoplay
// and the debug shortcut toward the end of the game.
#include "game/variants/Klondike.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/KlondikeState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

const int kCheatRepeatDelay = 10;
// Orders in which the shortcut tries its first five kinds of helpful move; turning the stock
// always comes last.
const int kCheatOrders[4][5] = {{0, 1, 2, 3, 4}, {1, 0, 3, 2, 4}, {2, 0, 1, 4, 3}, {4, 3, 0, 1, 2}};

} // namespace

int Klondike::rateDropTarget(int pile, int x, int y) {
    if (rateCardOrRect(pile, x, y) == RATING_TAKEN) {
        return RATING_TAKEN;
    }
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    KlondikeState* state = getKlondikeState();
    bool column = state != nullptr ? state->isTableau(pile) : pile >= 6;
    // A column takes a drop anywhere below its rectangle's top, within its width.
    return column && getPileRect(pile, left, top, width, height) && x >= left &&
                   x < left + width && y >= top
               ? RATING_TAKEN
               : RATING_REFUSED;
}

int Klondike::foundationFor(int pile) const {
    KlondikeState* state = getKlondikeState();
    if (state == nullptr) {
        return -1;
    }
    for (int f = state->m_firstFoundation; f <= state->m_lastFoundation; ++f) {
        if (state->getMove(pile, f) == state->getPileSize(pile) - 1 &&
            state->getMove(pile, f) != KlondikeState::NO_MOVE) {
            return f;
        }
    }
    return -1;
}

void Klondike::clickStock() {
    KlondikeState* state = getKlondikeState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr) {
        return;
    }
    if (!state->canTurnStock()) {
        checkEnd();
        return;
    }
    notify(1, "Sound: flip cards to discard pile");
    std::vector<int> before = spriteCards();
    state->turnStock();
    followPosition(before, true);
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        // The table stays in its state, so nothing else tells the button the turn can be undone.
        canvas->updateUndoButton();
    }
    checkEnd();
}

int Klondike::mousePressed(window::Event* event) {
    // Cards picked up by a click: the next press puts them down (the second press of a double
    // click sends a single card to its foundation), the right button back.
    int result = NOT_HANDLED;
    if (!beginTablePress(event, true, result)) {
        return result;
    }
    KlondikeState* state = getKlondikeState();
    recordPress(event);
    m_pressCount = event->count;
    if (rateDropTarget(KlondikeState::STOCK, event->x, event->y) == RATING_TAKEN) {
        clickStock();
        return CONSUMED;
    }
    // The topmost card under the pointer decides.
    sprite::RotateCardSprite* hit = topCardAt(event->x, event->y);
    if (hit == nullptr || hit->pile < 0 || hit->pile > state->m_lastPile) {
        return result;
    }
    int pile = hit->pile;
    int size = state->getPileSize(pile);
    if (pile == KlondikeState::STOCK) {
        clickStock();
        return CONSUMED;
    }
    if (pile == KlondikeState::DISCARD) {
        if (size > 0) {
            pickUp(pile, size - 1, event, false);
        }
    } else if (state->isTableau(pile) && hit->index < size) {
        if (hit->index == size - 1 && state->getShownValue(pile, hit->index) == -1) {
            state->turnTopFaceUp(pile);
            showCard(indexOfCardSprite(hit), state->getCard(pile, hit->index), true);
            state->buildMoveTable();
            return CONSUMED;
        }
        if (state->getShownValue(pile, hit->index) != -1) {
            pickUp(pile, hit->index, event, false);
        }
    }
    if (hasHeldCards() && m_heldCards.size() == 1 && m_pressCount >= 2) {
        int foundation = foundationFor(m_originPile);
        if (foundation >= 0) {
            moveToFoundation(m_originPile, foundation);
        }
    }
    return hasHeldCards() || pile == KlondikeState::DISCARD ? CONSUMED : result;
}

void Klondike::moveToFoundation(int from, int foundation) {
    KlondikeState* state = getKlondikeState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || state->getPileSize(from) == 0) {
        return;
    }
    letGoOfHeldCards();
    std::vector<int> before = spriteCards();
    state->moveCards(from, foundation, state->getPileSize(from) - 1);
    notify(1, "Sound: pick up card");
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        if (canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING) {
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
        }
    }
    // The winning card lands at once; the others fly.
    bool over = state->areFoundationsComplete() || (canvas != nullptr && canvas->isGameLost());
    followPosition(before, !over);
    if (state->getPileSize(foundation) == 13) {
        sparkleOverPile(foundation);
    }
    checkEnd();
}

bool Klondike::quickMoveToFoundation(int pile) {
    int foundation = foundationFor(pile);
    if (foundation < 0) {
        return false;
    }
    moveToFoundation(pile, foundation);
    return true;
}

bool Klondike::dropHeldCards(window::Event* event) {
    KlondikeState* state = getKlondikeState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || !hasHeldCards()) {
        return CardGame::dropHeldCards(event);
    }
    int held = m_heldCards.size();
    if (held == 1 && m_pressCount >= 2) {
        m_pressCount = 0;
        int foundation = foundationFor(m_originPile);
        if (foundation >= 0) {
            moveToFoundation(m_originPile, foundation);
            return true;
        }
    }
    int target = dropPileAt(state->m_firstFoundation, state->m_lastPile, event->x, event->y);
    // A drop needs a pile it came from and one the move table lets it go to.
    bool accepted = m_originPile >= state->m_firstPile && m_originPile <= state->m_lastPile &&
                    target >= state->m_firstPile && target <= state->m_lastPile &&
                    state->getMove(m_originPile, target) == m_originIndex;
    if (accepted && (target == KlondikeState::STOCK || target == KlondikeState::DISCARD)) {
        notify(1, "Sound: place card");
        accepted = false;
    } else if (accepted && state->isFoundation(target)) {
        accepted = held == 1;
    } else if (accepted) {
        sprite::RotateCardSprite* top = spriteAt(target, state->getPileSize(target) - 1);
        accepted = state->getPileSize(target) == 0 || (top != nullptr && !isCardShowingBack(top));
    }
    if (!accepted) {
        endCardMove();
        return CardGame::dropHeldCards(event);
    }
    if (state->isFoundation(target)) {
        moveToFoundation(m_originPile, target);
        return true;
    }
    letGoOfHeldCards();
    std::vector<int> before = spriteCards();
    state->moveCards(m_originPile, target, m_originIndex);
    notify(1, "Sound: place card");
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
    }
    followPosition(before, true);
    if (!checkEnd() && canvas != nullptr && !canvas->isGameLost()) {
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    return true;
}

bool Klondike::autoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    KlondikeState* state = getKlondikeState();
    if (state == nullptr || !beginAutoplayStep()) {
        return false;
    }
    canvas->setGameInProgress(true);
    int from = -1;
    int to = -1;
    if (canvas->getState() == FennimoorCanvas::STATE_PLAYING &&
        state->findFoundationMove(from, to)) {
        moveToFoundation(from, to);
        autoplayMoved();
        return true;
    }
    if (canvas->transition == nullptr && state->checkEndGame()) {
        endCardMove();
        resetCheatKey();
    }
    return false;
}

bool Klondike::cheatToEndgame() {
    FennimoorCanvas* canvas = getCanvas();
    KlondikeState* state = getKlondikeState();
    if (canvas == nullptr || state == nullptr ||
        canvas->getState() != FennimoorCanvas::STATE_PLAYING || canvas->isGameLost()) {
        return false;
    }
    const int* order = kCheatOrders[m_random.nextInt(3)];
    for (int k = 0; k < 5; ++k) {
        int from = -1;
        int to = -1;
        int index = -1;
        switch (order[k]) {
        case 0: // a card to its foundation
            if (state->findFoundationMove(from, to)) {
                moveToFoundation(from, to);
                return true;
            }
            break;
        case 1: // a run that uncovers a hidden card
        case 3: // a King's run into an empty column, uncovering a hidden card
            for (from = state->m_firstTableau; from <= state->m_lastTableau && index < 0; ++from) {
                for (to = state->m_firstTableau; to <= state->m_lastTableau; ++to) {
                    int entry = state->getMove(from, to);
                    bool empty = state->getPileSize(to) == 0;
                    if (entry > 0 && state->getShownValue(from, entry - 1) == -1 &&
                        empty == (order[k] == 3)) {
                        index = entry;
                        break;
                    }
                }
                if (index >= 0) {
                    break;
                }
            }
            if (index >= 0) {
                std::vector<int> before = spriteCards();
                state->moveCards(from, to, index);
                followPosition(before, true);
                checkEnd();
                return true;
            }
            break;
        case 2: // the discard's top onto a column
            for (to = state->m_firstTableau; to <= state->m_lastTableau; ++to) {
                index = state->getMove(KlondikeState::DISCARD, to);
                if (index != KlondikeState::NO_MOVE) {
                    std::vector<int> before = spriteCards();
                    state->moveCards(KlondikeState::DISCARD, to, index);
                    followPosition(before, true);
                    checkEnd();
                    return true;
                }
            }
            break;
        case 4: // a hidden top card turned up
            for (from = state->m_firstTableau; from <= state->m_lastTableau; ++from) {
                if (state->turnTopFaceUp(from)) {
                    std::vector<int> before = spriteCards();
                    state->buildMoveTable();
                    followPosition(before, true);
                    return true;
                }
            }
            break;
        }
    }
    // Nothing helped: the stock turns, and the shortcut runs again.
    clickStock();
    notify(kCheatRepeatDelay, "CheatToEndgame");
    state->buildMoveTable();
    return true;
}
