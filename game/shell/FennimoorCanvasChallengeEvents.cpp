// FennimoorCanvas: the named events of the challenge menu and the rule books: into the challenge
// menu from the main menu and back, a game or challenge chosen, a book opened from a menu and
// closed; and the beat-the-clock time limit the menu keeps.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChallengeDialog.h"
#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/InstructionsDialog.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/shell/CardGame.h"
#include "game/shell/SolitaireState.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"

namespace {

const int SoundClick = 0;
const int SoundChallengeMenuEntered = 22;
const int SoundChallengeFanfare = 40;
const int MusicAfterLoading = 38;
const int MusicOnReturn = 39;

// A downcast tested at run time by class name. Null and a dialog of another class both give null,
// so callers need a single check.
template <class T> T* asClass(sprite::DialogSprite* dialog, const char* className) {
    return dialog != nullptr && dialog->isInstanceOf(className) ? static_cast<T*>(dialog) : nullptr;
}

} // namespace

// Asks the challenge menu for the current game's limit, which comes back through the reference.
// The -1 set beforehand stands for no limit and is returned when the menu is not a
// ChallengeDialog.
int FennimoorCanvas::getBeatClockTime() {
    int seconds = -1;
    if (auto* challenges = asClass<ChallengeDialog>(m_challengeMenu, "ChallengeDialog"))
        challenges->getBeatClockTime(seconds, currentId);
    return seconds;
}

void FennimoorCanvas::startConsoleClock() {
    int seconds = getBeatClockTime();
    // The running game and the console number get the same value, so they start in step. With -1,
    // or a limit of MaxClockSeconds or more, both keep what they had, and the clock is still
    // shown.
    if (seconds != -1 && seconds < MaxClockSeconds) {
        if (SolitaireState* running = getGameState())
            running->setClock(seconds);
        if (m_consoleTimerNumber)
            m_consoleTimerNumber->setValue(seconds);
    }
    showConsoleClock();
}

// Prepares the main menu while the challenge menu is still up, then leaves the change to the
// transition. A missing main menu dialog or missing lights only skip their own steps.
bool FennimoorCanvas::onChallengeMenuBackEvent(const lang::String& name) {
    if (!isShown(m_challengeMenu) || !name.equalsIgnoreCase("btn_onchal_backtomainmenu"))
        return false;
    MainMenuDialog* mainMenu = asClass<MainMenuDialog>(m_mainMenu, "MainMenuDialog");
    MarqueeLightsDialog* lights = mainMenu ? mainMenu->getMarquee() : nullptr;
    playSoundAt(SoundClick);
    if (lights)
        lights->setMenuBackground();
    if (ConsoleDialog* console = ConsoleDialog::cast(m_console))
        console->hideTitleFrame();
    setCardLayoutPreviewVisible(false);
    hideMenuStatistics();
    playSoundAt(SoundClick);
    if (mainMenu) {
        mainMenu->setUserStores(getSettings(), profileStore);
        mainMenu->setButtonsEnabled(true);
    }
    // The order matters: the challenge menu, raised last, still covers the main menu when the
    // transition begins.
    raiseToTop(m_mainMenu);
    raiseToTop(m_challengeMenu);
    // From here currentPopUpMenu gives the plain game's menu again.
    challengeMode = 0;
    if (lights)
        lights->setMenuBackground();
    startTransition(TRANSITION_CHALLENGES_TO_MAIN);
    return true;
}

