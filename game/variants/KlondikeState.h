// KlondikeState: a Klondike position. Stock 0, discard 1, the foundations built by suit from the
// ace (down from the King in the reverse-order challenge), and the tableau columns built down in
// alternating colours. The two-deck challenge has eight foundations and nine columns. The rules
// live here, free of sprites: the game, autoplay, the tests and the players all move cards
// through this class and its move table.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

class KlondikeState : public SolitaireState {
public:
    static const int STOCK = 0;
    static const int DISCARD = 1;
    // Piles of the two-deck game, the most any Klondike position has.
    static const int MAX_KLONDIKE_PILES = 19;
    static const int NO_MOVE = -1;

    // The pile ranges follow the running game's id: two decks and 19 piles for the double
    // decker (12), one deck and 13 piles otherwise.
    explicit KlondikeState(sprite::User* settings = nullptr);

    // Decides the game once the card sprites have settled: won when every foundation is
    // complete; lost when no move is left and no turn of the stock can change that, or when the
    // clock has run out.
    bool checkEndGame() override;
    bool redealShuffle() override { return false; }
    // The columns in rows from the deck, face down with their tops turned up; the rest to the
    // stock.
    void deal() override;
    SolitaireState* clone() const override;

    // Every available move: entry [from][to] is the index in `from` of the lowest card that
    // moves, NO_MOVE when none. Each entry is written to the debug output.
    void buildMoveTable();
    int getMove(int from, int to) const;
    bool hasAnyMove() const;
    // A move of the table that can change the game: every move but a column's whole run from
    // its bottom into another empty column, and a run taken off a card of the same rank and
    // colour as the one it goes onto (unless the card it uncovers can go to a foundation).
    bool isUsefulMove(int from, int to) const;
    bool hasUsefulMove() const;
    // The first move of a card to a foundation, sources and foundations in ascending order.
    bool findFoundationMove(int& from, int& to) const;

    // A click on the stock: turns the discard back first when the stock is empty and that is
    // allowed, then turns up to draw-count cards. False when nothing could be turned.
    bool turnStock();
    bool canTurnStock() const;
    // Moves the cards of `from` from firstIndex up onto `to` with their faces, records the move
    // and turns up the card it uncovered. The caller has checked the move.
    void moveCards(int from, int to, int firstIndex);
    // Takes back the last recorded move; false when there is none.
    bool undoMove();
    // Turns a face-down top card up (false when the top is no such card) or down again.
    bool turnTopFaceUp(int pile);
    void turnTopFaceDown(int pile);

    bool isFoundation(int pile) const;
    bool isTableau(int pile) const;
    bool areFoundationsComplete() const;
    // Index of the lowest face-up card of the pile, its size when none lies face up.
    int firstFaceUpIndex(int pile) const;
    // Where a pile of this position is saved and written in the notation.
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "KlondikeState"; }

    int m_pileCount;
    int m_firstPile;
    int m_lastPile;
    int m_firstFoundation;
    int m_lastFoundation;
    int m_firstTableau;
    int m_lastTableau;
    // A move was found since the deal or the last turn of the discard back to the stock, so the
    // current pass through the stock may still lead somewhere; and a second mark kept with it.
    bool m_moveFound;
    bool m_moveFoundSaved;

private:
    void checkFoundationMoves(int pile, int card, int faceUpIndex);
    void checkTableauMoves(int pile);
    // A card that could go to its foundation (for the debug trace).
    bool fitsFoundation(int card) const;
    bool acceptsOnFoundation(int foundation, int card) const;
    bool acceptsOnColumn(int topCard, int card) const;
    // No move in the table, and no turn of the stock can bring one.
    bool isOutOfMoves() const;
    bool mayTurnBack() const;
    void markLost();

    int m_moveTable[MAX_KLONDIKE_PILES][MAX_KLONDIKE_PILES];
};
