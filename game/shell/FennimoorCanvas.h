// FennimoorCanvas, the one stage of the program: it owns the running card game, every dialog and
// the profile store, and runs the game flow as a small machine of screen states. Everything else
// reaches it through getCanvas. Binding, states, transitions and the ladder's questions each have
// a source file of their own (FennimoorCanvas<Topic>.cpp).
#pragma once

#include "game/shell/GameContext.h"
#include "game/shell/WebLink.h"
#include "lang/String.h"
#include "sprite/GameCanvas3.h"
#include "util/Random.h"

namespace sprite {
class AnimateSprite;
class DialogSprite;
class NewFontSprite;
class NumberSprite;
class SpriteBase;
class User;
} // namespace sprite

namespace window {
class ImageBase;
}

class CardGame;
class DealerSprite;
class GlobalHighScores;
class SolitaireState;

// Also the context through which positions and decks read the running table: a canvas installs
// itself when it is made and takes itself out when it goes.
class FennimoorCanvas : public sprite::GameCanvas3, public GameContext {
public:
    // Screen states.
    static constexpr int STATE_LOST = 0;
    static constexpr int STATE_WON = 2;
    static constexpr int STATE_LOADING = 3;
    static constexpr int STATE_INSTRUCTIONS = 4;
    static constexpr int STATE_CHALLENGE_MENU = 5;
    static constexpr int STATE_PAUSED = 6;
    static constexpr int STATE_MAIN_MENU = 7;
    static constexpr int STATE_DEALING = 8;
    static constexpr int STATE_REDEAL = 9;
    static constexpr int STATE_GATHERING = 10;
    static constexpr int STATE_PLAYING = 11;
    static constexpr int STATE_CARDS_MOVING = 12;

    // Transition kinds: which screens startTransition swaps at its midpoint.
    static constexpr int TRANSITION_MAIN_TO_CHALLENGES = 0;
    static constexpr int TRANSITION_CHALLENGES_TO_MAIN = 1;
    static constexpr int TRANSITION_WINNER_TO_MAIN = 2;
    static constexpr int TRANSITION_LOSS_TO_MAIN = 3;
    static constexpr int TRANSITION_WINNER_TO_CHALLENGES = 4;
    static constexpr int TRANSITION_LOSS_TO_CHALLENGES = 5;
    static constexpr int TRANSITION_NONE_OUT = 6;
    static constexpr int TRANSITION_NONE_IN = 7;
    static constexpr int TRANSITION_RESUME_TO_CHALLENGES = 8;
    static constexpr int TRANSITION_RESUME_CHALLENGE_GAME = 9;

    // The console clock shows three digits: a time limit from this many seconds on is not set.
    static constexpr int MaxClockSeconds = 1000;

    static constexpr int FIREWORK_COUNT = 7;
    static constexpr int PARTICLE_IMAGE_COUNT = 4;

    // Clears the image layer's loadingForced flag: from now on pictures of a description get
    // their pixels on first use.
    FennimoorCanvas();
    // Takes itself out as the game context; releases the running game, the bound sprites, the
    // particle images and the profile store, then the stage.
    ~FennimoorCanvas() override;
    FennimoorCanvas(const FennimoorCanvas&) = delete;
    FennimoorCanvas& operator=(const FennimoorCanvas&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "FennimoorCanvas"; }

