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

#include <vector>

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
    // The most pile rectangles a Klondike table binds (the double decker's 19).
    static const int MAX_RECT_COUNT = 19;
    // A pile's reference point lies this far left of and above its rectangle.
    static const int PILE_ORIGIN_DX = 35;
    static const int PILE_ORIGIN_DY = 50;
    // Placement in the columns: face-down and face-up steps, and the height a column keeps to.
    static const int FACE_DOWN_STEP = 15;
    static const int FACE_UP_STEP = 18;
    static const int COLUMN_HEIGHT = 220;
    // The discard's last three cards fan out this far apart.
    static const int DISCARD_FAN = 15;
    static const int DEAL_INTERVAL = 6;
    static const int RATING_TAKEN = 100;
    static const int RATING_REFUSED = -1;

    Klondike();
    ~Klondike() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Klondike"; }

    // ---- Card table slots ----
    // The deal stepper, then the shared per-frame work.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Layout numbers, pile rectangles, highlight and sparkle; then the saved game is resumed.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    int mousePressed(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool resumeGame() override;
    SolitaireState* newGameState() override;
    bool dropHeldCards(window::Event* event) override;
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    bool cheatToEndgame() override;
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override { return 0; }
    void buildMoveTable() override;

    // ---- Klondike's own slots ----
    // The deal order (row by row over the columns) and its interval.
    virtual void buildDealOrder();
    int getSavedGameId() const override { return ChallengeLadder::KLONDIKE; }
    const char* getStateClassName() const override { return "KlondikeState"; }
    // Reads the position stored under "_Current" (current) or "_SameDeal".
    bool loadGame(SolitaireState* state, bool current) override;
    // The deal as dealt again; the canvas deals it once more.
    virtual void sameDeal();
    virtual int getFirstFoundation();
    virtual int getLastFoundation();
    // 100 when a drop at (x, y) lands on the pile, -1 when not.
    virtual int rateDropTarget(int pile, int x, int y);
    // The pile's top card to the first foundation that takes it; false when none does.
    virtual bool quickMoveToFoundation(int pile);
    // Every card sprite not held takes the pile, index and face of the position, placed at once.
    virtual void rebuildCardSprites();

    // ---- For the table's own use and its tests ----
    KlondikeState* getKlondikeState() const;
    // A click on the stock: the discard turned back when allowed, then draw-count cards turned.
    void clickStock();
    // The pile rectangle's left, top, width and height; false when the layout lacks it.
    bool getPileRect(int pile, int& left, int& top, int& width, int& height) const;
    // Where a card of the pile at that index is placed (its sprite's location).
    virtual void placeOf(int pile, int index, int& x, int& y);
    // The layout rectangles this table binds, in pile order.
    virtual int getPileRectCount() const { return RECT_COUNT; }
    virtual const char* getPileRectName(int pile) const { return PILE_RECT_NAMES[pile]; }
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }
    int getOriginPile() const { return m_originPile; }

protected:
    // The cards of pile from index up are taken into the pointer's hand (canvas state 12).
    void pickUp(int pile, int index, window::Event* event);
    // The top card of `from` goes to the foundation; sparkle, sounds and the end test follow.
    void moveToFoundation(int from, int foundation);
    // The first foundation the move table allows for the pile's top card, -1 when none.
    int foundationFor(int pile) const;
    // The card each sprite shows now (by the position), to follow the cards after a change.
    std::vector<int> spriteCards() const;
    // After the position changed: every sprite not held takes the place of its card (matched by
    // value), turning over where the face changed, with or without animation.
    void followPosition(const std::vector<int>& before, bool animate);
    // The end test, and state 11 when the game goes on.
    bool checkEnd();
    // How far down a column its card at index lies: face-down cards at downStep, face-up ones
    // at upStep, both steps shortened (the face-down one first, down to 4) until the column
    // keeps within height.
    static int columnOffset(int count, int faceDown, int index, int downStep, int upStep,
                            int height);

    struct PileRect {
        bool bound;
        int left;
        int top;
        int width;
        int height;
    };
    PileRect m_pileRects[MAX_RECT_COUNT];
    int m_originPile;
    int m_originIndex;
    int m_deckSeed;
    // The click count of the last press: two is a double click.
    int m_pressCount;
};

// Places Klondike's class object at its position of the second start-up run.
void placeKlondikeGlobals(lang::StartupTable& table);
