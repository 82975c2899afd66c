// FennimoorCanvas: the button groups of the named-event dispatcher, in their order, each under
// its dialog's visibility; here the win box's way on, the consent prompt, the challenge boxes
// and the menus' web link and exit, with the small steps the groups share.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChallengeDialog.h"
#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "game/shell/CardGame.h"
#include "lang/loadText.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"
#include "window/Event.h"
#include "window/Frame.h"

#include <cstdint>

namespace {

const int SoundClick = 0;
const int SoundGather = 4;
const int SoundClockWarning = 25;
// A new deal waits this long for the gathered cards to arrive.
const int NewDealDelay = 40;
// Held cards dropped here land on no pile, so they fly back where they came from.
const int OffTable = -10000;

const char* const SavedChallengeValue = "ChallengeModeSavedGame";
const char* const ScoreSharingValue = "VOROREREDE";

ChallengeDialog* challengeMenuOf(sprite::DialogSprite* dialog) {
    return dialog != nullptr && dialog->isInstanceOf("ChallengeDialog")
               ? static_cast<ChallengeDialog*>(dialog)
               : nullptr;
}

void setTextOf(sprite::DialogSprite* box, const char* childName, const lang::String& text) {
    sprite::SpriteBase* child = box != nullptr ? box->getSprite(childName) : nullptr;
    if (child == nullptr || !child->isInstanceOf("NewFontSprite"))
        return;
    static_cast<sprite::NewFontSprite*>(child)->setText(text);
    child->setVisible(true);
}

} // namespace

bool FennimoorCanvas::onButtonEvent(const lang::String& name) {
    // Every group is tried, as an earlier one may have acted on a name a later one also knows.
    bool acted = onWinnerContinueEvent(name);
    acted |= onGlobalScoresPromptEvent(name);
    acted |= onNewChallengeRequest(name);
    acted |= onStartNewChallengeEvent(name);
    acted |= onResumeGameEvent(name);
    acted |= onEndOfGameEvent(name);
    acted |= onGiveUpEvent(name);
    acted |= onChallengeMenuBackEvent(name);
    acted |= onMenuButtonEvent(name);
    acted |= onConsoleEvent(name);
    acted |= onOptionsCloseEvent(name);
    acted |= onInstructionsCloseEvent(name);
    return acted;
}

// ---- Steps the groups share -------------------------------------------------------------------

void FennimoorCanvas::turnCards(bool backs) {
    if (currentGame != nullptr)
        currentGame->setAllCardBacksShown(backs);
}

void FennimoorCanvas::showBoxOverDim(sprite::DialogSprite* box) {
    raiseToTop(m_dim);
    raiseToTop(box);
    show(m_dim);
    show(box);
}

void FennimoorCanvas::askStartNewChallenge() {
    setTextOf(m_startNewChallenge, "fontspriteresume", loadText("IDS_CHALLENGESAVEDGAME"));
    showBoxOverDim(m_startNewChallenge);
    turnCards(true);
}

void FennimoorCanvas::showChallengeMenuAfresh() {
    if (ChallengeDialog* challenges = challengeMenuOf(m_challengeMenu)) {
        challenges->showChallengeProgress(challenges->getSelectedChallenge());
        challenges->updateChallengeStats();
        challenges->resetMarqueeLights();
    }
    raiseToTop(m_challengeMenu);
    show(m_challengeMenu);
}

sprite::DialogSprite* FennimoorCanvas::currentPopUpMenu() const {
    return challengeMode == 1 ? m_challengePopUpMenu : m_popUpMenu;
}

bool FennimoorCanvas::dropHeldCardsBack() {
    if (currentGame == nullptr || !currentGame->hasHeldCards())
        return false;
    auto* away = new window::Event(this, window::Event::MOUSE_UP, nullptr);
    away->x = OffTable;
    away->y = OffTable;
    currentGame->dropHeldCards(away);
    away->release();
    return true;
}

void FennimoorCanvas::refitConsoleTitle() {
    lang::String gameName, ruleName;
    if (!getChallengeTexts(currentId, gameName, ruleName))
        return;
    fitConsoleTitleFrame(showConsoleTitle(gameName, ruleName));
}

// ---- 1 to 5: the win box, the consent prompt, the challenge boxes ----------------------------

bool FennimoorCanvas::onWinnerContinueEvent(const lang::String& name) {
    if (!isShown(m_winner))
        return false;
    if (!name.equalsIgnoreCase("bcontinuefromwin_newdeal") &&
        !name.equals("bcontinue_inarowchallengegames"))
        return false;
    playSoundAt(SoundGather);
    if (currentGame != nullptr)
        currentGame->gatherCards(true);
    hide(m_winner);
    winBooked = false;
    gameWon = false;
    hideDimIfNoDialog();
    notifyIn(NewDealDelay, lang::String("Delay new deal"), 0, nullptr, nullptr);
    if (isBeatTheClockChallenge(currentId))
        startConsoleClock();
    // The run's count in the title starts again with the next deal.
    if (isInARowChallenge(currentId))
        refitConsoleTitle();
    return true;
}

