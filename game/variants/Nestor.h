// Nestor: the card table of game 2 and its challenges 20 to 23 (22 deals eight passes and six
// reserve cards on a table of its own, 23 shows only the top cards). The rules are
// NestorState's; this class lays the piles out, picks a top card up, drops it onto a top card
// of the same rank to send both to the discard pile, and keeps every card sprite on the pile,
// face and place the position gives it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class NestorState;

class Nestor : public CardGame {
public:
    // Creates a Nestor by the name "Nestor".
    class NestorClass : public lang::Class {
    public:
        NestorClass() : lang::Class("Nestor") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<NestorClass> classObject;

    static const int PILE_COUNT = 17;
    // The layout rectangles of piles 0..16, in pile order.
    static const char* const PILE_RECT_NAMES[PILE_COUNT];
    // The discard pile's last three cards fan out this far apart.
    static const int DISCARD_FAN = 15;
    static const int DEAL_INTERVAL = 6;
    // New deals until one offers a pair; a safety bound, never reached in practice.
    static const int MAX_DEALS_FOR_A_PAIR = 200;

    const char* getClassName() const override { return "Nestor"; }

    // ---- Card table slots ----
    // Layout numbers, pile rectangles, highlight; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    // Deals until the deal offers a pair, so that every game starts with one.
    bool newDeal(int first, int second) override;
    bool cheatToEndgame() override;
    void buildMoveTable() override;
    // The game's limits, the sprites from the position and the moves.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::NESTOR; }
    const char* getStateClassName() const override { return "NestorState"; }
    // Only a whole deck whose undo list is a list of pairs is taken.
    bool acceptLoadedState(SolitaireState* state, bool current) override;
    // Neither a deal nor a gathering is decided; the table stays in its state.
    bool checkEnd() override;
    // In any table state, dealing and gathering included.
    bool isEndCheckDue() override { return isInTableState(); }

    // ---- Nestor's own slots ----
    virtual void buildDealOrder();

    // ---- For the table's own use and its tests ----
    NestorState* getNestorState() const;
    // Every card sprite of the piles shown and set in place without animation, pile by pile.
    void syncCardSprites();
    // Columns and reserve places fan down; the discard pile fans its last three cards.
    void placeOf(int pile, int index, int& x, int& y) override;
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    int rateDropTarget(int pile, int x, int y) override;

private:
    // The held card and the target's top card fly to the discard pile as the pair leaves.
    void discardPair(int target);
};

// Places Nestor's class object at its position of the second start-up run.
void placeNestorGlobals(lang::StartupTable& table);