    // ---- Stage hooks ----
    // The stage's init, then a new profile store; an empty path becomes the text of "GAMENAME"
    // followed by ".dat".
    void init(const lang::String& stageName, lang::Object* stageOwner, const lang::String& path,
              int extra) override;
    // Loader thread: the effects volume from "VOLUMEFX", state 3; always goes on.
    bool beforeLoad() override;
    // Binds the dialogs and sprites by name, then the stage's loaded, then state 7.
    void loaded(sprite::DataLoader* loader) override;
    // The window was deactivated or minimised: the next frame step pauses a table state.
    void minimized() override;
    // Enters the pause when one was asked for during a table state, then the stage's step.
    void stepFrame() override;
    // A hidden window skips whole steps; a pause or game start waiting for the next step, or a
    // game clock out of step with the table, keeps the stage awake.
    bool isStepSuspended() override;
    bool isQuiet() override;
    // While the web link's opener is watched, a step looks at it about once a second.
    int stepsBeforeNextLook() override;
    // The running game's clock should run: a table showing a game in play, no dim over it.
    bool isGameClockLive();
    // The window is active again: leaves the pause for the state it interrupted.
    virtual void resumeFromDeactivation();
    // The program's central dispatcher (FennimoorCanvasEvents.cpp), under the canvas's monitor:
    // the groups below in their order, each tested even after an earlier one acted, then the
    // final chain, whose last resort is the stage's own handler.
    void onNamedEvent(lang::Object* source, lang::String* eventName) override;
    // The menu steps: the pop-up's main-menu button on the rule book, the delayed main menu, the
    // win box's way back; a finished sparkle's listener let go (FennimoorCanvasEvents.cpp).
    bool onMenuFlowEvent(lang::Object* source, const lang::String& name);
    // The high-score ticker's loop of fades and scrolls (FennimoorCanvasTicker.cpp).
    bool onTickerEvent(const lang::String& name);
    // "Sound: ..." cues to the sound table, and the clock stopped by the pop-up's menu button in
    // a beat-the-clock challenge (FennimoorCanvasCues.cpp).
    bool onSoundCue(const lang::String& name);
    // The dealer's entrance, dealing, hands and exit (FennimoorCanvasCues.cpp).
    bool onDealerEvent(const lang::String& name);
    // "Won_" and "Lost_" steps and the consent prompt (FennimoorCanvasWinSequence.cpp).
    bool onWinLossEvent(const lang::String& name);
    // A rocket arrived: its explosion at the rocket's tip (FennimoorCanvasFireworks.cpp).
    bool onFireworkEvent(lang::Object* source, const lang::String& name);
    // The twelve button groups in their order, each under its dialog's visibility
    // (FennimoorCanvasButtons.cpp).
    bool onButtonEvent(const lang::String& name);
    // The last names (menu, pause, deal, profiles, a closed box); anything else goes to the
    // stage's own handler (FennimoorCanvasEvents.cpp).
    void onFinalEvent(lang::Object* source, lang::String* eventName);
    // ---- Named events: the final chain's rows (FennimoorCanvasEvents.cpp) ----
    // The console's reshuffle: one fewer left, the game deals its tableau again; never while
    // the cards fly in a deal or a redeal.
    void shuffleCardsInPlayArea();
    // The deal is over: play, the give-up button ready, the counters refreshed. Ignored while
    // a newer deal, redeal or gathering runs.
    void finishDealing();
    // The profile chooser over "Dim", naming the current profile.
    void showProfileChooser();
    // The chooser's selected profile becomes the current one: remembered in the settings, its
    // store opened, welcomed on the main menu.
    void takeChosenProfile(const lang::String& name);
    // The chooser deleted a profile: when it was the current one, no player is current.
    void forgetDeletedProfile(const lang::String& deleted);
    // Set while a deal runs; "Finished dealing cards" clears it.
    bool isDealing() const { return m_dealing; }
    void setDealing(bool on) { m_dealing = on; }
    // ---- The button groups, in the order onButtonEvent tries them; each answers whether it
    // acted, and acts only while its dialog is up ----
    // 1. The win box's way on to the next deal (FennimoorCanvasButtons.cpp).
    bool onWinnerContinueEvent(const lang::String& name);
    // 2. The consent prompt for the score server: its OK and its check box.
    bool onGlobalScoresPromptEvent(const lang::String& name);
    // 3. The challenge pop-up's "new challenge": asks first while a game is under way.
    bool onNewChallengeRequest(const lang::String& name);
    // 4. The answers of the start-new-challenge box.
    bool onStartNewChallengeEvent(const lang::String& name);
    // 5. The answers of the resume box: the stored challenge, or a new one.
    bool onResumeGameEvent(const lang::String& name);
    // 6. The buttons of the game-over, give-up, resume and win boxes
    // (FennimoorCanvasEndButtons.cpp).
    bool onEndOfGameEvent(const lang::String& name);
    // 7. The console's give-up button.
    bool onGiveUpEvent(const lang::String& name);
    // 8. The challenge menu's way back to the main menu (FennimoorCanvasChallengeEvents.cpp).
    bool onChallengeMenuBackEvent(const lang::String& name);
    // 9. The buttons of the menus: the web link and the exit (FennimoorCanvasButtons.cpp), the
    // options box (FennimoorCanvasTableDialogEvents.cpp), the rule books, the challenge menu and
    // a game chosen (FennimoorCanvasChallengeEvents.cpp).
    bool onMenuButtonEvent(const lang::String& name);
    bool onMenuOptionsEvent(const lang::String& name);
    bool onMenuChallengeEvent(const lang::String& name);
    // 10. The console's menu button, its undo, and a deal's roll-up of the pop-up menu
    // (FennimoorCanvasTableDialogEvents.cpp).
    bool onConsoleEvent(const lang::String& name);
    // 11. The options box closed (FennimoorCanvasTableDialogEvents.cpp).
    bool onOptionsCloseEvent(const lang::String& name);
    // 12. A rule book closed (FennimoorCanvasChallengeEvents.cpp).
    bool onInstructionsCloseEvent(const lang::String& name);
    // A click during the win or game-over box asks the sequences to skip to their end; a press
    // on the table (not on a pop-up menu) brings the console's layers back on top.
    bool mousePressed(window::Event* e, lang::Object** source, lang::String* outName) override;

