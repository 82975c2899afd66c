// FennimoorCanvas: construction and teardown, the stage hooks around loading and activation, the
// canvas accessor and the sound-table helpers.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/GlobalHighScores.h"
#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/NoticeBox.h"
#include "lang/ObjectLock.h"
#include "lang/ProcessSettings.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "sound/AudioClip.h"
#include "sprite/AnimateSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/SpriteBase.h"
#include "sprite/StageGlobals.h"
#include "sprite/User.h"
#include "window/ImageBase.h"

#include <algorithm>
#include <cstdint>

namespace {

// Holds the one shared canvas and the canvas's own life: what it owns, its per-frame work and its
// guarded access to sounds and sprites. Requests arrive as flags or stored text, and stepFrame
// acts on them at the next step: first game start, pause and clock under the object lock, then
// notices to the player, then the base canvas's step. isQuiet looks for that same pending work
// without doing it, so the two have to change together. This pointer owns a reference, which
// setCanvas manages.
FennimoorCanvas* theCanvas = nullptr;

// Gives a borrowed pointer, or null for an index outside the table, a table without data or an
// empty entry. The cast is unchecked, so the table may hold nothing but audio clips.
window::AudioClip* clipAt(const lang::ObjectArray& table, int index) {
    if (index < 0 || index >= table.length || !table.data)
        return nullptr;
    return static_cast<window::AudioClip*>(table.data[index]);
}

} // namespace

FennimoorCanvas* getCanvas() {
    return theCanvas;
}

// The new canvas gains its reference before the old one loses its own, so setting the same canvas
// again cannot destroy it. The pointer is switched before the release, so teardown code that calls
// getCanvas already sees the new value.
void setCanvas(FennimoorCanvas* canvas) {
    if (canvas)
        canvas->addRef();
    FennimoorCanvas* old = theCanvas;
    theCanvas = canvas;
    lang::safeRelease(old);
}

// Sprite pointers start null because the destructor releases all of them, whether or not loading
// ever bound them. Only highScores is created here; profileStore waits for init. An id of -1 lies
// outside the challenge ladder, so no challenge rule applies yet.
FennimoorCanvas::FennimoorCanvas()
    : startPendingGame(false), resumeRequested(false), gameInProgress(false), currentGame(nullptr),
      dealer(nullptr), remainingReshuffles(-1), configuredReshuffles(-1), challengeMode(-1),
      currentId(-1), state(STATE_LOADING), previousState(STATE_LOADING), pauseRequested(false),
      profileName("0"), lossBooked(false), winBooked(false), profileStore(nullptr), dealerRestX(0),
      dealerRestY(0), dealerTableX(0), dealerTableY(0), m_layoutNumberFive(0), m_layoutNumberSix(0),
      m_popUpMenu(nullptr), m_challengePopUpMenu(nullptr), m_console(nullptr), m_options(nullptr),
      m_globalScores(nullptr), m_startNewChallenge(nullptr), m_resumeGame(nullptr),
      m_instructions(nullptr), m_challengeInstructions(nullptr), m_choosePlayer(nullptr),
      m_challengeMenu(nullptr), m_consoleTitle{nullptr, nullptr, nullptr}, m_titleLook(0),
      m_consoleTimerIcon(nullptr), m_consoleTimerNumber(nullptr), m_dim(nullptr),
      m_mainMenu(nullptr), m_board(nullptr), m_autoplaySign(nullptr), m_numberWon(nullptr),
      m_numberLost(nullptr), m_numberWinPercent(nullptr), m_numberStreak(nullptr),
      m_tickerLine1(nullptr), m_tickerLine2(nullptr), m_difficultyLevels(nullptr),
      m_cardLayoutPreview(nullptr), m_winner(nullptr), m_gameOver(nullptr), m_giveUp(nullptr),
      m_pauseSign(nullptr), m_savingSign(nullptr),
      gameKey("0"), fireworkRockets{}, fireworkExplosions{}, particleImages{},
      pendingTransition(-1), highScores(new GlobalHighScores()), skipAnimation(false), gameWon(false), gameLost(false),
      m_challengeStartRequested(false) {
    // Pictures named by the descriptions are only sized while loading and get their pixels when
    // first drawn, which keeps the loading short.
    window::ImageBase::loadingForced = 0;
    GameContext::install(this);
}

