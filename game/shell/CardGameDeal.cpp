// CardGame: the deal stepper. A deal counts frames down from 10015: the shuffle sound two frames
// in, the dealer called at 9998, then below 9990 one card every interval frames from the deal
// source to its place, in the order each game fills; the end places the stock at once and hands
// the table over for play.
#include "game/shell/CardGame.h"

#include "game/shell/DealerSprite.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SolitaireState.h"
#include "sprite/RotateCardSprite.h"

namespace {

// These are delays for notifyIn. Both dealer messages are queued in the same step, so the set-up
// delay must stay shorter than the start delay.
constexpr int SetUpDealerDelay = 8;
constexpr int StartDealerDelay = 15;
// Must stay below DealerDoneDelay, so the hands stop before the dealer is reported done.
constexpr int StopDealerDelay = 1;
constexpr int DealerDoneDelay = 3;

} // namespace

// A pile of -1 marks an entry as free and also ends the list, so clearing every entry and
// rewinding the cursor empties it.
void CardGame::clearDealOrder() {
    m_dealCursor = 0;
    for (auto& entry : m_dealOrder) {
        entry[0] = -1;
        entry[1] = -1;
    }
}

// Fills the first free entry, so cards are dealt in the order of the calls. The pile must not be
// -1: such an entry would still count as free and be overwritten by the next call. Returns false
// when the table is full.
bool CardGame::addDealEntry(int pile, int index) {
    for (auto& entry : m_dealOrder) {
        if (entry[0] == -1) {
            entry[0] = pile;
            entry[1] = index;
            return true;
        }
    }
    return false;
}

bool CardGame::getNextDealToPosition(int& pile, int& index) {
    // A completely full table has no -1 entry to end it, so the cursor is checked against the size
    // first.
    if (m_dealCursor < 0 || m_dealCursor >= DealOrderSize || m_dealOrder[m_dealCursor][0] == -1)
        return false;
    pile = m_dealOrder[m_dealCursor][0];
    index = m_dealOrder[m_dealCursor][1];
    ++m_dealCursor;
    return true;
}

// Refuses while a deal is running, which keeps its order from being wiped. On success the order is
// empty, so entries have to be added after this call.
bool CardGame::enterDealing() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr || canvas->getState() == FennimoorCanvas::STATE_DEALING)
        return false;
    canvas->setState(FennimoorCanvas::STATE_DEALING);
    clearDealOrder();
    return true;
}

void CardGame::armDeal() {
    m_nCardIndexCurrentlyDealing = 0;
    m_dealCountdown = DealCountdownStart;
}

void CardGame::setDealSource(int x, int y) {
    m_dealSourceX = x;
    m_dealSourceY = y;
}

// A negative number means there is no stock, and finishDeal then places no stock cards.
int CardGame::getStockPile() const {
    return -1;
}

// Longer than the two dealer delays, so the message that dealing is finished comes after the
// dealer's last one.
int CardGame::getFinishedDealingDelay() const {
    return 10;
}

void CardGame::buildMoveTable() {}

void CardGame::dealStep() {
    FennimoorCanvas* canvas = getCanvas();
    m_dealStepped = true;
    // Counts down even when the checks below end the step early.
    --m_dealCountdown;
    if (m_dealCountdown <= 0 || canvas == nullptr ||
        canvas->getState() != FennimoorCanvas::STATE_DEALING)
        return;
    if (m_dealCountdown == DealShuffleAt) {
        if (!canvas->isSkipDealer())
            canvas->playShuffleSound();
    } else if (m_dealCountdown == DealCallDealerAt) {
        if (canvas->isSkipDealer()) {
            // The skip lasts for one deal. It is cleared here and not at the shuffle, because this
            // later step still has to see it.
            canvas->setSkipDealer(false);
        } else {
            canvas->notifyIn(SetUpDealerDelay, "Set up dealer", 0, nullptr, nullptr);
            canvas->notifyIn(StartDealerDelay, "Start dealer dealing", 0, nullptr, nullptr);
        }
    }
    // With an interval of 5 and cards starting below 9990, cards fall at 9985, 9980 and so on. An
    // interval of zero or less deals nothing and never reaches the modulo.
    if (m_dealCountdown >= DealCardsBelow || m_dealInterval <= 0 ||
        m_dealCountdown % m_dealInterval != 0)
        return;
    // finishDeal leaves STATE_DEALING, so the next step returns early and the deal is not finished
    // twice.
    if (!dealNextCard())
        finishDeal();
}