    // ---- Screen states ----
    // The state switch with each state's entry actions, under the canvas's monitor.
    virtual void setState(int newState);
    int getState() const { return state; }
    int getPreviousState() const { return previousState; }
    static bool isTableState(int s) { return s >= STATE_DEALING && s <= STATE_CARDS_MOVING; }
    bool isPauseRequested() const { return pauseRequested; }
    // The console's undo button: hidden in a no-undo challenge, else enabled only while a live
    // table state shows a game with a move to take back that is not lost.
    void updateUndoButton();

    // ---- Table operations ----
    // Hides the plain pop-up menu, both instruction books, options, main menu, console and
    // challenge menu, then "Dim" unless a box still needs it, then the running game.
    void hideAllDialogs();
    // "Dim" goes when options, winner, give-up box and profile chooser are all hidden.
    void hideDimIfNoDialog();
    // Challenge menu and instruction books hidden; console (deal button hidden) and the plain
    // pop-up menu shown; the current game's board under it; the dealer at its rest; "Dim" hidden
    // unless a box needs it.
    void showPlayTable();
    // Pop-up menus and the console's title parts on top of the drawing order.
    void raiseConsoleLayers();
    // The sprite moves to the top of the drawing order under its own name (null: nothing).
    void raiseToTop(sprite::SpriteBase* sprite);
    // The profile's card back ("Kartenruckseite", 1 when unset), written back; -1 when the
    // profile chose none.
    int usesCardBackSetting();
    // "savingsign" on top, fading out over 20 frames.
    void showSavingSign();

    // ---- Console clock of beat-the-clock challenges ----
    void showConsoleClock();
    // A beat-the-clock challenge's time limit from the challenge menu set on the running game's
    // clock and shown; then the clock is shown (FennimoorCanvasChallengeEvents.cpp).
    // The seconds a beat-the-clock challenge gives (the challenge menu's data), or -1.
    int getBeatClockTime();
    void startConsoleClock();
    // Shows the seconds left; below 10 in red with the warning sound looping, which stops at 0.
    void setConsoleClock(int seconds);

    // ---- Screen transitions ----
    // Starts the masked transition of kind (TRANSITION_*); its midpoint swaps the screens.
    void startTransition(int kind);
    // After layer 0 is captured: takes the pending kind and swaps its screens.
    void transitionHook(int layer) override;
    int getPendingTransition() const { return pendingTransition; }

    // ---- Sound table (indices outside the table do nothing) ----
    void playSoundAt(int index);
    void loopSoundAt(int index);
    void playDealCardSound();
    void playShuffleSound();

    // ---- Outcome flags ----
    // true also clears the undo list and the saved game of the current id, and stages the win:
    // "Dim" under "winnerdlg", then "Dim", the rockets, the explosions and "winnerdlg" raised in
    // that order.
    void setGameWon(bool won) override;
    bool isGameWon() const override;
    void setGameLost(bool lost) override;
    bool isGameLost() const override;
    // Clears the flags and the bookings; the game in progress too, except inside an unfinished
    // run of a several-in-a-row challenge.
    void resetGameOutcome();
    bool isGameInProgress() const override { return gameInProgress; }
    void setGameInProgress(bool on) { gameInProgress = on; }
    bool isWinBooked() const { return winBooked; }
    bool isLossBooked() const { return lossBooked; }
    void setWinBooked(bool on) { winBooked = on; }
    void setLossBooked(bool on) { lossBooked = on; }

