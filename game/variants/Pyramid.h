// Pyramid: the card table of game 3 and its challenges 24 to 27 (26 turns the pyramid upside
// down, 27 deals it face down but for the row nothing covers). The rules are PyramidState's;
// this class lays the piles out, turns presses, drags and releases into selections, pairs and
// stock turns, and keeps every card sprite on the pile, face and place the position gives it.
// Cards are not dropped onto piles: a card is selected (picked up) and paired with a second one
// by a click on it or by releasing over it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class PyramidState;

class Pyramid : public CardGame {
public:
    // Creates a Pyramid by the name "Pyramid".
    class PyramidClass : public lang::Class {
    public:
        PyramidClass() : lang::Class("Pyramid") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<PyramidClass> classObject;

    static const int PILE_COUNT = 32;
    // The layout rectangles of piles 0..31, in pile order.
    static const char* const PILE_RECT_NAMES[PILE_COUNT];
    // The game's description carries one more layout number than the others: the discard piles.
    static const int LAYOUT_NUMBERS = 9;
    static const int DEAL_INTERVAL = 6;
    // Frames a removed card takes to the gather position, and until the table follows the
    // position again.
    static const int REMOVE_FRAMES = 7;

    Pyramid();

    const char* getClassName() const override { return "Pyramid"; }

    // ---- Card table slots ----
    // Layout numbers, pile rectangles, highlight; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    // A selected card stays in the hand; releasing over a highlighted partner pairs them.
    int mouseReleased(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    SolitaireState* newGameState() override;
    // Puts the held card back (the selection stays as the caller leaves it).
    bool dropHeldCards(window::Event* event) override;
    // The held card back to its place, with "Sound: place card".
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    // Pyramid plays nothing by itself: the step only runs the end test.
    bool autoplayStep() override;
    bool cheatToEndgame() override;
    int getStockPile() const override { return 0; }
    void buildMoveTable() override;
    // The game's limits and discard piles, the sprites from the position and the moves.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::PYRAMID; }
    const char* getStateClassName() const override { return "PyramidState"; }
    // Only a record whose cards and removals make one deck is taken.
    bool acceptLoadedState(SolitaireState* state, bool current) override;
    // Neither a deal nor a gathering is lost for want of a pair; the table stays in its state.
    bool checkEnd() override;
    // In any table state, dealing and gathering included.
    bool isEndCheckDue() override { return isInTableState(); }

    // ---- For the table's own use and its tests ----
    PyramidState* getPyramidState() const;
    // A press on the stock: three cards to the discard piles, then the end test.
    void clickStock();
    // Offers the top card of the pile to the selection: a King goes at once, a first card is
    // picked up, a second one pairs with the selection or ends it. True when it was taken.
    bool selectCard(int pile, window::Event* event);
    void clearSelection();
    int getSelectedPile() const { return m_selectedPile; }
    bool hasSelection() const { return m_selected; }
    // The hand emptied, then the piles' cards shown and set in place without animation.
    void rebuildCardSprites();
    // The stock and the discard piles show an edge as they grow.
    void placeOf(int pile, int index, int& x, int& y) override;

private:
    // The removed cards' sprites fly off; the end test runs and the table follows later.
    void afterRemoval(const int piles[2], int count);
    // Shows the highlight over the card under the pointer when it could partner the selection.
    void updatePartnerHighlight(window::Event* event);
    bool isHighlightShowing() const;
    void updateCardsToState();

    int m_selectedPile;
    int m_selectedIndex;
    bool m_selected;
    bool m_pickedByPress;
};

// Places Pyramid's class object at its position of the second start-up run.
void placePyramidGlobals(lang::StartupTable& table);
