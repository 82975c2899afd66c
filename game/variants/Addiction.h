// Addiction: the card table of game 5 and its challenges 33 to 36 (36 shows no hints), on the
// small cards. The rules are AddictionState's; this class lays the 52 cells out from the
// layout's rectangles, moves a card with one click, shows which cards can move, and deals again
// what the reshuffle leaves open. No card is ever held.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class AddictionState;

class Addiction : public CardGame {
public:
    // Creates an Addiction by the name "Addiction".
    class AddictionClass : public lang::Class {
    public:
        AddictionClass() : lang::Class("Addiction") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<AddictionClass> classObject;

    static constexpr int CELL_COUNT = 52;
    // A cell's reference point lies this far left of and above its rectangle (small cards).
    static constexpr int CELL_ORIGIN_DX = 28;
    static constexpr int CELL_ORIGIN_DY = 40;
    static constexpr int DEAL_INTERVAL = 6;
    static constexpr int ACE_FRAMES = 10;
    static constexpr int REDEAL_GATHER_FRAMES = 11;
    static constexpr int REDEAL_DELAY = 19;
    static constexpr int NO_HINTS_ID = 36;

    Addiction();
    ~Addiction() override;

    const char* getClassName() const override { return "Addiction"; }

    // The name of cell (row r, column k), both from 1: "itableau" + word(r) + word(k) + "rect".
    static std::string cellRectName(int row, int column);

    // ---- Card table slots ----
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    SolitaireState* newGameState() override;
    void gatherCards(bool clearHeld) override;
    void redeal() override;
    void startNewGame() override;
    bool isOutOfMoves() override;
    bool newDeal(int first, int second) override;
    bool cheatToEndgame() override { return false; }
    // The deal's end hands the table over: the aces the deal took out leave, and the movable
    // cards light up.
    void buildMoveTable() override;
    // The sprites from the position and the movable cards' highlights.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::ADDICTION; }
    const char* getStateClassName() const override { return "AddictionState"; }
    // The game in progress redeals on the table's generator and knows its movable cards; the
    // deal as dealt knows where its aces lay.
    bool acceptLoadedState(SolitaireState* state, bool current) override;
    // The snapshot dealt again from scratch (no cell in place), on the table's generator.
    void sameDeal() override;
    // In any table state, dealing and gathering included.
    bool isEndCheckDue() override { return isInTableState(); }

    // ---- For the table's own use and its tests ----
    AddictionState* getAddictionState() const;
    // Every card of the cells gets a sprite at its place; the rest are parked hidden.
    void syncCardSprites();
    // The highlight of every movable cell shown (never in the no-hints challenge).
    void showMoveableHighlights();
    void hideHighlights();
    sprite::SpriteBase* getCellHighlight(int cell) const;
    void placeOf(int cell, int& x, int& y) { CardGame::placeOf(cell, 0, x, y); }
    sprite::RotateCardSprite* spriteAt(int cell) const { return CardGame::spriteAt(cell, 0); }
    void setRedealSeed(int seed);

protected:
    // The deal's sprites come first: those of the cells in place stay where they are.
    void keepInPlaceSpritesLast();
    // At the end of a deal the aces the position took out show in their cells and fly away.
    void showAcesLeaving();

    sprite::SpriteBase* m_highlights[CELL_COUNT];
    int m_redealSeed;
    bool m_redealing;
    // The deal under way ends with the aces taken out.
    bool m_acesPending;
};

// Places Addiction's class object at its position of the second start-up run.
void placeAddictionGlobals(lang::StartupTable& table);
