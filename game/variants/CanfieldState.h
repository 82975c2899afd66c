// CanfieldState: a Canfield position. A reserve (0), four foundations (1..4, suit + 1) that all
// start at the rank of the base card dealt at the start and wrap from King to Ace, four tableau
// piles (5..8) built down in alternating colours with a wrap from Ace to King, the stock (9) and
// the discard (10). The base card's move to its foundation and the refill of an emptied tableau
// pile from the reserve happen here, with the move that causes them, so the position is always
// the true one; the table only shows them.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

class CanfieldState : public SolitaireState {
public:
    static constexpr int RESERVE = 0;
    static constexpr int FIRST_FOUNDATION = 1;
    static constexpr int LAST_FOUNDATION = 4;
    static constexpr int FIRST_TABLEAU = 5;
    static constexpr int LAST_TABLEAU = 8;
    static constexpr int STOCK = 9;
    static constexpr int DISCARD = 10;
    static constexpr int PILE_COUNT = 11;
    static constexpr int RESERVE_SIZE = 10;
    // The limited reserve pile count challenge deals a larger reserve.
    static constexpr int LIMITED_RESERVE_SIZE = 13;
    static constexpr int LIMITED_RESERVE_ID = 37;
    // The one-deck-turn challenge never turns the discard back to the stock.
    static constexpr int ONE_DECK_TURN_ID = 40;
    // A tableau pile never holds more cards than the table can show.
    static constexpr int MAX_TABLEAU_CARDS = 15;
    static constexpr int NO_MOVE = -1;

    explicit CanfieldState(sprite::User* settings = nullptr);

    // Won with 52 cards on the foundations; lost when no move is left and no turn of the stock
    // can bring one, or when the clock has run out.
    bool checkEndGame() override;
    bool redealShuffle() override { return false; }
    // Reserve, base card (to its suit's foundation), one card to each tableau pile, the rest to
    // the stock.
    void deal() override;
    SolitaireState* clone() const override;

    bool canPickUp(int pile, int count) const;
    // The one legality test of every move: drops, double clicks, autoplay and searches.
    bool canMove(int from, int to, int count) const;
    // Moves the top count cards when canMove allows it, records the move, fills an emptied
    // tableau pile from the reserve and runs the end test.
    bool moveCards(int from, int to, int count);
    // With fillTable the table's entries [from][foundation] are set to 1 for every card that can
    // go up, and the answer is false; without, true (and the move mark set) at the first move.
    bool findMoves(bool fillTable);
    // The first entry of the move table in autoplay order (reserve, tableau, discard to the
    // foundations); false when none.
    bool findAutoplayMove(int& from, int& to);
    int getMove(int from, int to) const;
    // A click on the stock: the discard turned back first when the stock is empty and that is
    // allowed, then up to draw-count cards turned. False when nothing moved.
    bool turnStock();
    bool canTurnStock() const;
    bool mayRecycle() const;
    // The reserve's top card to the first empty tableau pile; pile is that pile, -1 when none was
    // filled.
    bool fillEmptyTableau(int& pile);
    // The reserve shows its top card only.
    void exposeReserveTop();
    // The base card to its suit's foundation when it still lies alone on the clubs foundation;
    // answers the base rank less one.
    int placeBaseCard();
    // Takes back the last record: a reserve fill together with the move that emptied the pile.
    bool undoMove();
    // Takes back exactly the last record.
    bool undoLastMove();
    int firstFaceUpIndex(int pile) const;

    bool isFoundation(int pile) const { return pile >= FIRST_FOUNDATION && pile <= LAST_FOUNDATION; }
    bool isTableau(int pile) const { return pile >= FIRST_TABLEAU && pile <= LAST_TABLEAU; }
    int getBaseRank() const { return m_spare5; }
    int getFoundationCount() const;
    bool isMoveMarkSet() const { return m_moveMark; }
    void setMoveMark(bool mark) { m_moveMark = mark; }
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "CanfieldState"; }

private:
    bool acceptsOnFoundation(int foundation, int card) const;
    bool acceptsOnTableau(int pile, int card) const;
    // Counts for findMoves: the move is legal and leaves the target within its cap.
    bool isSearchMove(int from, int to, int count) const;
    bool isOutOfMoves();
    void clearTable();

    int m_moveTable[PILE_COUNT][PILE_COUNT];
    // A move was found since the deal or the last turn of the discard back to the stock.
    bool m_moveMark;
};
