// CardGame: card sprites that follow the running position. A game takes the sprites' cards before
// it changes the position and lets every sprite find its card again afterwards, so each card
// flies from where it lay to where it lies now, turning over where its face changed.
#include "game/shell/CardGame.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SolitaireState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

sprite::RotateCardSprite* CardGame::spriteAt(int pile, int index) const {
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card != nullptr && card->pile == pile && card->index == index) {
            return card;
        }
    }
    return nullptr;
}

bool CardGame::isCardShowingBack(sprite::RotateCardSprite* card) const {
    bool turning =
        card->isFlipping() && card->getFlipStep() <= sprite::RotateCardSprite::TurnFaceStep;
    return (turning ? card->getPendingColumn() : card->getColumn()) == 0;
}

void CardGame::showFace(int spriteIndex, int shown, bool flip) {
    sprite::RotateCardSprite* card = getCardSprite(spriteIndex);
    if (card == nullptr) {
        return;
    }
    showCard(spriteIndex, shown, flip && shown >= 0);
    // A turn still under way would put its face up at its middle: it must end on this side.
    bool turning =
        card->isFlipping() && card->getFlipStep() <= sprite::RotateCardSprite::TurnFaceStep;
    if (turning && !(flip && shown >= 0)) {
        card->turnOver(shown < 0 ? card->getRow() : shown / 13, shown < 0 ? 0 : shown % 13 + 1);
    }
}

std::vector<int> CardGame::spriteCards() const {
    std::vector<int> cards(getCardSpriteCount(), -1);
    for (int i = 0; m_state != nullptr && i < getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->pile >= 0 && card->pile < SolitaireState::MAX_PILES && card->index >= 0 &&
            card->index < m_state->getPileSize(card->pile)) {
            cards[i] = m_state->getCard(card->pile, card->index);
        }
    }
    return cards;
}

void CardGame::followPosition(const std::vector<int>& before, bool animate) {
    if (m_state == nullptr) {
        return;
    }
    std::vector<bool> used(getCardSpriteCount(), false);
    std::vector<sprite::RotateCardSprite*> moved;
    for (int pile = 0; pile < SolitaireState::MAX_PILES; ++pile) {
        for (int index = 0; index < m_state->getPileSize(pile); ++index) {
            int value = m_state->getCard(pile, index);
            int found = -1;
            for (int i = 0; i < getCardSpriteCount() && found < 0; ++i) {
                if (!used[i] && before[i] == value && !isHeld(getCardSprite(i))) {
                    found = i;
                }
            }
            if (found < 0) {
                continue;
            }
            used[found] = true;
            sprite::RotateCardSprite* card = getCardSprite(found);
            bool changedPlace = card->pile != pile || card->index != index;
            card->pile = pile;
            card->index = index;
            int shown = m_state->getShownValue(pile, index);
            if (shown < 0 && !isCardShowingBack(card)) {
                showFace(found, -1, false);
            } else if (shown >= 0 && isCardShowingBack(card)) {
                showFace(found, shown, true);
            }
            // Piles stacked bottom first; the cards that change place fly over the rest.
            add(card);
            placeCardSprite(card, animate);
            if (changedPlace) {
                moved.push_back(card);
            }
        }
    }
    for (sprite::RotateCardSprite* card : moved) {
        add(card);
    }
}

bool CardGame::isOverPopUpMenu(window::Event* event) const {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr) {
        return false;
    }
    sprite::SpriteBase* menus[] = {canvas->getPopUpMenu(), canvas->getChallengePopUpMenu()};
    for (sprite::SpriteBase* menu : menus) {
        if (menu != nullptr && menu->isVisible() && menu->contains(event->x, event->y)) {
            return true;
        }
    }
    return false;
}
