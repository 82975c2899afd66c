// Pyramid at the pointer: the press (stock, selecting, pairing, Kings), the held card that
// follows the pointer with its partner highlighted, the release over a partner, putting a card
// back, autoplay (which plays nothing here) and the debug shortcut toward the end of the game.
#include "game/variants/Pyramid.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/variants/PyramidState.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

namespace {

// Turns presses, moves and releases into calls on PyramidState, which judges and carries out each
// removal or stock turn, and then makes the sprites follow. A first card goes into m_heldCards and
// is named by the selection fields; a second one reaches selectCard through either a press or a
// release. Every removal runs through afterRemoval, which starts the flight and posts "Update
// cards to state" so that the table is rebuilt once the cards have flown. The state must change
// before the sprites do, since the sprites are found by comparing their index with the new pile
// sizes.
const int kCheatRepeatDelay = 10;

} // namespace

// While cards are being dealt or gathered the state is not asked at all, so a half-shown table
// cannot end the game.
bool Pyramid::checkEnd() {
    PyramidState* state = getPyramidState();
    return state != nullptr && !isDealingOrGathering() && state->checkEndGame();
}

// Resets the selection fields and the highlight but leaves m_heldCards alone. A caller that ends a
// selection must also call dropHeldCards or empty the hand, or a card would stay in the hand with
// nothing selected.
void Pyramid::clearSelection() {
    m_selected = false;
    m_selectedPile = -1;
    m_selectedIndex = -1;
    m_pickedByPress = false;
    if (m_selectionHighlight != nullptr) {
        m_selectionHighlight->setVisible(false);
    }
}

bool Pyramid::isHighlightShowing() const {
    return m_selectionHighlight != nullptr && m_selectionHighlight->isVisible();
}

// An empty stock turns nothing and goes straight to the end test. The size before the turn is kept
// because the sprites still carry their old stock indexes afterwards.
void Pyramid::clickStock() {
    PyramidState* state = getPyramidState();
    FennimoorCanvas* canvas = getCanvas();
    if (state == nullptr) {
        return;
    }
    int stockBefore = state->getPileSize(PyramidState::STOCK);
    if (stockBefore > 0) {
        notify(1, "Sound: flip cards to discard pile");
        state->turnStock();
        // The turned cards fly from the stock to the three discard piles and turn over there:
        // the stock's top card to the first.
        int turned = stockBefore - state->getPileSize(PyramidState::STOCK);
        // With 24 cards in the stock, turnStock leaves 21; the sprites at stock indexes 23, 22 and
        // 21 then go to discard piles 1, 2 and 3, each taking the top index of its new pile.
        for (int k = 1; k <= turned; ++k) {
            int pile = PyramidState::FIRST_DISCARD + k - 1;
            int index = state->getPileSize(pile) - 1;
            sprite::RotateCardSprite* card = spriteAt(PyramidState::STOCK, stockBefore - k);
            if (card == nullptr) {
                continue;
            }
            // The sprite gets its new pile and index before it is shown and placed, so that it
            // belongs to the discard pile from here on.
            card->pile = pile;
            card->index = index;
            showCard(indexOfCardSprite(card), state->getShownValue(pile, index), true);
            add(card);
            placeCardSprite(card, true);
        }
        if (canvas != nullptr) {
            canvas->setGameInProgress(true);
            // The table stays in its state, so nothing else tells the button the turn can be
            // undone.
            canvas->updateUndoButton();
        }
    }
    checkEnd();
}

// Expects the state to have removed the cards already. The second entry of piles is read only when
// count is 2, so a King may pass -1 there.
void Pyramid::afterRemoval(const int piles[2], int count) {
    FennimoorCanvas* canvas = getCanvas();
    for (int k = 0; k < count; ++k) {
        sprite::RotateCardSprite* card = nullptr;
        for (int i = 0; i < getCardSpriteCount() && card == nullptr; ++i) {
            sprite::RotateCardSprite* candidate = getCardSprite(i);
            PyramidState* state = getPyramidState();
            // The removed card's old index equals the pile's size now: a discard pile that went
            // from 5 cards to 4 has lost the sprite with index 4, and an emptied place the one
            // with index 0.
            if (candidate->pile == piles[k] && candidate->index == state->getPileSize(piles[k])) {
                card = candidate;
            }
        }
        if (card == nullptr) {
            continue;
        }
        // Gone from the position: it flies off and is parked when the table follows the state.
        card->pile = -1;
        card->index = -1;
        card->setShadow(0, 0, 0, 0);
        card->rotate(-card->getRotation());
        add(card);
        card->moveTo(m_gatherX, m_gatherY, REMOVE_FRAMES);
    }
    // The held card may be one of those flying off, so the hand is emptied without putting
    // anything back.
    m_heldCards.removeAllElements();
    clearSelection();
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
        if (canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING) {
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
        }
        canvas->updateUndoButton();
    }
    checkEnd();
    // The delay equals the flight time, so the sprites are rebuilt when the cards arrive.
    notify(REMOVE_FRAMES, "Update cards to state");
}

