// CardGame: the card table that every game derives from. A dialog on the canvas that owns the
// running position and the snapshot of the deal as dealt, one rotating card sprite per card, the
// cards held by the pointer and the deal order. It does what all games share: picking up and
// dragging cards, telling a click from a drop, the card images and backs, the deal stepper, the
// game clock of beat-the-clock challenges, the foundation sparkles, new deal and same deal.
// Each game supplies its layout, rules, deal order, card placement and drop rating.
//
// The sources are split by topic: CardGame.cpp (fields, layout numbers, named events, the tick),
// CardGameCards.cpp (card sprites, images, backs, highlights, sparkles), CardGameFollow.cpp (card
// sprites following the position), CardGameInput.cpp (press, drag, release, keys, hit tests),
// CardGameDeal.cpp (the deal stepper), CardGameClock.cpp (the game clock), CardGameRecord.cpp
// (the saved game), CardGameTable.cpp (the pile places and the steps every game's table takes
// alike: new deal, same deal, resume, the shared named events) and CardGameHand.cpp (cards in
// the pointer's hand: picking up, putting down, the end test after a move).
#pragma once

#include "game/shell/SavedGameRecord.h"
#include "lang/String.h"
#include "lang/TArray.h"
#include "lang/Timer.h"
#include "sprite/DialogSprite.h"
#include "util/Hashtable.h"
#include "util/Random.h"
#include "util/Vector.h"

#include <initializer_list>
#include <vector>

namespace io {
class ByteArrayInputStream;
class ByteArrayOutputStream;
} // namespace io

namespace sprite {
class DataLoader;
class RotateCardSprite;
class User;
} // namespace sprite

namespace window {
class Event;
class ImageBase;
} // namespace window

class SolitaireState;

class CardGame : public sprite::DialogSprite {
public:
    // Entries of the deal order; an entry with pile -1 ends it.
    static constexpr int DealOrderSize = 104;
    // m_nCardIndexCurrentlyDealing outside a deal: every sprite that the deal uses is placed.
    static constexpr int DealFinished = -99;
    // The countdown a deal starts from, and its landmarks (frames counted down from it).
    static constexpr int DealCountdownStart = 10015;
    static constexpr int DealShuffleAt = 10013;
    static constexpr int DealCallDealerAt = 9998;
    static constexpr int DealCardsBelow = 9990;
    // Frames a gathered card takes to the gather position.
    static constexpr int GatherFrames = 15;
    // Autoplay moves a card every this many frames.
    static constexpr int AutoplayFrames = 10;
    // A release this soon and this near its press is a click: under 251 ms and 19 pixels.
    static constexpr unsigned ClickMilliseconds = 251;
    static constexpr int ClickPixels = 19;
    // A single held card leans at most this far and rights itself this much a frame (degrees).
    static constexpr double MaxTilt = 6.0;
    static constexpr double TiltPerFrame = 1.75;
    // Layout numbers every game reads: decks, reshuffles, deck-turn limit, draw count, deal
    // source x and y, gather x and y.
    static constexpr int LayoutNumberCount = 8;
    // Piles a position has at most.
    static constexpr int MaxPiles = 52;

    // The image sets of the card sprites.
    static constexpr int SmallCardImages = 16;
    static constexpr int NormalCardImages = 17;

