// TriPeaksState: a TriPeaks position. Stock 0 (face down), discard 1, and the 28 places of three
// overlapping peaks (piles 2..29, one card each) that are cleared onto the discard: an uncovered
// place whose rank is one above or below the discard's top goes there, the King and the Ace
// following each other except in the no-wrapping challenge. The rules live here, free of
// sprites; in the face-down challenge a place turns up as soon as both its covers are gone.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

class TriPeaksState : public SolitaireState {
public:
    static const int STOCK = 0;
    static const int DISCARD = 1;
    static const int FIRST_PLACE = 2;
    static const int LAST_PLACE = 29;
    static const int PILE_COUNT = 30;
    // The places 20..29 form the bottom row, which nothing covers.
    static const int FIRST_OPEN_PLACE = 20;
    static const int PLACE_COUNT = 28;
    static const int STOCK_CARDS = 24;
    static const int NO_MOVE = -1;

    explicit TriPeaksState(sprite::User* settings = nullptr);

    // Decides the game once the card sprites have settled: won when the 28 places are empty,
    // lost when the stock is empty and nothing can be played, or when the clock has run out.
    bool checkEndGame() override;
    bool redealShuffle() override { return false; }
    // The 28 places from the deck, face up (in the face-down challenge only the bottom row),
    // then the rest to the stock face down.
    void deal() override;
    SolitaireState* clone() const override;

    // The stock's first card onto the empty discard, as the table does once the deal is over;
    // false when the discard already holds cards or the stock none.
    bool afterDeal();
    // Both places that cover the place are empty; false for any pile that is no place.
    bool isExposed(int pile) const;
    // The place's top card is one rank from the discard's top (King and Ace wrap unless the
    // running game is the no-wrapping challenge).
    bool canPlay(int pile) const;
    // The stock's top card onto the discard, face up; false when the stock is empty. The card
    // that starts an empty discard is not recorded: it cannot be taken back.
    bool turnStock();
    // The place's card onto the discard. The caller has checked the move table.
    void playCard(int pile);
    // Entry [0][1]: the stock's card count while it can be turned; entry [p][1]: 0 for each
    // place that can be played. Every entry is written to the debug output.
    void buildMoveTable();
    int getMove(int from, int to) const;
    bool isPlayable() const { return m_playable; }
    // Takes back the last recorded move; false when there is none.
    bool undoLast();
    // In the face-down challenge: exposed places show their card, covered ones their back.
    // Then the move table is built again.
    void updateFaceDown();
    // Every undo record is one a TriPeaks game makes: one card from the stock or a place to the
    // discard (a saved game's list is checked with this before it is taken).
    bool hasValidUndoList() const;
    // A saved game written while the opening card was still recorded: that record is dropped.
    void forgetOpeningTurn();
    bool arePlacesCleared() const;
    // The two places covering a place (2..19), or false for the bottom row and other piles.
    static bool coversOf(int pile, int& first, int& second);
    // Where a pile of this position is saved and written in the notation.
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "TriPeaksState"; }

    // Set by the rebuild when at least one place can be played.
    bool m_playable;

private:
    int m_moveTable[PILE_COUNT][PILE_COUNT];
};
