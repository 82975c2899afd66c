// A card game small enough to read in one sitting, for the card table's tests: a stock (pile 0)
// and three columns (piles 1 to 3); the deal lays 1, 2 and 3 cards on the columns, tops face up,
// the rest face down on the stock; any face-up run may go onto any other column. Its layout is a
// tiny description of its own (fixtures/tinygame.txt).
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/SolitaireState.h"
#include "lang/Class.h"

#include <string>

class TinyState : public SolitaireState {
public:
    static constexpr int Stock = 0;
    static constexpr int FirstColumn = 1;
    static constexpr int LastColumn = 3;

    explicit TinyState(sprite::User* settings = nullptr) : SolitaireState(settings) {
        initPiles(Stock, LastColumn);
    }
    bool redealShuffle() override { return false; }
    void deal() override;
    SolitaireState* clone() const override;
    // Moves the cards from index first of from onto to, turning from's new top card up.
    void moveCards(int from, int first, int to);
    // Takes the last move back; false without one.
    bool undoLast();
};

class TinyGame : public CardGame {
public:
    class TinyGameClass : public lang::Class {
    public:
        TinyGameClass() : lang::Class("TinyGame") {}
        lang::Object* newInstance() override { return new TinyGame(); }
    };

    static constexpr int PileCount = 4;
    static const char* const PileRects[PileCount];

    // Writes the game's two descriptions into the folder: "tinytop.txt" (the game entry, named
    // "tinygame") and its layout "tinylayout.txt", with the CRLF line ends the tokenizer needs.
    static void writeDescriptions(const std::string& folder);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "TinyGame"; }

    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    void childrenLoaded(sprite::DataLoader* nested) override;
    int mousePressed(window::Event* event) override;
    void startDealing() override;
    void undo() override;
    bool dropHeldCards(window::Event* event) override;
    void endCardMove() override;
    bool newDeal(int first, int second) override;
    bool cheatToEndgame() override { return false; }
    void placeCardSprite(sprite::RotateCardSprite* card, bool animate) override;
    int getStockPile() const override { return stockPile; }

    // Every card sprite takes the pile, index and face of the position, placed at once.
    void rebuildCardSprites();
    // The position's new deck is pinned by this seed (0: a fresh deck).
    int deckSeed = 1234;
    // The pile the end of the deal places (-1: none), and whether the order deals the stock too.
    int stockPile = TinyState::Stock;
    bool dealStockInOrder = false;
    int originPile = -1;
    int pileX[PileCount] = {};
    int pileY[PileCount] = {};

private:
    int pileAtRect(int x, int y) const;
};
