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
    // A pile's reference point lies this far left of and above its rectangle.
    static constexpr int PILE_ORIGIN_DX = 35;
    static constexpr int PILE_ORIGIN_DY = 50;
    // Placement in the fans: face-down and face-up steps, and the height a fan keeps to.
    static constexpr int FACE_DOWN_STEP = 15;
    static constexpr int FACE_UP_STEP = 18;
    static constexpr int FAN_HEIGHT = 220;
    static constexpr int DEAL_INTERVAL = 6;
    static constexpr int REDEAL_DELAY = 15;
    static constexpr int RATING_TAKEN = 100;
    static constexpr int RATING_REFUSED = -1;

    LaBelleLucie();
    ~LaBelleLucie() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "LaBelleLucie"; }

    // ---- Card table slots ----
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Layout numbers, pile rectangles, highlight and sparkle; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    bool loadSavedGame() override;
    // The fan cards shuffled and gathered; "Delay shuffle Redeal" deals them out again.
    void redeal() override;
    bool dropHeldCards(window::Event* event) override;
    void endCardMove() override;
    bool isOutOfMoves() override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    bool cheatToEndgame() override;
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    void buildMoveTable() override;

    // ---- La Belle Lucie's own slots ----
    // The deal order: the foundations' aces and the fans, or the fans alone after a redeal.
    virtual void buildDealOrder();
    int getSavedGameId() const override { return ChallengeLadder::LABELLELUCIE; }
    const char* getStateClassName() const override { return "LaBelleLucieState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;

    // ---- For the table's own use and its tests ----
    LaBelleLucieState* getLaBelleLucieState() const;
    // Every card sprite not held takes the pile, index and face of the position, placed at once.
    void syncCardSprites();
    // The pile rectangle's left, top, width and height; false when the layout lacks it.
    bool getPileRect(int pile, int& left, int& top, int& width, int& height) const;
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y);
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    int rateDropTarget(int pile, int x, int y);
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }
    // The redeals shuffle on a generator of this seed (0: seeded from the tick count).
    void setRedealSeed(int seed);
    int getOriginPile() const { return m_originPile; }

protected:
    // The top card of the fan taken into the pointer's hand (canvas state 12).
    void pickUpTopCard(int pile, window::Event* event);
    // The held card played to the pile the move table lets it go to: sounds, sparkle, the end
    // test. False when the table lists no such move.
    bool playToPile(int target);
    // The first foundation the move table lets the fan's top card go to, -1 when none.
    int foundationFor(int pile) const;
    // The end test, and state 11 when the game goes on.
    bool checkEnd();
    // The console's reshuffle button shimmers while no move is left (never in a lost game).
    void updateShimmer();
    void setShimmer(bool on);
    // The sprites the redeal deals come first: those of the cards that stay on the foundations
    // are moved to the end of the sprite array, so the deal never takes them.
    void keepFoundationSpritesLast();
    // The board the plain game draws in its layout, shown when the canvas puts none under it.
    void showOwnBoard();

    struct PileRect {
        bool bound;
        int left;
        int top;
        int width;
        int height;
    };
    PileRect m_pileRects[RECT_COUNT];
    int m_originPile;
    int m_originIndex;
    int m_deckSeed;
    int m_redealSeed;
    // The deal under way deals the fans again after a reshuffle.
    bool m_redealing;
    // The click count of the last press: two is a double click.
    int m_pressCount;
};

// Places La Belle Lucie's class object at its position of the second start-up run.
void placeLaBelleLucieGlobals(lang::StartupTable& table);
