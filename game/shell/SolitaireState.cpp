// The shared part of every position: piles, deck, undo list, common fields and the base end test.
#include "game/shell/SolitaireState.h"

#include "game/shell/GameContext.h"
#include "lang/Integer.h"
#include "platform/kernel/kernel.h"
#include "sprite/User.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps a card position as two parallel lists for each pile, the cards and their shown values,
// where -1 stands for a card lying face down. A deal starts with beginDeal, which empties the
// piles and sees to a deck, and then draws cards into them. Moves are noted in the undo list and
// taken back with the helpers further down. The end tests join the change mark, the clock and the
// reshuffles with a game's own callbacks, and put the outcome into GameContext. Both lists of a
// pile must stay equally long, because its size is read from the shown values alone.
void appendInt(util::Vector* list, int value) {
    lang::Integer* boxed = new lang::Integer(value);
    list->addElement(boxed);
    // The list holds its own reference, so the creator's is given up here.
    boxed->release();
}

} // namespace

SolitaireState::SolitaireState() : SolitaireState(nullptr) {}

SolitaireState::SolitaireState(sprite::User* settings)
    : m_changed(false), m_cardBack(1), m_spare1(0), m_deadEnds(0), m_wins(0), m_spare2(0),
      m_drawCount(0), m_decks(1), m_layoutValueA(0), m_deckTurnLimit(0), m_spare3(0), m_spare4(0),
      m_spare5(0), m_restored(false), m_upsideDown(false), m_deck(nullptr), m_clock(-1),
      m_settings(settings) {
    if (m_settings != nullptr) {
        m_settings->addRef();
    }
    // A null list marks a pile that is not in use; initPiles creates the lists later.
    for (int i = 0; i < MAX_PILES; ++i) {
        m_cardLists[i] = nullptr;
        m_shownLists[i] = nullptr;
    }
}

SolitaireState::~SolitaireState() {
    for (int i = 0; i < MAX_PILES; ++i) {
        lang::safeRelease(m_cardLists[i]);
        lang::safeRelease(m_shownLists[i]);
    }
    lang::safeRelease(m_deck);
    lang::safeRelease(m_settings);
}

// Returns true only when nothing changed since the last check and the game is undecided. After a
// change the first call clears the mark and returns false, and the next one returns true if no new
// change came between.
bool SolitaireState::checkEndGame() {
    GameContext& context = GameContext::get();
    if (context.isGameLost() || context.isGameWon()) {
        return false;
    }
    if (!m_changed) {
        return true;
    }
    m_changed = false;
    return false;
}

// A pile without a list is passed over here, whereas addShownValue and appendCard need the pile to
// be set up.
void SolitaireState::addCardToPile(int pile, int card) {
    if (m_cardLists[pile] != nullptr) {
        appendInt(m_cardLists[pile], card);
    }
}

void SolitaireState::deal() {
    for (int i = 0; i < MAX_PILES; ++i) {
        if (m_cardLists[i] != nullptr) {
            m_cardLists[i]->removeAllElements();
        }
        if (m_shownLists[i] != nullptr) {
            m_shownLists[i]->removeAllElements();
        }
    }
}

void SolitaireState::beginDeal(int first, int last) {
    clearUndoList();
    // The qualified call runs the base clearing, so a game's own deal can call beginDeal without
    // being entered again.
    SolitaireState::deal();
    initPiles(first, last);
    // A deck already present is kept, at whatever position it has; a caller wanting the same deal
    // must reset it first.
    if (m_deck == nullptr) {
        newDeck(GameContext::get().getCurrentId());
    }
}

void SolitaireState::dealPlacesAndStock(int first, int last, int firstOpen, int stock,
                                        int stockCards) {
    // The limit keeps a fresh deck from running out, which would shuffle it and deal cards twice.
    // With one deck, 7 places and 60 stock cards asked for, the stock gets 45.
    int total = m_decks * 52;
    int dealt = 0;
    for (int pile = first; pile <= last && dealt < total; ++pile, ++dealt) {
        int card = m_deck->nextCard();
        addCardToPile(pile, card);
        addShownValue(pile, pile < firstOpen ? -1 : card);
    }
    for (int i = 0; i < stockCards && dealt < total; ++i, ++dealt) {
        addCardToPile(stock, m_deck->nextCard());
        addShownValue(stock, -1);
    }
}

