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

void post(FennimoorCanvas* canvas, int delay, const char* name) {
    if (canvas != nullptr) {
        canvas->notifyIn(delay, name, 0, nullptr, nullptr);
    }
}

} // namespace

bool TriPeaks::isOverStock(int x, int y) const {
    const PileRect& rect = m_pileRects[TriPeaksState::STOCK];
    if (rect.bound && x >= rect.left && x < rect.left + rect.width && y >= rect.top &&
        y < rect.top + rect.height) {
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

bool TriPeaks::checkEnd() {
    TriPeaksState* state = getTriPeaksState();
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

int TriPeaks::keyPressed(int key) {
    CardGame::keyPressed(key);
    return CONSUMED;
}

bool TriPeaks::mouseMoved(window::Event* event) {
    return CardGame::mouseMoved(event);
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
        post(canvas, 1, kTurnEvent);
        return CONSUMED;
    }
    sprite::RotateCardSprite* hit = nullptr;
    // The topmost card under the pointer decides.
    for (int i = getChildren()->size() - 1; i >= 0 && hit == nullptr; --i) {
        auto* child = static_cast<sprite::SpriteBase*>(getChildren()->elementAt(i));
        if (child->isInstanceOf("RotateCardSprite") && child->isVisible() &&
            child->contains(event->x, event->y)) {
            hit = static_cast<sprite::RotateCardSprite*>(child);
        }
    }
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
    }
    checkEnd();
    post(canvas, UPDATE_DELAY, kUpdateEvent);
    post(canvas, 1, "Sound: place card");
    return true;
}

void TriPeaks::turnStockCard() {
    TriPeaksState* state = getTriPeaksState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || state->getPileSize(TriPeaksState::STOCK) == 0) {
        return;
    }
    post(canvas, 1, "Sound: flip cards to discard pile");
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
    const PileRect& rect = m_pileRects[TriPeaksState::DISCARD];
    if (sparkle != nullptr && rect.bound) {
        sparkle->setLocation(rect.left - kSparkleDx, rect.top - kSparkleDy);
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
    FennimoorCanvas* canvas = getCanvas();
    for (int i = 0; i < m_heldCards.size(); ++i) {
        auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
        card->setShadow(0, 0, 0, 0);
        placeCardSprite(card, true);
    }
    m_heldCards.removeAllElements();
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    if (canvas != nullptr) {
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
}

// ---- Named events ----------------------------------------------------------------------------

int TriPeaks::onNamedEvent(lang::String* eventName) {
    int handled = CardGame::onNamedEvent(eventName);
    FennimoorCanvas* canvas = getCanvas();
    if (eventName == nullptr || canvas == nullptr) {
        return handled;
    }
    if (eventName->equals("bmainmenupopup")) {
        // The record is the empty one unless a move was made and the game is not lost.
        saveGameInProgress();
    } else if (eventName->equals(kTurnEvent)) {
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
            post(canvas, UPDATE_RETRY_DELAY, kUpdateEvent);
        } else {
            updateCardsToState();
        }
    } else if (eventName->equals("Delay check for engame again")) {
        if (isPlaying()) {
            checkEnd();
        }
    } else if (eventName->equals("Delay same deal")) {
        sameDeal();
    } else if (eventName->equals("Delay new deal")) {
        canvas->resetGameOutcome();
        startNewGameAndDeal();
    }
    return handled;
}
