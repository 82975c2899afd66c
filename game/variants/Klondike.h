// Klondike: the card table of game 0 and its challenges 11 to 15 (15 builds the foundations
// down from the King). The rules are KlondikeState's; this class lays the piles out from the
// layout's rectangles, turns presses, drags and drops into moves, and keeps every card sprite on
// the pile, index, face and place the position gives it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class KlondikeState;

class Klondike : public CardGame {
public:
    // Creates a Klondike by the name "Klondike".
    class KlondikeClass : public lang::Class {
    public:
        KlondikeClass() : lang::Class("Klondike") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<KlondikeClass> classObject;

    // The layout rectangles of piles 0..12, in pile order.
    static const int RECT_COUNT = 13;
    static const char* const PILE_RECT_NAMES[RECT_COUNT];
    // The discard's last three cards fan out this far apart.
    static const int DISCARD_FAN = 15;
    static const int DEAL_INTERVAL = 6;

    const char* getClassName() const override { return "Klondike"; }

    // ---- Card table slots ----
    // Layout numbers, pile rectangles, highlight and sparkle; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override { return onTableEvent(eventName); }
    int mousePressed(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override { return resumeTable(); }
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    bool cheatToEndgame() override;
    int getStockPile() const override { return 0; }
    void buildMoveTable() override;
    // The game's limits, the sprites from the position, the reverse-order rule and the moves.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::KLONDIKE; }
    const char* getStateClassName() const override { return "KlondikeState"; }
    // The pass through the stock under way is not saved: a resumed game counts it as having
    // found a move, so it is never lost on half a pass.
    bool acceptLoadedState(SolitaireState* state, bool current) override;

    // ---- Klondike's own slots ----
    // The deal order (row by row over the columns) and its interval.
    virtual void buildDealOrder();
    virtual int getFirstFoundation();
    virtual int getLastFoundation();
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    int rateDropTarget(int pile, int x, int y) override;
    // The pile's top card to the first foundation that takes it; false when none does.
    virtual bool quickMoveToFoundation(int pile);
    // Every card sprite not held takes the pile, index and face of the position, placed at once.
    virtual void rebuildCardSprites();

    // ---- For the table's own use and its tests ----
    KlondikeState* getKlondikeState() const;
    // A click on the stock: the discard turned back when allowed, then draw-count cards turned.
    void clickStock();
    // Columns fan down, the discard fans its last three cards, the other piles show an edge.
    void placeOf(int pile, int index, int& x, int& y) override;
    // The layout rectangles this table binds, in pile order.
    virtual int getPileRectCount() const { return RECT_COUNT; }
    virtual const char* const* getPileRectNames() const { return PILE_RECT_NAMES; }

protected:
    // The top card of `from` goes to the foundation; sparkle, sounds and the end test follow.
    void moveToFoundation(int from, int foundation);
    // The first foundation the move table allows for the pile's top card, -1 when none.
    int foundationFor(int pile) const;
};

// Places Klondike's class object at its position of the second start-up run.
void placeKlondikeGlobals(lang::StartupTable& table);
