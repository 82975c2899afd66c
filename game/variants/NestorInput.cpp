// Nestor at the pointer: picking a top card up, dragging it, dropping it on a top card of the
// same rank (both fly to the discard pile), putting it back, and the debug shortcut toward the
// end of the game.
#include "game/variants/Nestor.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/variants/NestorState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

// A delay handed to notify: after each cheat step the event "CheatToEndgame" is posted again this
// much later.
const int kCheatRepeatDelay = 10;
const int kFaceUpdateDelay = 7;
// The sparkle of a full discard pile sits this far left of its rectangle.
const int kSparkleShift = 10;

} // namespace

// checkEndGame declares the result as it tests, so it must not run while a deal or gathering is
// under way; the && order keeps it from being reached then.
bool Nestor::checkEnd() {
    NestorState* state = getNestorState();
    return state != nullptr && !isDealingOrGathering() && state->checkEndGame();
}

int Nestor::mousePressed(window::Event* event) {
    // A card picked up by a click: the next press puts it down, the right button back.
    int result = NOT_HANDLED;
    if (!beginTablePress(event, true, result)) {
        return result;
    }
    FennimoorCanvas* canvas = getCanvas();
    NestorState* state = getNestorState();
    recordPress(event);
    // No double-click shortcut in this game.
    event->count = 0;
    // A press on the discard pile (16) or beside the cards ends here with the result
    // beginTablePress left.
    sprite::RotateCardSprite* hit = topCardAt(event->x, event->y);
    if (hit == nullptr || hit->pile < NestorState::FIRST_COLUMN ||
        hit->pile > NestorState::LAST_RESERVE) {
        return result;
    }
    canvas->setGameInProgress(true);
    sprite::DialogSprite* giveUp = canvas->getGiveUpDialog();
    // The card must be the last of its pile and show its face: with five cards in the pile only
    // index 4 can be lifted. A press on a covered card has still marked the game as in progress
    // above.
    bool top = hit->index == state->getPileSize(hit->pile) - 1 &&
               state->getShownValue(hit->pile, hit->index) != -1;
    if (top && (giveUp == nullptr || !giveUp->isVisible())) {
        pickUp(hit->pile, hit->index, event, true);
        return CONSUMED;
    }
    return result;
}

bool Nestor::mouseMoved(window::Event* event) {
    if (!hasHeldCards()) {
        return CardGame::mouseMoved(event);
    }
    layoutHeldCards(event);
    NestorState* state = getNestorState();
    int pile = -1;
    int index = -1;
    // cardAtPoint gives the number of a sprite, not a place in the pile, so the sprite's own index
    // is what gets compared with the pile size. Rank is not looked at here: hovering over a top
    // card that does not pair counts too.
    hoverHeldCards(state != nullptr && cardAtPoint(pile, index, event->x, event->y) &&
                   pile >= NestorState::FIRST_COLUMN && pile <= NestorState::LAST_RESERVE &&
                   getCardSprite(index)->index == state->getPileSize(pile) - 1);
    return true;
}

// Rates the position only; whether the ranks match is decided in dropHeldCards. A hit on one of
// the pile's cards is tried first because a column fans down past its rectangle. Otherwise the
// point must lie within one card size of the rectangle's corner, the far edges excluded: with left
// 100 and width 70, x may be 100 to 169.
int Nestor::rateDropTarget(int pile, int x, int y) {
    int spritePile = -1;
    int spriteIndex = -1;
    if (cardAtPoint(spritePile, spriteIndex, x, y) && spritePile == pile) {
        return RATING_TAKEN;
    }
    int left = 0;
    int top = 0;
    if (!getPileRect(pile, left, top)) {
        return RATING_REFUSED;
    }
    bool inside = x >= left && x < left + getCardWidth() && y >= top && y < top + getCardHeight();
    return inside ? RATING_TAKEN : RATING_REFUSED;
}

bool Nestor::dropHeldCards(window::Event* event) {
    NestorState* state = getNestorState();
    if (state == nullptr || !hasHeldCards()) {
        return CardGame::dropHeldCards(event);
    }
    if (event != nullptr && event->id == window::Event::MOUSE_DOWN && event->count >= 2) {
        event->count = 0;
    }
    // Without an event the target is -1, which fails the range test below, so the card goes back.
    int target = event != nullptr ? dropPileAt(NestorState::FIRST_COLUMN, NestorState::DISCARD,
                                               event->x, event->y)
                                  : -1;
    // The discard pile can be found as a target but lies outside this range, so a drop there is no
    // pair. A drop on the card's own pile fails as well, since the table holds no entry pairing a
    // pile with itself.
    bool pairs = target >= NestorState::FIRST_COLUMN && target <= NestorState::LAST_RESERVE &&
                 state->getMove(m_originPile, target) == NestorState::PAIR;
    if (!pairs) {
        if (m_selectionHighlight != nullptr) {
            m_selectionHighlight->setVisible(false);
        }
        endCardMove();
        return true;
    }
    discardPair(target);
    return true;
}

