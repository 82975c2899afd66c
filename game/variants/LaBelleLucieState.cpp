// La Belle Lucie's deal, move table, moves, undo, redeal and end test.
#include "game/variants/LaBelleLucieState.h"

#include "game/shell/Cards.h"
#include "game/shell/GameContext.h"
#include "game/shell/SolitaireDeck.h"
#include "lang/IntArray.h"
#include "lang/Integer.h"
#include "platform/kernel/kernel.h"
#include "util/Random.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Holds the rules and the position: cards are dealt into piles, and a table of legal moves is
// derived from them. Moves, autoplay and the end test all read that table instead of the rules, so
// each change of position has to rebuild it before anyone asks. A redeal gathers the fans,
// shuffles them and deals them back, leaving the foundations alone. Whether the aces start on the
// foundations or stay in the deck depends on the running game's id and decides how many fans get a
// fourth card.
const int kAce = 1;
const int kFanCards = 3;
const int kLongFanCards = 4;

// Cards run in blocks of 13 from ace to king: card 0 is an ace, card 12 a king and card 13 the
// next ace.
int rankOf(int card) {
    return card % 13 + 1;
}

// Asked of the running game at each call and not stored in the state, so the answer follows the
// current id.
bool acesStayInDeck() {
    return GameContext::get().getCurrentId() == LaBelleLucieState::ACES_NOT_REMOVED_ID;
}

} // namespace

LaBelleLucieState::LaBelleLucieState(sprite::User* settings)
    : SolitaireState(settings), m_redealSeed(0) {
    initPiles(FIRST_FOUNDATION, LAST_FAN);
    // Filled at once so that getMove and hasAnyMove report no moves before the first deal.
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            entry = NO_MOVE;
        }
    }
}

// The pile number below which fans get four cards when the aces stay in the deck. With empty
// foundations it is 8, so piles 4 to 7 take 16 cards and the other twelve 36, which makes 52. Each
// card on a foundation takes away one long fan: with 2 there, piles 4 and 5 get four and fourteen
// fans three, 50 in all. From 4 cards on, threes are enough.
int LaBelleLucieState::fourCardThreshold() const {
    int onFoundations = 0;
    for (int pile = FIRST_FOUNDATION; pile <= LAST_FOUNDATION; ++pile) {
        onFoundations += getPileSize(pile);
    }
    return onFoundations >= 4 ? FIRST_FAN : 8 - onFoundations;
}

void LaBelleLucieState::deal() {
    beginDeal(FIRST_FOUNDATION, LAST_FAN);
    int total = m_decks * 52;
    int dealt = 0;
    auto dealTo = [&](int pile) {
        int card = m_deck->nextCard();
        addCardToPile(pile, card);
        addShownValue(pile, card);
        ++dealt;
    };
    bool acesInDeck = acesStayInDeck();
    // The first four cards go to the foundations unchecked, so the deck must already start with
    // the aces in suit order; putAcesFirst sees to that.
    if (!acesInDeck) {
        for (int pile = FIRST_FOUNDATION; pile <= LAST_FOUNDATION; ++pile) {
            dealTo(pile);
        }
    }
    // With the aces out, 48 cards fill the sixteen fans with exactly three each.
    int longFansBelow = acesInDeck ? fourCardThreshold() : FIRST_FAN;
    for (int pile = FIRST_FAN; pile <= LAST_FAN; ++pile) {
        int cards = pile < longFansBelow ? kLongFanCards : kFanCards;
        for (int i = 0; i < cards && dealt < total; ++i) {
            dealTo(pile);
        }
    }
    // Built before the end test, which looks for moves in it.
    buildMoveTable();
    checkEndGame();
}

SolitaireState* LaBelleLucieState::clone() const {
    LaBelleLucieState* copy = new LaBelleLucieState(m_settings);
    copy->m_decks = m_decks;
    copy->copyPositionFrom(this, FIRST_FOUNDATION, LAST_FAN);
    copy->m_redealSeed = m_redealSeed;
    // The copy can answer getMove straight away, without a rebuild of its own.
    std::memcpy(copy->m_moveTable, m_moveTable, sizeof(m_moveTable));
    return copy;
}

// Reorders the deck so the aces lead, sorted by suit, with the other cards behind them in their
// shuffled order. Sorting matters because deal gives ace number n to foundation n, and that
// foundation later accepts only suit n.
void LaBelleLucieState::putAcesFirst() {
    if (m_deck == nullptr) {
        return;
    }
    int count = m_deck->getCardCount();
    std::vector<int> aces;
    std::vector<int> rest;
    for (int i = 0; i < count; ++i) {
        int card = m_deck->cardAt(i);
        if (rankOf(card) != kAce) {
            rest.push_back(card);
        }
    }
    for (int suit = 0; suit < 4; ++suit) {
        for (int i = 0; i < count; ++i) {
            int card = m_deck->cardAt(i);
            if (rankOf(card) == kAce && suitOfCard(card) == suit) {
                aces.push_back(card);
            }
        }
    }
    aces.insert(aces.end(), rest.begin(), rest.end());
    // The saved order is read out and handed back unchanged, because restore takes both lists
    // together.
    std::vector<int> saved(m_deck->getSavedCount());
    for (int i = 0; i < m_deck->getSavedCount(); ++i) {
        saved[i] = m_deck->savedCardAt(i);
    }
    m_deck->restore(0, aces, saved);
}

