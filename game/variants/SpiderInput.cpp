// Spider at the pointer: the press (the stock's deal, turning a hidden top, picking up a card or a
// run), the drag over the columns, the release that tells a click from a drop, and the drop with
// its rating of the piles.
#include "game/variants/Spider.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/SpiderState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

#include <cstdlib>

namespace {

// A press event, for the double click that sends a whole run away.
const int kPressEvent = 1;

} // namespace

// Changes the position first and lets the sprites catch up: the card list is taken before dealRow,
// and followPosition works from it afterwards. With an empty stock nothing happens at all, not
// even a sound or a call to checkEnd.
void Spider::dealFromStock() {
    SpiderState* state = getSpiderState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || state->getPileSize(SpiderState::STOCK) == 0) {
        return;
    }
    notify(1, "Sound: flip cards to discard pile");
    std::vector<int> before = spriteCards();
    state->dealRow();
    followPosition(before, true);
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
    }
    checkEnd();
}

void Spider::pickUpRun(int pile, int index) {
    SpiderState* state = getSpiderState();
    int count = state->getPileSize(pile);
    // The run reaches from index to the top, so with 8 cards and index 5 the rule is asked about 3
    // cards. When the cards above do not continue the run, nothing is picked up.
    if (index >= 0 && index < count && state->isMovableRun(pile, count - index)) {
        pickUp(pile, index, nullptr, true);
    }
}

// A press on a card of the table is consumed even when it moves nothing, as on a covered face-down
// card or on the completed pile.
int Spider::mousePressed(window::Event* event) {
    // Cards picked up by a click: the next press puts them down, the right button back.
    int result = NOT_HANDLED;
    if (!beginTablePress(event, true, result)) {
        return result;
    }
    FennimoorCanvas* canvas = getCanvas();
    SpiderState* state = getSpiderState();
    m_pressCount = event->count;
    // The topmost card under the pointer decides.
    sprite::RotateCardSprite* hit = topCardAt(event->x, event->y);
    if (hit != nullptr && hit->pile >= 0 && hit->pile < PILE_COUNT) {
        canvas->setGameInProgress(true);
        int pile = hit->pile;
        int size = state->getPileSize(pile);
        if (pile == SpiderState::STOCK) {
            dealFromStock();
        } else if (state->isColumn(pile) && hit->index == size - 1 &&
                   state->getShownValue(pile, hit->index) == -1) {
            state->turnUpAndRecord(pile);
            // hit->index is the card's place within its pile, while showCard takes the sprite's
            // number, hence the lookup. getCard knows the card's value even where the shown value
            // is -1.
            showCard(indexOfCardSprite(hit), state->getCard(pile, hit->index), true);
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
        } else if (state->isColumn(pile) && hit->index == size - 1) {
            sprite::SpriteBase* giveUp = canvas->getGiveUpDialog();
            if (giveUp == nullptr || !giveUp->isVisible()) {
                pickUp(pile, size - 1, nullptr, true);
            }
        } else if (state->isColumn(pile) && hit->index < size &&
                   state->getShownValue(pile, hit->index) != -1) {
            // Only a face-up card below the top gets here. It still needs every card above it to
            // continue its run.
            pickUpRun(pile, hit->index);
        }
        result = CONSUMED;
    }
    recordPress(event);
    if (hasHeldCards()) {
        layoutHeldCards(event);
    }
    canvas->updateUndoButton();
    return result;
}

// With cards in hand the order of the tests matters: a whole run goes to the completed pile, a
// short and still click keeps the cards held, and whatever remains is a drop.
int Spider::mouseReleased(window::Event* event) {
    if (!hasHeldCards()) {
        return sprite::DialogSprite::mouseReleased(event);
    }
    // Stands before the click test so that a plain click on the King of a full run sends all 13
    // cards away. After a refusal the cards are still held and the release goes on as usual.
    if (m_heldCards.size() == SpiderState::RUN_LENGTH && moveHeldCardsTo(SpiderState::COMPLETED)) {
        return CONSUMED;
    }
    unsigned elapsed = event->when - m_pressTime;
    // The distance is the sum of both axes: 3 across and 2 down make 5. A click must pass both
    // limits, so a long press without movement ends as a drop.
    int moved = std::abs(event->x - m_pressX) + std::abs(event->y - m_pressY);
    if (elapsed < ClickMilliseconds && moved < ClickPixels) {
        // A click only picks up: the cards stay held until the next press.
        return sprite::DialogSprite::mouseReleased(event);
    }
    notify(1, "Sound: place card");
    dropHeldCards(event);
    return CONSUMED;
}

