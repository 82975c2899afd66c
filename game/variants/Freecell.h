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
    // A pile's reference point lies this far left of and above its rectangle.
    static const int PILE_ORIGIN_DX = 35;
    static const int PILE_ORIGIN_DY = 50;
    // A column's step between cards, and the height a column keeps to.
    static const int COLUMN_STEP = 18;
    static const int COLUMN_HEIGHT = 220;
    static const int DEAL_INTERVAL = 6;
    // Rows the deal order runs through; it ends once the 52 cards are out.
    static const int DEAL_ROWS = 7;
    static const int RATING_TAKEN = 100;
    static const int RATING_REFUSED = -1;

    Freecell();
    ~Freecell() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Freecell"; }

    // ---- Card table slots ----
    // The deal stepper, then the shared per-frame work.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Pile rectangles and origins, layout numbers, highlight; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    bool cheatToEndgame() override { return false; }
    bool isOutOfMoves() override { return false; }
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override { return -1; }
    int getFinishedDealingDelay() const override { return 1; }
    // The end of the deal works out the movable counts.
    void buildMoveTable() override;

    // ---- Freecell's own slots ----
    virtual void buildDealOrder();
    int getSavedGameId() const override { return ChallengeLadder::FREECELL; }
    const char* getStateClassName() const override { return "FreecellState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;
    virtual void sameDeal();
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    virtual int rateTarget(int pile, int x, int y);
    // The held cards onto pile p through the rules; false (cards still held) when refused.
    virtual bool moveHeldTo(int pile);
    // The same onto a foundation, with the sparkle of a completed one.
    virtual bool moveHeldToFoundation(int foundation);
    // The cards of pile p from index i up into the pointer's hand (canvas state 12).
    virtual void pickUpCards(int pile, int index);
    virtual void placeAllCardSprites();

    // ---- For the table's own use and its tests ----
    FreecellState* getFreecellState() const;
    // Every card sprite takes the pile and index of the position, placed at once.
    void rebuildCardSprites();
    bool getPileRect(int pile, int& left, int& top, int& width, int& height) const;
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y);
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }
    int getSourcePile() const { return m_sourcePile; }

protected:
    // Offers the one held card to the foundations in order; true when one took it.
    bool offerHeldToFoundations();
    // Moves the held sprites onto the pile their cards went to; the shared end of a move.
    void landHeldCards(int pile, const char* sound);
    // The end test, and state 11 when the game goes on.
    bool checkEnd();
    // The layout's board where the canvas shows none for the running id, or where the running
    // challenge has a table of its own.
    void showOwnBoard();

    struct PileRect {
        bool bound;
        int left;
        int top;
        int width;
        int height;
    };
    PileRect m_pileRects[PILE_COUNT];
    int m_pileOriginX[PILE_COUNT];
    int m_pileOriginY[PILE_COUNT];
    int m_sourcePile;
    int m_sourceIndex;
    int m_deckSeed;
    // The click count of the last press: two is a double click.
    int m_pressCount;
};

// Places Freecell's class object at its position of the second start-up run.
void placeFreecellGlobals(lang::StartupTable& table);