bool LaBelleLucieState::newDeal() {
    if (m_deck == nullptr) {
        // A new deck comes shuffled.
        newDeck(GameContext::get().getCurrentId());
    } else {
        m_deck->resetDeck();
    }
    // Has to come before saveOrder: a replay deals the saved order, and its first four cards land
    // on the foundations.
    if (!acesStayInDeck()) {
        putAcesFirst();
    }
    // The order as dealt is the one "same deal" and the saved game replay.
    m_deck->saveOrder();
    deal();
    return true;
}

// ---- Moves -----------------------------------------------------------------------------------

bool LaBelleLucieState::acceptsOnFoundation(int foundation, int card) const {
    if (suitOfCard(card) != foundation - FIRST_FOUNDATION) {
        return false;
    }
    // An empty foundation starts with the ace of its suit; after that each card must be one rank
    // higher, a 5 on a 4.
    if (getPileSize(foundation) == 0) {
        return rankOf(card) == kAce;
    }
    int top = getTopCard(foundation);
    return top >= 0 && suitOfCard(top) == suitOfCard(card) && rankOf(card) == rankOf(top) + 1;
}

bool LaBelleLucieState::acceptsOnFan(int fan, int card) const {
    int size = getPileSize(fan);
    // An empty fan has no card to build on, and a long one is full.
    if (size == 0 || size >= FAN_LIMIT) {
        return false;
    }
    // Fans build down in suit, so a 7 goes only onto the 8 of its own suit.
    int top = getTopCard(fan);
    return top >= 0 && suitOfCard(top) == suitOfCard(card) && rankOf(top) == rankOf(card) + 1;
}

// Clears the table and tries each fan's top card on every other pile. Rows of foundations stay
// empty, so a card played up comes back only by undo. An entry holds the card's index in its fan,
// which is always the top one.
void LaBelleLucieState::buildMoveTable() {
    for (auto& row : m_moveTable) {
        for (int& entry : row) {
            entry = NO_MOVE;
        }
    }
    for (int from = FIRST_FAN; from <= LAST_FAN; ++from) {
        int top = getTopCard(from);
        if (top < 0) {
            continue;
        }
        int index = getPileSize(from) - 1;
        for (int to = FIRST_FOUNDATION; to <= LAST_FAN; ++to) {
            if (to == from) {
                continue;
            }
            bool fits = isFoundation(to) ? acceptsOnFoundation(to, top) : acceptsOnFan(to, top);
            if (fits) {
                m_moveTable[from][to] = index;
                traceMove(from, to);
            }
        }
    }
    traceMoveTable(&m_moveTable[0][0], PILE_COUNT, 0, PILE_COUNT - 1);
}

int LaBelleLucieState::getMove(int from, int to) const {
    // Out-of-range piles count as no move, so a caller may pass a failed search result such as -1.
    if (from < 0 || from >= PILE_COUNT || to < 0 || to >= PILE_COUNT) {
        return NO_MOVE;
    }
    return m_moveTable[from][to];
}

bool LaBelleLucieState::hasAnyMove() const {
    for (const auto& row : m_moveTable) {
        for (int entry : row) {
            if (entry != NO_MOVE) {
                return true;
            }
        }
    }
    return false;
}

// Takes the lowest fan with a move. When there is none, both arguments keep their old values, so
// callers that test them must set them first.
bool LaBelleLucieState::findFoundationMove(int& from, int& to) const {
    for (int fan = FIRST_FAN; fan <= LAST_FAN; ++fan) {
        for (int foundation = FIRST_FOUNDATION; foundation <= LAST_FOUNDATION; ++foundation) {
            if (m_moveTable[fan][foundation] != NO_MOVE) {
                from = fan;
                to = foundation;
                return true;
            }
        }
    }
    return false;
}

bool LaBelleLucieState::moveCards(int from, int to) {
    int first = getMove(from, to);
    // The size check turns down an entry that no longer matches the pile.
    if (first == NO_MOVE || first >= getPileSize(from)) {
        return false;
    }
    // The table lists only top cards, so this comes to 1: a fan of three gives index 2 and 3 - 2 =
    // 1.
    int count = getPileSize(from) - first;
    moveCardsFrom(from, first, to);
    // Every card lies face up, so the first face-up index is 0: the flag marks an emptied fan.
    recordMove(from, to, count, first == 0);
    // The end test reads the table, so the rebuild has to come first.
    buildMoveTable();
    checkEndGame();
    return true;
}

