// FennimoorCanvas: the named events of the challenge menu and the rule books: into the challenge
// menu from the main menu and back, a challenge chosen, a book opened from the pop-up menu and
// closed; and the beat-the-clock time limit the menu keeps.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChallengeDialog.h"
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

template <class T> T* asClass(sprite::DialogSprite* dialog, const char* className) {
    return dialog != nullptr && dialog->isInstanceOf(className) ? static_cast<T*>(dialog) : nullptr;
}

} // namespace

int FennimoorCanvas::getBeatClockTime() {
    int seconds = -1;
    if (auto* challenges = asClass<ChallengeDialog>(m_challengeMenu, "ChallengeDialog"))
        challenges->getBeatClockTime(seconds, currentId);
    return seconds;
}

void FennimoorCanvas::startConsoleClock() {
    int seconds = getBeatClockTime();
    if (seconds != -1 && seconds < 1000) {
        if (SolitaireState* running = getGameState())
            running->setClock(seconds);
        if (m_consoleTimerNumber)
            m_consoleTimerNumber->setValue(seconds);
    }
    showConsoleClock();
}

bool FennimoorCanvas::onChallengeMenuEvent(const lang::String& name) {
    ChallengeDialog* challenges = asClass<ChallengeDialog>(m_challengeMenu, "ChallengeDialog");
    MainMenuDialog* mainMenu = asClass<MainMenuDialog>(m_mainMenu, "MainMenuDialog");
    const bool menuUp = isShown(m_mainMenu) || isShown(m_challengePopUpMenu) ||
                        isShown(m_challengeMenu) || isShown(m_popUpMenu);
    if (name.equals("btn_onchal_backtomainmenu") && isShown(m_challengeMenu)) {
        playSoundAt(SoundClick);
        MarqueeLightsDialog* lights = mainMenu ? mainMenu->getMarquee() : nullptr;
        if (lights)
            lights->setMenuBackground();
        setCardLayoutPreviewVisible(false);
        hideMenuStatistics();
        playSoundAt(SoundClick);
        if (mainMenu) {
            mainMenu->setUserStores(getSettings(), profileStore);
            mainMenu->setButtonsEnabled(true);
        }
        raiseToTop(m_mainMenu);
        raiseToTop(m_challengeMenu);
        challengeMode = 0;
        if (lights)
            lights->setMenuBackground();
        startTransition(TRANSITION_CHALLENGES_TO_MAIN);
        return true;
    }
    if (name.equals("btn_onmainmenu_challenges") && menuUp) {
        playSoundAt(SoundClick);
        MarqueeLightsDialog* mainLights = mainMenu ? mainMenu->getMarquee() : nullptr;
        if (mainLights && !mainLights->isStopped())
            return true;
        stopSoundAt(MusicAfterLoading);
        stopSoundAt(MusicOnReturn);
        challengeMode = 1;
        if (challenges && challenges->getMarqueeLights())
            challenges->getMarqueeLights()->setMenuBackground();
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
        hide(m_console);
        raiseToTop(m_dim);
        raiseToTop(m_resumeGame);
        if (m_resumeGame != nullptr) {
            sprite::SpriteBase* text = m_resumeGame->getSprite("fontwhichchallengegameissaved");
            if (text != nullptr && text->isInstanceOf("NewFontSprite")) {
                static_cast<sprite::NewFontSprite*>(text)->setText(getChallengeTitle(saved));
                show(text);
            }
        }
        show(m_dim);
        show(m_resumeGame);
        return true;
    }
    if ((name.startsWith("bStartGame") || name.startsWith("Challenge_")) && menuUp) {
        playSoundAt(SoundClick);
        startPendingGame = true;
        pendingGameName = name;
        return true;
    }
    if (name.equals("binstructionspopup") && menuUp) {
        playSoundAt(SoundClick);
        if (isShown(m_instructions) || isShown(m_challengeInstructions))
            return true;
        for (sprite::DialogSprite* book : {m_instructions, m_challengeInstructions}) {
            if (book) {
                centreDialog(book);
                book->setDraggable(false);
            }
        }
        raiseToTop(m_dim);
        show(m_dim);
        if (currentGame)
            currentGame->setAllCardBacksShown(true);
        const bool plain = currentId < 10;
        sprite::DialogSprite* book = plain ? m_instructions : m_challengeInstructions;
        if (auto* pages = asClass<InstructionsDialog>(book, "InstructionsDialog")) {
            pages->setPageCount(plain ? 2 : 3);
            pages->setGame(currentId);
            pages->showCloseButton(true);
        }
        raiseToTop(book);
        show(book);
        return true;
    }
    if (name.equals("bcloseinstructions") &&
        (isShown(m_instructions) || isShown(m_challengeInstructions))) {
        playSoundAt(SoundClick);
        hideDimIfNoDialog();
        playSoundAt(SoundClick);
        hide(m_instructions);
        hide(m_challengeInstructions);
        if (currentGame)
            currentGame->setAllCardBacksShown(false);
        return true;
    }
    return false;
}