bool Spider::mouseMoved(window::Event* event) {
    if (!isVisible()) {
        return false;
    }
    if (!hasHeldCards()) {
        return CardGame::mouseMoved(event);
    }
    layoutHeldCards(event);
    SpiderState* state = getSpiderState();
    int pile = -1;
    int index = -1;
    bool overColumnTop = false;
    // The index filled in here is a sprite number, and the place within the pile is read from
    // card->index. Only the last card of a column counts as a hover target, since held cards can
    // land nowhere else in it.
    if (state != nullptr && cardAtPoint(pile, index, event->x, event->y) && state->isColumn(pile)) {
        sprite::RotateCardSprite* card = getCardSprite(index);
        overColumnTop = card != nullptr && card->index == state->getPileSize(pile) - 1;
    }
    hoverHeldCards(overColumnTop);
    return true;
}

// The position keeps the held cards on m_originPile until moveCards succeeds, so a refusal leaves
// both the piles and the held cards as they were.
bool Spider::moveHeldCardsTo(int pile) {
    SpiderState* state = getSpiderState();
    FennimoorCanvas* canvas = getCanvas();
    int held = m_heldCards.size();
    if (state == nullptr || held == 0) {
        return false;
    }
    int count = state->getPileSize(pile);
    // Applies to columns only, because the completed pile grows by 13 cards a run. A column of 20
    // takes 5 held cards but not 6.
    if (state->isColumn(pile) &&
        (count > SpiderState::COLUMN_CAP || count + held > SpiderState::COLUMN_CAP)) {
        return false;
    }
    std::vector<int> before = spriteCards();
    if (!state->moveCards(m_originPile, pile, held)) {
        return false;
    }
    letGoOfHeldCards();
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    notify(1, "Sound: place card");
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
    }
    // Has to run before followPosition, since the won and lost flags read below decide whether the
    // cards fly or land at once.
    bool decided = checkEnd();
    if (!decided && canvas != nullptr &&
        canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING) {
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    // A decided game's cards land at once; otherwise they fly to their places.
    bool over = canvas != nullptr && (canvas->isGameLost() || canvas->isGameWon());
    followPosition(before, !over);
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
    return true;
}

bool Spider::dropHeldCards(window::Event* event) {
    SpiderState* state = getSpiderState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || !hasHeldCards()) {
        return CardGame::dropHeldCards(event);
    }
    int held = m_heldCards.size();
    if (event->id == kPressEvent && event->count >= 2 && held == SpiderState::RUN_LENGTH &&
        moveHeldCardsTo(SpiderState::COMPLETED)) {
        return true;
    }
    int best = RATING_REFUSED;
    int target = -1;
    for (int pile = SpiderState::FIRST_COLUMN; pile <= SpiderState::COMPLETED; ++pile) {
        int rating = rateDropTarget(pile, event->x, event->y);
        // Only a strictly better rating goes on: on a tie the lower-numbered pile keeps the drop,
        // and a pile rated RATING_REFUSED is never chosen.
        if (rating <= best) {
            continue;
        }
        // The source pile is accepted without asking canMove, which refuses a move onto the same
        // pile. Cards dropped nearest their own column therefore go home instead of jumping to a
        // lower-rated neighbour.
        bool taken = pile == m_originPile;
        if (!taken) {
            int size = state->getPileSize(pile);
            sprite::RotateCardSprite* top = size > 0 ? spriteAt(pile, size - 1) : nullptr;
            bool faceShown = top == nullptr || !isCardShowingBack(top);
            taken = faceShown && state->canMove(m_originPile, pile, held);
        }
        // The best rating rises only for a pile that takes the cards. If a refusing column rates
        // 30 and a willing one 20, the drop goes to the one with 20.
        if (taken) {
            best = rating;
            target = pile;
        }
    }
    bool moved = target >= 0 && target != m_originPile && moveHeldCardsTo(target);
    // Reached with no target, with the source column as target, or after a refused move; in each
    // case the position is unchanged.
    if (!moved) {
        endCardMove();
    }
    if (canvas != nullptr && !canvas->isGameLost() && !canvas->isGameWon()) {
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        if (!state->hasMove()) {
            checkEnd();
        }
    }
    return true;
}
