// Spider: the card table of game 9 and its challenges 51 to 55 (two suits, one suit, the clock,
// three decks on small cards, no undo). The rules are SpiderState's; this class lays the piles out
// from the layout's rectangles, turns presses, drags and drops into moves, and keeps every card
// sprite on the pile, index, face and place the position gives it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

#include <vector>

class SpiderState;

class Spider : public CardGame {
public:
    // Creates a Spider by the name "Spider".
    class SpiderClass : public lang::Class {
    public:
        SpiderClass() : lang::Class("Spider") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<SpiderClass> classObject;

    // The layout rectangles of piles 0..11, in pile order.
    static constexpr int PILE_COUNT = 12;
    static const char* const PILE_RECT_NAMES[PILE_COUNT];
    // A pile's reference point lies this far left of and above its rectangle.
    static constexpr int PILE_ORIGIN_DX = 35;
    static constexpr int PILE_ORIGIN_DY = 50;
    static constexpr int DEAL_INTERVAL = 6;
    static constexpr int RATING_TAKEN = 100;
    static constexpr int RATING_REFUSED = -1;

    Spider();
    ~Spider() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Spider"; }

    // ---- Card table slots ----
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Layout numbers, pile origins and rectangles, highlight; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    int mouseReleased(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    // Spider has no shortcut toward the end.
    bool cheatToEndgame() override { return true; }
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override { return 0; }

    // ---- Spider's own slots ----
    // Rows over the ten columns until the deal's tableau cards are placed.
    virtual void buildDealOrder();
    int getSavedGameId() const override { return ChallengeLadder::SPIDER; }
    const char* getStateClassName() const override { return "SpiderState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;
    virtual void sameDeal();
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    virtual int rateTarget(int pile, int x, int y);
    // A click on the stock: one card onto every column, each turning over on its way.
    virtual void dealFromStock();
    // The held cards onto pile p: false when nothing is held, the column would pass its cap or
    // the rules refuse the move.
    virtual bool moveHeldCardsTo(int pile);

    // ---- For the table's own use and its tests ----
    SpiderState* getSpiderState() const;
    // Every card sprite not held takes the pile, index and face of the position, placed at once.
    void rebuildCardSprites();
    // The pile rectangle's left, top, width and height; false when the layout lacks it.
    bool getPileRect(int pile, int& left, int& top, int& width, int& height) const;
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y);
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }
    int getSourcePile() const { return m_sourcePile; }

protected:
    bool isThreeDeckGame() const;
    void pickUpTopCard(int pile);
    // The cards from index up, when they form a run of one suit.
    void pickUpRun(int pile, int index);
    // The card each sprite shows now (by the position), to follow the cards after a change.
    std::vector<int> spriteCards() const;
    // After the position changed: a sprite whose card still lies on its pile and index stays;
    // every other card takes a sprite of its value, turning over where the face changed.
    void followPosition(const std::vector<int>& before, bool animate);
    // The end test, and state 11 when the game goes on.
    bool checkEnd();
    // The layout's own board shows only where the canvas puts none under the game.
    void showOwnBoard();
    // The sprites of the held cards, shadows off, the held list cleared.
    void letGoOfHeldCards();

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

// Places Spider's class object at its position of the second start-up run.
void placeSpiderGlobals(lang::StartupTable& table);