// The first call picks a card up and the second settles the selection, whichever way it goes.
// Covered places and piles without a visible top are turned away before anything else is tried.
bool Pyramid::selectCard(int pile, window::Event* event) {
    PyramidState* state = getPyramidState();
    if (state == nullptr || state->getVisibleTop(pile) == -1 || !state->isExposed(pile)) {
        if (m_selected) {
            // A card that cannot take part ends the selection as a failed pair does.
            clearSelection();
            dropHeldCards(event);
        }
        return false;
    }
    if (!m_selected) {
        // A King goes alone only when nothing is selected. As a second card it fails isPair, since
        // 12 + 2 already exceeds 13, and so ends the selection.
        if (state->isRemovableKing(pile)) {
            state->removeKing(pile);
            int piles[2] = {pile, -1};
            afterRemoval(piles, 1);
            notify(1, "Sound: pick up card");
            return true;
        }
        m_selected = true;
        m_selectedPile = pile;
        m_selectedIndex = state->getPileSize(pile) - 1;
        pickUp(pile, m_selectedIndex, event, true);
        m_pickedByPress = true;
        return true;
    }
    int selected = m_selectedPile;
    // Offering the selected pile again is no pair, so it falls through to the end and puts the
    // card back.
    if (pile != selected && state->isPair(pile, selected)) {
        if (m_selectionHighlight != nullptr) {
            m_selectionHighlight->setVisible(false);
        }
        state->removePair(pile, selected);
        int piles[2] = {pile, selected};
        afterRemoval(piles, 2);
        notify(1, "Sound: pick up card");
        return true;
    }
    clearSelection();
    dropHeldCards(event);
    return false;
}

// The base class sees the press first, and its result is returned wherever this method does not
// act. The order of the tests matters: a card in the hand comes first, then flying cards, then the
// stock, and last the selectable piles.
int Pyramid::mousePressed(window::Event* event) {
    int result = CardGame::mousePressed(event);
    FennimoorCanvas* canvas = getCanvas();
    PyramidState* state = getPyramidState();
    if (!isVisible() || canvas == nullptr || state == nullptr || isOverPopUpMenu(event)) {
        return result;
    }
    int canvasState = canvas->getState();
    if (canvasState != FennimoorCanvas::STATE_PLAYING &&
        canvasState != FennimoorCanvas::STATE_CARDS_MOVING) {
        return result;
    }
    recordPress(event);
    sprite::RotateCardSprite* hit = topCardAt(event->x, event->y);
    if (canvasState == FennimoorCanvas::STATE_CARDS_MOVING && hasHeldCards()) {
        // The selected card is in the hand: the press offers the card under it as its partner.
        if (hit != nullptr && hit->pile >= PyramidState::FIRST_DISCARD &&
            hit->pile <= PyramidState::LAST_PLACE && hit->index == state->getPileSize(hit->pile) - 1) {
            selectCard(hit->pile, event);
        } else {
            clearSelection();
            dropHeldCards(event);
        }
        return CONSUMED;
    }
    // Removed cards still flying: the table is not yet the position.
    for (int i = 0; i < getCardSpriteCount(); ++i) {
        if (getCardSprite(i)->pile < 0 && getCardSprite(i)->getMoveFrames() > 0) {
            return CONSUMED;
        }
    }
    int left = 0;
    int top = 0;
    // An empty stock has no card to hit, so its rectangle is tested as well. The left and top
    // edges count as inside, the right and bottom edges do not.
    bool onStockRect = getPileRect(PyramidState::STOCK, left, top) && event->x >= left &&
                       event->x < left + getCardWidth() && event->y >= top &&
                       event->y < top + getCardHeight();
    if ((hit != nullptr && hit->pile == PyramidState::STOCK) || (hit == nullptr && onStockRect)) {
        clearSelection();
        clickStock();
        return CONSUMED;
    }
    if (hit == nullptr) {
        clearSelection();
        dropHeldCards(event);
        return result;
    }
    int pile = hit->pile;
    // Lower cards of a discard pile cannot be chosen. A place holds one card at most, so it needs
    // no index test.
    bool discardTop = pile >= PyramidState::FIRST_DISCARD && pile <= PyramidState::LAST_DISCARD &&
                      hit->index == state->getPileSize(pile) - 1;
    bool place = pile >= PyramidState::FIRST_PLACE && pile <= PyramidState::LAST_PLACE;
    if (discardTop || place) {
        canvas->setGameInProgress(true);
        selectCard(pile, event);
        return CONSUMED;
    }
    return result;
}

