// The deck's build, shuffle and replay; every operation holds the deck's monitor.
#include "game/shell/SolitaireDeck.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/GameContext.h"
#include "lang/ObjectLock.h"

#include <cstring>

namespace {

// Fills a deck with card numbers, shuffles them on the deck's own generator and hands them out one
// by one. Both constructors seed the generator before build, which fills, shuffles and saves the
// order. The working order and position change as cards are drawn, while the saved order stays for
// resetDeck. nextCard calls shuffle with the monitor already held, so the lock must let the same
// thread enter again.
const int kSwaps = 30000;
const int kNestorColumns = 6;
// 42 cards over 6 columns make seven in each; 46 cards give columns 0 to 3 an eighth.
const int kNestorDealt = 42;
// Challenge 22 deals eight passes, capped at 46 cards, so its columns get up to eight cards.
const int kNestorLimitedReserveDealt = 46;
const int kNestorLimitedReserveId = 22;

} // namespace

SolitaireDeck::SolitaireDeck(int decks, int gameId, int suitMode)
    : m_position(0), m_seed(0), m_gameId(gameId) {
    // The draw is fed back as the seed, so that getSeed returns a number from which the other
    // constructor can repeat the deal.
    m_seed = m_random.nextInt();
    m_random.setSeed(m_seed);
    build(decks, suitMode);
}

SolitaireDeck::SolitaireDeck(int decks, int gameId, int suitMode, int seed)
    : m_position(0), m_seed(seed), m_gameId(gameId) {
    m_random.setSeed(seed);
    build(decks, suitMode);
}

void SolitaireDeck::build(int decks, int suitMode) {
    m_cards.resize(decks * 52);
    // Rank is card % 13 and suit is card / 13, so a smaller modulus repeats fewer suits to fill
    // the same number of cards.
    int modulus = suitMode == 1 ? 13 : suitMode == 2 ? 26 : 52;
    for (int i = 0; i < m_cards.length; ++i) {
        int card = i % modulus;
        if (suitMode == 2 && card >= 13) {
            // Skips the second suit: 13 becomes 26 and 25 becomes 38.
            card += 13; // clubs and hearts
        }
        m_cards.data[i] = card;
    }
    shuffle();
    saveOrder();
}

void swapShuffle(lang::IntArray& cards, util::Random& random) {
    int last = cards.length - 1;
    for (int k = 0; k < kSwaps; ++k) {
        int i = random.nextInt(last);
        int j = random.nextInt(last);
        int card = cards.data[i];
        cards.data[i] = cards.data[j];
        cards.data[j] = card;
    }
}

bool SolitaireDeck::nestorColumnHasThreeOfARank() const {
    int dealt = kNestorDealt;
    if (m_gameId == kNestorLimitedReserveId ||
        GameContext::get().getCurrentId() == kNestorLimitedReserveId) {
        dealt = kNestorLimitedReserveDealt;
    }
    if (dealt > m_cards.length) {
        dealt = m_cards.length;
    }
    int counts[kNestorColumns][13];
    std::memset(counts, 0, sizeof(counts));
    for (int k = 0; k < dealt; ++k) {
        // Cards 0, 13 and 26 share a rank; at k = 0, 6 and 12 they all land in column 0, and the
        // third one ends the search.
        if (++counts[k % kNestorColumns][m_cards.data[k] % 13] >= 3) {
            return true;
        }
    }
    return false;
}

void SolitaireDeck::shuffle() {
    ObjectLock guard(this, true);
    swapShuffle(m_cards, m_random);
    m_position = 0;
    if (ChallengeLadder::baseGameOf(m_gameId) == ChallengeLadder::NESTOR) {
        // Each retry goes on from the present order and generator state, so a seed repeats its
        // retries only while the same number of cards is checked.
        while (nestorColumnHasThreeOfARank()) {
            swapShuffle(m_cards, m_random);
        }
        m_position = 0;
    }
}

void SolitaireDeck::saveOrder() {
    ObjectLock guard(this, true);
    m_savedOrder = m_cards;
}

void SolitaireDeck::resetDeck() {
    ObjectLock guard(this, true);
    m_cards = m_savedOrder;
    m_position = 0;
}

int SolitaireDeck::nextCard() {
    ObjectLock guard(this, true);
    // The shuffle takes in the whole deck, including cards already dealt, so a caller that must
    // not meet a card twice has to count its draws.
    if (m_position >= m_cards.length) {
        shuffle();
    }
    return m_cards.data[m_position++];
}

// Only the working order changes; the position and the saved order stay as they were.
void SolitaireDeck::stackAcesAndTwos() {
    ObjectLock guard(this, true);
    std::vector<int> aces;
    std::vector<int> twos;
    std::vector<int> rest;
    for (int i = 0; i < m_cards.length; ++i) {
        int card = m_cards.data[i];
        if (card % 13 == 0) {
            aces.push_back(card);
        } else if (card % 13 == 1) {
            twos.push_back(card);
        } else {
            rest.push_back(card);
        }
    }
    int k = 0;
    for (const std::vector<int>* group : {&aces, &twos, &rest}) {
        for (int card : *group) {
            m_cards.data[k++] = card;
        }
    }
}

// A position equal to the card count is valid and makes the next draw shuffle. The seed and the
// generator are not restored.
void SolitaireDeck::restore(int position, const std::vector<int>& cards,
                            const std::vector<int>& savedOrder) {
    ObjectLock guard(this, true);
    m_cards.resize(static_cast<int>(cards.size()));
    std::copy(cards.begin(), cards.end(), m_cards.data);
    m_savedOrder.resize(static_cast<int>(savedOrder.size()));
    std::copy(savedOrder.begin(), savedOrder.end(), m_savedOrder.data);
    m_position = position;
}

bool SolitaireDeck::isInstanceOf(const char* className) const {
    return std::strcmp(className, "SolitaireDeck") == 0 || Object::isInstanceOf(className);
}