void SolitaireState::setUpsideDown(bool upsideDown) {
    m_upsideDown = upsideDown;
}

// The result -1 can mean an empty pile or a top card lying face down; getPileSize tells them
// apart.
int SolitaireState::getTopCard(int pile) const {
    int size = getPileSize(pile);
    return size == 0 ? -1 : getShownValue(pile, size - 1);
}

void SolitaireState::initPiles(int first, int last) {
    for (int i = first; i <= last; ++i) {
        for (util::Vector** lists : {m_cardLists, m_shownLists}) {
            if (lists[i] == nullptr) {
                lists[i] = new util::Vector(10);
            } else {
                // An existing list is emptied and used again, so a pointer to it stays valid.
                lists[i]->removeAllElements();
            }
        }
    }
}

// Drops the old deck and returns the suit mode for the new one. For ids not listed, m_decks keeps
// its value. The suit mode follows the current id in GameContext, not the gameId argument.
int SolitaireState::prepareNewDeck(int gameId) {
    lang::safeRelease(m_deck);
    m_deck = nullptr;
    if (gameId == 8 || gameId == 9 || gameId == 51 || gameId == 52) {
        m_decks = 2;
    } else if (gameId == 54) {
        m_decks = 3;
    }
    int currentId = GameContext::get().getCurrentId();
    return currentId == 52 ? 1 : currentId == 51 ? 2 : 4;
}

void SolitaireState::newDeck(int gameId) {
    int suitMode = prepareNewDeck(gameId);
    m_deck = new SolitaireDeck(m_decks, gameId, suitMode);
}

void SolitaireState::newDeck(int gameId, int seed) {
    int suitMode = prepareNewDeck(gameId);
    m_deck = new SolitaireDeck(m_decks, gameId, suitMode, seed);
}

void SolitaireState::addShownValue(int pile, int value) {
    appendInt(m_shownLists[pile], value);
}

void SolitaireState::recordMove(int from, int to, int count, bool flag) {
    Undo* record = new Undo(from, to, count, 0, flag);
    m_undoList.addElement(record);
    record->release();
}

void SolitaireState::clearUndoList() {
    m_undoList.removeAllElements();
}

void SolitaireState::copyCommonFields(const SolitaireState* source) {
    if (source->m_deck != nullptr) {
        // The reference is taken before the old deck is released, since both states may already
        // share one deck and releasing first could destroy it. The deck is shared, not copied, so
        // a draw through one state moves the position for both.
        source->m_deck->addRef();
    }
    lang::safeRelease(m_deck);
    m_deck = source->m_deck;
    m_cardBack = source->m_cardBack;
    m_spare1 = source->m_spare1;
    m_deadEnds = source->m_deadEnds;
    m_wins = source->m_wins;
    m_spare2 = source->m_spare2;
    m_drawCount = source->m_drawCount;
    m_decks = source->m_decks;
    // Layout value A travels with the position: Pyramid's discard count must survive a replay
    // of the same deal.
    m_layoutValueA = source->m_layoutValueA;
    m_deckTurnLimit = source->m_deckTurnLimit;
    m_spare3 = source->m_spare3;
    m_spare4 = source->m_spare4;
    m_upsideDown = source->m_upsideDown;
    m_clock = source->m_clock;
    GameContext::get().refreshReshuffles();
}

