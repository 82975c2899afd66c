// La Belle Lucie's pointer work: a fan's top card is picked up by a press and dragged or clicked
// onto a pile, a double click plays it up to its foundation; autoplay and the debug cheat move
// cards through the same move table.
#include "game/variants/LaBelleLucie.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/LaBelleLucieState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

const int kRepeatDelay = 10;

// Which steps the cheat tries, in order, by the value drawn: 0 shows a hidden top card (none in
// this game, every card lies face up), 1 plays a foundation move, 2 a fan-to-fan move; -1 ends.
const int kCheatOrders[4][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}, {-1, -1, -1}};

} // namespace

int LaBelleLucie::rateDropTarget(int pile, int x, int y) {
    if (rateCardOrRect(pile, x, y) == RATING_TAKEN) {
        return RATING_TAKEN;
    }
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if (!getPileRect(pile, left, top, width, height)) {
        return RATING_REFUSED;
    }
    // A fan takes a drop anywhere over its cards, down to its top card's lower edge.
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state != nullptr && state->isFan(pile) && state->getPileSize(pile) > 1) {
        int cardX = 0;
        int cardY = 0;
        placeOf(pile, state->getPileSize(pile) - 1, cardX, cardY);
        height = cardY - (top - m_pileOriginDy + getCardHeight() / 2) + height;
    }
    bool inside = x >= left && x < left + width && y >= top && y < top + height;
    return inside ? RATING_TAKEN : RATING_REFUSED;
}

int LaBelleLucie::foundationFor(int pile) const {
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state == nullptr) {
        return -1;
    }
    for (int f = LaBelleLucieState::FIRST_FOUNDATION; f <= LaBelleLucieState::LAST_FOUNDATION;
         ++f) {
        if (state->getMove(pile, f) != LaBelleLucieState::NO_MOVE) {
            return f;
        }
    }
    return -1;
}

int LaBelleLucie::mousePressed(window::Event* event) {
    // A card picked up by a click: the next press puts it down, the right button back.
    int result = NOT_HANDLED;
    if (!beginTablePress(event, false, result)) {
        return result;
    }
    FennimoorCanvas* canvas = getCanvas();
    LaBelleLucieState* state = getLaBelleLucieState();
    recordPress(event);
    m_pressCount = event->count;
    // The topmost card under the pointer decides.
    sprite::RotateCardSprite* hit = topCardAt(event->x, event->y);
    if (hit == nullptr || !state->isFan(hit->pile)) {
        return result;
    }
    canvas->setGameInProgress(true);
    sprite::SpriteBase* giveUp = canvas->getGiveUpDialog();
    bool giveUpShown = giveUp != nullptr && giveUp->isVisible();
    if (hit->index == state->getPileSize(hit->pile) - 1 && !giveUpShown) {
        pickUp(hit->pile, hit->index, event, true);
    }
    if (hasHeldCards() && m_pressCount >= 2) {
        int foundation = foundationFor(m_originPile);
        if (foundation >= 0) {
            playToPile(foundation);
        }
    }
    canvas->updateUndoButton();
    return hasHeldCards() ? CONSUMED : result;
}

bool LaBelleLucie::playToPile(int target) {
    LaBelleLucieState* state = getLaBelleLucieState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr || state->getMove(m_originPile, target) == LaBelleLucieState::NO_MOVE) {
        return false;
    }
    sprite::RotateCardSprite* card = spriteAt(m_originPile, m_originIndex);
    letGoOfHeldCards();
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
    int landing = state->getPileSize(target);
    notify(1, "Sound: place card");
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    state->moveCards(m_originPile, target);
    if (card != nullptr) {
        card->pile = target;
        card->index = landing;
        add(card);
        // The winning card lands at once; the others fly.
        placeCardSprite(card, !state->isComplete());
    }
    if (state->isFoundation(target) && state->getPileSize(target) == 13) {
        sparkleFoundation(target);
    }
    checkEnd();
    updateShimmer();
    if (canvas != nullptr) {
        canvas->updateUndoButton();
    }
    return true;
}

bool LaBelleLucie::dropHeldCards(window::Event* event) {
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state == nullptr || !hasHeldCards()) {
        return CardGame::dropHeldCards(event);
    }
    // The second press of a double click comes here when the first one lifted the card.
    bool doubleClick = m_pressCount >= 2 ||
                       (event->id == window::Event::MOUSE_DOWN && event->count >= 2);
    if (m_heldCards.size() == 1 && doubleClick) {
        m_pressCount = 0;
        int foundation = foundationFor(m_originPile);
        if (foundation >= 0) {
            return playToPile(foundation);
        }
    }
    int target = dropPileAt(0, LaBelleLucieState::PILE_COUNT - 1, event->x, event->y);
    // The move table decides: a full fan, another suit or an empty fan send the card back.
    if (target < 0 || target >= LaBelleLucieState::PILE_COUNT ||
        state->getMove(m_originPile, target) != m_originIndex || !playToPile(target)) {
        endCardMove();
        state->buildMoveTable();
        return CardGame::dropHeldCards(event);
    }
    return true;
}

void LaBelleLucie::endCardMove() {
    endCardMoveWithPlaceSound();
    updateShimmer();
}

bool LaBelleLucie::autoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    LaBelleLucieState* state = getLaBelleLucieState();
    if (state == nullptr || !beginAutoplayStep()) {
        return false;
    }
    canvas->setGameInProgress(true);
    int from = -1;
    int to = -1;
    if (canvas->getState() == FennimoorCanvas::STATE_PLAYING && isAutoplayOn() &&
        state->findFoundationMove(from, to)) {
        pickUp(from, state->getPileSize(from) - 1, nullptr, true);
        playToPile(to);
        autoplayMoved();
        return true;
    }
    if (canvas->transition == nullptr && state->checkEndGame()) {
        endCardMove();
        resetCheatKey();
    }
    return false;
}

bool LaBelleLucie::cheatToEndgame() {
    FennimoorCanvas* canvas = getCanvas();
    LaBelleLucieState* state = getLaBelleLucieState();
    if (canvas == nullptr || state == nullptr || canvas->isGameLost()) {
        return false;
    }
    if (canvas->getState() == FennimoorCanvas::STATE_PLAYING) {
        const int* order = kCheatOrders[m_random.nextInt(3)];
        for (int k = 0; k < 3 && order[k] >= 0; ++k) {
            int from = -1;
            int to = -1;
            if (order[k] == 1) {
                state->findFoundationMove(from, to);
            } else if (order[k] == 2) {
                for (int f = LaBelleLucieState::FIRST_FAN; f <= LaBelleLucieState::LAST_FAN && from < 0;
                     ++f) {
                    for (int t = LaBelleLucieState::FIRST_FAN; t <= LaBelleLucieState::LAST_FAN;
                         ++t) {
                        if (state->getMove(f, t) != LaBelleLucieState::NO_MOVE) {
                            from = f;
                            to = t;
                            break;
                        }
                    }
                }
            }
            if (from >= 0) {
                pickUp(from, state->getPileSize(from) - 1, nullptr, true);
                playToPile(to);
                notify(kRepeatDelay, "CheatToEndgame");
                state->buildMoveTable();
                return true;
            }
        }
    }
    if (canvas->transition == nullptr && state->checkEndGame()) {
        endCardMove();
        resetCheatKey();
        return false;
    }
    notify(kRepeatDelay, "CheatToEndgame");
    state->buildMoveTable();
    return true;
}