    CardGame();
    ~CardGame() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "CardGame"; }

    // ---- Dialog slots ----
    // Per-frame work while shown, under the game's monitor: a step of the deal while dealing
    // (unless the game's own tick stepped it), the outcome, the clock, righting a held card,
    // then the dialog's tick.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Only while hidden, when its tick (and every game's) steps nothing: shown, it follows the
    // canvas's state, the game's clock and its held cards. Only setVisible shows it.
    bool announcesMotion() override { return !visible && childrenAnnounceMotion(); }
    // Hidden, its tick does nothing at all: nothing in it counts frames either.
    int idleFrames() override;
    void skipIdleFrames(int count) override;
    // The dialog's handling; each game binds its pile rectangles and reads its layout numbers.
    void childrenLoaded(sprite::DataLoader* nested) override;
    int onNamedEvent(lang::String* eventName) override;
    // Space (autoplay), and in the debug mode t (three reshuffles) and c (the cheat).
    int keyPressed(int key) override;
    // Clears the position's changed flag and records the grab offset; picking up is the game's.
    int mousePressed(window::Event* event) override;
    // Held cards follow the pointer.
    bool mouseMoved(window::Event* event) override;
    // The shared release (releaseOnCardTable) unless a game overrides it.
    int mouseReleased(window::Event* event) override;

    // ---- Own slots ----
    // Each game: unless dealing already, enterDealing, fill the order, armDeal.
    virtual void startDealing() = 0;
    virtual void undo() = 0;
    // Keeps a clone of the running position as the deal to replay.
    virtual void saveSameDealState();
    // Loads the saved game or starts anew; answers false only while the canvas is loading.
    virtual bool resumeGame();
    virtual bool loadSavedGame();
    // Stores the game in progress and its deal as dealt, as leaving for the main menu does;
    // games that keep no saved game store nothing.
    virtual void saveGameInProgress();
    // Stores one position in the player's profile: the game in progress (current) or its deal
    // as dealt. A missing position, or one of another game, stores the empty record, so that no
    // older game is resumed in its place; the saving sign shows only when a game was kept.
    virtual void saveGame(SolitaireState* state, bool current);
    // Reads one stored position back into state: outside the challenge mode only the running
    // game's own record; the game then checks what is its own (acceptLoadedState) before the
    // common block of a current record is applied.
    virtual bool loadGame(SolitaireState* state, bool current);
    // The id a loaded position's deck is made for: the running id, or the game's own without a
    // canvas.
    virtual int getDeckGameId() const;
    // A record read into the position: false refuses it (refuseRecord names why).
    virtual bool acceptLoadedState(SolitaireState*, bool) { return true; }
    // The one debug line of a refused record of this game.
    void refuseRecord(bool current, const char* reason) const;
    // A stored record of game the game refused, kept beside it (SavedGameStore::keepAside); when
    // it is the game in progress and newly kept, the canvas tells the player.
    void keepRefusedRecord(sprite::User* profile, int game, bool current);
    // An empty position of the game's own kind for a saved game to be read into; null for a
    // game that keeps no saved game.
    virtual SolitaireState* newGameState();
    // The base game whose value names and game name its saved games use; -1: none are kept.
    virtual int getSavedGameId() const { return -1; }
    // The class of the game's positions: only these are saved and read back.
    virtual const char* getStateClassName() const { return "SolitaireState"; }
    // Every visible card flies to the gather position showing its back; the held list is
    // emptied when asked.
    virtual void gatherCards(bool clearHeld);
    // La Belle Lucie and Addiction deal their tableau again.
    virtual void redeal();
    // Each game rates its piles and moves the held cards; the base is the refused drop (sound,
    // highlight hidden). True when the drop was handled.
    virtual bool dropHeldCards(window::Event* event);
    // Held cards fly back to their places (state 12), the highlight hides, the hand empties and
    // play goes on.
    virtual void endCardMove();
    // Autoplay off, highlights reset, card sprites rebuilt, the game's limits into the state,
    // reshuffles reset, the clock restarted; the default then deals (newDeal).
    virtual void startNewGame();
    // Canvas states 11 and 12.
    virtual bool isPlaying();
    virtual bool isOutOfMoves();
    // The base gathers the cards (clearing the held list).
    virtual bool newDeal(int first, int second);
    // One autoplay move; true when a card moved.
    virtual bool autoplayStep();
    // Debug shortcut toward the end of the game; true when it moved something.
    virtual bool cheatToEndgame() = 0;
    // The snapshot cloned back into the running position; false without one.
    virtual bool restoreSameDealState();
    // Canvas state 4.
    virtual bool isShowingInstructions();
    // The side of the square around a drop point that still hits a card, by base game.
    virtual int getDropTargetSize();

    // ---- What the shared deal asks of each game ----
    // Moves a card sprite from where it stands to the place of its pile and index (placeOf),
    // flown there or put there at once; a sprite on no pile is only set upright.
    virtual void placeCardSprite(sprite::RotateCardSprite* card, bool animate);
    // The pile the end of the deal places at once (the stock), or -1 for a game without one.
    virtual int getStockPile() const;
    // Frames after the last card before "Finished dealing cards" (10; 1 in a few games).
    virtual int getFinishedDealingDelay() const;
    // The running position's moves are worked out again at the end of the deal.
    virtual void buildMoveTable();

    // ---- Position and card sprites ----
    SolitaireState* getState() const { return m_state; }
    bool hasState() const { return m_state != nullptr; }
    // Takes the state over (the caller's reference moves here); the old one is released.
    void setRunningState(SolitaireState* state);
    sprite::RotateCardSprite* getCardSprite(int i) const;
    int getCardSpriteCount() const { return m_cardSprites.length; }
    // Lowest index holding the sprite, -1 when absent.
    int indexOfCardSprite(sprite::SpriteBase* card) const;
    // Sprite i shows the card (-1: the back), turning over with flip; raised and shown.
    void showCard(int spriteIndex, int card, bool flip);
    // New card sprites for decks x 52 cards from the image set, hidden at the gather position.
    void createCardSprites(int decks);
    // A new image: "@name" a file on disk when it exists, else the archive item "+name".
    static window::ImageBase* loadImage(const lang::String& name);
    // Every card sprite shows that back; the position keeps the design.
    virtual void setCardBack(int design);
    int getCardWidth() const { return m_cardWidth; }
    int getCardHeight() const { return m_cardHeight; }
    // The topmost card sprite that is not held and is under (x, y) or within half the drop
    // target size of it: pile is its pile and index its place in the card sprite array (not in
    // the pile). Sets the move-made flag on a hit; both -1 without one.
    bool cardAtPoint(int& pile, int& index, int x, int y);
    // The pile of the first card sprite (by index) under the point that is not held.
    bool pileAtPoint(int x, int y, int& pile);
    // Membership in the held cards (the first only while cards are held, state 12).
    bool isHeld(sprite::SpriteBase* card);
    bool isHeldCardAt(int pile, int index);
    bool hasHeldCards();
    util::Vector* getHeldCards() { return &m_heldCards; }
    // A card sprite still moves, scales or turns.
    bool anyCardSpriteMoving();
    // The first index from start whose sprite is not parked off the table (-1000, -1).
    int nextPlacedCardSprite(int start);
    // The running position's pile holds 13 cards.
    bool isPileComplete(int pile);
    // The held cards laid out under the pointer (canvas state 12).
    void layoutHeldCards(window::Event* event);
    // Every card sprite draws its back (pause) or its face again.
    virtual void setAllCardBacksShown(bool on);

    // ---- The table's piles (CardGameTable.cpp) ----
    // A drop rating: the pile takes the drop, or it does not.
    static constexpr int RATING_TAKEN = 100;
    static constexpr int RATING_REFUSED = -1;
    // What a table reads once its children are loaded: the layout numbers (as many as the
    // game's description carries), the rectangles of piles 0..pileCount-1 by name, the
    // selection highlight "cardselecthighlight" (hidden) and the named sprites, hidden. False
    // when the layout has too few numbers.
    bool layOutTable(sprite::DataLoader* nested, const char* const* pileNames, int pileCount,
                     std::initializer_list<const char*> hidden,
                     int layoutNumbers = LayoutNumberCount);
    // The rectangles of piles first..last, named names[first..last]; each one missing is named in
    // a debug line unless it may be missing.
    void bindPileRects(const char* const* names, int first, int last, bool mayBeMissing = false);
    // The pile rectangle's left, top, width and height; false when the layout lacks it.
    bool getPileRect(int pile, int& left, int& top, int& width, int& height) const;
    bool getPileRect(int pile, int& left, int& top) const;
    bool isOverPileRect(int pile, int x, int y) const;
    // Where a card of the pile at that index is placed (its sprite's location); the base: the
    // pile's reference point (its rectangle less the origin offset) plus half a card.
    virtual void placeOf(int pile, int index, int& x, int& y);
    // Every card of piles first..last on a sprite of its own, in pile order, showing its shown
    // value, put in place at once (and raised over the piles before it when asked); the sprites
    // left over lie on no pile, hidden. Held cards keep their sprites.
    void showPosition(int firstPile, int lastPile, bool raise);
    // 100 when a card sprite of the pile lies at the point (cardAtPoint) or the pile's rectangle
    // holds it, else -1.
    int rateCardOrRect(int pile, int x, int y);
    // How the pile takes a drop at the point; the base: rateCardOrRect.
    virtual int rateDropTarget(int pile, int x, int y) { return rateCardOrRect(pile, x, y); }
    // Where a drop at the point lands: the first pile of first..last whose rateDropTarget takes
    // it, else the pile of a card sprite under the point (pileAtPoint); -1 for none.
    int dropPileAt(int first, int last, int x, int y);
    // The topmost visible card sprite under the point that is not held, or null.
    sprite::RotateCardSprite* topCardAt(int x, int y);
    // The layout's own board shows where the canvas lays no board under the running id.
    void showOwnBoard(const char* name);

    // ---- Steps every game's table takes alike (CardGameTable.cpp) ----
    // The named events every table answers, after the base's: "bmainmenupopup" saves the game in
    // progress (first, before the base leaves the table), "Delay check for engame again" runs the
    // end test when isEndCheckDue, "Delay same deal" deals the snapshot again (sameDeal) and
    // "Delay new deal" starts a new game.
    int onTableEvent(lang::String* eventName);
    // A delayed end test runs while playing (canvas states 11 and 12).
    virtual bool isEndCheckDue();
    // The canvas deals or gathers the cards: no game is decided then.
    bool isDealingOrGathering() const;
    // The canvas shows the table: dealing, redealing, gathering, playing or carrying cards.
    bool isInTableState() const;
    // The console's reshuffle button shimmers (only while it is usable).
    void setReshuffleShimmer(bool on);
    // A reshuffle begins: the highlight hidden, the move-made flag set; unless the canvas deals
    // or redeals already, the position shuffles its cards (redealShuffle) and the canvas
    // redeals (state 9). False when nothing was shuffled.
    bool beginRedeal();
    // The cards gathered: "Delay shuffle Redeal" deals them out again after delay frames; the
    // undo button follows the cleared undo list.
    void awaitRedeal(int delay);
    // The end test of the running position, and play again (state 11) when the game goes on.
    virtual bool checkEnd();
    // The snapshot cloned back and dealt again.
    virtual void sameDeal();
    // The base new deal (the cards gathered), then the running position (made by newGameState
    // when there is none) with a new deck for deckId, from the deck seed when one is set.
    SolitaireState* beginNewDeal(int first, int second, int deckId);
    // The dealt position kept for same deal, and the deal started; true.
    bool dealNewGame();
    // The game's deck-turn limit and draw count into the position (both 1 in challenge 40).
    void applyDeckTurns(SolitaireState* state);
    // The next new deal uses a deck from this seed (0: a freshly seeded deck).
    void setDeckSeed(int seed) { m_deckSeed = seed; }
    // The saved game resumed: refused while the canvas is loading; a game loaded and not lost
    // shows the table, makes the card sprites, lets the game show its position
    // (showResumedGame) and plays on; otherwise the canvas starts the game with instructions.
    bool resumeTable();
    // What a resumed game shows once its card sprites are made.
    virtual void showResumedGame() {}

    // ---- Cards in the hand (CardGameHand.cpp) ----
    // The cards of the pile from index up into the pointer's hand (state 12), with "Sound: pick
    // up card" and laid out under the pointer when there is one. A run casts one shadow for the
    // stack, or each card its own.
    void pickUp(int pile, int index, window::Event* event, bool oneShadow);
    // A press while cards picked up by a click are held puts them down (a drop), or with the
    // right button sends them back; "Sound: place card" first when asked. False when no cards
    // are held in state 12.
    bool putDownHeldCards(window::Event* event, bool sound);
    // The start of a table's own press: the base press (its answer in result); then, on the
    // shown table with the game's position and off the pop-up menus, cards held since a click
    // are put down (result: consumed). True when the table is playing and the game's own press
    // goes on.
    bool beginTablePress(window::Event* event, bool soundOnPutDown, int& result);
    // The held cards' shadows off and the hand emptied.
    void letGoOfHeldCards();
    // The position has just put the held cards on top of the pile: their sprites take those
    // places (shadows off, raised above the others when asked, flown there) and the hand
    // empties.
    void putHeldOnPile(int pile, bool raise);
    // The base endCardMove, with "Sound: place card" when cards were being carried (state 12).
    void endCardMoveWithPlaceSound();
    // Held cards stay over the top card they hover above; elsewhere the highlight hides.
    void hoverHeldCards(bool overTop);
    // "iautoplay" shown and the highlight hidden as an autoplay step begins; false without a
    // canvas.
    bool beginAutoplayStep();
    // An autoplay step moved a card: "Sound: autoplay", and the next step in AutoplayFrames.
    void autoplayMoved();
    // sparkleFoundation, the sparkle then set over the pile's last place.
    void sparkleOverPile(int pile);
    // Autoplay or the cheat has nothing more to do: when no transition runs and the end test
    // decides the game, the card move ends and the cheat is disarmed. True when it did.
    bool stopWhenDecided();
    int getOriginPile() const { return m_originPile; }

    // ---- Sprites that follow the position (CardGameFollow.cpp) ----
    // The card sprite on the pile at that index, or null.
    sprite::RotateCardSprite* spriteAt(int pile, int index) const;
    // The side the card ends on once a turn under way is over.
    bool isCardShowingBack(sprite::RotateCardSprite* card) const;
    // showCard, with a turn under way made to end on the side asked for.
    void showFace(int spriteIndex, int shown, bool flip);
    // The card each sprite shows now by the running position (-1 for none), taken before a
    // change so that the sprites can follow their cards after it.
    std::vector<int> spriteCards() const;
    // After the position changed: every sprite not held takes the place of its card (matched by
    // value; a card that stayed where it lay keeps its sprite, and a card no sprite showed takes
    // a free one), turning over where the face changed, with or without animation; the cards
    // that changed place are raised over the rest, and sprites left without a card hide. With
    // letFlying, a card still flying to its place flies on even without animation.
    void followPosition(const std::vector<int>& before, bool animate, bool letFlying = false);
    // The pop-up menus lie over the table's corner; a press on them is theirs.
    bool isOverPopUpMenu(window::Event* event) const;

    // ---- Highlights, sparkles, sounds ----
    void resetHighlights();
    sprite::SpriteBase* getSelectionHighlight() const { return m_selectionHighlight; }
    // Keeps the selection highlight (a reference is taken).
    void setSelectionHighlight(sprite::SpriteBase* highlight);
    // The foundation sparkle over the pile's top card and its sound.
    void sparkleFoundation(int pile);
    // The last sparkle of a win, leading to "Won_ShowDialog".
    virtual void sparkleWinFoundation();
    void playMoveDeckCardsSound();

    // ---- Game settings and shortcuts ----
    void setUser(sprite::User* user);
    sprite::User* getUser() const { return m_user; }
    // The canvas's remaining reshuffles from the configured ones (2 in challenges 18 and 34),
    // then showReshuffles.
    virtual void resetReshuffles();
    // The canvas's configured reshuffles from the game's, and the console's counter refreshed.
    void showReshuffles();
    int getConfiguredReshuffles() const { return m_configuredReshuffles; }
    bool isAutoplayOn() const { return m_autoplayOn; }
    // Autoplay off and "iautoplay" hidden.
    virtual void stopAutoplay();
    void setAutoplayOn(bool on) { m_autoplayOn = on; }
    void resetCheatKey() { m_cheatKeyArmed = false; }
    bool isCheatKeyArmed() const { return m_cheatKeyArmed; }
    // The new-game slot, then the deal (Spider and Freecell).
    virtual void startNewGameAndDeal();
    // The shared release: a click goes to the dialog, a drop to dropHeldCards.
    int releaseOnCardTable(window::Event* event);
    // The eight layout numbers (count: how many the game's description carries; Pyramid has a
    // ninth); the numbers the game reads differently are left to it. False when too few.
    bool readLayoutNumbers(sprite::DataLoader* nested, int count);

    // ---- Dealing ----
    void clearDealOrder();
    // Appends an entry to the deal order; false when it is full.
    bool addDealEntry(int pile, int index);
    void setDealInterval(int frames) { m_dealInterval = frames; }
    int getDealInterval() const { return m_dealInterval; }
    // The entry at the cursor, which moves on; false at the end of the order.
    bool getNextDealToPosition(int& pile, int& index);
    // Unless the canvas is dealing already: state 8 and an empty order. False when dealing.
    bool enterDealing();
    // The order is filled: the first sprite and the countdown are set.
    void armDeal();
    // One frame of the deal (canvas state 8); the base tick runs it.
    void dealStep();
    // The next entry's card flies from the deal source to its place; false when none is left.
    bool dealNextCard();
    // The remaining cards follow one a frame.
    virtual void hurryDeal() { m_dealInterval = 1; }
    int getDealCountdown() const { return m_dealCountdown; }
    int getCardIndexCurrentlyDealing() const { return m_nCardIndexCurrentlyDealing; }
    int getDealSourceX() const { return m_dealSourceX; }
    int getDealSourceY() const { return m_dealSourceY; }
    void setDealSource(int x, int y);
    int getGatherX() const { return m_gatherX; }
    int getGatherY() const { return m_gatherY; }

    // ---- Game clock ----
    // Stops or starts the game timer when that changes its state.
    void setClockPaused(bool paused);
    // The game timer starts afresh at the next clock step.
    void restartClock();
    // One step of the clock: elapsed seconds come off the running position's clock.
    void advanceClock();
    const lang::Timer& getGameTimer() const { return m_gameTimer; }

    // ---- Saved game ----
    // The common block: 17 ints over the running position and the canvas.
    void writeCommonState(io::ByteArrayOutputStream* out);
    void readCommonState(io::ByteArrayInputStream* in);
    // What a read block changes besides the position: the game's and the canvas's reshuffle
    // counts (configured from field 9, remaining from field 10), a running clock shown and
    // restarted, the highlights reset. Games whose saved game is read whole call this.
    void applyCommonState(const SavedGameRecord::CommonBlock& common);

    int getDecksToShow() const { return m_decksToShow; }
    int getDeckTurnLimit() const { return m_deckTurnLimit; }
    int getDrawCount() const { return m_drawCount; }
    int getLayoutValueA() const { return m_layoutValueA; }
    int getBackDesign() const { return m_backDesign; }
    int getPressX() const { return m_pressX; }
    int getPressY() const { return m_pressY; }
    unsigned getPressTime() const { return m_pressTime; }
    int getGrabDx() const { return m_grabDx; }
    int getGrabDy() const { return m_grabDy; }

