// The small test game's deal, rules, layout and card placement.
#include "tests/shell/TinyGame.h"

#include "game/shell/FennimoorCanvas.h"
#include "lang/Integer.h"
#include "lang/ObjectLock.h"
#include "sprite/DataLoader.h"
#include "sprite/RotateCardSprite.h"
#include "window/Event.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Runs a small solitaire game of one stock and a few columns, with just enough rules to deal,
// drag, drop and undo. TinyState holds the cards and shown values; TinyGame turns them into
// sprites, each carrying the pile and index of its card. A new deal fills the position first and
// then queues the same cards for tick to deal out on screen. A press collects the held cards, and
// a drop either changes the position and rebuilds the sprites or sends the cards back.
const int ColumnStep = 18;
const int DealInterval = 6;

// The boxed value is released right after it is stored, so the list has to keep its own reference.
void setShown(util::Vector* shown, int index, int value) {
    auto* boxed = new lang::Integer(value);
    shown->setElementAt(boxed, index);
    boxed->release();
}

} // namespace

// ---- Position ---------------------------------------------------------------------------------

void TinyState::deal() {
    // Row r skips the first r columns. With columns 1 to 3 the rows hold 3, 2 and 1 cards, so one
    // deck leaves 46 for the stock. The count in dealt runs on through both loops, so exactly
    // m_decks * 52 cards are drawn; one more would make the deck shuffle again.
    SolitaireState::deal();
    clearUndoList();
    initPiles(Stock, LastColumn);
    int dealt = 0;
    for (int row = 0; row < LastColumn; row++)
        for (int pile = FirstColumn + row; pile <= LastColumn; pile++, dealt++)
            appendCard(pile, m_deck->nextCard(), -1);
    // Only the last card of each column is turned up. Every column got a card in row 0, so top is
    // never -1.
    for (int pile = FirstColumn; pile <= LastColumn; pile++) {
        int top = getPileSize(pile) - 1;
        setShown(m_shownLists[pile], top, getCard(pile, top));
    }
    for (; dealt < m_decks * 52; dealt++)
        appendCard(Stock, m_deck->nextCard(), -1);
}

SolitaireState* TinyState::clone() const {
    TinyState* copy = new TinyState(m_settings);
    copy->copyPositionFrom(this, Stock, LastColumn);
    return copy;
}

// Moves the cards from first to the end of the pile, keeping their order and shown values. The two
// piles must differ: the cards are appended before the source is cut back to first, so on a single
// pile the cut would drop them.
void TinyState::moveCards(int from, int first, int to) {
    int count = getPileSize(from) - first;
    for (int i = first; i < first + count; i++)
        appendCard(to, getCard(from, i), getShownValue(from, i));
    m_cardLists[from]->setSize(first);
    m_shownLists[from]->setSize(first);
    // A hidden card left on top is turned up, and the record's flag notes it so that undoLast can
    // hide it again.
    bool turned = first > 0 && getShownValue(from, first - 1) < 0;
    if (turned)
        setShown(m_shownLists[from], first - 1, getCard(from, first - 1));
    recordMove(from, to, count, turned);
}

bool TinyState::undoLast() {
    int n = getUndoCount();
    if (n == 0)
        return false;
    // The fields are copied out because the record is removed from the list further down.
    Undo* record = getUndo(n - 1);
    int from = record->m_from;
    int to = record->m_to;
    int count = record->m_count;
    // The card is hidden before the moved ones return; afterwards the top of the pile would be one
    // of those instead.
    if (record->m_flag != 0) {
        int top = getPileSize(from) - 1;
        setShown(m_shownLists[from], top, -1);
    }
    int first = getPileSize(to) - count;
    for (int i = first; i < first + count; i++)
        appendCard(from, getCard(to, i), getShownValue(to, i));
    m_cardLists[to]->setSize(first);
    m_shownLists[to]->setSize(first);
    m_undoList.removeElementAt(n - 1);
    m_changed = true;
    return true;
}

// ---- Game -------------------------------------------------------------------------------------

namespace {

void writeCrlf(const std::string& path, const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    // Binary mode keeps the platform from translating the line ends a second time.
    std::ofstream(path, std::ios::binary) << out;
}

} // namespace