    // ---- The challenge ladder (answers of ChallengeLadder) ----
    static int baseGameOf(int id);
    static bool getChallengeTexts(int id, lang::String& gameName, lang::String& ruleName);
    static lang::String getChallengeTitle(int id);
    static lang::String makeChallengeName(int id);
    static bool isNoUndoChallenge(int id);
    static bool showsUndoButton(int id);
    static bool isBeatTheClockChallenge(int id);
    static bool isInARowChallenge(int id);
    static bool isThreeInARowChallenge(int id);
    static bool isSevenInARowChallenge(int id);
    static bool isFaceDownChallenge(int id);
    static bool isLimitedShufflesChallenge(int id);
    static bool isNoWrappingChallenge(int id);
    static bool isDoubleDeckerChallenge(int id);
    static bool isAcesNotRemovedChallenge(int id);
    static bool isUpsideDownChallenge(int id);
    static bool isReverseOrderChallenge(int id);
    static bool isLimitedReservePilesChallenge(int id);
    bool usesSmallCards() const;
    // The challenge menu names the challenge under the pointer; the next start reads it.
    void setChallengeRuleName(const lang::String& challengeName) {
        m_challengeName = challengeName;
    }
    const lang::String& getChallengeRuleName() const { return m_challengeName; }
    // Turns the stored challenge name into the current id, layout and title.
    bool setUpChallenge(int selector, lang::String& layoutName, lang::String& title,
                        lang::String& gameName, lang::String& ruleName);

    // ---- What the dialogs and the card games read and set ----
    int getCurrentId() const override { return currentId; }
    void setCurrentId(int id) { currentId = id; }
    int getChallengeMode() const { return challengeMode; }
    void setChallengeMode(int mode) { challengeMode = mode; }
    bool isSkipAnimation() const { return skipAnimation; }
    void setSkipAnimation(bool on) { skipAnimation = on; }
    bool isStartPending() const { return startPendingGame; }
    void setStartPending(bool on) { startPendingGame = on; }
    bool isChallengeStartRequested() const { return m_challengeStartRequested; }
    void setChallengeStartRequested(bool on) { m_challengeStartRequested = on; }
    bool isResumeRequested() const { return resumeRequested; }
    void setResumeRequested(bool on) { resumeRequested = on; }
    const lang::String& getPendingGameName() const { return pendingGameName; }
    void setPendingGameName(const lang::String& gameName) { pendingGameName = gameName; }
    int getRemainingReshuffles() const override { return remainingReshuffles; }
    void setRemainingReshuffles(int n) { remainingReshuffles = n; }
    int getConfiguredReshuffles() const override { return configuredReshuffles; }
    void setConfiguredReshuffles(int n) { configuredReshuffles = n; }
    void refreshReshuffles() override;
    const lang::String& getProfileName() const { return profileName; }
    void setProfileName(const lang::String& name) { profileName = name; }
    // "Player" in any case, or nothing: no profile chosen.
    bool hasProfile() const;
    // gameKey := the text of the game's "IDS_<GAME>_GAMENAME"; "" for -1.
    void setGameName(int game);
    const lang::String& getGameKey() const { return gameKey; }
    // ---- Statistics of the current id (FennimoorCanvasStatistics.cpp) ----
    // The profile value name of a counter: kind 0 "_Won", 1 "_LWS", 2 "_CWS", 3 "_Lost" after
    // the game key (ids 0 to 9) or "Challenge" + id; empty for id -1 and any other kind.
    lang::String statisticsValueName(int kind) const;
    void getWinLossStats(int& played, int& percent, int& won, int& lost) const;
    void getWinStreaks(int& current, int& longest) const;
    // ---- Booking results and the main menu's statistics (FennimoorCanvasResults.cpp) ----
    // Books a finished game (0 won, 1 lost) into the counters of the current id, only once a
    // move was made; a win also clears the game's saved records, and any result in challenge
    // mode both challenge records.
    void recordResult(int outcome);
    // Both saved records of a game (ids 0 to 9) or of the challenge ladder (10 and up) become
    // one zero byte: nothing to resume.
    void clearSavedGame(int id);
    // Won, lost, percent and longest streak of the current id, the ticker lines started and, for
    // a base game, its difficulty shown.
    void showMenuStatistics();
    // The numbers, difficulty and ticker lines hidden, the ticker's loop stopped.
    void hideMenuStatistics();
    // ---- Global high scores: submission and the ticker (FennimoorCanvasTicker.cpp) ----
    // After a booked result, while a move was made and the profile allows sharing
    // ("VOROREREDE"): from 10 games on the win percentage, then the current streak, each to its
    // board of the current id.
    void submitGlobalScores();
    // The styled ticker line of the current id's streak board, and of its percentage board.
    void getWinStreakTicker(lang::String& text);
    void getWinPercentTicker(lang::String& text);
    GlobalHighScores* getHighScores() const { return highScores; }
    // Another client in place of the one made with the canvas (a reference is taken).
    void setHighScores(GlobalHighScores* client);
    // The console title's third part in a several-in-a-row challenge: " WINS k OF n".
    lang::String runTickerText() const;
    // That part rewritten after a result, the title kept centred; nothing outside such a run.
    void refreshRunTicker();
    // The program-wide settings store (the stage's owner) and the current profile's store.
    sprite::User* getSettings() const;
    sprite::User* getProfileStore() const { return profileStore; }
    // A saved game could not be read and a new deal starts: the player is told so, in the
    // notice's words, in a box once its rule page is up (frame steps); the record's place is on
    // the debug output already.
    void noteUnreadableSavedGame(const lang::String& notice);
    CardGame* getCurrentGame() const { return currentGame; }
    // The running game's position, null when no game runs.
    virtual SolitaireState* getGameState() const;
    util::Random& getRandom() { return random; }
    // Frame n of "ipreviewcardlayouts", shown on top.
    void showCardLayoutPreview(int frame);
    void setCardLayoutPreviewVisible(bool visible);

