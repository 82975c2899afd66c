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
    // A pile's reference point lies this far left of and above its rectangle.
    static const int PILE_ORIGIN_DX = 35;
    static const int PILE_ORIGIN_DY = 50;
    // The fans of the columns: face-down and face-up steps, and the height a column keeps to.
    static const int FACE_DOWN_STEP = 15;
    static const int FACE_UP_STEP = 18;
    static const int COLUMN_HEIGHT = 220;
    // The discard pile's last three cards fan out this far apart.
    static const int DISCARD_FAN = 15;
    static const int DEAL_INTERVAL = 6;
    static const int RATING_TAKEN = 100;
    static const int RATING_REFUSED = -1;
    // New deals until one offers a pair; a safety bound, never reached in practice.
    static const int MAX_DEALS_FOR_A_PAIR = 200;

    Nestor();
    ~Nestor() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Nestor"; }

    // ---- Card table slots ----
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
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
    void endCardMove() override;
    // Deals until the deal offers a pair, so that every game starts with one.
    bool newDeal(int first, int second) override;
    bool cheatToEndgame() override;
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    void buildMoveTable() override;

    // ---- Nestor's own slots ----
    virtual void buildDealOrder();
    int getSavedGameId() const override { return ChallengeLadder::NESTOR; }
    const char* getStateClassName() const override { return "NestorState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;

    // ---- For the table's own use and its tests ----
    NestorState* getNestorState() const;
    // Every card sprite parked, then the piles' cards shown and set in place without animation.
    void syncCardSprites();
    // The pile rectangle's left and top; false when the layout lacks it.
    bool getPileRect(int pile, int& left, int& top) const;
    // Where a card of the pile at that index is placed (its sprite's location).
    void placeOf(int pile, int index, int& x, int& y);
    // The sprite showing the pile's card at that index, or null.
    sprite::RotateCardSprite* spriteAt(int pile, int index) const;
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    int rateDropTarget(int pile, int x, int y);
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }

private:
    // The held card and the target's top card fly to the discard pile as the pair leaves.
    void discardPair(int target);
    void pickUpTopCard(int pile, window::Event* event);
    bool checkEnd();
    void showOwnBoard();
    void sameDeal();

    struct PileRect {
        bool bound;
        int left;
        int top;
    };
    PileRect m_pileRects[PILE_COUNT];
    int m_originPile;
    int m_originIndex;
    int m_deckSeed;
};

// Places Nestor's class object at its position of the second start-up run.
void placeNestorGlobals(lang::StartupTable& table);