protected:
    // Shared per-frame work, for games whose tick runs its own steps first.
    bool tickCardTable(int frame, util::Rectangle* outBounds, util::Region* region);
    // Records the press time and point (for telling a click from a drag).
    void recordPress(window::Event* event);
    // A sprite of the table's dialog or of the canvas, by name.
    sprite::SpriteBase* findSprite(const char* name);
    // The running position when it is of the game's own class, else null.
    SolitaireState* runningState() const;
    // Posts a named notification on the canvas, no flags.
    void notify(int delay, const char* name);
    // The pile's reference point lies this far left of and above its rectangle.
    void setPileOrigin(int dx, int dy);

    int m_decksToShow;
    bool m_autoplayOn;
    SolitaireState* m_state;
    SolitaireState* m_sameDealState;
    lang::TArray<sprite::RotateCardSprite> m_cardSprites;
    sprite::SpriteBase* m_selectionHighlight;
    sprite::User* m_user;
    sprite::RotateCardSprite* m_cardPrototype;
    util::Vector m_heldCards;
    util::Hashtable m_table;
    util::Random m_random;
    bool m_cheatKeyArmed;
    int m_configuredReshuffles;
    int m_dealCountdown;
    int m_dealInterval;
    int m_nCardIndexCurrentlyDealing;
    int m_dealCursor;
    int m_dealOrder[DealOrderSize][2];
    int m_layoutValueA;
    int m_deckTurnLimit;
    int m_dealSourceX;
    int m_dealSourceY;
    int m_drawCount;
    unsigned m_pressTime;
    int m_pressX;
    int m_pressY;
    int m_backDesign;
    int m_cardWidth;
    int m_cardHeight;
    int m_grabDx;
    int m_grabDy;
    int m_gatherX;
    int m_gatherY;
    lang::Timer m_gameTimer;
    double m_accumulatedSeconds;
    bool m_clockRestartPending;
    // Beyond the fields every game shares by the book: the pile places, the deck seed, where
    // held cards came from and the last press's click count.
    struct PileRect {
        bool bound;
        int left;
        int top;
        int width;
        int height;
    };
    PileRect m_pileRects[MaxPiles];
    int m_pileOriginDx;
    int m_pileOriginDy;
    int m_deckSeed;
    // Where the held cards came from: the pile and the index of the bottom one.
    int m_originPile;
    int m_originIndex;
    // The click count of the last press: two is a double click.
    int m_pressCount;
    // The deal stepped in this frame's tick already.
    bool m_dealStepped;

private:
    // Card sprite i parked hidden at the gather position.
    void parkCardSprite(sprite::RotateCardSprite* card);
    // The end of the deal: the stock, the notifications, state 11, the moves.
    void finishDeal();
    // Single held card: leans toward the pointer's motion.
    void tiltHeldCard(sprite::RotateCardSprite* card, int newX);
    // One frame of righting a held card.
    void rightHeldCards();
    bool handleSpaceKey();
    void releaseCardSprites();
};
