// Freecell: the card table of game 7 and its challenges 41 to 46 (45 with two free cells, in
// its own layout). The rules are FreecellState's; this class lays the piles out from the
// layout's rectangles, turns presses, drags and drops into moves, and keeps every card sprite on
// the pile, index and place the position gives it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class FreecellState;

class Freecell : public CardGame {
public:
    // Creates a Freecell by the name "Freecell".
    class FreecellClass : public lang::Class {
    public:
        FreecellClass() : lang::Class("Freecell") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<FreecellClass> classObject;

    static const int PILE_COUNT = 16;
    // The layout rectangles of piles 0..15, in pile order.
    static const char* const PILE_RECT_NAMES[PILE_COUNT];
    // A column's step between cards, and the height a column keeps to.
    static const int COLUMN_STEP = 18;
    static const int COLUMN_HEIGHT = 220;
    static const int DEAL_INTERVAL = 6;
    // Rows the deal order runs through; it ends once the 52 cards are out.
    static const int DEAL_ROWS = 7;

    const char* getClassName() const override { return "Freecell"; }

    // ---- Card table slots ----
    // The deal stepper and the board, then the shared per-frame work.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Pile rectangles and origins, layout numbers, highlight; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override { return onTableEvent(eventName); }
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override { return resumeTable(); }
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    bool cheatToEndgame() override { return false; }
    bool isOutOfMoves() override { return false; }
    int getStockPile() const override { return -1; }
    int getFinishedDealingDelay() const override { return 1; }
    // The end of the deal works out the movable counts.
    void buildMoveTable() override;
    // The free cells in use, the sprites from the position and the moves.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::FREECELL; }
    const char* getStateClassName() const override { return "FreecellState"; }
    // Every challenge of the game deals the plain game's deck.
    int getDeckGameId() const override;
    // The snapshot dealt again with its free cells in use and its movable counts.
    void sameDeal() override;

    // ---- Freecell's own slots ----
    virtual void buildDealOrder();
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    int rateDropTarget(int pile, int x, int y) override;
    // The held cards onto pile p through the rules; false (cards still held) when refused.
    virtual bool moveHeldTo(int pile);
    // The same onto a foundation, with the sparkle of a completed one.
    virtual bool moveHeldToFoundation(int foundation);
    // The cards of pile p from index i up into the pointer's hand (canvas state 12).
    virtual void pickUpCards(int pile, int index) { pickUp(pile, index, nullptr, true); }
    virtual void placeAllCardSprites();

    // ---- For the table's own use and its tests ----
    FreecellState* getFreecellState() const;
    // Every card sprite takes the pile and index of the position, placed at once.
    void rebuildCardSprites();
    // Free cells and foundations show an edge; columns fan down, closer when long.
    void placeOf(int pile, int index, int& x, int& y) override;
    int getSourcePile() const { return m_originPile; }

protected:
    // Offers the one held card to the foundations in order; true when one took it.
    bool offerHeldToFoundations();
    // Moves the held sprites onto the pile their cards went to; the shared end of a move.
    void landHeldCards(int pile, const char* sound);
    // The layout's board where the canvas shows none for the running id, or where the running
    // challenge has a table of its own.
    void showOwnBoard();
};

// Places Freecell's class object at its position of the second start-up run.
void placeFreecellGlobals(lang::StartupTable& table);
