// Forty at the pointer: the press (picking up a single card, turning the stock, the double
// click), the hover, the drop with its rating of the piles, the moves of held cards, and
// autoplay.
#include "game/variants/Forty.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/FortyState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

#include <vector>

namespace {

// Turns presses, drops and autoplay steps into moves of single cards. A press either turns the
// stock or takes a card into m_heldCards with m_originPile as its source; a drop or double click
// then goes through moveHeld, which asks FortyState first and touches the sprites only once the
// position has changed. A refused move leaves the hand as it was, so callers can try one pile
// after another and put the card back at the end. Autoplay fills the same two fields itself and
// then takes the same path.
const int kUpdateDelay = 10;

} // namespace

void Forty::turnStockCards() {
    FortyState* state = getFortyState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || state->getPileSize(FortyState::STOCK) == 0) {
        return;
    }
    notify(1, "Sound: flip cards to discard pile");
    // Both sizes are read before the turn because the sprites still carry their old pile and index
    // afterwards. The growth of the discard pile tells how many cards really moved, which can be
    // fewer than the draw count.
    int stockSize = state->getPileSize(FortyState::STOCK);
    int discardSize = state->getPileSize(FortyState::DISCARD);
    state->turnStock();
    int turned = state->getPileSize(FortyState::DISCARD) - discardSize;
    // The stock's top card goes first and lies lowest on the discard pile.
    std::vector<sprite::RotateCardSprite*> flying;
    // With 64 cards in the stock, 5 on the discard pile and 3 turned, the sprites at stock indexes
    // 63, 62 and 61 become discard indexes 5, 6 and 7.
    for (int k = 0; k < turned; ++k) {
        flying.push_back(spriteAt(FortyState::STOCK, stockSize - 1 - k));
    }
    for (int k = 0; k < turned; ++k) {
        sprite::RotateCardSprite* card = flying[k];
        if (card == nullptr) {
            continue;
        }
        card->pile = FortyState::DISCARD;
        card->index = discardSize + k;
        showCard(indexOfCardSprite(card), state->getShownValue(FortyState::DISCARD, card->index),
                 true);
    }
    // The whole discard pile is added again from bottom to top, so that the sprite order follows
    // the pile order and the newest card comes last.
    for (int i = 0; i < state->getPileSize(FortyState::DISCARD); ++i) {
        sprite::RotateCardSprite* card = spriteAt(FortyState::DISCARD, i);
        if (card != nullptr) {
            add(card);
            placeCardSprite(card, true);
        }
    }
    playMoveDeckCardsSound();
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
    }
    checkEnd();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
}

// Expects the position to hold the move already. Every sprite is placed again, not just the held
// ones, and the tops are turned last, which shows a card that the move uncovered in the face-down
// challenge.
void Forty::settleHeldOn(int pile) {
    putHeldOnPile(pile, false);
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        placeCardSprite(getCardSprite(i), true);
    }
    showTopsAsPosition();
}

bool Forty::moveHeld(int pile, const char* sound) {
    FortyState* state = getFortyState();
    FennimoorCanvas* canvas = getCanvas();
    // With an empty hand or no position there is nothing to move, so the canvas goes back to
    // playing instead of staying in the carrying state.
    if (!hasHeldCards() || state == nullptr) {
        if (canvas != nullptr) {
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
        }
        return false;
    }
    // The rules keep a tableau pile to 15 cards; the move is refused past that.
    if (!state->moveCards(m_originPile, pile, m_heldCards.size())) {
        return false;
    }
    notify(1, sound);
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
    }
    settleHeldOn(pile);
    return true;
}

// The highlight goes out whether or not the pile took the cards, while the end test runs only
// after a real move.
bool Forty::moveHeldTo(int pile) {
    bool moved = moveHeld(pile, "Sound: place card");
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    if (moved) {
        checkEnd();
    }
    return moved;
}

