// NestorState: a Nestor position. Six columns (piles 0 to 5), ten single reserve cards (6 to
// 15) and the discard pile 16. Two top cards of the same rank leave together for the discard
// pile; the game is won when all 52 lie there. The limited-reserve challenge deals eight passes
// (46 cards) and six reserve cards; the face-down challenge shows only the top cards. The rules
// live here, free of sprites: the table, the tests and the reference solver all move cards
// through this class.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

class NestorState : public SolitaireState {
public:
    static constexpr int FIRST_COLUMN = 0;
    static constexpr int LAST_COLUMN = 5;
    static constexpr int FIRST_RESERVE = 6;
    static constexpr int LAST_RESERVE = 15;
    static constexpr int DISCARD = 16;
    static constexpr int PILE_COUNT = 17;
    // The one value the pair table stores for an available pair.
    static constexpr int PAIR = 88;
    static constexpr int NO_PAIR = -1;

    explicit NestorState(sprite::User* settings = nullptr);

    // Decides the game once the card sprites have settled: won with all 52 cards on the discard
    // pile, lost when no pair is left or the clock has run out.
    bool checkEndGame() override;
    bool redealShuffle() override { return false; }
    // The columns in passes, then the reserve; face down in the face-down challenge but for
    // the top cards. Builds the pair table.
    void deal() override;
    SolitaireState* clone() const override;

    // The deal of this position's deck again (resetDeck), or of a freshly shuffled deck when it
    // has none. True when the deal offers a pair.
    bool newDeal();

    // Entry [a][b] is PAIR when the visible tops of a and b (piles 0 to 15) have the same rank.
    // True when any pair is available.
    bool buildMoveTable();
    int getMove(int a, int b) const;
    bool isPairAvailable() const { return m_pairAvailable; }
    // Both tops leave for the discard pile, first's then second's (two undo records); in the
    // face-down challenge the cards they uncover turn up. False when they do not pair.
    bool removePair(int first, int second);
    // The top card of the pile to the discard pile, with its undo record.
    void discardTopCard(int pile);
    // Takes back the last record (one card); false with an empty undo list.
    bool undoLastMove();
    // Takes back the last pair (its two records); false with nothing to take back.
    bool undoPair();
    // In the face-down challenge the top of every pile 0 to 15 shows its face.
    void turnTopsFaceUp();
    // Each card of the deck lies exactly once over the piles, the reserve places hold one card
    // at most, and the undo list is a list of pairs sent to the discard pile.
    bool isWhole() const;
    // Where the piles of this position are saved and written in the notation.
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "NestorState"; }

private:
    void clearMoveTable();

    int m_moveTable[PILE_COUNT][PILE_COUNT];
    bool m_pairAvailable;
};
