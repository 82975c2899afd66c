// SolitaireState: one patience position. Every pile is two parallel lists, bottom card first:
// the card values and the values the table shows (the card face up, -1 face down). The state
// owns its deck (shared with its clones) and its undo list; each game derives its own state
// class with its deal, rules and end test.
#pragma once

#include "game/shell/PositionFormat.h"
#include "game/shell/SolitaireDeck.h"
#include "game/shell/Undo.h"
#include "util/Random.h"
#include "util/Vector.h"

#include <functional>

namespace sprite {
class User;
}

class SolitaireState : public lang::Object {
public:
    static const int MAX_PILES = 52;

    SolitaireState();
    explicit SolitaireState(sprite::User* settings);
    ~SolitaireState() override;
    SolitaireState(const SolitaireState&) = delete;
    SolitaireState& operator=(const SolitaireState&) = delete;

    // False while the game is lost or won; otherwise true when nothing changed since the last
    // check, and false once (clearing the mark) after a change.
    virtual bool checkEndGame();
    // La Belle Lucie and Addiction shuffle and deal back their tableau; the others answer false.
    virtual bool redealShuffle() = 0;
    // Appends the card to the pile's card list (its shown value is the caller's to add).
    virtual void addCardToPile(int pile, int card);
    // Empties every existing pile; each game deals after calling this.
    virtual void deal();
    virtual void setUpsideDown(bool upsideDown);
    // A new state of the same class with the piles, undo list and common fields copied.
    virtual SolitaireState* clone() const = 0;
    // The pile's last shown value: -1 for an empty pile and for a face-down top card.
    virtual int getTopCard(int pile) const;
    // Where the position's piles are saved and written in the notation; the base: every pile,
    // each card with its shown value, five-value undo records.
    virtual PositionFormat getFormat() const;

    // An empty pair of lists for each pile first..last (existing ones are emptied).
    void initPiles(int first, int last);
    // A new deck for the game: 2 decks for 8, 9, 51, 52 and 3 for 54 (others keep the decks
    // field); one suit when the current id is 52, two when it is 51.
    void newDeck(int gameId);
    // The same with a fixed seed (tests, pinned deals, solver runs).
    void newDeck(int gameId, int seed);
    void addShownValue(int pile, int value);
    void recordMove(int from, int to, int count, bool flag);
    void clearUndoList();
    int getClock() const { return m_clock; }
    void setClock(int seconds) { m_clock = seconds; }
    // Shares the source's deck and copies its common fields (spare int 5 stays); the canvas
    // shows the running game's reshuffles again.
    void copyCommonFields(const SolitaireState* source);
    // In the debug mode: names an available move on the debug output and in the settings store.
    void traceMove(int from, int to);

    // Pile access for the rules, the saved game and the text notation. A pile that was never
    // made reads as empty.
    int getPileSize(int pile) const;
    int getCard(int pile, int index) const;
    int getShownValue(int pile, int index) const;
    // Appends a card with its shown value to both lists of an existing pile.
    void appendCard(int pile, int card, int shown);
    int getUndoCount() const;
    Undo* getUndo(int index) const;
    void addUndo(Undo* record);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "SolitaireState"; }

protected:
    // For clones: common fields, piles first..last and a copy of every undo record.
    void copyPositionFrom(const SolitaireState* source, int firstPile, int lastPile);
    // The pile's top card and its shown value, taken off both lists.
    void takeTopCard(int pile, int& card, int& shown);
    void setShownValue(int pile, int index, int value);
    // The cards of `from` from index first up onto `to`, in order, each with its shown value.
    void moveCardsFrom(int from, int first, int to);
    // The top count cards of `from` (as many as it holds) onto `to` the same way.
    void moveTopCards(int from, int count, int to);
    // The start of a deal: no undo records, every pile emptied, piles first..last made, and a
    // deck for the current id when the state has none yet.
    void beginDeal(int first, int last);
    // One card on each place first..last (face down before firstOpen, face up from it on), then
    // up to stockCards face down onto the stock, never more than the decks hold.
    void dealPlacesAndStock(int first, int last, int firstOpen, int stock, int stockCards);
    // Up to count cards taken one by one off the top of `from` onto `to`, so that their order
    // turns over, each showing its face or its back; how many moved.
    int turnCards(int from, int to, int count, bool faceUp);
    // The last undo record, null without one; and its removal.
    const Undo* lastUndo() const;
    void dropLastUndo();
    // The last undo record taken back: it goes, and a game that was lost plays on.
    void finishUndo();
    // Takes back a turn of the stock onto `to` (the cards back face down) or a turn of `from`
    // back onto the stock (face up again); false for any other move.
    bool undoStockTurn(int stock, int from, int to, int count);
    // The end test waits: a won game is decided once, and while cards fly with nothing changed
    // the test is asked for again four frames later ("Delay check for engame again").
    bool isEndTestDeferred();
    // The game is won (not lost), one more win counted; true.
    bool declareWon();
    // The game is lost (not won); true.
    bool declareLost();
    // A clock that has run out (0) is put away (-1): true when it had run out.
    bool takeRunOutClock();
    // The end test of a game that is won on its foundations alone: won at once when isWon says
    // so; never lost while reshuffles remain; after a check with nothing changed the clock is
    // put away, and the game is lost when it had run out or else when hasMove finds no move.
    bool checkEndOnFoundations(const std::function<bool()>& isWon,
                               const std::function<bool()>& hasMove);
    // The last steps of an end test: never lost while reshuffles remain; otherwise the clock is
    // put away, and the game is lost when it had run out or else when hasMove finds no move.
    bool loseWhenStuck(const std::function<bool()>& hasMove);
    // loseWhenStuck once no reshuffle remains: the clock is put away, and the game is lost when
    // it had run out or else when hasMove finds no move.
    bool loseWithNoWayOn(const std::function<bool()>& hasMove);
    // Every entry of a move table of size x size ints other than -1 on the debug output, as
    // " from to = entry", from and to in first..last.
    static void traceMoveTable(const int* table, int size, int first, int last);

public:
    bool m_changed;
    int m_cardBack;
    int m_spare1;
    int m_deadEnds;
    int m_wins;
    int m_spare2;
    int m_drawCount;
    int m_decks;
    int m_layoutValueA;
    // Passes through the stock the game allows, -1 for no limit.
    int m_deckTurnLimit;
    int m_spare3;
    int m_spare4;
    int m_spare5;
    bool m_restored;
    // Foundations are built down from the King.
    bool m_upsideDown;
    util::Vector* m_cardLists[MAX_PILES];
    util::Vector* m_shownLists[MAX_PILES];
    SolitaireDeck* m_deck;
    // Undo records, oldest first.
    util::Vector m_undoList;
    // Seconds left in a beat-the-clock game, -1 without a clock.
    int m_clock;
    util::Random m_random;
    // Held with a reference; may be null.
    sprite::User* m_settings;

private:
    static int intAt(util::Vector* list, int index);
    // Drops the old deck and sets the decks field for the game; returns the suit mode.
    int prepareNewDeck(int gameId);
};
