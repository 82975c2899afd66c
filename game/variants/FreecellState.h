// FreecellState: a Freecell position. Free cells 0 to 3, foundations 4 to 7 (suit + 4) built up
// from the ace, and the columns 8 to 15 built down in alternating colours. Every card lies face
// up: the shown lists are the position (the card lists carry the same values). The rules live
// here, free of sprites: the game, autoplay, the tests and the solver runs all move cards
// through this class.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

class FreecellState : public SolitaireState {
public:
    static const int PILE_COUNT = 16;
    static const int FIRST_CELL = 0;
    static const int LAST_CELL = 3;
    static const int FIRST_FOUNDATION = 4;
    static const int LAST_FOUNDATION = 7;
    static const int FIRST_COLUMN = 8;
    static const int LAST_COLUMN = 15;
    static const int DECK_GAME_ID = 7;

    explicit FreecellState(sprite::User* settings = nullptr);

    // Decides the game once the card sprites have settled: won when every foundation holds its
    // thirteen cards; lost when the clock has run out or no move is left.
    bool checkEndGame() override;
    bool redealShuffle() override { return false; }
    // Freecell's cards go straight to the shown lists (appendCard); this adds nothing.
    void addCardToPile(int pile, int card) override;
    // Eight passes over the columns, row by row, until the 52 cards lie face up: columns 8 to 11
    // get seven, 12 to 15 six. The aces-and-twos challenge deals those first.
    void deal() override;
    SolitaireState* clone() const override;

    // The usable free cells: all four, the first two in the two-cell challenge.
    void setFreeCellRange();
    // An ace, or the card one above its suit's foundation top.
    bool canGoToFoundation(int card) const;
    // Whether the n top cards of `from` may go onto `to`, judged on the position as it is now.
    bool canMove(int from, int to, int n) const;
    // The move rule, and the move with its undo record and end test; false when refused.
    bool moveCards(int from, int to, int n);
    bool isWon() const;
    // Recomputes the movable counts and answers whether a move remains.
    bool hasMove();
    // Takes back the last recorded move; false when there is none.
    bool undoLast();

    // How many cards can be taken from the top of the pile at once, and the most any run may
    // hold (empty usable cells + 1), both as of the last recomputation.
    int getMovableCount(int pile) const;
    int getCapacity() const { return m_capacity; }
    void recomputeMovableCounts();

    bool isFreeCell(int pile) const { return pile >= FIRST_CELL && pile <= LAST_CELL; }
    bool isUsableCell(int pile) const;
    bool isFoundation(int pile) const {
        return pile >= FIRST_FOUNDATION && pile <= LAST_FOUNDATION;
    }
    bool isColumn(int pile) const { return pile >= FIRST_COLUMN && pile <= LAST_COLUMN; }
    // Where a pile of this position is saved and written in the notation.
    PositionFormat getFormat() const override { return recordFormat(); }
    static PositionFormat recordFormat();

    const char* getClassName() const override { return "FreecellState"; }

    int m_firstUsableCell;
    int m_lastUsableCell;
    int m_movable[PILE_COUNT];

private:
    // The run on top of the pile as the position stands, capped at the capacity.
    int runLength(int pile, int capacity) const;
    int emptyUsableCells() const;
    // The card under c (at index) does not continue a run with c.
    bool breaksRun(int pile, int index) const;
    void removeTop(int pile, int count);
    int m_capacity;
};
