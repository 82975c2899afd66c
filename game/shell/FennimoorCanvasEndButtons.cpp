// FennimoorCanvas: the buttons that end a game or a question about it: the game-over, give-up,
// resume and win boxes' ways on (a new deal, the same deal, the menus), and the console's give-up
// button that asks first.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChallengeDialog.h"
#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/SolitaireState.h"
#include "lang/loadText.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"

namespace {

const int SoundClick = 0;
const int SoundGather = 4;
const int SoundClockWarning = 25;
// The deal waits this long for the gathered cards to arrive.
const int DealDelay = 40;

// A missing title part or sprite counts as no width, so the sums below need no tests of their own.
int widthOf(sprite::SpriteBase* sprite) {
    return sprite != nullptr ? sprite->getWidth() : 0;
}

void setButtonState(sprite::ButtonSprite* button, int buttonState) {
    if (button != nullptr)
        button->setState(buttonState);
}

} // namespace

// Names count only while one of the four boxes is shown. A name that belongs to none of them
// returns false with nothing changed; true means it was dealt with, even if only by asking another
// question.
bool FennimoorCanvas::onEndOfGameEvent(const lang::String& name) {
    if (!isShown(m_gameOver) && !isShown(m_giveUp) && !isShown(m_resumeGame) && !isShown(m_winner))
        return false;
    if (name.equals("btn_cancelgiveup")) {
        // The click is posted, not played here: the name comes back through onNamedEvent, where
        // onSoundCue finds it in its table and plays entry 0.
        notifyIn(1, lang::String("Sound: click button"), 0, nullptr, nullptr);
        hide(m_giveUp);
        // Undoes the turnCards(true) with which onGiveUpEvent opened the box; in a paused game the
        // cards stay as they are.
        if (state != STATE_PAUSED)
            turnCards(false);
        hideDimIfNoDialog();
        return true;
    }
    if (name.equals("btn_cancel")) {
        playSoundAt(SoundClick);
        if (m_mainMenu != nullptr && m_mainMenu->isInstanceOf("MainMenuDialog"))
            static_cast<MainMenuDialog*>(m_mainMenu)->resetMenu();
        hide(m_dim);
        hide(m_resumeGame);
        return true;
    }
    const bool toMainMenu = name.equals("btn_menu_fromgameover");
    const bool fromWin = name.equals("btn_challengemenu_fromwin");
    if (toMainMenu || fromWin || name.equals("btn_challengemenu_fromgameover")) {
        playSoundAt(SoundClick);
        // A run of wins still short of its length goes on, unless the player gives it up.
        if (fromWin && isInARowChallenge(currentId)) {
            int streak = 0, longest = 0;
            getWinStreaks(streak, longest);
            // With a run length of 3, a streak of 2 leaves 2 and the question is asked, while 3 or
            // 6 leaves 0 and the way out goes on. The length must not be 0. Returning here leaves
            // the outcome and the saved game untouched.
            if (streak % ChallengeLadder::getRunLength(currentId) != 0) {
                askStartNewChallenge();
                return true;
            }
        }
        notifyIn(1, lang::String("Sound: click button"), 0, nullptr, nullptr);
        resetGameOutcome();
        playSoundAt(SoundGather);
        if (isBeatTheClockChallenge(currentId)) {
            hide(m_consoleTimerIcon);
            hide(m_consoleTimerNumber);
        }
        clearSavedGame(currentId);
        // The challenge is over and its records are cleared: there is nothing left to resume.
        if (challengeMode == 1 && profileStore != nullptr)
            profileStore->setInt(getChallengeSaveKey(), -1);
        // The title, the pop-up menus and the challenge figures below are touched only on the way
        // to the challenges.
        if (toMainMenu) {
            startTransition(TRANSITION_LOSS_TO_MAIN);
            return true;
        }
        hideConsoleTitle();
        hide(m_popUpMenu);
        hide(m_challengePopUpMenu);
        if (m_challengeMenu != nullptr && m_challengeMenu->isInstanceOf("ChallengeDialog")) {
            auto* challenges = static_cast<ChallengeDialog*>(m_challengeMenu);
            challenges->showChallengeProgress(challenges->getSelectedChallenge());
            challenges->updateChallengeStats();
        }
        startTransition(fromWin ? TRANSITION_WINNER_TO_CHALLENGES : TRANSITION_LOSS_TO_CHALLENGES);
        return true;
    }
    // From here on both deals share one path and differ in how the cards are gathered, whether the
    // saved game goes, and which name is posted at the end.
    const bool newDeal = name.equals("btn_newdeal");
    if (!newDeal && !name.equals("btn_samedeal"))
        return false;
    playSoundAt(SoundClick);
    if (isShown(m_resumeGame)) {
        hide(m_dim);
        hide(m_resumeGame);
        showPlayTable();
        hide(m_mainMenu);
        if (currentGame != nullptr)
            currentGame->setVisible(true);
    }
    // Giving up a game that was under way is a loss.
    if (isShown(m_giveUp) && gameInProgress)
        recordResult(1);
    if (SolitaireState* position = getGameState())
        position->clearUndoList();
    ConsoleDialog* console = ConsoleDialog::cast(m_console);
    if (console != nullptr) {
        // State 0 is the disabled one. The buttons stay so while the cards are gathered and dealt;
        // finishDealing then sets the give-up button back to normal and refreshes the others.
        setButtonState(console->getUndoButton(), 0);
        setButtonState(console->getGiveUpButton(), 0);
        setButtonState(console->getReshuffleButton(), 0);
    }
    gameInProgress = false;
    notifyIn(1, lang::String("Sound: click button"), 0, nullptr, nullptr);
    resetGameOutcome();
    playSoundAt(SoundGather);
    if (newDeal) {
        clearSavedGame(currentId);
        if (currentGame != nullptr)
            currentGame->gatherCards(true);
    } else {
        if (currentGame != nullptr)
            currentGame->gatherCards(false);
        sameDealGathering = true;
    }
    // Has to precede updateReshuffles, so that the console shows the full count again after
    // shuffleCardsInPlayArea has counted it down.
    remainingReshuffles = configuredReshuffles;
    if (console != nullptr)
        console->updateReshuffles();

    const bool beatTheClock = isBeatTheClockChallenge(currentId);
    // Adds up the width as layOutConsoleTitle does, without setting the texts again: parts of 120,
    // 90 and 40 in a run of wins give 250. The second part counts only in a challenge, since
    // otherwise the title is the first part alone.
    int width = widthOf(m_consoleTitle[0]);
    if (challengeMode == 1)
        width += widthOf(m_consoleTitle[1]);
    if (isInARowChallenge(currentId))
        width += widthOf(m_consoleTitle[2]);
    if (beatTheClock) {
        width += consoleClockWidth();
        stopSoundAt(SoundClockWarning);
        startConsoleClock();
        showConsoleClock();
        if (console != nullptr)
            show(console->getUndoButton());
    }
    fitConsoleTitleFrame(width);
    hide(m_gameOver);
    hide(m_giveUp);
    if (state != STATE_PAUSED)
        turnCards(false);
    hideDimIfNoDialog();
    if (beatTheClock)
        startConsoleClock();
    // The name carries the choice of deal across the wait, during which this method has already
    // returned.
    notifyIn(DealDelay, lang::String(newDeal ? "Delay new deal" : "Delay same deal"), 0, nullptr,
             nullptr);
    return true;
}

// Does nothing without a console or its button; finishDealing enables the button again.
void FennimoorCanvas::disableGiveUpButton() {
    if (ConsoleDialog* console = ConsoleDialog::cast(m_console))
        setButtonState(console->getGiveUpButton(), 0);
}

// Only asks: the loss is booked in onEndOfGameEvent, once a deal is chosen with the box still
// open.
bool FennimoorCanvas::onGiveUpEvent(const lang::String& name) {
    if (!name.equals("bgiveup"))
        return false;
    playSoundAt(SoundClick);
    // During a deal the click is heard but no question comes up.
    if (state == STATE_DEALING)
        return true;
    // If held cards were put back, that was all this click did; the player has to click again to
    // be asked.
    if (dropHeldCardsBack())
        return true;
    if (m_giveUp != nullptr) {
        sprite::SpriteBase* question = m_giveUp->getSprite("areyousurefont");
        if (question != nullptr && question->isInstanceOf("NewFontSprite"))
            static_cast<sprite::NewFontSprite*>(question)->setText(loadText("IDS_SUREFORNEWDEAL"));
    }
    showBoxOverDim(m_giveUp);
    turnCards(true);
    return true;
}
