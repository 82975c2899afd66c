// AddictionState: an Addiction position. Fifty-two cells in four rows of thirteen (cell = row x
// 13 + column), each holding one card or a gap. The four aces leave the board after the deal; a
// card moves into a gap whose left neighbour is the same suit one rank lower, a two into a gap
// of the first column. A row is done when it runs two to King of one suit from its first cell.
// When stuck, the cards not yet in place are shuffled with the aces back into the open cells and
// the aces taken out again. The rules live here, free of sprites.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

#include <vector>

namespace util {
class Random;
}

class AddictionState : public SolitaireState {
public:
    static constexpr int ROWS = 4;
    static constexpr int COLUMNS = 13;
    static constexpr int CELL_COUNT = 52;
    static constexpr int NO_TARGET = -1;

    explicit AddictionState(sprite::User* settings = nullptr);

    // Won when every row runs two to King of one suit; lost, once no reshuffle is left, when no
    // card can move or the clock has run out.
    bool checkEndGame() override;
    // The cells out of place emptied, their cards and the four aces shuffled on a fresh
    // generator into the open cells from the first, the aces taken out again.
    bool redealShuffle() override;
    // One card to each cell in order, then the aces out.
    void deal() override;
    SolitaireState* clone() const override;

    // A new game: the deck's saved order again (or a new deck), the marks cleared, the deal.
    bool newDeal();
    void setRedealSeed(int seed) { m_redealSeed = seed; }
    bool redealShuffle(util::Random& random);

    // The cell the card of `from` would move to (the first that qualifies), NO_TARGET when
    // none; with doMove the move is made and recorded.
    int tryMoveCard(int from, bool doMove);
    int targetFor(int from) const;
    bool hasMove() const;
    // The cells whose card can move, in increasing order.
    void findMoveableCards();
    const std::vector<int>& getMoveableCells() const { return m_moveable; }
    // Takes back the last recorded move; false when there is none.
    bool undoLastMove();

    // Marks every first-column two and the run of its suit that follows it; the count marked.
    int markInPlace();
    void clearInPlace();
    bool isInPlace(int cell) const { return cell >= 0 && cell < CELL_COUNT && m_inPlace[cell]; }
    // Empties the cells that hold an ace (scanning from cell 0); where they lay, in order.
    std::vector<int> removeAces();
    // The cells and cards of the aces the last deal or redeal took out (for the table's show).
    const std::vector<int>& getRemovedAceCells() const { return m_removedAceCells; }
    const std::vector<int>& getRemovedAces() const { return m_removedAces; }
    // A dealt position read back from its saved record: its gaps are where the deck put the
    // aces, which the record does not list.
    void recallRemovedAces();
    bool isComplete() const;
    bool isEmpty(int cell) const { return getPileSize(cell) == 0; }
    int cardAt(int cell) const { return isEmpty(cell) ? -1 : getCard(cell, 0); }
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "AddictionState"; }

private:
    bool fits(int card, int target) const;
    void placeCard(int cell, int card);

    std::vector<int> m_moveable;
    bool m_inPlace[CELL_COUNT];
    std::vector<int> m_removedAceCells;
    std::vector<int> m_removedAces;
    int m_redealSeed;
};