// Returns the cards from the pile they went to back to the one they left. A record with a pile out
// of range moves nothing but is still finished off. No end test runs here.
bool LaBelleLucieState::undoLastMove() {
    m_changed = true;
    const Undo* record = lastUndo();
    if (record == nullptr) {
        return false;
    }
    int from = record->m_from;
    int to = record->m_to;
    if (from >= 0 && from < PILE_COUNT && to >= 0 && to < PILE_COUNT) {
        // The record is still read here, so finishUndo must wait until the cards are back.
        moveTopCards(to, record->m_count, from);
    }
    finishUndo();
    buildMoveTable();
    return true;
}

// ---- Redeal ----------------------------------------------------------------------------------

int LaBelleLucieState::cardsOnFans() const {
    int count = 0;
    for (int pile = FIRST_FAN; pile <= LAST_FAN; ++pile) {
        count += getPileSize(pile);
    }
    return count;
}

// Each call starts a fresh generator. With a seed set, the same fans in the same order are
// therefore shuffled the same way each time; with 0 the generator keeps its own seeding.
bool LaBelleLucieState::redealShuffle() {
    util::Random random;
    if (m_redealSeed != 0) {
        random.setSeed(m_redealSeed);
    }
    return redealShuffle(random);
}

bool LaBelleLucieState::redealShuffle(util::Random& random) {
    // Recorded moves name piles whose cards are about to change, so none can be taken back past a
    // redeal. The list is cleared even if the fans turn out to be empty.
    clearUndoList();
    int count = cardsOnFans();
    if (count == 0) {
        return false;
    }
    lang::IntArray cards(count);
    int next = 0;
    for (int pile = FIRST_FAN; pile <= LAST_FAN; ++pile) {
        for (int i = 0; i < getPileSize(pile); ++i) {
            // Cards are gathered fan by fan from the bottom up, and each fan's cards and shown
            // values are emptied together to keep the two lists in step.
            cards.data[next++] = getCard(pile, i);
        }
        m_cardLists[pile]->removeAllElements();
        m_shownLists[pile]->removeAllElements();
    }
    swapShuffle(cards, random);
    dealBack(cards.data, count);
    buildMoveTable();
    return true;
}

// Fills the fans from the first on until the cards run out, so any fans left empty are at the end,
// and an empty fan takes no card. Ten cards, for example, first make fans of 3, 3, 3 and 1, then
// 3, 3, 2 and 2.
void LaBelleLucieState::dealBack(const int* cards, int count) {
    int longFansBelow = acesStayInDeck() ? fourCardThreshold() : FIRST_FAN;
    int next = 0;
    int lastFilled = FIRST_FAN;
    for (int pile = FIRST_FAN; pile <= LAST_FAN && next < count; ++pile) {
        int size = pile < longFansBelow ? kLongFanCards : kFanCards;
        for (int i = 0; i < size && next < count; ++i) {
            addCardToPile(pile, cards[next]);
            addShownValue(pile, cards[next]);
            ++next;
        }
        lastFilled = pile;
    }
    // A lone card at the end would be a fan that can only go up: a three and a one become two
    // twos, the three's top card going under the single card.
    int before = lastFilled - 1;
    // The first fan has none before it, so a single card there stays alone.
    if (lastFilled > FIRST_FAN && getPileSize(lastFilled) == 1 && getPileSize(before) == 3) {
        int card;
        int shown;
        takeTopCard(before, card, shown);
        int single = getCard(lastFilled, 0);
        int singleShown = getShownValue(lastFilled, 0);
        // The fan is emptied and refilled because cards are added only on top: fans a b c and d
        // end as a b and c d.
        m_cardLists[lastFilled]->removeAllElements();
        m_shownLists[lastFilled]->removeAllElements();
        appendCard(lastFilled, card, shown);
        appendCard(lastFilled, single, singleShown);
    }
}

// ---- End of game -----------------------------------------------------------------------------

bool LaBelleLucieState::isComplete() const {
    for (int pile = FIRST_FOUNDATION; pile <= LAST_FOUNDATION; ++pile) {
        if (getPileSize(pile) != 13) {
            return false;
        }
    }
    return cardsOnFans() == 0;
}

bool LaBelleLucieState::checkEndGame() {
    if (isEndTestDeferred()) {
        return false;
    }
    // Tested before the search for moves, because a finished position has no moves either.
    if (isComplete()) {
        return declareWon();
    }
    if (!SolitaireState::checkEndGame()) {
        return false;
    }
    // The search is handed over as a function that reads the move table, so the table must be
    // current when this test runs.
    return loseWhenStuck([this] { return hasAnyMove(); });
}

PositionFormat LaBelleLucieState::getFormat() const {
    return {FIRST_FOUNDATION, LAST_FAN, PositionFormat::CARD_AND_SHOWN, PositionFormat::FIVE_VALUES};
}
