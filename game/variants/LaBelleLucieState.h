// LaBelleLucieState: a La Belle Lucie position. Piles 0 to 3 are the foundations (the index is
// the suit), built up from the ace; piles 4 to 19 are the sixteen fans, every card face up, built
// down by suit one top card at a time. A fan holding seven cards takes nothing more. When the
// player is stuck, the fan cards are shuffled and dealt back in threes. The rules live here, free
// of sprites: the game, autoplay, the cheat and the tests all move cards through the move table.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

namespace util {
class Random;
}

class LaBelleLucieState : public SolitaireState {
public:
    static constexpr int FIRST_FOUNDATION = 0;
    static constexpr int LAST_FOUNDATION = 3;
    static constexpr int FIRST_FAN = 4;
    static constexpr int LAST_FAN = 19;
    static constexpr int PILE_COUNT = 20;
    // A fan with this many cards takes no more.
    static constexpr int FAN_LIMIT = 7;
    static constexpr int NO_MOVE = -1;
    // The challenge that leaves the aces in the deck.
    static constexpr int ACES_NOT_REMOVED_ID = 19;

    explicit LaBelleLucieState(sprite::User* settings = nullptr);

    // Won when the foundations hold the whole deck; lost, once no reshuffle is left, when no move
    // is listed or the clock has run out.
    bool checkEndGame() override;
    // The fan cards shuffled on a fresh generator and dealt back in threes (fours to the first
    // fans in the aces-not-removed challenge), a three and a one made two twos; false when the
    // fans are empty.
    bool redealShuffle() override;
    // The four aces to the foundations (not in challenge 19), then the fans.
    void deal() override;
    SolitaireState* clone() const override;

    // A new game from the deck: with a deck its saved order again, without one a freshly
    // shuffled deck; the aces go to the front unless the challenge keeps them in. Then the deal.
    bool newDeal();
    // The four aces to positions 0 to 3 of the deck's working order in suit order; the other
    // cards close up behind them in their order.
    void putAcesFirst();
    // The redeal shuffles on a generator of this seed (0: seeded from the tick count).
    void setRedealSeed(int seed) { m_redealSeed = seed; }
    bool redealShuffle(util::Random& random);

    // Every available move: entry [from][to] is the index of the top card of `from` when it may
    // go to `to`, NO_MOVE when not. Each entry is written to the debug output.
    void buildMoveTable();
    int getMove(int from, int to) const;
    bool hasAnyMove() const;
    // The first move of a fan's top card to a foundation, fans and foundations ascending.
    bool findFoundationMove(int& from, int& to) const;
    // The top card of `from` to `to` when the move table lists it; recorded for undo.
    bool moveCards(int from, int to);
    // Takes back the last recorded move; false when there is none.
    bool undoLastMove();

    bool isFoundation(int pile) const { return pile >= FIRST_FOUNDATION && pile <= LAST_FOUNDATION; }
    bool isFan(int pile) const { return pile >= FIRST_FAN && pile <= LAST_FAN; }
    bool isComplete() const;
    int cardsOnFans() const;
    // In challenge 19 the fans below this pile get four cards: fewer the more cards have gone up.
    int fourCardThreshold() const;
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "LaBelleLucieState"; }

private:
    bool acceptsOnFoundation(int foundation, int card) const;
    bool acceptsOnFan(int fan, int card) const;
    // Deals the cards back to the empty fans, as the redeal lays them out.
    void dealBack(const int* cards, int count);

    int m_moveTable[PILE_COUNT][PILE_COUNT];
    int m_redealSeed;
};