bool CardGame::dealNextCard() {
    FennimoorCanvas* canvas = getCanvas();
    DealerSprite* dealer = canvas != nullptr ? canvas->getDealerSprite() : nullptr;
    if (m_nCardIndexCurrentlyDealing == 0 && dealer != nullptr)
        dealer->setDealing(true);
    if (canvas != nullptr)
        canvas->playDealCardSound();
    // Every sprite is in use, so the deal ends here and finishDeal has none left for the stock.
    if (m_nCardIndexCurrentlyDealing < 0 || m_nCardIndexCurrentlyDealing >= m_cardSprites.length) {
        m_nCardIndexCurrentlyDealing = DealFinished;
        return false;
    }
    int pile = -1;
    int index = -1;
    // When the order runs out, the sprite index stays as it is: finishDeal goes on from there with
    // the stock cards.
    if (!hasState() || !getNextDealToPosition(pile, index))
        return false;
    int value = m_state->getShownValue(pile, index);
    // A face-up card turns over on its way; a negative value stays face down and needs no turn.
    showCard(m_nCardIndexCurrentlyDealing, value, value >= 0);
    sprite::RotateCardSprite* card = getCardSprite(m_nCardIndexCurrentlyDealing);
    // Put at the source first, so that the animated placement flies the card from there to its
    // pile.
    card->setLocation(m_dealSourceX, m_dealSourceY);
    card->pile = pile;
    card->index = index;
    add(card);
    placeCardSprite(card, true);
    ++m_nCardIndexCurrentlyDealing;
    return true;
}

// Only stock cards that no sprite shows yet are placed, and only while sprites are left: a game
// whose pile 0 is dealt as a tableau, or whose deal used every sprite, keeps what it has.
void CardGame::finishDeal() {
    FennimoorCanvas* canvas = getCanvas();
    int stock = getStockPile();
    if (hasState() && stock >= 0) {
        for (int k = 0; k < m_state->getPileSize(stock); k++) {
            if (m_nCardIndexCurrentlyDealing < 0 ||
                m_nCardIndexCurrentlyDealing >= m_cardSprites.length)
                break;
            bool shown = false;
            // Only sprites before the dealing index have been given a place, so the search stops
            // there.
            for (int i = 0; i < m_nCardIndexCurrentlyDealing && !shown; i++) {
                sprite::RotateCardSprite* card = m_cardSprites.get(i);
                shown = card->pile == stock && card->index == k;
            }
            if (shown)
                continue;
            showCard(m_nCardIndexCurrentlyDealing, m_state->getShownValue(stock, k), false);
            sprite::RotateCardSprite* card = getCardSprite(m_nCardIndexCurrentlyDealing);
            card->pile = stock;
            card->index = k;
            card->setLocation(m_dealSourceX, m_dealSourceY);
            placeCardSprite(card, true);
            ++m_nCardIndexCurrentlyDealing;
        }
    }
    if (canvas != nullptr) {
        canvas->notifyIn(getFinishedDealingDelay(), "Finished dealing cards", 0, nullptr, nullptr);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }
    // Runs when the stock sprites have their places and the canvas is already in the playing
    // state.
    buildMoveTable();
    m_nCardIndexCurrentlyDealing = DealFinished;
    if (canvas != nullptr) {
        canvas->notifyIn(StopDealerDelay, "Stop dealer hands", 0, nullptr, nullptr);
        canvas->notifyIn(DealerDoneDelay, "Dealer done", 0, nullptr, nullptr);
    }
}