bool FennimoorCanvas::onGlobalScoresPromptEvent(const lang::String& name) {
    if (!isShown(m_globalScores))
        return false;
    if (name.equalsIgnoreCase("okglobal")) {
        playSoundAt(SoundClick);
        hide(m_globalScores);
        notifyIn(1, lang::String("Won_ShowNewDealButton"), NOTIFY_REUSE, nullptr, nullptr);
        return true;
    }
    if (name.equalsIgnoreCase("globalhshotspot")) {
        playSoundAt(SoundClick);
        sprite::SpriteBase* mark = m_globalScores->getSprite("bGlobalScoresX");
        const bool consent = !isShown(mark);
        if (mark != nullptr)
            mark->setVisible(consent);
        if (profileStore != nullptr)
            profileStore->setInt(lang::String(ScoreSharingValue), consent ? 1 : 0);
        return true;
    }
    return false;
}

bool FennimoorCanvas::onNewChallengeRequest(const lang::String& name) {
    if (lossBooked || !name.equalsIgnoreCase("bpopupnewchal_resumedlg"))
        return false;
    if (gameInProgress && !isShown(m_challengeMenu)) {
        askStartNewChallenge();
        return true;
    }
    showPlayTable();
    hide(m_dim);
    turnCards(false);
    if (isBeatTheClockChallenge(currentId))
        stopSoundAt(SoundClockWarning);
    hide(m_consoleTimerIcon);
    hide(m_consoleTimerNumber);
    if (ConsoleDialog* console = ConsoleDialog::cast(m_console))
        console->resetForGame();
    hide(m_startNewChallenge);
    showChallengeMenuAfresh();
    if (profileStore != nullptr)
        profileStore->setInt(lang::String(SavedChallengeValue), -1);
    return true;
}

bool FennimoorCanvas::onStartNewChallengeEvent(const lang::String& name) {
    if (!isShown(m_startNewChallenge))
        return false;
    if (name.equalsIgnoreCase("okresumecurrentchallengegame")) {
        playSoundAt(SoundClick);
        if (!isShown(m_winner)) {
            recordResult(1);
        } else {
            hide(m_winner);
            gameWon = false;
            // The run starts again from nothing; its wins stay in the statistics.
            if (isInARowChallenge(currentId) && profileStore != nullptr)
                profileStore->setInt(statisticsValueName(2), 0);
        }
        gameInProgress = false;
        resumeRequested = false;
        hide(m_dim);
        hide(m_startNewChallenge);
        if (currentGame != nullptr)
            currentGame->setVisible(false);
        winBooked = false;
        gameWon = false;
        hideAllDialogs();
        showChallengeMenuAfresh();
        if (profileStore != nullptr)
            profileStore->setInt(lang::String(SavedChallengeValue), -1);
        if (PopUpMenu* menu = PopUpMenu::cast(m_challengePopUpMenu))
            menu->rollUp();
        // The challenge menu is already up: none of the state switch's entry actions apply.
        state = STATE_CHALLENGE_MENU;
        return true;
    }
    if (name.equalsIgnoreCase("startnewchallenge_gotochallengemenu")) {
        if (!isShown(m_winner)) {
            hide(m_dim);
            hide(m_startNewChallenge);
            turnCards(false);
        } else {
            hide(m_startNewChallenge);
            raiseToTop(m_dim);
            raiseToTop(m_winner);
        }
        return true;
    }
    return false;
}

bool FennimoorCanvas::onResumeGameEvent(const lang::String& name) {
    if (!isShown(m_resumeGame))
        return false;
    if (name.equalsIgnoreCase("okresume")) {
        playSoundAt(SoundClick);
        resumeRequested = true;
        startTransition(TRANSITION_RESUME_CHALLENGE_GAME);
        const int saved =
            profileStore ? profileStore->getInt(lang::String(SavedChallengeValue), -1) : -1;
        pendingGameName = makeChallengeName(saved);
        startPendingGame = true;
        return true;
    }
    if (name.equalsIgnoreCase("btn_newchallenge")) {
        playSoundAt(SoundClick);
        resumeRequested = false;
        if (profileStore != nullptr)
            profileStore->setInt(lang::String(SavedChallengeValue), -1);
        startTransition(TRANSITION_RESUME_TO_CHALLENGES);
        return true;
    }
    return false;
}

// ---- 9: the menus' web link and exit ----------------------------------------------------------

bool FennimoorCanvas::onMenuButtonEvent(const lang::String& name) {
    const bool menuUp = isShown(m_mainMenu) || isShown(m_challengePopUpMenu) ||
                        isShown(m_challengeMenu) || isShown(m_popUpMenu);
    if (!menuUp)
        return false;
    if (name.equalsIgnoreCase("link")) {
        Component* frame = getParent();
        if (frame && frame->isInstanceOf("Frame") && static_cast<window::Frame*>(frame)->fullScreen)
            static_cast<window::Frame*>(frame)->setFullScreen(false, false);
        sprite::User* settings = getSettings();
        const lang::String address =
            settings ? settings->getString(lang::String("VISITURL"), loadText("VISITURL"))
                     : loadText("VISITURL");
        // The shell opens web addresses only: a stored value naming anything else goes nowhere,
        // and the player is told so, as when the opener finds no browser (frame steps).
        if (!m_webLink.open(address))
            tellWebLinkFailed(hwnd, address);
        return true;
    }
    if (name.equalsIgnoreCase("bexitmm")) {
        // quit sets the wait cursor before the frame closes.
        quit();
        return true;
    }
    bool acted = onMenuOptionsEvent(name);
    acted |= onMenuChallengeEvent(name);
    return acted;
}