    // ---- Bound sprites (null when the descriptions lack them) ----
    sprite::DialogSprite* getChoosePlayerDialog() const { return m_choosePlayer; }
    sprite::DialogSprite* getConsoleDialog() const { return m_console; }
    sprite::DialogSprite* getMainMenuDialog() const { return m_mainMenu; }
    sprite::SpriteBase* getDimSprite() const { return m_dim; }
    sprite::DialogSprite* getOptionsDialog() const { return m_options; }
    sprite::DialogSprite* getInstructionsDialog() const { return m_instructions; }
    sprite::DialogSprite* getChallengeInstructionsDialog() const { return m_challengeInstructions; }
    sprite::DialogSprite* getChallengeDialog() const { return m_challengeMenu; }
    sprite::DialogSprite* getPopUpMenu() const { return m_popUpMenu; }
    sprite::DialogSprite* getChallengePopUpMenu() const { return m_challengePopUpMenu; }
    sprite::DialogSprite* getGiveUpDialog() const { return m_giveUp; }
    sprite::DialogSprite* getWinnerDialog() const { return m_winner; }
    sprite::DialogSprite* getGameOverDialog() const { return m_gameOver; }
    sprite::DialogSprite* getGlobalScoresDialog() const { return m_globalScores; }
    sprite::DialogSprite* getResumeGameDialog() const { return m_resumeGame; }
    sprite::DialogSprite* getStartNewChallengeDialog() const { return m_startNewChallenge; }
    // The sprite "dealerhands" (a DealerSprite once that class is in the description).
    sprite::SpriteBase* getDealer() const { return dealer; }
    // The same as the dealer's own class; null while the description makes it as another.
    DealerSprite* getDealerSprite() const;
    sprite::AnimateSprite* getBoardSprite() const { return m_board; }
    sprite::SpriteBase* getFireworkRocket(int i) const;
    sprite::SpriteBase* getFireworkExplosion(int i) const;
    window::ImageBase* getParticleImage(int i) const;
    int getDealerRestX() const { return dealerRestX; }
    int getDealerRestY() const { return dealerRestY; }
    int getDealerTableX() const { return dealerTableX; }
    int getDealerTableY() const { return dealerTableY; }
    int getLayoutNumberFive() const { return m_layoutNumberFive; }
    int getLayoutNumberSix() const { return m_layoutNumberSix; }
    sprite::SpriteBase* getAutoplaySign() const { return m_autoplaySign; }
    // Part 0, 1 or 2 of the console's title.
    sprite::NewFontSprite* getConsoleTitle(int part) const;
    sprite::SpriteBase* getConsoleTimerIcon() const { return m_consoleTimerIcon; }
    sprite::NumberSprite* getConsoleTimerNumber() const { return m_consoleTimerNumber; }
    sprite::NumberSprite* getNumberWon() const { return m_numberWon; }
    sprite::NumberSprite* getNumberLost() const { return m_numberLost; }
    sprite::NumberSprite* getNumberWinPercent() const { return m_numberWinPercent; }
    sprite::NumberSprite* getNumberStreak() const { return m_numberStreak; }
    sprite::NewFontSprite* getTickerLine1() const { return m_tickerLine1; }
    sprite::NewFontSprite* getTickerLine2() const { return m_tickerLine2; }
    sprite::AnimateSprite* getDifficultyLevels() const { return m_difficultyLevels; }
    sprite::AnimateSprite* getCardLayoutPreview() const { return m_cardLayoutPreview; }
    sprite::SpriteBase* getPauseSign() const { return m_pauseSign; }
    sprite::SpriteBase* getSavingSign() const { return m_savingSign; }