bool Forty::moveHeldToPile(int pile) {
    FennimoorCanvas* canvas = getCanvas();
    if (!moveHeld(pile, "Sound: pick up card")) {
        return false;
    }
    if (isPileComplete(pile)) {
        sparkleOverPile(pile);
    }
    // The move may already have ended the game, and a table that is won or lost must not be put
    // back into play.
    if (canvas != nullptr && !canvas->isGameWon() && !canvas->isGameLost()) {
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    checkEnd();
    return true;
}

void Forty::endCardMove() {
    endCardMoveWithPlaceSound();
}

bool Forty::dropHeldCards(window::Event* event) {
    FortyState* state = getFortyState();
    if (state == nullptr || !hasHeldCards()) {
        return CardGame::dropHeldCards(event);
    }
    int held = m_heldCards.size();
    // A double click or autoplay tries the foundations before the place under the pointer. The
    // press count is cleared so that the same double click is not acted on twice. If all eight
    // refuse, the card is still held and the ordinary drop below goes on.
    if ((held == 1 && m_pressCount >= 2) || isAutoplayOn()) {
        m_pressCount = 0;
        for (int pile = FortyState::FIRST_FOUNDATION; pile <= FortyState::LAST_FOUNDATION; ++pile) {
            if (moveHeldToPile(pile)) {
                return true;
            }
        }
    }
    int target = -1;
    // The lowest-numbered pile that rates as taken and allows the move wins. The origin pile also
    // ends the search, although the rules refuse a move onto itself: moveHeldTo then fails and
    // endCardMove returns the cards.
    for (int pile = 0; pile < PILE_COUNT && target < 0; ++pile) {
        if (rateDropTarget(pile, event->x, event->y) == RATING_TAKEN &&
            (pile == m_originPile || state->canMove(m_originPile, pile, held))) {
            target = pile;
        }
    }
    if (target >= 0 && target != FortyState::DISCARD && moveHeldTo(target)) {
        return true;
    }
    endCardMove();
    return true;
}

int Forty::mousePressed(window::Event* event) {
    FennimoorCanvas* canvas = getCanvas();
    FortyState* state = getFortyState();
    if (!isVisible() || canvas == nullptr || state == nullptr || isOverPopUpMenu(event)) {
        return CardGame::mousePressed(event);
    }
    m_pressCount = event->count;
    // Cards can stay in hand between presses, so a press while carrying is handled here too. In
    // any other state than playing the base class alone answers.
    bool carrying = canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING && hasHeldCards();
    if (!carrying && canvas->getState() != FennimoorCanvas::STATE_PLAYING) {
        return CardGame::mousePressed(event);
    }
    // The topmost card under the pointer decides.
    sprite::RotateCardSprite* hit = carrying ? nullptr : topCardAt(event->x, event->y);
    int answer = CardGame::mousePressed(event);
    // Cards picked up by a click: the next press puts them down, the right button back.
    if (putDownHeldCards(event, false)) {
        return CONSUMED;
    }
    recordPress(event);
    if (hit == nullptr || hit->pile < 0 || hit->pile >= PILE_COUNT) {
        return answer;
    }
    int pile = hit->pile;
    int size = state->getPileSize(pile);
    // movableCount is 0 or 1, so only a top card gets past this test. In a pile of 5, index 4
    // gives 5 - 4 = 1 and passes, while index 3 gives 2 and stops. A foundation card gives at
    // least 1 against 0.
    if (hit->index < 0 || hit->index >= size || size - hit->index > state->movableCount(pile)) {
        return answer; // a card below the top, or a foundation card
    }
    canvas->setGameInProgress(true);
    if (pile == FortyState::STOCK) {
        turnStockCards();
        state->findMoves();
        return CONSUMED;
    }
    pickUpCards(pile, hit->index);
    // The second press of a double click offers the card to the foundations in pile order. When
    // none takes it, the card stays in the hand and can be dragged as usual.
    if (m_pressCount > 1 && m_heldCards.size() == 1) {
        m_pressCount = 0;
        for (int f = FortyState::FIRST_FOUNDATION; f <= FortyState::LAST_FOUNDATION; ++f) {
            if (moveHeldToPile(f)) {
                break;
            }
        }
    }
    layoutHeldCards(event);
    canvas->updateUndoButton();
    return CONSUMED;
}

bool Forty::mouseMoved(window::Event* event) {
    if (!hasHeldCards()) {
        return CardGame::mouseMoved(event);
    }
    bool answer = CardGame::mouseMoved(event);
    FortyState* state = getFortyState();
    int pile = -1;
    int index = -1;
    // The hover counts only over the top card of a tableau pile or foundation. The index from
    // cardAtPoint is a sprite number; the sprite's own index field is its place in the pile.
    // Whether the move is legal is not asked here.
    hoverHeldCards(state != nullptr && cardAtPoint(pile, index, event->x, event->y) &&
                   pile != FortyState::STOCK && pile != FortyState::DISCARD &&
                   getCardSprite(index)->index == state->getPileSize(pile) - 1);
    return answer;
}

bool Forty::autoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    FortyState* state = getFortyState();
    if (state == nullptr || !beginAutoplayStep()) {
        return false;
    }
    if (canvas->getState() != FennimoorCanvas::STATE_PLAYING) {
        return false;
    }
    // From the pile after the last one that played, round to the start once.
    int start = m_autoplayStart;
    // Starting from pile 12, the first round tries 12 to 20 and the second 0 to 20; starting from
    // 0, one round covers everything. Foundations and pile 20 need no skip, since canMove finds no
    // movable card there.
    for (int round = 0; round < 2; ++round) {
        for (int from = start; from < PILE_COUNT; ++from) {
            if (from == FortyState::STOCK) {
                continue;
            }
            for (int to = FortyState::FIRST_FOUNDATION; to <= FortyState::LAST_FOUNDATION; ++to) {
                if (!state->canMove(from, to, 1)) {
                    continue;
                }
                sprite::RotateCardSprite* card = spriteAt(from, state->getPileSize(from) - 1);
                // moveHeldToPile works from the origin pile and the hand, so both are set as if
                // the player had picked the card up.
                m_originPile = from;
                m_heldCards.removeAllElements();
                if (card != nullptr) {
                    m_heldCards.addElement(card);
                }
                canvas->setGameInProgress(true);
                moveHeldToPile(to);
                if (card != nullptr) {
                    add(card);
                }
                autoplayMoved();
                // The next step begins at this same pile, so a run of fitting cards goes up from
                // it before later piles are tried. One call plays one card at most.
                m_autoplayStart = from;
                notify(kUpdateDelay, "UpdateCardsToState");
                return true;
            }
        }
        if (start == 0) {
            break;
        }
        start = 0;
        m_autoplayStart = 0;
    }
    return false;
}
