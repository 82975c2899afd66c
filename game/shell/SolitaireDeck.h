// SolitaireDeck: the cards of one to three decks, their shuffle on the deck's own generator, and
// the order as dealt, kept for "same deal" and for the saved game.
#pragma once

#include "lang/IntArray.h"
#include "util/Random.h"

#include <vector>

// 30000 swaps of the cards at two positions drawn from 0..length-1: the deck's shuffle, and
// the mix of the cards a game gathers for its redeal.
void swapShuffle(lang::IntArray& cards, util::Random& random);

class SolitaireDeck : public lang::Object {
public:
    // Seeds the deck's generator with its own next raw draw, then builds, shuffles and saves the
    // order. suitMode 1 gives clubs only, 2 clubs and hearts, anything else all four suits.
    SolitaireDeck(int decks, int gameId, int suitMode);
    // The same with a given seed in place of the raw draw, so that a deal is a function of the
    // seed, the decks, the game id and the suit mode (fixtures, pinned deals, solver runs).
    SolitaireDeck(int decks, int gameId, int suitMode, int seed);
    SolitaireDeck(const SolitaireDeck&) = delete;
    SolitaireDeck& operator=(const SolitaireDeck&) = delete;

    // 30000 swaps of two draws from 0..count-1; Nestor decks are shuffled again until the deal
    // gives no column three cards of one rank. Position 0 afterwards.
    void shuffle();
    void saveOrder();
    // The saved order back into the working order: the same deal again.
    void resetDeck();
    // The card at the position, then the position moves on; an exhausted deck is shuffled first
    // (the saved order stays).
    int nextCard();
    // Aces, then twos, to the front in the order met; the rest keep their order behind them.
    void stackAcesAndTwos();

    int getSeed() const { return m_seed; }
    int getGameId() const { return m_gameId; }
    int getPosition() const { return m_position; }
    int getCardCount() const { return m_cards.length; }
    int cardAt(int index) const { return m_cards.data[index]; }
    int savedCardAt(int index) const { return m_savedOrder.data[index]; }
    int getSavedCount() const { return m_savedOrder.length; }
    // Takes the orders and position of a saved game, which the caller has checked against this
    // deck (same count, same cards, position within it).
    void restore(int position, const std::vector<int>& cards, const std::vector<int>& savedOrder);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "SolitaireDeck"; }

private:
    void build(int decks, int suitMode);
    // Nestor's deal puts card k on column k % 6; true when a column would get three of a rank.
    bool nestorColumnHasThreeOfARank() const;

    lang::IntArray m_savedOrder;
    lang::IntArray m_cards;
    int m_position;
    int m_seed;
    util::Random m_random;
    int m_gameId;
};