    // ---- The running card game (FennimoorCanvasGame.cpp) ----
    // The canvas's sprite named layoutName becomes the running game, referenced and given the
    // profile store; a game it replaces is hidden and let go. Null, and no running game, when
    // the descriptions made no card game under that name.
    CardGame* setRunningGame(const lang::String& layoutName);
    // The state switch's work on the running game: card backs while paused, a refused pause
    // hurrying the deal, the cheat key cleared on a loss, the win sparkle, the dealer called
    // back on play. Called as the state changes from from to entered (requested was asked).
    void onGameStateChange(int from, int requested, int entered);
    // The press's work on the running game: the changed flag cleared; during the deal a press
    // off the pop-up menus' buttons hurries it, and true says the press is consumed.
    bool onGamePress(window::Event* e);
    // A press on a pop-up menu's buttons stops autoplay.
    void stopGameAutoplay();
    // The frame step's game clock: running only while the game is live on the table.
    void updateGameClock();
    // The running game and the console's give-up button shown, the normal cursor.
    void showGameTable();
    // Menus and boxes away, state s, the stage started and the running game dealt afresh.
    void enterGame(int s);
    // The shuffle, the dealer called in, the reshuffles reset.
    void beginDeal();
    // The dealer back to its rest over 10 frames, at once, or in over the table.
    void returnDealer();
    void placeDealer();
    // From its rest onto the table over 6 frames, its hands dealing the back design (one it has
    // no hands for deals as design 0), raised, scaled down for the small-card games, shown.
    void bringDealer(int backDesign);
    // A game with nothing to resume: its instructions over the console, ready to deal.
    bool startGameWithInstructions();
    // ---- The game start by name (FennimoorCanvasGameStart.cpp) ----
    // A start request is due once no transition runs and, unless a stored challenge resumes,
    // the lights of the menu on show have gone dark.
    bool isGameStartDue();
    // The requested game put on the table: resumed or dealt anew; a game the descriptions made
    // no card game for leaves the menu as it was.
    void startRequestedGame();
    // "Start game", the console's deal button: the game waiting behind its instructions deals.
    bool onGameStartEvent(const lang::String& name);
    // The console's title: the game's name alone, or in challenge mode game and rule name with
    // the run count and the clock; answers the width of what is shown.
    int showConsoleTitle(const lang::String& gameName, const lang::String& ruleName);
    void hideConsoleTitle();
    // The title's regular and compact faces, taken at binding.
    void bindConsoleTitleFaces();
    void releaseConsoleTitleFaces();
    // Sets the title parts in look number look; false when that look's face is missing.
    bool useTitleLook(int look);
    // Places the title's parts (and the clock) in the current look; answers the title's width.
    int layOutConsoleTitle(const lang::String& gameName, const lang::String& ruleName);
    // Everything of the title that shows lies inside the frame a title of width pixels gets
    // (its right end kept at or left of rightLimit), air pixels clear of the frame's ends, and
    // the frame between the console's buttons.
    bool consoleTitleFits(int width, int rightLimit, int air);
    // Where the title's room ends on the right: short of the reshuffle button in a game with
    // reshuffles, else of the menu button.
    int consoleTitleRoomRight() const;
    // A title whose frame gave up pieces on the right to stay left of rightLimit is centred in
    // what the frame became.
    void centreConsoleTitleInFrame(int width, int rightLimit);
    // The console's title frame for a title of width pixels, kept within the title's room.
    void fitConsoleTitleFrame(int width);
    // What the clock adds to the title's width: the icon and the room kept after it.
    int consoleClockWidth() const;
    // Challenge 40 allows one pass through the stock.
    void applyDeckTurnLimit();
    bool hasRunningGame() const { return currentGame != nullptr; }
    // The game is decided: the pop-up menu rolls up, the clock warning and the reshuffle shimmer
    // stop, and the result is staged once (state 2 or 0).
    void onGameWon();
    void onGameLost();
    // A deal without the dealer's entrance.
    bool isSkipDealer() const { return m_skipDealer; }
    void setSkipDealer(bool on) { m_skipDealer = on; }

    // ---- Saved games on the canvas (FennimoorCanvasSaves.cpp) ----
    // A copy of "ChallengeModeSavedGame": the base of the challenge ladder's record names, and
    // the int naming the challenge those records belong to.
    static lang::String getChallengeSaveKey();
    // True while the running game is one that leaving for the menu would save: dealt, on the
    // table (or paused there) and not yet decided.
    bool isGameSavable() const;
    // Closing the window: the game in progress is stored as leaving for the menu stores it,
    // before the stage stops; then the stage's stop.
    void stop() override;

