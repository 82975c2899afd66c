// PyramidState: a Pyramid position. Stock 0 (face down), three discard piles 1 to 3, and the 28
// places of the pyramid (piles 4 to 31, one card each). Cards leave in pairs whose ranks add up
// to 13, a King alone, and only while nothing covers them; the upside-down challenge turns the
// cover relation over. The rules live here, free of sprites: the table, the tests and the
// reference solver all move cards through this class.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

class PyramidState : public SolitaireState {
public:
    static constexpr int STOCK = 0;
    static constexpr int FIRST_DISCARD = 1;
    static constexpr int LAST_DISCARD = 3;
    static constexpr int FIRST_PLACE = 4;
    static constexpr int LAST_PLACE = 31;
    static constexpr int PILE_COUNT = 32;
    static constexpr int STOCK_CARDS = 24;
    // The one value the move table stores for an available removal.
    static constexpr int MOVE = 88;
    static constexpr int NO_MOVE = -1;

    explicit PyramidState(sprite::User* settings = nullptr);

    // Decides the game once the card sprites have settled: won when every pile, discard piles
    // included, is empty; lost once the stock is used up and no pair or King is left, or when
    // the clock has run out.
    bool checkEndGame() override;
    bool redealShuffle() override { return false; }
    // The 28 places from the deck (face up; in the face-down challenge only the bottom row),
    // then the stock face down.
    void deal() override;
    SolitaireState* clone() const override;

    // A discard pile with a card, or a place whose covers are all empty (the running game's id
    // chooses the normal or the upside-down cover relation). The stock never is.
    bool isExposed(int pile) const;
    // The pile's top card as the table shows it: -1 when empty or face down.
    int getVisibleTop(int pile) const;
    // Both tops are visible and exposed, on two piles, and their ranks add up to 13.
    bool isPair(int first, int second) const;
    // The pile's top is a visible, exposed King.
    bool isRemovableKing(int pile) const;

    // Entry [a][b] is MOVE when the tops of a and b pair, [a][a] when a's top is an exposed
    // King. Each entry is written to the debug output.
    void buildMoveTable();
    int getMove(int first, int second) const;
    bool isMoveAvailable() const { return m_moveAvailable; }

    // Three stock cards face up onto discard piles 1, 2 and 3; false with an empty stock.
    bool turnStock();
    // Takes an exposed King off its pile; false when the top is no such card.
    bool removeKing(int pile);
    // Takes the pair off: first is the card chosen last, second the selected one. False when
    // the two tops do not pair.
    bool removePair(int first, int second);
    // Takes back the last removal or stock turn; false with an empty undo list.
    bool undoLast();
    // In the face-down challenge every exposed place shows its card and every covered one its
    // back; then the move table is rebuilt. True when a card turned.
    bool updateFaceDown();
    // Every pile is empty.
    bool isCleared() const;
    // Each card of the deck lies exactly once on the table or in a removal the undo list keeps,
    // and no place holds more than one card: a saved game that is not so would duplicate or
    // lose cards on undo.
    bool isWhole() const;
    // Where the piles of this position are saved and written in the notation.
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "PyramidState"; }

private:
    void takeTop(int pile, int& card, int& index);
    void putBack(int pile, int card);
    void clearMoveTable();

    int m_moveTable[PILE_COUNT][PILE_COUNT];
    bool m_moveAvailable;
};
