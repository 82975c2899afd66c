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

#include <vector>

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
    // A pile's reference point lies this far left of and above its rectangle.
    static const int PILE_ORIGIN_DX = 35;
    static const int PILE_ORIGIN_DY = 50;
    static const int DEAL_INTERVAL = 6;
    // The first stock card turns this many frames after the deal's end.
    static const int FIRST_TURN_DELAY = 15;
    // The face-down update waits this long after a play, and again while cards still move.
    static const int UPDATE_DELAY = 7;
    static const int UPDATE_RETRY_DELAY = 3;

    TriPeaks();
    ~TriPeaks() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "TriPeaks"; }

    // ---- Card table slots ----
    // The deal stepper, then the shared per-frame work.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Layout numbers, pile rectangles, highlight and sparkle; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    // Only the shared keys; every key counts as used.
    int keyPressed(int key) override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override { return false; }
    bool cheatToEndgame() override { return false; }
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override { return 0; }
    // At the deal's end: the moves, and the first stock card turned a little later.
    void buildMoveTable() override;

    // ---- TriPeaks' own slots ----
    int getSavedGameId() const override { return ChallengeLadder::TRIPEAKS; }
    const char* getStateClassName() const override { return "TriPeaksState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;
    // The deal as dealt again; the canvas deals it once more.
    virtual void sameDeal();
    // Every card sprite takes the pile, index and face of the position, placed at once (a card
    // still flying to its place flies on).
    virtual void rebuildCardSprites();

    // ---- For the table's own use and its tests ----
    TriPeaksState* getTriPeaksState() const;
    // The stock's top card onto the discard, with its flight and sounds.
    void turnStockCard();
    // The place's card onto the discard when the move table allows it; false when not.
    bool playPlace(int pile);
    // The pile rectangle's left, top, width and height; false when the layout lacks it.
    bool getPileRect(int pile, int& left, int& top, int& width, int& height) const;
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y);
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }
    bool isFirstTurnPending() const { return m_firstTurnPending; }

protected:
    // The card each sprite shows now (by the position), to follow the cards after a change.
    std::vector<int> spriteCards() const;
    // After the position changed: every sprite takes the place of its card (matched by value),
    // turning over where the face changed, flying there or put there at once.
    void followPosition(const std::vector<int>& before, bool animate);
    // The face-down update, then the sprites from the position and the sparkle check.
    void updateCardsToState();
    // The end test, and state 11 when the game goes on.
    bool checkEnd();
    // The sparkle over the discard once it holds the whole deck.
    void sparkleFullDiscard();
    bool isOverStock(int x, int y) const;
    // The layout's own pile slots, shown where the canvas lays no board under the game.
    void showSlots();

    struct PileRect {
        bool bound;
        int left;
        int top;
        int width;
        int height;
    };
    PileRect m_pileRects[RECT_COUNT];
    int m_deckSeed;
    // The deal is over and its first stock card not yet turned.
    bool m_firstTurnPending;
    // Clicks on the stock whose turn is still to come.
    int m_queuedStockClicks;
};

// Places TriPeaks' class object at its position of the second start-up run.
void placeTriPeaksGlobals(lang::StartupTable& table);
