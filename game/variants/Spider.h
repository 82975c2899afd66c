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
    static constexpr int DEAL_INTERVAL = 6;

    const char* getClassName() const override { return "Spider"; }

    // ---- Card table slots ----
    // Layout numbers, pile origins and rectangles, highlight; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override { return onTableEvent(eventName); }
    int mousePressed(window::Event* event) override;
    int mouseReleased(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    // The board, then the deal in rows.
    void startDealing() override;
    void undo() override;
    bool resumeGame() override { return resumeTable(); }
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    bool newDeal(int first, int second) override;
    // Spider has no shortcut toward the end.
    bool cheatToEndgame() override { return true; }
    int getStockPile() const override { return 0; }
    // The sprites from the position and the board.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::SPIDER; }
    const char* getStateClassName() const override { return "SpiderState"; }
    // The deck follows the running id, whatever the titles say: three decks or two.
    int getDeckGameId() const override;
    // The movable runs of a record read back are worked out.
    bool acceptLoadedState(SolitaireState* state, bool current) override;

    // ---- Spider's own slots ----
    // Rows over the ten columns until the deal's tableau cards are placed.
    virtual void buildDealOrder();
    // A click on the stock: one card onto every column, each turning over on its way.
    virtual void dealFromStock();
    // The held cards onto pile p: false when nothing is held, the column would pass its cap or
    // the rules refuse the move.
    virtual bool moveHeldCardsTo(int pile);

    // ---- For the table's own use and its tests ----
    SpiderState* getSpiderState() const;
    // Every card sprite not held takes the pile, index and face of the position, placed at once.
    void rebuildCardSprites();
    // The stock and the completed runs fan right, the columns down; the three-deck table's small
    // cards sit by a base point of their own.
    void placeOf(int pile, int index, int& x, int& y) override;
    int getSourcePile() const { return m_originPile; }

protected:
    bool isThreeDeckGame() const;
    // The cards from index up, when they form a run of one suit.
    void pickUpRun(int pile, int index);
};

// Places Spider's class object at its position of the second start-up run.
void placeSpiderGlobals(lang::StartupTable& table);