void TinyGame::writeDescriptions(const std::string& folder) {
    writeCrlf(folder + "/tinytop.txt", "<sprites>\n"
                                       " tinygame  TinyGame:tinylayout.txt  0 0 800 600 0 1\n"
                                       "<end>\n");
    // The rect and highlight names must match PileRects and the lookup in childrenLoaded, which
    // takes the pile positions from these sprites.
    writeCrlf(folder + "/tinylayout.txt",
              "<data>\n"
              " 1 -1 -1 1 400 -150 400 -150\n"
              "<sprites>\n"
              " istockpilerect    BoundsSprite 100 100 70 100\n"
              " icolumnonerect    BoundsSprite 250 100 70 100\n"
              " icolumntworect    BoundsSprite 350 100 70 100\n"
              " icolumnthreerect  BoundsSprite 450 100 70 100\n"
              " cardselecthighlight  Sprite  icardselecthighlight  0 0\n"
              " icardsparkle_foundationcomplete  AnimateSprite  sparkle_found  0 0 8 1 -1\n"
              "<end>\n");
}

// The order is the pile numbering: an entry's index is the pile whose corner it gives.
const char* const TinyGame::PileRects[PileCount] = {"istockpilerect", "icolumnonerect",
                                                    "icolumntworect", "icolumnthreerect"};

bool TinyGame::isInstanceOf(const char* className) const {
    return std::strcmp(className, "TinyGame") == 0 || CardGame::isInstanceOf(className);
}

bool TinyGame::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!isVisible())
        return false;
    ObjectLock guard(this, true);
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_DEALING)
        dealStep();
    return CardGame::tick(frame, outBounds, region);
}

void TinyGame::childrenLoaded(sprite::DataLoader* nested) {
    CardGame::childrenLoaded(nested);
    readLayoutNumbers(nested, LayoutNumberCount);
    for (int pile = 0; pile < PileCount; pile++) {
        sprite::SpriteBase* rect = getSprite(PileRects[pile]);
        if (rect != nullptr) {
            pileX[pile] = rect->getX();
            pileY[pile] = rect->getY();
        }
    }
    setSelectionHighlight(getSprite("cardselecthighlight"));
}

// The area reaches 200 below a single card because columns grow downwards. At 18 per card, it
// covers twelve cards in full. A point outside all piles gives -1.
int TinyGame::pileAtRect(int x, int y) const {
    for (int pile = 0; pile < PileCount; pile++) {
        if (x >= pileX[pile] && x < pileX[pile] + getCardWidth() && y >= pileY[pile] &&
            y < pileY[pile] + getCardHeight() + 200)
            return pile;
    }
    return -1;
}

int TinyGame::mousePressed(window::Event* event) {
    int result = CardGame::mousePressed(event);
    recordPress(event);
    FennimoorCanvas* canvas = getCanvas();
    for (sprite::DialogSprite* menu : {canvas->getPopUpMenu(), canvas->getChallengePopUpMenu()})
        if (menu != nullptr && menu->isVisible() && menu->contains(event->x, event->y))
            return result;
    if (canvas == nullptr || canvas->getState() != FennimoorCanvas::STATE_PLAYING || !hasState())
        return result;
    int pile = -1;
    int index = -1;
    // Sprites are numbered up each pile by rebuildCardSprites, so searching from the end finds the
    // uppermost of several overlapping cards first. Stock cards and hidden cards can't be picked
    // up.
    for (int i = getCardSpriteCount() - 1; i >= 0 && pile < 0; i--) {
        sprite::RotateCardSprite* card = getCardSprite(i);
        if (card->isVisible() && card->contains(event->x, event->y) && card->pile > 0 &&
            m_state->getShownValue(card->pile, card->index) >= 0 &&
            (pile < 0 || card->index < index)) {
            pile = card->pile;
            index = card->index;
        }
    }
    if (pile < 0)
        return result;
    originPile = pile;
    // The outer loop goes by index so that m_heldCards lists the cards from the pressed one
    // upwards; dropHeldCards numbers them in that order.
    for (int i = index; i < m_state->getPileSize(pile); i++) {
        for (int s = 0; s < getCardSpriteCount(); s++) {
            sprite::RotateCardSprite* card = getCardSprite(s);
            if (card->pile == pile && card->index == i) {
                m_heldCards.addElement(card);
                card->setShadow(5, 5, 0, 0);
            }
        }
    }
    canvas->setGameInProgress(true);
    layoutHeldCards(event);
    return CONSUMED;
}

void TinyGame::startDealing() {
    if (!enterDealing())
        return;
    // Same order as TinyState::deal, where a card's row is also its index in the column.
    for (int row = 0; row < TinyState::LastColumn; row++)
        for (int pile = TinyState::FirstColumn + row; pile <= TinyState::LastColumn; pile++)
            addDealEntry(pile, row);
    if (dealStockInOrder)
        for (int i = 0; hasState() && i < m_state->getPileSize(TinyState::Stock); i++)
            addDealEntry(TinyState::Stock, i);
    setDealInterval(DealInterval);
    armDeal();
}

