// TriPeaks at the pointer and on the canvas's notifications: a click on the stock turns a card,
// a click on a playable place sends its card to the discard; the turn itself, the face-down
// update and the end test run on their named events.
#include "game/variants/TriPeaks.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/TriPeaksState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

const char kTurnEvent[] = "Turn over one card from deck to discard stack";
const char kUpdateEvent[] = "Update cards to state";
// The discard's sparkle lies this far left of and above its rectangle.
const int kSparkleDx = 30;
const int kSparkleDy = 45;

} // namespace

bool TriPeaks::isOverStock(int x, int y) const {
    if (isOverPileRect(TriPeaksState::STOCK, x, y)) {
        return true;
    }
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->pile == TriPeaksState::STOCK && card->isVisible() && card->contains(x, y)) {
            return true;
        }
    }
    return false;
}

int TriPeaks::keyPressed(int key) {
    CardGame::keyPressed(key);
    return CONSUMED;
}

int TriPeaks::mousePressed(window::Event* event) {
    int result = CardGame::mousePressed(event);
    FennimoorCanvas* canvas = getCanvas();
    TriPeaksState* state = getTriPeaksState();
    if (!isVisible() || canvas == nullptr || state == nullptr || isOverPopUpMenu(event) ||
        canvas->getState() != FennimoorCanvas::STATE_PLAYING) {
        return result;
    }
    if (isOverStock(event->x, event->y) && state->getPileSize(TriPeaksState::STOCK) > 0) {
        ++m_queuedStockClicks;
        notify(1, kTurnEvent);
        return CONSUMED;
    }
    // The topmost card under the pointer decides.
    sprite::RotateCardSprite* hit = topCardAt(event->x, event->y);
    if (hit != nullptr && hit->pile >= TriPeaksState::FIRST_PLACE &&
        hit->pile <= TriPeaksState::LAST_PLACE) {
        canvas->setGameInProgress(true);
        if (hit->index == state->getPileSize(hit->pile) - 1 && playPlace(hit->pile)) {
            return CONSUMED;
        }
    }
    // Nothing played: the press is kept for a double click.
    recordPress(event);
    canvas->updateUndoButton();
    return hit != nullptr ? CONSUMED : result;
}

bool TriPeaks::playPlace(int pile) {
    TriPeaksState* state = getTriPeaksState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr ||
        state->getMove(pile, TriPeaksState::DISCARD) == TriPeaksState::NO_MOVE) {
        return false;
    }
    state->playCard(pile);
    // The played card flies; the places it uncovered turn at the update.
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->pile != pile) {
            continue;
        }
        card->pile = TriPeaksState::DISCARD;
        card->index = state->getPileSize(TriPeaksState::DISCARD) - 1;
        add(card);
        placeCardSprite(card, true);
    }
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        // The table stays in its state, so nothing else tells the button the play can be
        // undone.
        canvas->updateUndoButton();
    }
    checkEnd();
    notify(UPDATE_DELAY, kUpdateEvent);
    notify(1, "Sound: place card");
    return true;
}

void TriPeaks::turnStockCard() {
    TriPeaksState* state = getTriPeaksState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || state->getPileSize(TriPeaksState::STOCK) == 0) {
        return;
    }
    notify(1, "Sound: flip cards to discard pile");
    std::vector<int> before = spriteCards();
    state->turnStock();
    checkEnd();
    followPosition(before, true);
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
    state->buildMoveTable();
    checkEnd();
    sparkleFullDiscard();
}

void TriPeaks::sparkleFullDiscard() {
    TriPeaksState* state = getTriPeaksState();
    if (state == nullptr || state->getPileSize(TriPeaksState::DISCARD) != 52) {
        return;
    }
    sparkleFoundation(TriPeaksState::DISCARD);
    sprite::SpriteBase* sparkle = getSprite("icardsparkle_foundationcomplete");
    int left = 0;
    int top = 0;
    if (sparkle != nullptr && getPileRect(TriPeaksState::DISCARD, left, top)) {
        sparkle->setLocation(left - kSparkleDx, top - kSparkleDy);
    }
}

void TriPeaks::updateCardsToState() {
    TriPeaksState* state = getTriPeaksState();
    if (state == nullptr) {
        return;
    }
    state->updateFaceDown();
    checkEnd();
    rebuildCardSprites();
    sparkleFullDiscard();
}

bool TriPeaks::dropHeldCards(window::Event* event) {
    if (hasHeldCards()) {
        endCardMove();
    }
    return CardGame::dropHeldCards(event);
}

void TriPeaks::endCardMove() {
    CardGame::endCardMove();
    if (getCanvas() != nullptr) {
        getCanvas()->setState(FennimoorCanvas::STATE_PLAYING);
    }
}

// ---- Named events ----------------------------------------------------------------------------

int TriPeaks::onNamedEvent(lang::String* eventName) {
    int handled = onTableEvent(eventName);
    FennimoorCanvas* canvas = getCanvas();
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    if (eventName->equals(kTurnEvent)) {
        // Each click turns a card; the deal's own turn only starts an empty discard, so a click
        // in the frames before it does not turn a second card.
        TriPeaksState* state = getTriPeaksState();
        if (m_queuedStockClicks > 0) {
            --m_queuedStockClicks;
            turnStockCard();
        } else {
            bool first = m_firstTurnPending;
            m_firstTurnPending = false;
            if (!first || (state != nullptr && state->getPileSize(TriPeaksState::DISCARD) == 0)) {
                turnStockCard();
            }
        }
    } else if (eventName->equals(kUpdateEvent)) {
        if (ChallengeLadder::isFaceDownChallenge(canvas->getCurrentId()) &&
            (anyCardSpriteMoving() || hasHeldCards())) {
            notify(UPDATE_RETRY_DELAY, kUpdateEvent);
        } else {
            updateCardsToState();
        }
    }
    return handled;
}
