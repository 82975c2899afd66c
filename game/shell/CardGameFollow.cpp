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

void CardGame::followPosition(const std::vector<int>& before, bool animate, bool letFlying) {
    if (m_state == nullptr) {
        return;
    }
    int sprites = getCardSpriteCount();
    std::vector<bool> used(sprites, false);
    std::vector<std::pair<int, int>> slots;
    for (int pile = 0; pile < MaxPiles; ++pile) {
        for (int index = 0; index < m_state->getPileSize(pile); ++index) {
            slots.push_back({pile, index});
        }
    }
    std::vector<int> slotSprite(slots.size(), -1);
    // Three passes: a card that stayed where it lay keeps its sprite (with two or three decks a
    // card of the same value elsewhere must not take it), then each card takes a sprite that
    // showed it, then a card no sprite showed takes a free one.
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t s = 0; s < slots.size(); ++s) {
            int value = m_state->getCard(slots[s].first, slots[s].second);
            for (int i = 0; i < sprites && slotSprite[s] < 0; ++i) {
                sprite::RotateCardSprite* card = getCardSprite(i);
                bool stayed = card->pile == slots[s].first && card->index == slots[s].second;
                bool fits = pass == 2 ? before[i] == -1 : before[i] == value && (pass == 1 || stayed);
                if (!used[i] && fits && !isHeld(card)) {
                    used[i] = true;
                    slotSprite[s] = i;
                }
            }
        }
    }
    std::vector<sprite::RotateCardSprite*> moved;
    for (size_t s = 0; s < slots.size(); ++s) {
        int found = slotSprite[s];
        if (found < 0) {
            continue;
        }
        int pile = slots[s].first;
        int index = slots[s].second;
        sprite::RotateCardSprite* card = getCardSprite(found);
        bool changedPlace = card->pile != pile || card->index != index;
        card->pile = pile;
        card->index = index;
        card->setShadow(0, 0, 0, 0);
        int shown = m_state->getShownValue(pile, index);
        if (shown < 0 && !isCardShowingBack(card)) {
            showFace(found, -1, false);
        } else if (shown >= 0 && isCardShowingBack(card)) {
            showFace(found, shown, true);
        } else if (shown >= 0 &&
                   (card->getRow() != shown / 13 || card->getColumn() != shown % 13 + 1)) {
            // A sprite that takes over another card shows that card's face at once.
            showFace(found, shown, false);
        }
        // Piles stacked bottom first; the cards that change place fly over the rest.
        add(card);
        if (animate || !letFlying || card->getMoveFrames() == 0) {
            placeCardSprite(card, animate);
        }
        card->setVisible(true);
        if (changedPlace) {
            moved.push_back(card);
        }
    }
    for (int i = 0; i < sprites; ++i) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (!used[i] && !isHeld(card)) {
            card->pile = -1;
            card->index = -1;
            card->setVisible(false);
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
