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
    // The two decks' stock and discard pile step up one pixel every this many cards, so that
    // a full stock shows a deck's thickness of card edges (as a one-deck stock at one pixel in
    // three) instead of a slab standing high above its slot.
    static constexpr int STACK_CARDS_PER_STEP = 8;
    static constexpr int DEAL_INTERVAL = 6;

    Forty();

    const char* getClassName() const override { return "Forty"; }

    // ---- Card table slots ----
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
    // The held cards back to their places, with "Sound: place card".
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    bool isOutOfMoves() override { return false; }
    bool cheatToEndgame() override { return false; }
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override { return 18; } // FortyState::STOCK
    int getFinishedDealingDelay() const override { return 1; }
    // The moves are found again (the movable counts).
    void buildMoveTable() override;
    // The game's limits, the sprites from the position and the moves.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::FORTY; }
    const char* getStateClassName() const override { return "FortyState"; }
    // Every challenge of the game deals two decks, as the plain game does.
    int getDeckGameId() const override { return ChallengeLadder::FORTY; }
    // In any table state, dealing and gathering included.
    bool isEndCheckDue() override { return isInTableState(); }

    // ---- For the table's own use and its tests ----
    FortyState* getFortyState() const;
    // A press on the stock: draw-count cards fly to the discard pile face up.
    void turnStockCards();
    // The held cards onto the pile by a drop (at most 15 cards a tableau pile); false when the
    // move is refused.
    bool moveHeldTo(int pile);
    // The held card onto the pile by a double click, autoplay or an autoplay drop.
    bool moveHeldToPile(int pile);
    // Every card sprite takes the pile, index and face of the position, placed at once (held
    // cards keep their place).
    void syncCardsToState();
    // Tableau piles fan down; the other piles show an edge.
    void placeOf(int pile, int index, int& x, int& y) override;
    int getDragSource() const { return m_originPile; }
    int getAutoplayStart() const { return m_autoplayStart; }

protected:
    // The cards of the pile from index up are taken into the pointer's hand (canvas state 12).
    void pickUpCards(int pile, int index) { pickUp(pile, index, nullptr, true); }
    // A tableau top whose sprite shows another side than the position turns over.
    void showTopsAsPosition();
    // The held sprites take their places on the pile after a move there.
    void settleHeldOn(int pile);
    // The held cards onto the pile by the rules, the sound posted and the sprites settled;
    // false when the move is refused (the cards stay held).
    bool moveHeld(int pile, const char* sound);

    int m_autoplayStart;
};

// Places Forty's class object at its position of the second start-up run.
void placeFortyGlobals(lang::StartupTable& table);
