// TriPeaks: the card table of game 4 and its challenges 28 to 32. The rules are TriPeaksState's;
// this class lays the stock, the discard and the 28 places of the peaks out from the layout's
// rectangles, plays a card or turns the stock at a click (nothing is ever dragged), and keeps
// every card sprite on the pile, face and place the position gives it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class TriPeaksState;

class TriPeaks : public CardGame {
public:
    // Creates a TriPeaks by the name "TriPeaks".
    class TriPeaksClass : public lang::Class {
    public:
        TriPeaksClass() : lang::Class("TriPeaks") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<TriPeaksClass> classObject;

    // The layout rectangles of piles 0..29, in pile order.
    static const int RECT_COUNT = 30;
    static const char* const PILE_RECT_NAMES[RECT_COUNT];
    static const int DEAL_INTERVAL = 6;
    // The first stock card turns this many frames after the deal's end.
    static const int FIRST_TURN_DELAY = 15;
    // The face-down update waits this long after a play, and again while cards still move.
    static const int UPDATE_DELAY = 7;
    static const int UPDATE_RETRY_DELAY = 3;

    TriPeaks();

    const char* getClassName() const override { return "TriPeaks"; }

    // ---- Card table slots ----
    // Layout numbers, pile rectangles, highlight and sparkle; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    // Only the shared keys; every key counts as used.
    int keyPressed(int key) override;
    int mousePressed(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override { return resumeTable(); }
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    // Any held card back to its place, then play (TriPeaks holds none of its own).
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override { return false; }
    bool cheatToEndgame() override { return false; }
    int getStockPile() const override { return 0; }
    // At the deal's end: the moves, and the first stock card turned a little later.
    void buildMoveTable() override;
    // The slots, the face-down places and the sprites from the position.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::TRIPEAKS; }
    const char* getStateClassName() const override { return "TriPeaksState"; }
    // Only a list of TriPeaks' own moves is taken; a record of the opening card is forgotten.
    bool acceptLoadedState(SolitaireState* state, bool current) override;

    // ---- TriPeaks' own slots ----
    // Every card sprite takes the pile, index and face of the position, placed at once (a card
    // still flying to its place flies on).
    virtual void rebuildCardSprites();

    // ---- For the table's own use and its tests ----
    TriPeaksState* getTriPeaksState() const;
    // The stock's top card onto the discard, with its flight and sounds.
    void turnStockCard();
    // The place's card onto the discard when the move table allows it; false when not.
    bool playPlace(int pile);
    // The stock's cards show an edge; every other card lies on its pile's reference point.
    void placeOf(int pile, int index, int& x, int& y) override;
    bool isFirstTurnPending() const { return m_firstTurnPending; }

protected:
    // The face-down update, then the sprites from the position and the sparkle check.
    void updateCardsToState();
    // The sparkle over the discard once it holds the whole deck.
    void sparkleFullDiscard();
    bool isOverStock(int x, int y) const;
    // The layout's own pile slots, shown where the canvas lays no board under the game.
    void showSlots() { showOwnBoard("itripeaksslots"); }

    // The deal is over and its first stock card not yet turned.
    bool m_firstTurnPending;
    // Clicks on the stock whose turn is still to come.
    int m_queuedStockClicks;
};

// Places TriPeaks' class object at its position of the second start-up run.
void placeTriPeaksGlobals(lang::StartupTable& table);