    // ---- What positions and decks read of the table ----
    bool isChallengeMode() const override { return challengeMode == 1; }
    bool isDebugMode() const override;
    // A card sprite of the running game still moves.
    bool areCardsMoving() const override;
    // A notification into the canvas's own handler.
    void notifyIn(int delay, const lang::String& notifyName, int flags) override;
    using sprite::GameCanvas3::notifyIn;

    using sprite::GameCanvas3::getSprite;

    // ---- The win and loss sequences, the fireworks, the board and the play keys ----
    // One step of the win presentation ("Won_..."), compared case-insensitively; every step
    // posts the next one, at once when the box or the piece it waits on is missing.
    void handleWonStep(const lang::String& name);
    // One step of the game-over presentation ("Lost_...").
    void handleLostStep(const lang::String& name);
    // A decided game cannot be given up: the console's give-up button goes grey and deaf while
    // the win or game-over box is up, until the next deal ends (FennimoorCanvasEndButtons.cpp).
    void disableGiveUpButton();
    // The medal is earned by every challenge win, in a several-in-a-row challenge only by the
    // win that completes a run; never in the plain games.
    bool isMedalWin() const;
    // Rocket n flies from the bottom edge to (targetX, targetY); frames gets its flight time
    // (1 when it cannot fly).
    void launchFirework(int n, int targetX, int targetY, int& frames);
    // A rocket out of sight puts out its flame, so that it is left out of the steps: every
    // launch lights the flame again from its first picture, and nothing of it carries over.
    static void putOutFlame(sprite::SpriteBase* rocket);
    // The consent box: may results go to the high-score service?
    void showGlobalScoresPrompt();
    // The board picture of the current id under the running game, just above "bkg_alacart";
    // false only hides it.
    void showBoard(bool show);
    // The board picture's archive name for an id ("" for one without a board).
    static const char* boardPictureName(int id);
    // In state 11 the debug keys W (win), G (lose) and S (5 seconds on the clock), then the
    // running game's own keys; in any other state the stage's handler.
    bool keyPressed(window::Event* e, lang::Object** source, lang::String* outName) override;

protected:
    // The named sprite when it is of className; otherwise one debug line and null. The result
    // carries a reference of the caller's.
    sprite::SpriteBase* bindSprite(const char* spriteName, const char* className);
    // The binding of loaded, in its order.
    void bindSprites(sprite::DataLoader* loader);
    // Opens profileStore on the profile named by "LASTPROFILE", unless none is chosen.
    void openLastProfile();
    // Shown at once when its fade step is 0, else faded in by that step.
    static void fadeIn(sprite::DialogSprite* dialog);
    // The "bmenu" button of a pop-up menu to state (unless selected when keepSelected is set).
    static void setMenuButtonState(sprite::DialogSprite* menu, int buttonState, bool keepSelected);
    static void hide(sprite::SpriteBase* sprite);
    static void show(sprite::SpriteBase* sprite);
    static bool isShown(const sprite::SpriteBase* sprite);
    // The pause (state 6) is allowed only while no box that takes the player's attention is up
    // and the running game, if shown, is in play (not dealing, redealing or gathering).
    bool pauseAllowed() const;
    // The state-7 entry: menus reset, music, the main menu faded in or shown, the chooser
    // when no profile is chosen.
    void enterMainMenu();
    void enterInstructions();
    // The screen swap of a transition kind at its midpoint.
    void swapScreens(int kind);
    // The box a lost game leaves up: the game-over box, else the give-up box.
    sprite::DialogSprite* lossBox() const;
    // The pause sign and "Dim" on top while paused; hidden again on leaving.
    void showPauseSigns(bool on);

    // Fields in the order the canvas declares them.
    bool startPendingGame;
    bool resumeRequested;
    bool gameInProgress;
    CardGame* currentGame;
    sprite::SpriteBase* dealer;
    int remainingReshuffles;
    int configuredReshuffles;
    int challengeMode;
    int currentId;
    int state;
    int previousState;
    bool pauseRequested;
    util::Random random;
    lang::String profileName;
    bool lossBooked;
    bool winBooked;
    sprite::User* profileStore;
    lang::String pendingGameName;
    int dealerRestX;
    int dealerRestY;
    int dealerTableX;
    int dealerTableY;
    int m_layoutNumberFive;
    int m_layoutNumberSix;