void Pyramid::updatePartnerHighlight(window::Event* event) {
    if (m_selectionHighlight == nullptr) {
        return;
    }
    PyramidState* state = getPyramidState();
    sprite::RotateCardSprite* under = topCardAt(event->x, event->y);
    // The highlight marks an exposed top card of another pile, not a matching rank; isPair is
    // asked only when selectCard gets the card. Asking for a pile above the stock also shuts out
    // flying sprites, whose pile is -1, before the pile size is read.
    bool partner = state != nullptr && m_selected && under != nullptr &&
                   under->pile != m_selectedPile && under->pile > PyramidState::STOCK &&
                   under->index == state->getPileSize(under->pile) - 1 &&
                   state->isExposed(under->pile);
    if (partner) {
        m_selectionHighlight->setLocation(under->getX(), under->getY());
        add(m_selectionHighlight);
        // The held card stays over the highlight.
        for (int i = 0; i < m_heldCards.size(); ++i) {
            add(static_cast<sprite::SpriteBase*>(m_heldCards.elementAt(i)));
        }
    }
    m_selectionHighlight->setVisible(partner);
}

bool Pyramid::mouseMoved(window::Event* event) {
    bool result = CardGame::mouseMoved(event);
    if (hasHeldCards()) {
        updatePartnerHighlight(event);
    }
    return result;
}

int Pyramid::mouseReleased(window::Event* event) {
    if (m_pickedByPress && hasHeldCards() && !isHighlightShowing() && !m_selected) {
        m_pickedByPress = false;
    }
    // A release over the highlight settles the selection. If selectCard makes a pair, the hand is
    // already empty and the calls below find nothing to put back; otherwise they return the card.
    if (m_pickedByPress && isHighlightShowing()) {
        sprite::RotateCardSprite* under = topCardAt(event->x, event->y);
        PyramidState* state = getPyramidState();
        if (under != nullptr && state != nullptr &&
            under->index == state->getPileSize(under->pile) - 1) {
            selectCard(under->pile, event);
        }
        m_pickedByPress = false;
        clearSelection();
        dropHeldCards(event);
        m_heldCards.removeAllElements();
        return sprite::DialogSprite::mouseReleased(event);
    }
    // A release anywhere else keeps the card in the hand, so a pair can be made with two clicks as
    // well as with one drag.
    if (hasHeldCards()) {
        layoutHeldCards(event);
        if (isHighlightShowing()) {
            for (int i = 0; i < m_heldCards.size(); ++i) {
                add(static_cast<sprite::SpriteBase*>(m_heldCards.elementAt(i)));
            }
        }
        return CONSUMED;
    }
    return sprite::DialogSprite::mouseReleased(event);
}

void Pyramid::endCardMove() {
    // This is read before the base call, because the hand may be empty afterwards and the sound
    // would be lost.
    bool anyHeld = hasHeldCards();
    CardGame::endCardMove();
    if (anyHeld) {
        notify(1, "Sound: place card");
    }
}

bool Pyramid::dropHeldCards(window::Event* event) {
    // A double click that puts back a single card has its count set to 0, so that whatever reads
    // the event next no longer sees a double click. A null event is accepted.
    if (event != nullptr && event->id == window::Event::MOUSE_DOWN && event->count >= 2 &&
        m_heldCards.size() == 1) {
        event->count = 0;
    }
    endCardMove();
    return true;
}

// The answer is false on both paths, as no card is ever played here.
bool Pyramid::autoplayStep() {
    FennimoorCanvas* canvas = getCanvas();
    if (!beginAutoplayStep()) {
        return false;
    }
    canvas->setGameInProgress(true);
    stopWhenDecided();
    return false;
}

// Each call makes one removal or one stock turn and posts itself again. The chain ends when the
// canvas leaves the playing state, or when neither a removal nor a stock card is left. The repeat
// delay of 10 is longer than REMOVE_FRAMES, 7, so the table's update is due before the next step.
bool Pyramid::cheatToEndgame() {
    FennimoorCanvas* canvas = getCanvas();
    PyramidState* state = getPyramidState();
    if (canvas == nullptr || state == nullptr || canvas->isGameLost() ||
        canvas->getState() != FennimoorCanvas::STATE_PLAYING) {
        return false;
    }
    // The first removal the move table offers, discard pile 1's pairs first.
    for (int a = PyramidState::FIRST_DISCARD; a <= PyramidState::LAST_PLACE; ++a) {
        for (int b = PyramidState::FIRST_DISCARD; b <= PyramidState::LAST_PLACE; ++b) {
            if (state->getMove(a, b) != PyramidState::MOVE) {
                continue;
            }
            clearSelection();
            // An entry on the diagonal of the move table stands for a King, which goes without a
            // partner.
            if (a == b) {
                state->removeKing(a);
            } else {
                state->removePair(a, b);
            }
            int piles[2] = {a, b};
            afterRemoval(piles, a == b ? 1 : 2);
            notify(kCheatRepeatDelay, "CheatToEndgame");
            return true;
        }
    }
    if (state->getPileSize(PyramidState::STOCK) > 0) {
        clickStock();
        notify(kCheatRepeatDelay, "CheatToEndgame");
        return true;
    }
    if (canvas->transition == nullptr) {
        checkEnd();
    }
    return false;
}
