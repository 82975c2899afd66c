// Forty: the card table of Forty Thieves (game 8) and its challenges 47 to 50. The rules are
// FortyState's; this class lays the twenty piles out from the layout's rectangles, turns presses,
// drags, double clicks and autoplay into single-card moves, and keeps every card sprite on the
// pile, index, face and place the position gives it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class FortyState;

class Forty : public CardGame {
public:
    // Creates a Forty by the name "Forty".
    class FortyClass : public lang::Class {
    public:
        FortyClass() : lang::Class("Forty") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<FortyClass> classObject;

    static constexpr int PILE_COUNT = 21;
    // The layout rectangles of piles 0..19, in pile order.
    static constexpr int RECT_COUNT = 20;
    static const char* const PILE_RECT_NAMES[RECT_COUNT];
    // A pile's reference point lies this far left of and above its rectangle.
    static constexpr int PILE_ORIGIN_DX = 28;
    static constexpr int PILE_ORIGIN_DY = 40;
    // Placement in the tableau: face-down and face-up steps, and the height a pile keeps to.
    static constexpr int FACE_DOWN_STEP = 10;
    static constexpr int FACE_UP_STEP = 16;
    static constexpr int TABLEAU_HEIGHT = 160;
    // The two decks' stock and discard pile step up one pixel every this many cards, so that
    // a full stock shows a deck's thickness of card edges (as a one-deck stock at one pixel in
    // three) instead of a slab standing high above its slot.
    static constexpr int STACK_CARDS_PER_STEP = 8;
    static constexpr int DEAL_INTERVAL = 6;
    static constexpr int RATING_TAKEN = 100;
    static constexpr int RATING_REFUSED = -1;

    Forty();
    ~Forty() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Forty"; }

    // ---- Card table slots ----
    // The deal stepper, then the shared per-frame work; nothing while the table is closed.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Layout numbers, pile places, highlight; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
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
    bool autoplayStep() override;
    bool isOutOfMoves() override { return false; }
    bool cheatToEndgame() override { return false; }
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override;
    int getFinishedDealingDelay() const override { return 1; }
    // The moves are found again (the movable counts).
    void buildMoveTable() override;

    // ---- Forty's own slots ----
    int getSavedGameId() const override { return ChallengeLadder::FORTY; }
    const char* getStateClassName() const override { return "FortyState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;

    // ---- For the table's own use and its tests ----
    FortyState* getFortyState() const;
    // A press on the stock: draw-count cards fly to the discard pile face up.
    void turnStockCards();
    // The held cards onto the pile by a drop (at most 15 cards a tableau pile); false when the
    // move is refused.
    bool moveHeldTo(int pile);
    // The held card onto the pile by a double click, autoplay or an autoplay drop.
    bool moveHeldToPile(int pile);
    // 100 when a card of the pile lies at the point or its rectangle holds it, else -1.
    int rateTarget(int pile, int x, int y);
    // Every card sprite takes the pile, index and face of the position, placed at once (held
    // cards keep their place).
    void syncCardsToState();
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y);
    // The pile rectangle's left, top, width and height; false when the layout lacks it.
    bool getPileRect(int pile, int& left, int& top, int& width, int& height) const;
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }
    int getDragSource() const { return m_dragSource; }
    int getAutoplayStart() const { return m_autoplayStart; }

protected:
    // The cards of the pile from index up are taken into the pointer's hand (canvas state 12).
    void pickUpCards(int pile, int index);
    // After a move: the end test, and state 11 when the game goes on.
    void afterMove();
    // A tableau top whose sprite shows another side than the position turns over.
    void showTopsAsPosition();
    // The held sprites take their places on the pile after a move there.
    void settleHeldOn(int pile);
    // The held cards onto the pile by the rules, the sound posted and the sprites settled;
    // false when the move is refused (the cards stay held).
    bool moveHeld(int pile, const char* sound);

    int m_pileX[PILE_COUNT];
    int m_pileY[PILE_COUNT];
    int m_autoplayStart;
    struct PileRect {
        bool bound;
        int left;
        int top;
        int width;
        int height;
    };
    PileRect m_pileRects[RECT_COUNT];
    int m_dragSource;
    int m_deckSeed;
    // The click count of the last press: two is a double click.
    int m_pressCount;
};

// Places Forty's class object at its position of the second start-up run.
void placeFortyGlobals(lang::StartupTable& table);