void Nestor::discardPair(int target) {
    NestorState* state = getNestorState();
    FennimoorCanvas* canvas = getCanvas();
    // The partner's sprite has to be looked up before removePair: afterwards the target pile is
    // one shorter and its last index belongs to the card underneath.
    sprite::RotateCardSprite* partner = spriteAt(target, state->getPileSize(target) - 1);
    notify(1, "Sound: pick up card");
    int source = m_originPile;
    // The source goes first, so the held card lies below its partner. If the discard pile then
    // holds 6 cards, next starts at 4: the held card takes index 4 and the partner 5.
    state->removePair(source, target);
    // The held card first, then its partner, as they now lie on the discard pile.
    int next = state->getPileSize(NestorState::DISCARD) - 2;
    sprite::RotateCardSprite* leaving[2] = {
        static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(0)), partner};
    for (sprite::RotateCardSprite* card : leaving) {
        if (card == nullptr) {
            // A missing sprite still uses up its index, so the other card keeps the place the
            // position gives it.
            ++next;
            continue;
        }
        card->pile = NestorState::DISCARD;
        card->index = next++;
        card->setShadow(0, 0, 0, 0);
        add(card);
        placeCardSprite(card, true);
    }
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    // From here hasHeldCards must be false, or the delayed "Update cards to state" event would
    // keep putting itself off.
    m_heldCards.removeAllElements();
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        if (!canvas->isGameLost() && !canvas->isGameWon()) {
            // The discard pile's fan moves on: every other sprite follows its card.
            for (int i = 0; i < getCardSpriteCount(); ++i) {
                sprite::RotateCardSprite* card = getCardSprite(i);
                if (card->pile == NestorState::DISCARD && card != leaving[0] &&
                    card != leaving[1]) {
                    placeCardSprite(card, true);
                }
            }
        }
    }
    // removePair has already turned the uncovered cards up in the position; their sprites follow
    // with this event, which waits again while a card is still moving.
    if (ChallengeLadder::isFaceDownChallenge(canvas != nullptr ? canvas->getCurrentId() : -1)) {
        notify(kFaceUpdateDelay, "Update cards to state");
    }
    if (state->getPileSize(NestorState::DISCARD) == 52) {
        sparkleFoundation(NestorState::DISCARD);
        sprite::SpriteBase* sparkle = getSprite("icardsparkle_foundationcomplete");
        int left = 0;
        int top = 0;
        if (sparkle != nullptr && getPileRect(NestorState::DISCARD, left, top)) {
            sparkle->setLocation(left - kSparkleShift, top);
        }
    }
    checkEnd();
}

// One step of a chain: it takes at most one pair, then posts its own event for the next step until
// stopWhenDecided ends it. Outside STATE_PLAYING it removes nothing but still posts the next step.
bool Nestor::cheatToEndgame() {
    FennimoorCanvas* canvas = getCanvas();
    NestorState* state = getNestorState();
    if (canvas == nullptr || state == nullptr || canvas->isGameLost()) {
        return false;
    }
    if (canvas->getState() == FennimoorCanvas::STATE_PLAYING) {
        for (int a = NestorState::FIRST_COLUMN; a <= NestorState::LAST_RESERVE; ++a) {
            // The table is symmetric, so starting at a + 1 meets each pair of piles once.
            for (int b = a + 1; b <= NestorState::LAST_RESERVE; ++b) {
                if (state->getMove(a, b) == NestorState::PAIR) {
                    state->removePair(a, b);
                    syncCardSprites();
                    // 16 is past LAST_RESERVE, so both loops stop; the table has just been rebuilt
                    // and the search must start afresh.
                    a = b = NestorState::DISCARD; // one pair a step
                }
            }
        }
    }
    if (stopWhenDecided()) {
        return false;
    }
    notify(kCheatRepeatDelay, "CheatToEndgame");
    state->buildMoveTable();
    return true;
}
