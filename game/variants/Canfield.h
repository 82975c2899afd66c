// Canfield: the card table of game 6 and its challenges 37 to 40 (37 deals a reserve of 13, 40
// turns the stock once, one card at a time). The rules are CanfieldState's; this class lays the
// piles out from the layout's rectangles, shows the base rank beside the foundations, turns
// presses, drags and drops into moves, and keeps every card sprite on the pile, index, face and
// place the position gives it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class CanfieldState;

namespace sprite {
class AnimateSprite;
}

class Canfield : public CardGame {
public:
    // Creates a Canfield by the name "Canfield".
    class CanfieldClass : public lang::Class {
    public:
        CanfieldClass() : lang::Class("Canfield") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<CanfieldClass> classObject;

    // The layout rectangles of piles 0..10, in pile order.
    static constexpr int PILE_COUNT = 11;
    static const char* const PILE_RECT_NAMES[PILE_COUNT];
    // The discard's last three cards fan out this far apart when three are turned at a time:
    // as far as Klondike's, so that each shows its whole corner index (a ten's "10").
    static constexpr int DISCARD_FAN = 15;
    static constexpr int DEAL_INTERVAL = 6;
    static constexpr int MARKER_COUNT = 4;

    Canfield();

    const char* getClassName() const override { return "Canfield"; }

    // ---- Card table slots ----
    // Layout numbers, pile places, highlight and base-rank markers; then the saved game resumes.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override { return resumeTable(); }
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    void redeal() override {}
    bool isOutOfMoves() override { return false; }
    bool cheatToEndgame() override { return false; }
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override { return 9; } // CanfieldState::STOCK
    int getFinishedDealingDelay() const override { return 1; }
    void buildMoveTable() override;
    // The board, the game's limits (one card, no recycling in challenge 40), the sprites from the
    // position, and a pass through the stock counted as having found a move.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::CANFIELD; }
    const char* getStateClassName() const override { return "CanfieldState"; }
    // The base rank shows, and the pass under way is not saved: a resumed game counts it as
    // having found a move, so it is never lost on half a pass.
    bool acceptLoadedState(SolitaireState* state, bool current) override;

    // ---- For the table's own use and its tests ----
    CanfieldState* getCanfieldState() const;
    // A click on the stock: draw-count cards turned, the discard recycled first when the stock
    // is empty and that is allowed. False when nothing moved.
    bool turnStockCards();
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y) override;
    // Every card sprite not held takes the pile, index and face of the position, placed at once.
    void syncCardsToState();
    // The frame each base-rank marker shows (-1 without markers).
    int getMarkerFrame() const;

protected:
    // Moves count cards of `from` to `to` through the rules; the sprites follow, with the
    // sounds, the sparkle of a completed foundation and the end test. False when refused.
    bool applyMove(int from, int to, int count);
    // The held card to the first foundation that takes it; false when none does.
    bool moveHeldToFoundation();
    void showBaseRank(int frame);

    sprite::AnimateSprite* m_markers[MARKER_COUNT];
};

// Places Canfield's class object at its position of the second start-up run.
void placeCanfieldGlobals(lang::StartupTable& table);