FennimoorCanvas::~FennimoorCanvas() {
    // Withdraws the context only if it is still this canvas; another one installed since then
    // stays in place.
    if (&GameContext::get() == static_cast<GameContext*>(this))
        GameContext::install(nullptr);
    lang::safeRelease(currentGame);
    releaseConsoleTitleFaces();
    for (window::ImageBase*& image : particleImages)
        lang::safeRelease(image);
    for (int i = 0; i < FIREWORK_COUNT; ++i) {
        lang::safeRelease(fireworkRockets[i]);
        lang::safeRelease(fireworkExplosions[i]);
    }
    // Each sprite member that holds a reference has to be listed here, or its reference leaks. The
    // array holds copies, so the loop does not clear the members themselves, and nothing later in
    // this body reads them.
    sprite::SpriteBase* bound[] = {dealer,
                                   m_popUpMenu,
                                   m_challengePopUpMenu,
                                   m_console,
                                   m_options,
                                   m_globalScores,
                                   m_startNewChallenge,
                                   m_resumeGame,
                                   m_instructions,
                                   m_challengeInstructions,
                                   m_choosePlayer,
                                   m_challengeMenu,
                                   m_consoleTitle[0],
                                   m_consoleTitle[1],
                                   m_consoleTitle[2],
                                   m_consoleTimerIcon,
                                   m_consoleTimerNumber,
                                   m_dim,
                                   m_mainMenu,
                                   m_board,
                                   m_autoplaySign,
                                   m_numberWon,
                                   m_numberLost,
                                   m_numberWinPercent,
                                   m_numberStreak,
                                   m_tickerLine1,
                                   m_tickerLine2,
                                   m_difficultyLevels,
                                   m_cardLayoutPreview,
                                   m_winner,
                                   m_gameOver,
                                   m_giveUp,
                                   m_pauseSign,
                                   m_savingSign};
    for (sprite::SpriteBase* sprite : bound)
        lang::safeRelease(sprite);
    lang::safeRelease(highScores);
    lang::safeRelease(profileStore);
}

bool FennimoorCanvas::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "FennimoorCanvas") == 0 || GameCanvas3::isInstanceOf(className);
}

void FennimoorCanvas::init(const lang::String& stageName, lang::Object* stageOwner,
                           const lang::String& path, int extra) {
    GameCanvas3::init(stageName, stageOwner, path, extra);
    // Lets go of the store from an earlier init, so that calling init again does not leak it.
    lang::safeRelease(profileStore);
    profileStore = new sprite::User();
    // Tested after the base init, so a path that is already set wins; only an empty one falls back
    // to the game's name text plus ".dat".
    if (descriptionPath.isEmpty())
        descriptionPath = loadText("GAMENAME") + ".dat";
}

// The settings are the owner itself when it is a User, not profileStore. The result is borrowed
// and may be null, so callers need a default, as beforeLoad has with volume 255.
sprite::User* FennimoorCanvas::getSettings() const {
    if (owner && owner->isInstanceOf("User"))
        return static_cast<sprite::User*>(owner);
    return nullptr;
}

bool FennimoorCanvas::beforeLoad() {
    sprite::User* settings = getSettings();
    int volume = settings ? settings->getInt(lang::String("VOLUMEFX"), 255) : 255;
    window::AudioClip::setEffectsVolume(volume);
    setState(STATE_LOADING);
    return true;
}

// Only leaves a request. stepFrame carries it out once a table state is up, and
// resumeFromDeactivation withdraws it.
void FennimoorCanvas::minimized() {
    pauseRequested = true;
}

void FennimoorCanvas::stepFrame() {
    // A hidden window skips the whole frame; a canvas with no window (headless) still steps.
    if (hwnd != nullptr && !isVisible())
        return;
    {
        // The lock ends with this block, before the message boxes below, so it is not held while a
        // box waits for the player's answer.
        ObjectLock guard(this);
        // The start comes before the pause test, so if it brings up a table state, a waiting pause
        // takes hold in the same step. The clock comes last and follows the state that both leave
        // behind.
        if (isGameStartDue())
            startRequestedGame();
        if (pauseRequested && isTableState(state))
            setState(STATE_PAUSED);
        updateGameClock();
    }
    lang::String failedAddress;
    if (m_webLink.takeFailure(&failedAddress))
        tellWebLinkFailed(hwnd, failedAddress);
    tellUnreadableSavedGame();
    GameCanvas3::stepFrame();
}

// Keeps one notice at a time: a later one replaces an earlier one still waiting, and an empty text
// means none.
void FennimoorCanvas::noteUnreadableSavedGame(const lang::String& notice) {
    m_unreadableSavedGame = notice;
}

void FennimoorCanvas::tellUnreadableSavedGame() {
    if (m_unreadableSavedGame.isEmpty())
        return;
    // A box up while the screens change (a resumed challenge comes through a transition) would
    // hold the change half-way until it is answered.
    if (transition != nullptr)
        return;
    // An instruction book still fading counts as a screen change too. Returning keeps the notice
    // stored, and isQuiet answers false meanwhile, so a later step tries again.
    if (state == STATE_INSTRUCTIONS) {
        for (sprite::DialogSprite* book : {m_instructions, m_challengeInstructions})
            if (book != nullptr && book->isVisible() && book->isFading())
                return;
    }
    lang::String text = m_unreadableSavedGame;
    // Cleared before the box opens: if the box's message loop steps the canvas again, the notice
    // is already gone and no second box appears. The local copy keeps the text alive for the box.
    m_unreadableSavedGame = lang::String();
    tellPlayer(hwnd, text.getBytes(), MB_ICONWARNING);
}

// Has to stay the same test as the one at the head of stepFrame, since the idle queries rely on it
// to know that a step would do nothing.
bool FennimoorCanvas::isStepSuspended() {
    return hwnd != nullptr && !isVisible();
}