    sprite::DialogSprite* m_popUpMenu;
    sprite::DialogSprite* m_challengePopUpMenu;
    sprite::DialogSprite* m_console;
    sprite::DialogSprite* m_options;
    sprite::DialogSprite* m_globalScores;
    sprite::DialogSprite* m_startNewChallenge;
    sprite::DialogSprite* m_resumeGame;
    sprite::DialogSprite* m_instructions;
    sprite::DialogSprite* m_challengeInstructions;
    sprite::DialogSprite* m_choosePlayer;
    sprite::DialogSprite* m_challengeMenu;
    sprite::NewFontSprite* m_consoleTitle[3];
    // The title's faces (regular, compact), each with the top its lines are set at; the look of
    // the title as last laid out (FennimoorCanvasConsoleTitle.cpp).
    struct TitleFace {
        window::ImageBase* picture = nullptr;
        window::ImageBase* metrics = nullptr;
        int top = 0;
    };
    TitleFace m_titleFaces[2];
    int m_titleLook;
    sprite::SpriteBase* m_consoleTimerIcon;
    sprite::NumberSprite* m_consoleTimerNumber;
    sprite::SpriteBase* m_dim;
    sprite::DialogSprite* m_mainMenu;
    sprite::AnimateSprite* m_board;
    sprite::SpriteBase* m_autoplaySign;
    sprite::NumberSprite* m_numberWon;
    sprite::NumberSprite* m_numberLost;
    sprite::NumberSprite* m_numberWinPercent;
    sprite::NumberSprite* m_numberStreak;
    sprite::NewFontSprite* m_tickerLine1;
    sprite::NewFontSprite* m_tickerLine2;
    sprite::AnimateSprite* m_difficultyLevels;
    sprite::AnimateSprite* m_cardLayoutPreview;
    sprite::DialogSprite* m_winner;
    sprite::DialogSprite* m_gameOver;
    sprite::DialogSprite* m_giveUp;
    sprite::SpriteBase* m_pauseSign;
    sprite::SpriteBase* m_savingSign;

    lang::String gameKey;
    sprite::SpriteBase* fireworkRockets[FIREWORK_COUNT];
    sprite::SpriteBase* fireworkExplosions[FIREWORK_COUNT];
    window::ImageBase* particleImages[PARTICLE_IMAGE_COUNT];
    int pendingTransition;
    // The global high-score client, made with the canvas.
    GlobalHighScores* highScores;
    bool skipAnimation;
    bool gameWon;
    bool gameLost;
    bool m_challengeStartRequested;
    // The challenge name the next start turns into an id (never shown, never stored).
    lang::String m_challengeName;
    // The next deal goes without the dealer's entrance.
    bool m_skipDealer = false;

    // ---- Buttons ----
public:
    // The cards of a running game show their backs while a box lies over the table, their
    // faces again when it goes.
    void turnCards(bool backs);
    // "btn_samedeal" gathered the cards: the deal that follows replays the same deal.
    bool isSameDealGathering() const { return sameDealGathering; }
    void setSameDealGathering(bool on) { sameDealGathering = on; }

protected:
    // "Dim", then the box, raised to the top and shown.
    void showBoxOverDim(sprite::DialogSprite* box);
    // The start-new-challenge box over "Dim" with its question, the cards turned.
    void askStartNewChallenge();
    // The challenge menu for the challenge it has selected: progress, statistics and lights
    // afresh, raised and shown.
    void showChallengeMenuAfresh();
    // The pop-up menu of the mode being played.
    sprite::DialogSprite* currentPopUpMenu() const;
    // What a decided game ends on the table, won or lost: the menu's roll-down notice, the clock
    // warning, the reshuffle shimmer, and the pop-up menu rolled up.
    void clearTableForOutcome();
    // Held cards go back where they were picked up; false when none were held.
    bool dropHeldCardsBack();
    // The console's title laid out again for the running challenge, its frame fitted.
    void refitConsoleTitle();

    bool sameDealGathering = false;

    // Named events: a deal is under way.
    bool m_dealing = false;
    // The menus' web link, watched until its opener has answered (frame steps).
    WebLink m_webLink;
    // What the player is still to be told of an unreadable saved game; empty: nothing.
    lang::String m_unreadableSavedGame;
    // Tells it once the rule page has come up, the screens no longer changing: the box stands
    // over the page it explains.
    void tellUnreadableSavedGame();
};

// Won games in percent of all played, rounded (0 with none played).
int winPercent(int won, int lost);

// The one canvas, or null before the frame made it.
FennimoorCanvas* getCanvas();
// The frame stores its canvas here (a reference is held; null lets it go).
void setCanvas(FennimoorCanvas* canvas);