void TinyGame::undo() {
    if (!hasState())
        return;
    static_cast<TinyState*>(m_state)->undoLast();
    rebuildCardSprites();
}

bool TinyGame::dropHeldCards(window::Event* event) {
    int target = pileAtRect(event->x, event->y);
    // The first test catches both a miss (-1) and the stock. The cards then go back to their old
    // places.
    if (target < TinyState::FirstColumn || target == originPile || !hasState() || !hasHeldCards()) {
        endCardMove();
        return CardGame::dropHeldCards(event);
    }
    // Held cards are always the end of their pile. With 2 held of 5, first is 3; onto a column of
    // 4 they get indexes 4 and 5. Both sizes must be read before moveCards changes them.
    int first = m_state->getPileSize(originPile) - m_heldCards.size();
    int base = m_state->getPileSize(target);
    static_cast<TinyState*>(m_state)->moveCards(originPile, first, target);
    for (int i = 0; i < m_heldCards.size(); i++) {
        auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
        card->pile = target;
        card->index = base + i;
        card->setShadow(0, 0, 0, 0);
        placeCardSprite(card, true);
    }
    // Emptied before the rebuild, which passes over held cards.
    m_heldCards.removeAllElements();
    rebuildCardSprites();
    getCanvas()->setState(FennimoorCanvas::STATE_PLAYING);
    return true;
}

void TinyGame::endCardMove() {
    // A press leaves pile and index alone, so placing each card again returns it to where it was
    // taken from.
    for (int i = 0; i < m_heldCards.size(); i++) {
        auto* card = static_cast<sprite::RotateCardSprite*>(m_heldCards.elementAt(i));
        card->setShadow(0, 0, 0, 0);
        placeCardSprite(card, true);
        add(card);
    }
    m_heldCards.removeAllElements();
    FennimoorCanvas* canvas = getCanvas();
    // Other states, such as dealing, are left as they are.
    if (canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_CARDS_MOVING)
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
}

bool TinyGame::newDeal(int first, int second) {
    CardGame::newDeal(first, second);
    auto* state = new TinyState(getUser());
    setRunningState(state);
    // A nonzero deckSeed pins the deal; zero leaves the choice of seed to newDeck. The deck must
    // exist before deal draws from it, and the position must be complete before it is saved and
    // startDealing reads the stock size.
    if (deckSeed != 0)
        state->newDeck(0, deckSeed);
    else
        state->newDeck(0);
    state->deal();
    saveSameDealState();
    startDealing();
    return true;
}

void TinyGame::placeCardSprite(sprite::RotateCardSprite* card, bool animate) {
    // Turns the card back upright by undoing whatever rotation it has.
    card->rotate(-card->getRotation());
    if (card->pile < 0 || card->pile >= PileCount)
        return;
    int x = pileX[card->pile];
    int y = pileY[card->pile];
    if (card->pile == TinyState::Stock) {
        // The stock shifts one pixel right and up for every three cards, so index 45 sits 15 away
        // from the corner.
        x += card->index / 3;
        y -= card->index / 3;
    } else {
        y += card->index * ColumnStep;
    }
    if (card->getX() != x || card->getY() != y) {
        int dx = x - card->getX();
        int dy = y - card->getY();
        // Longer ways take more frames, with 5 as the least: a distance of 500 gives 500 / 70 + 1
        // = 8, and anything under 350 gives 5.
        int frames = std::max(5, int(std::sqrt(double(dx * dx + dy * dy))) / 70 + 1);
        if (animate)
            card->moveTo(x, y, frames);
        else
            card->setLocation(x, y);
    }
    card->setVisible(true);
}

void TinyGame::rebuildCardSprites() {
    int next = 0;
    for (int pile = 0; pile < PileCount; pile++) {
        for (int i = 0; i < m_state->getPileSize(pile) && next < getCardSpriteCount(); i++) {
            // A held card still uses up its number, so the sprites after it stay matched to their
            // cards.
            sprite::RotateCardSprite* card = getCardSprite(next++);
            if (isHeld(card))
                continue;
            card->pile = pile;
            card->index = i;
            showCard(next - 1, m_state->getShownValue(pile, i), false);
            placeCardSprite(card, false);
        }
    }
}
