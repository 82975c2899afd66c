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
// CardGameDeal.cpp (the deal stepper), CardGameClock.cpp (the game clock) and CardGameRecord.cpp
// (the common block of the saved game).
#pragma once

#include "game/shell/SavedGameRecord.h"
#include "lang/String.h"
#include "lang/TArray.h"
#include "lang/Timer.h"
#include "sprite/DialogSprite.h"
#include "util/Hashtable.h"
#include "util/Random.h"
#include "util/Vector.h"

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
    // A release this soon and this near its press is a click: under 251 ms and 19 pixels.
    static constexpr unsigned ClickMilliseconds = 251;
    static constexpr int ClickPixels = 19;
    // A single held card leans at most this far and rights itself this much a frame (degrees).
    static constexpr double MaxTilt = 6.0;
    static constexpr double TiltPerFrame = 1.75;
    // Layout numbers every game reads: decks, reshuffles, deck-turn limit, draw count, deal
    // source x and y, gather x and y.
    static constexpr int LayoutNumberCount = 8;

    // The image sets of the card sprites.
    static constexpr int SmallCardImages = 16;
    static constexpr int NormalCardImages = 17;

    CardGame();
    ~CardGame() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "CardGame"; }

    // ---- Dialog slots ----
    // Per-frame work while shown, under the game's monitor: the outcome, the clock, righting a
    // held card, then the dialog's tick. Each game runs its deal stepper before it.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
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
    // Reads one stored position back into state; the base keeps no saved game (false).
    virtual bool loadGame(SolitaireState* state, bool current);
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
    virtual void endCardMove() = 0;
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
    // Moves a card sprite from where it stands to the place of its pile and index.
    virtual void placeCardSprite(sprite::RotateCardSprite* card, bool animate) = 0;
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
    // value), turning over where the face changed, with or without animation; the cards that
    // changed place are raised over the rest.
    void followPosition(const std::vector<int>& before, bool animate);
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
    // One frame of the deal (canvas state 8).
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