// Called by the menu group only while a menu is up.
bool FennimoorCanvas::onMenuChallengeEvent(const lang::String& name) {
    ChallengeDialog* challenges = asClass<ChallengeDialog>(m_challengeMenu, "ChallengeDialog");
    MainMenuDialog* mainMenu = asClass<MainMenuDialog>(m_mainMenu, "MainMenuDialog");
    if (name.equalsIgnoreCase("btn_onmainmenu_challenges")) {
        playSoundAt(SoundClick);
        // The main menu's lights go dark first; their end posts this name again.
        MarqueeLightsDialog* mainLights = mainMenu ? mainMenu->getMarquee() : nullptr;
        // The first click ends here while the lights still run. When the name is posted again they
        // have stopped, and control goes on. Without lights a single pass is enough.
        if (mainLights && !mainLights->isStopped())
            return true;
        stopSoundAt(MusicAfterLoading);
        stopSoundAt(MusicOnReturn);
        // Set before the saved game is looked up, so the mode holds both for the way into the menu
        // and for the resume box.
        challengeMode = 1;
        if (challenges && challenges->getMarqueeLights())
            challenges->getMarqueeLights()->setMenuBackground();
        // -1 means that no challenge is saved, and a missing store counts the same. Other handlers
        // write -1 when a saved challenge is given up.
        const int saved =
            profileStore ? profileStore->getInt(lang::String("ChallengeModeSavedGame"), -1) : -1;
        if (saved == -1) {
            playSoundAt(SoundChallengeMenuEntered);
            playSoundAt(SoundChallengeFanfare);
            if (challenges) {
                challenges->animateGameLogos(false);
                challenges->updateChallengeStats();
            }
            startTransition(TRANSITION_MAIN_TO_CHALLENGES);
            return true;
        }
        // A saved challenge brings up the resume box instead of the challenge menu.
        // onResumeGameEvent takes the answer: it either starts the saved game or clears the value
        // and goes on to the challenges.
        hide(m_console);
        if (m_resumeGame != nullptr) {
            sprite::SpriteBase* text = m_resumeGame->getSprite("fontwhichchallengegameissaved");
            if (text != nullptr && text->isInstanceOf("NewFontSprite")) {
                static_cast<sprite::NewFontSprite*>(text)->setText(getChallengeTitle(saved));
                show(text);
            }
        }
        showBoxOverDim(m_resumeGame);
        return true;
    }
    // The button's name is itself the choice, so it is stored whole and the start is only
    // requested here. Unlike the other names, these prefixes are compared with case.
    if (name.startsWith("bStartGame") || name.startsWith("Challenge_")) {
        playSoundAt(SoundClick);
        startPendingGame = true;
        pendingGameName = name;
        return true;
    }
    if (name.equalsIgnoreCase("binstructionspopup")) {
        playSoundAt(SoundClick);
        // A second press while a book is open counts as handled but does not set the book up
        // again.
        if (isShown(m_instructions) || isShown(m_challengeInstructions))
            return true;
        // The books keep the place their descriptions give them, clear of the console bar.
        for (sprite::DialogSprite* book : {m_instructions, m_challengeInstructions})
            if (book)
                book->setDraggable(false);
        // The dim goes up before the book, which is raised after it and so stays readable on top.
        raiseToTop(m_dim);
        show(m_dim);
        turnCards(true);
        // Ids below 10 take the plain book with 2 pages, the rest the challenge book with 3: id 0
        // opens the first, id 11 the second.
        const bool plain = currentId < 10;
        sprite::DialogSprite* book = plain ? m_instructions : m_challengeInstructions;
        // A book of another class is still shown, only without the page count, game and close
        // button set here.
        if (auto* pages = asClass<InstructionsDialog>(book, "InstructionsDialog")) {
            pages->setPageCount(plain ? 2 : 3);
            pages->setGame(currentId);
            pages->showCloseButton(true);
        }
        raiseToTop(book);
        show(book);
        return true;
    }
    return false;
}

bool FennimoorCanvas::onInstructionsCloseEvent(const lang::String& name) {
    if (!isShown(m_instructions) && !isShown(m_challengeInstructions))
        return false;
    if (!name.equalsIgnoreCase("bcloseinstructions"))
        return false;
    playSoundAt(SoundClick);
    hideDimIfNoDialog();
    playSoundAt(SoundClick);
    // Both are hidden, so it need not be known which one was open.
    hide(m_instructions);
    hide(m_challengeInstructions);
    // Undoes the turnCards(true) from when the book was opened.
    turnCards(false);
    return true;
}
