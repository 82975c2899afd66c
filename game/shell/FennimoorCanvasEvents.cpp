// FennimoorCanvas: the central dispatcher of named events. Every button click, every posted
// notification and every animation-end listener with a name arrives here and is tested against
// the groups in a fixed order; the groups do not exclude one another, so a later group still
// sees a name an earlier one acted on. The menu steps and the final chain live here too.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/shell/CardGame.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "sprite/ButtonSprite.h"
#include "sprite/SpriteBase.h"
#include "sprite/User.h"

namespace {

constexpr const char* ProfilePrefix = "profile:";
const int SoundClick = 0;

// Button states of the console's buttons.
const int ButtonDisabled = 0;
const int ButtonNormal = 1;
const int ButtonSelected = 3;
const int ButtonSelectedHover = 4;

} // namespace

void FennimoorCanvas::onNamedEvent(lang::Object* source, lang::String* eventName) {
    ObjectLock guard(this);
    if (eventName == nullptr) {
        GameCanvas3::onNamedEvent(source, eventName);
        return;
    }
    // A copy, so a group that lets go of the source's listener cannot pull the name away.
    const lang::String name = *eventName;
    onMenuFlowEvent(source, name);
    onTickerEvent(name);
    onSoundCue(name);
    onDealerEvent(name);
    onWinLossEvent(name);
    onFireworkEvent(source, name);
    onButtonEvent(name);
    onFinalEvent(source, eventName);
}

bool FennimoorCanvas::onMenuFlowEvent(lang::Object* source, const lang::String& name) {
    // The pop-up's main-menu button while the rule book stands before the first deal.
    if (name.equalsIgnoreCase("bmainmenupopup")) {
        if (state != STATE_INSTRUCTIONS || lossBooked)
            return false;
        playSoundAt(SoundClick);
        setState(STATE_MAIN_MENU);
        return true;
    }
    if (name.equalsIgnoreCase("Delay main menu coming up")) {
        setState(STATE_MAIN_MENU);
        return true;
    }
    if (name.equalsIgnoreCase("Transition from win dialog to main menu")) {
        startTransition(TRANSITION_WINNER_TO_MAIN);
        return true;
    }
    // The win sparkle that announced the dialog has done its work; it must not announce again.
    if (name.equalsIgnoreCase("Won_ShowDialog")) {
        if (source == nullptr || !source->isInstanceOf("SpriteBase"))
            return false;
        static_cast<sprite::SpriteBase*>(source)->setFinishListener(nullptr, nullptr);
        return true;
    }
    return false;
}

void FennimoorCanvas::onFinalEvent(lang::Object* source, lang::String* eventName) {
    const lang::String& name = *eventName;
    if (name.equalsIgnoreCase("OverMenu")) {
        setState(STATE_MAIN_MENU);
        return;
    }
    if (name.equalsIgnoreCase("Pause")) {
        setState(STATE_PAUSED);
        return;
    }
    // Always back to play, whatever the pause interrupted.
    if (name.equalsIgnoreCase("Resume")) {
        setState(STATE_PLAYING);
        return;
    }
    if (onGameStartEvent(name))
        return;
    if (name.equalsIgnoreCase("Shuffle cards in playarea")) {
        shuffleCardsInPlayArea();
        return;
    }
    if (name.equalsIgnoreCase("Finished dealing cards")) {
        finishDealing();
        return;
    }
    if (name.equalsIgnoreCase("ChangeProfile") || name.equalsIgnoreCase("rectchangeplayername")) {
        showProfileChooser();
        return;
    }
    if (name.startsWith(ProfilePrefix)) {
        takeChosenProfile(name);
        return;
    }
    if (name.startsWith(ChoosePlayer::DeletedPrefix)) {
        forgetDeletedProfile(name.substring(lang::String(ChoosePlayer::DeletedPrefix).length()));
        return;
    }
    if (name.equalsIgnoreCase("CLOSED")) {
        playSoundAt(SoundClick);
        hideDimIfNoDialog();
        setState(previousState);
        return;
    }
    GameCanvas3::onNamedEvent(source, eventName);
}

// ---- The final chain's longer rows --------------------------------------------------------------

void FennimoorCanvas::shuffleCardsInPlayArea() {
    // A reshuffle while the cards fly would pull them from under the deal.
    if (state == STATE_DEALING || state == STATE_REDEAL)
        return;
    ConsoleDialog* console = ConsoleDialog::cast(m_console);
    if (console != nullptr && console->getGiveUpButton() != nullptr)
        console->getGiveUpButton()->setState(ButtonDisabled);
    remainingReshuffles--;
    if (console != nullptr)
        console->updateReshuffles();
    if (currentGame != nullptr)
        currentGame->redeal();
}

void FennimoorCanvas::finishDealing() {
    // Every deal ends in play before it posts this; arriving while cards are dealt, redealt or
    // gathered again, it belongs to the deal before and must not cut the new one short.
    if (state == STATE_DEALING || state == STATE_REDEAL || state == STATE_GATHERING)
        return;
    setState(STATE_PLAYING);
    ConsoleDialog* console = ConsoleDialog::cast(m_console);
    if (console != nullptr) {
        if (sprite::ButtonSprite* giveUp = console->getGiveUpButton()) {
            giveUp->setVisible(true);
            if (giveUp->getState() != ButtonSelected && giveUp->getState() != ButtonSelectedHover)
                giveUp->setState(ButtonNormal);
        }
        console->updateReshuffles();
    }
    updateUndoButton();
    m_dealing = false;
}

void FennimoorCanvas::showProfileChooser() {
    raiseToTop(m_dim);
    raiseToTop(m_choosePlayer);
    show(m_dim);
    if (m_choosePlayer != nullptr && m_choosePlayer->isInstanceOf("ChoosePlayer")) {
        auto* chooser = static_cast<ChoosePlayer*>(m_choosePlayer);
        chooser->setProfileName(profileName);
        show(chooser->getSprite("selectPlayer_title"));
    }
    show(m_choosePlayer);
}

void FennimoorCanvas::takeChosenProfile(const lang::String& name) {
    ChoosePlayer* chooser = m_choosePlayer && m_choosePlayer->isInstanceOf("ChoosePlayer")
                                ? static_cast<ChoosePlayer*>(m_choosePlayer)
                                : nullptr;
    // Without the chooser's own class the name carries the profile after its prefix.
    const lang::String chosen =
        chooser ? chooser->getSelectedName() : name.substring(lang::String(ProfilePrefix).length());
    if (sprite::User* settings = getSettings())
        settings->setString(lang::String("LASTPROFILE"), chosen);
    profileName = chosen;
    hide(m_choosePlayer);
    hideDimIfNoDialog();
    if (profileStore)
        profileStore->open(loadText("REGISTRYNAME") + "\\" + chosen.toUpperCase());
    if (m_mainMenu && m_mainMenu->isInstanceOf("MainMenuDialog"))
        static_cast<MainMenuDialog*>(m_mainMenu)->showWelcome(profileName);
}

void FennimoorCanvas::forgetDeletedProfile(const lang::String& deleted) {
    // Another player's profile may go while this one stays chosen.
    if (!hasProfile() || !deleted.equalsIgnoreCase(profileName))
        return;
    // The player is gone: nobody is welcomed until the chooser names the next one.
    profileName = lang::String();
    if (MainMenuDialog* menu = MainMenuDialog::cast(m_mainMenu))
        menu->hideWelcome();
}
