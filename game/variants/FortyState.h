// FortyState: a Forty Thieves position. Two decks; eight foundations built up in suit from the
// ace, two for each suit (pile p takes suit p % 4); ten tableau piles built down in suit; a stock
// gone through once onto a discard pile; pile 20 is kept empty. Only single cards move: a
// tableau top or the discard's top. The rules live here, free of sprites: the game, autoplay,
// the tests and the players all move cards through this class.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

class FortyState : public SolitaireState {
public:
    static constexpr int FIRST_FOUNDATION = 0;
    static constexpr int LAST_FOUNDATION = 7;
    static constexpr int FIRST_TABLEAU = 8;
    static constexpr int LAST_TABLEAU = 17;
    static constexpr int STOCK = 18;
    static constexpr int DISCARD = 19;
    static constexpr int UNUSED_PILE = 20;
    static constexpr int PILE_COUNT = 21;
    static constexpr int DEALT_PER_PILE = 4;
    // A tableau pile never grows past this many cards.
    static constexpr int MAX_TABLEAU_CARDS = 15;
    // The challenges that change the deal.
    static constexpr int ACES_AND_TWOS_FIRST_ID = 49;
    static constexpr int FACE_DOWN_ID = 50;

    explicit FortyState(sprite::User* settings = nullptr);

    // Won when all eight foundations hold 13 cards; lost when the clock has run out or no move
    // is left (a card in the stock always counts as one); never lost while reshuffles remain.
    bool checkEndGame() override;
    // Four cards to each tableau pile in four passes (face down but for the top in challenge
    // 50), the rest to the stock face down. Undo list cleared; moves found.
    void deal() override;
    bool redealShuffle() override { return false; }
    SolitaireState* clone() const override;

    // The deal of a new game from the deck's saved order; challenge 49 puts the aces, then the
    // twos, first in the order dealt (the saved order stays the plain shuffle).
    void dealFromSavedOrder();

    // Whether count cards may go from `from` to `to`.
    bool canMove(int from, int to, int count) const;
    // The move when canMove allows it: recorded (flagged when it uncovered a face-down card,
    // which it turns up), then the end test runs. False when refused.
    bool moveCards(int from, int to, int count);
    // Sets the movable counts and answers whether a useful move exists.
    bool findMoves();
    // An ace, or one above the top of one of the two foundations of its suit.
    bool canGoToFoundation(int card) const;
    // Up to draw-count cards from the stock to the discard, face up, as one record; then the
    // moves are found again and the end test runs. False with an empty stock.
    bool turnStock();
    // The pile's top card lies face up.
    void exposeTop(int pile);
    // Takes back the last record; false when there is none.
    bool undoLastMove();

    // How many cards may be taken from the pile now (0 or 1), from the position itself.
    int movableCount(int pile) const;
    bool areFoundationsComplete() const;
    static bool isFoundation(int pile) {
        return pile >= FIRST_FOUNDATION && pile <= LAST_FOUNDATION;
    }
    static bool isTableau(int pile) { return pile >= FIRST_TABLEAU && pile <= LAST_TABLEAU; }
    // Where a pile of this position is saved and written in the notation.
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "FortyState"; }

    // Cards that may be taken from each pile, as findMoves last set them.
    int m_movableCounts[PILE_COUNT];

private:
    void copyFrom(const FortyState* source);
    // The stock's top count cards to the discard pile face up, top card first, as one record.
    // The card at the top of the pile is taken off both lists.
    // A move of the tableau top card at `index` of `pile` onto the top of tableau pile `onto`
    // that gains something: it empties the pile, uncovers a card, or (a card lying on its
    // natural successor) uncovers one that can then go up or onto another pile.
    bool isUsefulTableauMove(int pile, int onto) const;
    bool isSuccessor(int card, int below) const;
};
