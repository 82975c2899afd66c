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
    // A pile's reference point lies this far left of and above its rectangle.
    static const int PILE_ORIGIN_DX = 35;
    static const int PILE_ORIGIN_DY = 50;
    static const int DEAL_INTERVAL = 6;
    // Frames a removed card takes to the gather position, and until the table follows the
    // position again.
    static const int REMOVE_FRAMES = 7;

    Pyramid();
    ~Pyramid() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Pyramid"; }

    // ---- Card table slots ----
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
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
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    // Pyramid plays nothing by itself: the step only runs the end test.
    bool autoplayStep() override;
    bool cheatToEndgame() override;
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override { return 0; }
    void buildMoveTable() override;

    // ---- Pyramid's own slots ----
    int getSavedGameId() const override { return ChallengeLadder::PYRAMID; }
    const char* getStateClassName() const override { return "PyramidState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;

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
    // Every card sprite parked, then the piles' cards shown and set in place without animation.
    void rebuildCardSprites();
    // The pile rectangle's left and top; false when the layout lacks it.
    bool getPileRect(int pile, int& left, int& top) const;
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y);
    // The sprite showing the pile's card at that index, or null.
    sprite::RotateCardSprite* spriteAt(int pile, int index) const;
    // The topmost card sprite under the point that is not held, or null.
    sprite::RotateCardSprite* cardUnderPointer(int x, int y);
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }

private:
    // The removed cards' sprites fly off; the end test runs and the table follows later.
    void afterRemoval(const int piles[2], int count);
    bool checkEnd();
    // Shows the highlight over the card under the pointer when it could partner the selection.
    void updatePartnerHighlight(window::Event* event);
    bool isHighlightShowing() const;
    void updateCardsToState();
    // The layout's own board picture is shown only where the canvas lays none under the table.
    void showOwnBoard();
    void sameDeal();

    struct PileRect {
        bool bound;
        int left;
        int top;
    };
    PileRect m_pileRects[PILE_COUNT];
    int m_selectedPile;
    int m_selectedIndex;
    bool m_selected;
    bool m_pickedByPress;
    int m_deckSeed;
};

// Places Pyramid's class object at its position of the second start-up run.
void placePyramidGlobals(lang::StartupTable& table);
