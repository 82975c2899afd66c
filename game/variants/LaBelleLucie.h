// LaBelleLucie: the card table of game 1 and its challenges 16 to 19 (19 leaves the aces in the
// deck). The rules are LaBelleLucieState's; this class lays out the four foundations and sixteen
// fans from the layout's rectangles, turns presses, drags and drops into moves, redeals the fans
// when the console's reshuffle button asks, and keeps every card sprite on the pile, index and
// place the position gives it.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

class LaBelleLucieState;

class LaBelleLucie : public CardGame {
public:
    // Creates a LaBelleLucie by the name "LaBelleLucie".
    class LaBelleLucieClass : public lang::Class {
    public:
        LaBelleLucieClass() : lang::Class("LaBelleLucie") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<LaBelleLucieClass> classObject;

    // The layout rectangles of piles 0..19, in pile order.
    static constexpr int RECT_COUNT = 20;
    static const char* const PILE_RECT_NAMES[RECT_COUNT];
    static constexpr int DEAL_INTERVAL = 6;
    static constexpr int REDEAL_DELAY = 15;

    LaBelleLucie();

    const char* getClassName() const override { return "LaBelleLucie"; }

    // ---- Card table slots ----
    // Layout numbers, pile rectangles, highlight and sparkle; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    SolitaireState* newGameState() override;
    // The fan cards shuffled and gathered; "Delay shuffle Redeal" deals them out again.
    void redeal() override;
    bool dropHeldCards(window::Event* event) override;
    // The held card back to its place with "Sound: place card"; the shimmer follows.
    void endCardMove() override;
    bool isOutOfMoves() override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    bool cheatToEndgame() override;
    void buildMoveTable() override;
    // The sprites from the position, the give-up button and the moves.
    void showResumedGame() override;
    int getSavedGameId() const override { return ChallengeLadder::LABELLELUCIE; }
    const char* getStateClassName() const override { return "LaBelleLucieState"; }
    // The game in progress redeals on the table's generator.
    bool acceptLoadedState(SolitaireState* state, bool current) override;
    // The snapshot dealt again, redealing on the table's generator.
    void sameDeal() override;
    // In any table state, dealing and gathering included.
    bool isEndCheckDue() override { return isInTableState(); }

    // ---- La Belle Lucie's own slots ----
    // The deal order: the foundations' aces and the fans, or the fans alone after a redeal.
    virtual void buildDealOrder();

    // ---- For the table's own use and its tests ----
    LaBelleLucieState* getLaBelleLucieState() const;
    // Every card sprite not held takes the pile, index and face of the position, placed at once.
    void syncCardSprites();
    // The foundations show an edge; the fans spread downward.
    void placeOf(int pile, int index, int& x, int& y) override;
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    int rateDropTarget(int pile, int x, int y) override;
    // The redeals shuffle on a generator of this seed (0: seeded from the tick count).
    void setRedealSeed(int seed);

protected:
    // The held card played to the pile the move table lets it go to: sounds, sparkle, the end
    // test. False when the table lists no such move.
    bool playToPile(int target);
    // The first foundation the move table lets the fan's top card go to, -1 when none.
    int foundationFor(int pile) const;
    // The console's reshuffle button shimmers while no move is left (never in a lost game).
    void updateShimmer();
    // The sprites the redeal deals come first: those of the cards that stay on the foundations
    // are moved to the end of the sprite array, so the deal never takes them.
    void keepFoundationSpritesLast();

    int m_redealSeed;
    // The deal under way deals the fans again after a reshuffle.
    bool m_redealing;
};

// Places La Belle Lucie's class object at its position of the second start-up run.
void placeLaBelleLucieGlobals(lang::StartupTable& table);
