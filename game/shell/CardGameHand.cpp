// CardGame: cards in the pointer's hand. Picking a card or a run up, putting cards picked up by a
// click down with the next press, letting them go, the hover over a pile's top, sending them
// back, and the end test after a move that hands the table back for play.
#include "game/shell/CardGame.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SolitaireState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

// The right button's events carry this bit among their modifier flags.
constexpr int RightButton = 4;
// A held card's shadow lies this far right of and below it.
constexpr int ShadowOffset = 5;
// A run casts one shadow: each card's shadow is cut at the top but the first's, and at the
// bottom but the last's, where the next card covers it.
constexpr int RunShadowOverlap = 14;

} // namespace

void CardGame::pickUp(int pile, int index, window::Event* event, bool oneShadow) {
    notify(1, "Sound: pick up card");
    m_originPile = pile;
    m_originIndex = index;
    m_heldCards.removeAllElements();
    int size = m_state != nullptr ? m_state->getPileSize(pile) : 0;
    int half = m_cardHeight / 2;
    for (int i = index; i < size; ++i) {
        sprite::RotateCardSprite* card = spriteAt(pile, i);
        if (card == nullptr)
            continue;
        m_heldCards.addElement(card);
        add(card);
        if (oneShadow)
            card->setShadow(ShadowOffset, ShadowOffset, i == index ? 0 : half + 1,
                            i == size - 1 ? 0 : half - RunShadowOverlap);
        else
            card->setShadow(ShadowOffset, ShadowOffset, 0, 0);
    }
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr)
        canvas->setState(FennimoorCanvas::STATE_CARDS_MOVING);
    if (event != nullptr)
        layoutHeldCards(event);
}

bool CardGame::putDownHeldCards(window::Event* event, bool sound) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() != FennimoorCanvas::STATE_CARDS_MOVING ||
        !hasHeldCards())
        return false;
    // The second press of a double click may send a single card up.
    m_pressCount = event->count;
    if ((event->modifiers & RightButton) == 0) {
        if (sound)
            notify(1, "Sound: place card");
        dropHeldCards(event);
    } else {
        endCardMove();
    }
    return true;
}

bool CardGame::beginTablePress(window::Event* event, bool soundOnPutDown, int& result) {
    result = CardGame::mousePressed(event);
    FennimoorCanvas* canvas = getCanvas();
    if (!isVisible() || canvas == nullptr || runningState() == nullptr || isOverPopUpMenu(event))
        return false;
    if (putDownHeldCards(event, soundOnPutDown)) {
        result = CONSUMED;
        return false;
    }
    return canvas->getState() == FennimoorCanvas::STATE_PLAYING;
}

void CardGame::letGoOfHeldCards() {
    for (int i = 0; i < m_heldCards.size(); ++i)
        static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i))->setShadow(0, 0, 0, 0);
    m_heldCards.removeAllElements();
}

void CardGame::putHeldOnPile(int pile, bool raise) {
    int held = m_heldCards.size();
    int first = runningState()->getPileSize(pile) - held;
    for (int i = 0; i < held; ++i) {
        auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
        card->pile = pile;
        card->index = first + i;
        card->setShadow(0, 0, 0, 0);
        if (raise)
            add(card);
        placeCardSprite(card, true);
    }
    m_heldCards.removeAllElements();
}

void CardGame::hoverHeldCards(bool overTop) {
    if (overTop) {
        for (int i = 0; i < m_heldCards.size(); ++i)
            add(static_cast<sprite::SpriteBase*>(m_heldCards.elementAt(i)));
    } else if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
}

void CardGame::endCardMove() {
    FennimoorCanvas* canvas = getCanvas();
    bool carrying = canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING;
    if (carrying) {
        for (int i = 0; i < m_heldCards.size(); ++i) {
            auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
            card->setShadow(0, 0, 0, 0);
            placeCardSprite(card, true);
            add(card);
        }
    }
    if (m_selectionHighlight != nullptr)
        m_selectionHighlight->setVisible(false);
    m_heldCards.removeAllElements();
    if (carrying)
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
}

void CardGame::endCardMoveWithPlaceSound() {
    FennimoorCanvas* canvas = getCanvas();
    bool carrying = canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING;
    CardGame::endCardMove();
    if (carrying)
        notify(1, "Sound: place card");
}

bool CardGame::checkEnd() {
    SolitaireState* state = runningState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr)
        return false;
    bool over = state->checkEndGame();
    // Cards still in the hand keep the table in state 12.
    if (!over && canvas != nullptr && !canvas->isGameLost() && !canvas->isGameWon() &&
        canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING && !hasHeldCards())
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    return over;
}

bool CardGame::beginAutoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr)
        return false;
    sprite::SpriteBase* sign = canvas->getAutoplaySign();
    if (sign != nullptr)
        sign->setVisible(true);
    if (m_selectionHighlight != nullptr)
        m_selectionHighlight->setVisible(false);
    return true;
}

void CardGame::autoplayMoved() {
    notify(AutoplayFrames, "Autoplay");
    notify(1, "Sound: autoplay");
}

void CardGame::sparkleOverPile(int pile) {
    sparkleFoundation(pile);
    // Over the pile itself, not where its last card still flies from.
    sprite::SpriteBase* sparkle = getSprite("icardsparkle_foundationcomplete");
    if (sparkle != nullptr) {
        int x = 0;
        int y = 0;
        placeOf(pile, 12, x, y);
        sparkle->setLocation(x + m_cardWidth / 2 - sparkle->getWidth() / 2,
                             y + m_cardHeight / 2 - sparkle->getHeight() / 2);
    }
}

bool CardGame::stopWhenDecided() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->transition != nullptr || !checkEnd())
        return false;
    endCardMove();
    resetCheatKey();
    return true;
}