bool FennimoorCanvas::isQuiet() {
    // A suspended step never reaches the canvas's own work, so pending requests do not count here.
    if (isStepSuspended())
        return GameCanvas3::isQuiet();
    {
        ObjectLock guard(this);
        if (isGameStartDue() || (pauseRequested && isTableState(state)) ||
            !m_unreadableSavedGame.isEmpty())
            return false;
        // Equal values mean a mismatch: live and stopped (true, true) needs a start, not live and
        // still running (false, false) needs a stop. Live and running (true, false) is settled.
        if (currentGame != nullptr && isGameClockLive() == currentGame->getGameTimer().isStopped())
            return false; // the next step starts or stops the clock
    }
    return GameCanvas3::isQuiet();
}

int FennimoorCanvas::stepsBeforeNextLook() {
    // The opener's failure is no hurry: a box a second late costs less than waking every step.
    if (isStepSuspended() || !m_webLink.isWatching())
        return INT32_MAX;
    // About one look a second. A frame period of 40 gives 25 - 1 = 24 steps in between; a period
    // of 1500 divides to 0, is raised to 1 and gives 0, so the next step looks.
    return std::max(1000 / sprite::framePeriod, 1) - 1;
}

void FennimoorCanvas::resumeFromDeactivation() {
    // Cleared even when the pause never took effect; left set, it would make the next stepFrame
    // pause the table again.
    pauseRequested = false;
    if (state == STATE_PAUSED)
        setState(previousState);
    requestFocus();
}

bool FennimoorCanvas::hasProfile() const {
    return !profileName.isEmpty() && !profileName.equalsIgnoreCase("Player");
}

// Takes a base game, 0 to 9, as an index into the name keys. Anything else empties the key,
// including a challenge id such as 12, which has to go through ChallengeLadder::baseGameOf first.
void FennimoorCanvas::setGameName(int game) {
    if (game < 0 || game >= ChallengeLadder::GAME_COUNT) {
        gameKey = "";
        return;
    }
    gameKey = loadText(ChallengeLadder::GAME_NAME_KEYS[game]);
}

// ---- Sound table --------------------------------------------------------------------------------

void FennimoorCanvas::playSoundAt(int index) {
    // A missing clip is passed over silently, so callers need not know whether the table is
    // loaded.
    if (window::AudioClip* clip = clipAt(sounds, index))
        playSound(clip);
}

void FennimoorCanvas::loopSoundAt(int index) {
    if (window::AudioClip* clip = clipAt(sounds, index))
        loopSound(clip);
}

void FennimoorCanvas::playDealCardSound() {
    // The sound helpers rely on fixed places in the table, 1 for dealing and 3 for shuffling, so
    // reordering the table changes what they play.
    playSoundAt(1);
}

void FennimoorCanvas::playShuffleSound() {
    playSoundAt(3);
}

// ---- Bound sprites ------------------------------------------------------------------------------

sprite::SpriteBase* FennimoorCanvas::getFireworkRocket(int i) const {
    // An index out of range gives null, the same answer as a rocket that was never bound, so
    // callers have one case to test.
    return i >= 0 && i < FIREWORK_COUNT ? fireworkRockets[i] : nullptr;
}

sprite::SpriteBase* FennimoorCanvas::getFireworkExplosion(int i) const {
    return i >= 0 && i < FIREWORK_COUNT ? fireworkExplosions[i] : nullptr;
}

window::ImageBase* FennimoorCanvas::getParticleImage(int i) const {
    return i >= 0 && i < PARTICLE_IMAGE_COUNT ? particleImages[i] : nullptr;
}

void FennimoorCanvas::showCardLayoutPreview(int frame) {
    if (!m_cardLayoutPreview)
        return;
    // The frame is set before the preview is shown, so the previous layout does not flash up.
    m_cardLayoutPreview->setFrame(frame);
    setCardLayoutPreviewVisible(true);
}

void FennimoorCanvas::setCardLayoutPreviewVisible(bool visible) {
    if (!m_cardLayoutPreview)
        return;
    // Raised only when shown, so that it lies over the other sprites; hiding leaves the order as
    // it is.
    if (visible)
        raiseToTop(m_cardLayoutPreview);
    m_cardLayoutPreview->setVisible(visible);
}

sprite::NewFontSprite* FennimoorCanvas::getConsoleTitle(int part) const {
    // The bound 3 is the size of m_consoleTitle and has to change with it.
    return part >= 0 && part < 3 ? m_consoleTitle[part] : nullptr;
}

// ---- Game context -------------------------------------------------------------------------------

bool FennimoorCanvas::isDebugMode() const {
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    return ::isDebugMode();
}

bool FennimoorCanvas::areCardsMoving() const {
    return currentGame != nullptr && currentGame->anyCardSpriteMoving();
}

// Short form that passes null for the last two arguments of the full overload.
void FennimoorCanvas::notifyIn(int delay, const lang::String& notifyName, int flags) {
    notifyIn(delay, notifyName, flags, nullptr, nullptr);
}
