// SpiderState: a Spider position. Stock 0, ten columns 1..10 and the completed pile 11 that takes
// King-to-Ace runs of one suit. Two decks (three in the three-deck challenge, one or two suits in
// the suit challenges). Any card goes onto a card one rank higher, only same-suit runs move as a
// group, a card uncovered by a move stays face down until the player turns it. The rules live
// here, free of sprites: the table, the tests and the players all move cards through this class.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireState.h"

class SpiderState : public SolitaireState {
public:
    static constexpr int STOCK = 0;
    static constexpr int FIRST_COLUMN = 1;
    static constexpr int LAST_COLUMN = 10;
    static constexpr int COMPLETED = 11;
    static constexpr int PILE_COUNT = 12;
    // A column never holds more than this after a move (the stock deal may pass it).
    static constexpr int COLUMN_CAP = 25;
    static constexpr int RUN_LENGTH = 13;
    // The game id whose deal uses three decks.
    static constexpr int THREE_DECK_ID = 54;

    explicit SpiderState(sprite::User* settings = nullptr);

    // Decides the game: won when the stock and columns are empty, lost when no move is left with
    // the stock empty or when the clock has run out.
    bool checkEndGame() override;
    bool redealShuffle() override { return false; }
    // The columns in rows from the deck (face down but for the last cards), then the stock; every
    // column's top turned up.
    void deal() override;
    SolitaireState* clone() const override;

    // Face-down cards under the first face-up one (for the stock its count minus one).
    int countFaceDown(int pile) const;
    // The top n cards lie face up, are of one suit and each is one rank below the card under it.
    bool isMovableRun(int pile, int n) const;
    // The move rule: a movable run onto an empty column or a card one rank above its lowest card
    // (the column keeping to COLUMN_CAP), or exactly a whole run to the completed pile.
    bool canMove(int from, int to, int n) const;
    // Moves the top n cards when the rule allows, records the move and runs the end test when no
    // move is left. False when refused.
    bool moveCards(int from, int to, int n);
    // The last card of the pile shows its face (no record).
    void turnTopFaceUp(int pile);
    // A click on a face-down top card of a column: turned up and recorded. False when the top
    // is no such card.
    bool turnUpAndRecord(int pile);
    // One stock card onto each column (the last three-deck deal: two onto columns 5 and 6),
    // face up, recorded. False when the stock is empty.
    bool dealRow();
    // The columns the last dealRow served (or would serve next), in deal order.
    int columnsOfDeal(int stockCount, int* columns) const;
    // A stock deal, a face-down top to turn, or a card or run that may move by the rule.
    bool hasMove();
    // Takes back the last record; false when there is none.
    bool undoLast();

    bool isColumn(int pile) const { return pile >= FIRST_COLUMN && pile <= LAST_COLUMN; }
    bool isThreeDecks() const { return m_decks == 3; }
    // Length of the movable run on top of the pile (0 for an empty or face-down top).
    int movableRunLength(int pile) const;
    // Where a pile of this position is saved and written in the notation.
    PositionFormat getFormat() const override;

    const char* getClassName() const override { return "SpiderState"; }

private:
    void endTestWhenStuck();
};