PositionFormat SolitaireState::getFormat() const {
    return {0, MAX_PILES - 1, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}

void SolitaireState::traceMove(int from, int to) {
    if (!GameContext::get().isDebugMode()) {
        return;
    }
    char line[64];
    std::snprintf(line, sizeof(line), "Move available from %d to %d stack.\n", from, to);
    OutputDebugStringA(line);
    // Each traced move overwrites these two values, so they hold the latest pair.
    if (m_settings != nullptr) {
        m_settings->setInt(lang::String("Valid move from"), from);
        m_settings->setInt(lang::String("Valid move to"), to);
    }
}

// The source must be another state, because the target's piles are emptied before the source is
// read. Piles outside the range are left as they are.
void SolitaireState::copyPositionFrom(const SolitaireState* source, int firstPile, int lastPile) {
    copyCommonFields(source);
    initPiles(firstPile, lastPile);
    for (int pile = firstPile; pile <= lastPile; ++pile) {
        for (int i = 0, n = source->getPileSize(pile); i < n; ++i) {
            appendCard(pile, source->getCard(pile, i), source->getShownValue(pile, i));
        }
    }
    clearUndoList();
    for (int i = 0, n = source->getUndoCount(); i < n; ++i) {
        const Undo* record = source->getUndo(i);
        // Each record is copied, so that the two states can drop or alter their undo records
        // independently.
        Undo* copy = new Undo(record->m_from, record->m_to, record->m_count, record->m_extra,
                              record->m_flag, record->m_sixth);
        addUndo(copy);
        copy->release();
    }
}

int SolitaireState::intAt(util::Vector* list, int index) {
    return static_cast<lang::Integer*>(list->elementAt(index))->intValue();
}

// A pile that was never set up counts as empty, so loops over its cards need no null test.
int SolitaireState::getPileSize(int pile) const {
    util::Vector* list = m_shownLists[pile];
    return list == nullptr ? 0 : list->size();
}

int SolitaireState::getCard(int pile, int index) const {
    return intAt(m_cardLists[pile], index);
}

int SolitaireState::getShownValue(int pile, int index) const {
    return intAt(m_shownLists[pile], index);
}

void SolitaireState::appendCard(int pile, int card, int shown) {
    appendInt(m_cardLists[pile], card);
    appendInt(m_shownLists[pile], shown);
}

int SolitaireState::getUndoCount() const {
    return const_cast<util::Vector&>(m_undoList).size();
}

Undo* SolitaireState::getUndo(int index) const {
    return static_cast<Undo*>(const_cast<util::Vector&>(m_undoList).elementAt(index));
}

// The list takes its own reference; the caller still releases the one it holds, as
// copyPositionFrom does.
void SolitaireState::addUndo(Undo* record) {
    m_undoList.addElement(record);
}

bool SolitaireState::isInstanceOf(const char* className) const {
    // A position answers to its own class name too, so that it needs no test of its own.
    return std::strcmp(className, "SolitaireState") == 0 ||
           std::strcmp(className, getClassName()) == 0 || Object::isInstanceOf(className);
}

// The pile must not be empty, as the last index would then be -1. Both values are read before
// either list shrinks.
void SolitaireState::takeTopCard(int pile, int& card, int& shown) {
    int last = getPileSize(pile) - 1;
    card = getCard(pile, last);
    shown = getShownValue(pile, last);
    m_cardLists[pile]->removeElementAt(last);
    m_shownLists[pile]->removeElementAt(last);
}

// Puts a new box in the list; the card itself stays, so a card can be turned over without losing
// its identity.
void SolitaireState::setShownValue(int pile, int index, int value) {
    lang::Integer* boxed = new lang::Integer(value);
    m_shownLists[pile]->setElementAt(boxed, index);
    boxed->release();
}

void SolitaireState::moveCardsFrom(int from, int first, int to) {
    // The count is fixed before appending, so the loop ends even when from and to are the same
    // pile.
    int count = getPileSize(from) - first;
    for (int i = first; i < first + count; ++i) {
        appendCard(to, getCard(from, i), getShownValue(from, i));
    }
    for (int i = 0; i < count; ++i) {
        // Removing at first moves the later cards down, so the index stays the same. For 5 cards
        // and first = 3, index 3 is removed twice.
        m_cardLists[from]->removeElementAt(first);
        m_shownLists[from]->removeElementAt(first);
    }
}

void SolitaireState::moveTopCards(int from, int count, int to) {
    int size = getPileSize(from);
    // A count at or above the pile's size moves the whole pile; 2 cards of 5 start at index 3.
    moveCardsFrom(from, count < size ? size - count : 0, to);
}

// Cards move one at a time, so their order is reversed, and turning the same number back restores
// it. The result is below count when the pile runs out.
int SolitaireState::turnCards(int from, int to, int count, bool faceUp) {
    int moved = 0;
    for (; moved < count && getPileSize(from) > 0; ++moved) {
        int card;
        int shown;
        takeTopCard(from, card, shown);
        appendCard(to, card, faceUp ? card : -1);
    }
    return moved;
}

// The list still owns the record, so its fields must be read before finishUndo or dropLastUndo
// removes it.
const Undo* SolitaireState::lastUndo() const {
    int records = getUndoCount();
    return records > 0 ? getUndo(records - 1) : nullptr;
}

void SolitaireState::dropLastUndo() {
    if (getUndoCount() > 0) {
        m_undoList.removeElementAt(getUndoCount() - 1);
    }
}

// Taking a move back reopens a lost game. This belongs at the end of an undo, since it drops the
// record being undone.
void SolitaireState::finishUndo() {
    GameContext::get().setGameLost(false);
    dropLastUndo();
}

// Reverses a recorded turn from or to the stock. Cards that left the stock go back face down, and
// cards that were gathered into it return face up. False means the stock had no part in the move
// and the caller must undo it another way.
bool SolitaireState::undoStockTurn(int stock, int from, int to, int count) {
    if (from == stock) {
        turnCards(to, stock, count, false);
        return true;
    }
    if (to == stock) {
        turnCards(stock, from, count, true);
        return true;
    }
    return false;
}

bool SolitaireState::isEndTestDeferred() {
    GameContext& context = GameContext::get();
    if (context.isGameWon()) {
        return true;
    }
    // While cards move and no change is marked, another check is requested and this one stops.
    // With a change marked, the test goes on even during movement.
    if (context.areCardsMoving() && !m_changed) {
        context.notifyIn(4, lang::String("Delay check for engame again"), 0);
        return true;
    }
    return false;
}

bool SolitaireState::declareWon() {
    GameContext::get().setGameLost(false);
    GameContext::get().setGameWon(true);
    // Each call counts a win, so it must run once per game; checkEndOnFoundations ensures this by
    // stopping early once the game is won.
    ++m_wins;
    return true;
}

bool SolitaireState::declareLost() {
    GameContext::get().setGameLost(true);
    GameContext::get().setGameWon(false);
    return true;
}

bool SolitaireState::takeRunOutClock() {
    if (m_clock != 0) {
        return false;
    }
    // Back to -1, so that a clock that ran out is acted on only once.
    m_clock = -1;
    return true;
}

// The win is tested first, so a position that is complete is never judged by its lack of moves.
bool SolitaireState::checkEndOnFoundations(const std::function<bool()>& isWon,
                                           const std::function<bool()>& hasMove) {
    if (isEndTestDeferred()) {
        return false;
    }
    if (isWon()) {
        return declareWon();
    }
    // While reshuffles remain, the change mark stays for a later check.
    if (GameContext::get().getRemainingReshuffles() > 0) {
        return false;
    }
    // This call uses up the change mark, so a loss is looked for only at a later check that finds
    // nothing changed.
    if (!SolitaireState::checkEndGame()) {
        return false;
    }
    return loseWithNoWayOn(hasMove);
}

// Skips the win test and the change mark, which are left to the caller. While reshuffles remain, a
// clock at 0 also stays for a later call.
bool SolitaireState::loseWhenStuck(const std::function<bool()>& hasMove) {
    if (GameContext::get().getRemainingReshuffles() > 0) {
        return false;
    }
    return loseWithNoWayOn(hasMove);
}

bool SolitaireState::loseWithNoWayOn(const std::function<bool()>& hasMove) {
    // The clock is taken before the moves are looked at. Once it has run out the game is lost even
    // if a move exists, and hasMove is not called.
    bool clockRunOut = takeRunOutClock();
    if (clockRunOut || !hasMove()) {
        return declareLost();
    }
    return false;
}

void SolitaireState::traceMoveTable(const int* table, int size, int first, int last) {
    for (int from = first; from <= last; ++from) {
        for (int to = first; to <= last; ++to) {
            // The table is stored row by row: with size 13, from 2 and to 5 give index 31. last
            // must be below size, and entries of -1 are left out of the trace.
            int entry = table[from * size + to];
            if (entry != -1) {
                char line[48];
                std::snprintf(line, sizeof(line), " %d %d = %d\n", from, to, entry);
                OutputDebugStringA(line);
            }
        }
    }
}
