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
    // A pile's reference point lies this far left of and above its rectangle.
    static constexpr int PILE_ORIGIN_DX = 35;
    static constexpr int PILE_ORIGIN_DY = 50;
    // Placement in the tableau: face-down and face-up steps, and the height a pile keeps to.
    static constexpr int FACE_DOWN_STEP = 15;
    static constexpr int FACE_UP_STEP = 18;
    static constexpr int COLUMN_HEIGHT = 220;
    // The discard's last three cards fan out this far apart when three are turned at a time:
    // as far as Klondike's, so that each shows its whole corner index (a ten's "10").
    static constexpr int DISCARD_FAN = 15;
    static constexpr int DEAL_INTERVAL = 6;
    static constexpr int RATING_TAKEN = 100;
    static constexpr int RATING_REFUSED = -1;
    static constexpr int MARKER_COUNT = 4;

    Canfield();
    ~Canfield() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Canfield"; }

    // ---- Card table slots ----
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Layout numbers, pile places, highlight and base-rank markers; then the saved game resumes.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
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
    void redeal() override {}
    bool isOutOfMoves() override { return false; }
    bool cheatToEndgame() override { return false; }
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override;
    int getFinishedDealingDelay() const override { return 1; }
    void buildMoveTable() override;

    // ---- Canfield's own slots ----
    int getSavedGameId() const override { return ChallengeLadder::CANFIELD; }
    const char* getStateClassName() const override { return "CanfieldState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;

    // ---- For the table's own use and its tests ----
    CanfieldState* getCanfieldState() const;
    // A click on the stock: draw-count cards turned, the discard recycled first when the stock
    // is empty and that is allowed. False when nothing moved.
    bool turnStockCards();
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    int rateTarget(int pile, int x, int y);
    bool getPileRect(int pile, int& left, int& top, int& width, int& height) const;
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y);
    // Every card sprite not held takes the pile, index and face of the position, placed at once.
    void syncCardsToState();
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }
    int getOriginPile() const { return m_originPile; }
    // The frame each base-rank marker shows (-1 without markers).
    int getMarkerFrame() const;

protected:
    // The cards of the pile from index up are taken into the pointer's hand (canvas state 12).
    void pickUp(int pile, int index, window::Event* event);
    // Moves count cards of `from` to `to` through the rules; the sprites follow, with the
    // sounds, the sparkle of a completed foundation and the end test. False when refused.
    bool applyMove(int from, int to, int count);
    // The held card to the first foundation that takes it; false when none does.
    bool moveHeldToFoundation();
    void showBaseRank(int frame);
    bool checkEnd();
    // The layout's own board, shown where the canvas puts no board picture under the game.
    void showOwnBoard();

    struct PileRect {
        bool bound;
        int left;
        int top;
        int width;
        int height;
    };
    PileRect m_pileRects[PILE_COUNT];
    int m_pileX[PILE_COUNT];
    int m_pileY[PILE_COUNT];
    sprite::AnimateSprite* m_markers[MARKER_COUNT];
    int m_originPile;
    int m_originIndex;
    int m_deckSeed;
    int m_pressCount;
};

// Places Canfield's class object at its position of the second start-up run.
void placeCanfieldGlobals(lang::StartupTable& table);
