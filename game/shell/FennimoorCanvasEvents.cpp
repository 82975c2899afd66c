// FennimoorCanvas: the central dispatcher of named events. Every button click, every posted
// notification and every animation-end listener with a name arrives here and is tested against
// the groups in a fixed order; the groups do not exclude one another, so a later group still
// sees a name an earlier one acted on.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/MainMenuDialog.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "sprite/User.h"

namespace {

constexpr const char* ProfilePrefix = "profile:";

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

bool FennimoorCanvas::onMenuFlowEvent(lang::Object* /*source*/, const lang::String& /*name*/) {
    return false;
}

void FennimoorCanvas::onFinalEvent(lang::Object* source, lang::String* eventName) {
    const lang::String& name = *eventName;
    ChoosePlayer* chooser = m_choosePlayer && m_choosePlayer->isInstanceOf("ChoosePlayer")
                                ? static_cast<ChoosePlayer*>(m_choosePlayer)
                                : nullptr;
    MainMenuDialog* menu = m_mainMenu && m_mainMenu->isInstanceOf("MainMenuDialog")
                               ? static_cast<MainMenuDialog*>(m_mainMenu)
                               : nullptr;
    if (name.equals("ChangeProfile") || name.equals("rectchangeplayername")) {
        raiseToTop(m_dim);
        raiseToTop(m_choosePlayer);
        show(m_dim);
        if (chooser) {
            chooser->setProfileName(profileName);
            show(chooser->getSprite("selectPlayer_title"));
        }
        show(m_choosePlayer);
        return;
    }
    if (name.startsWith(ProfilePrefix)) {
        const lang::String chosen = chooser ? chooser->getSelectedName()
                                            : name.substring(lang::String(ProfilePrefix).length());
        if (sprite::User* settings = getSettings())
            settings->setString(lang::String("LASTPROFILE"), chosen);
        profileName = chosen;
        hide(m_choosePlayer);
        hideDimIfNoDialog();
        if (profileStore)
            profileStore->open(loadText("REGISTRYNAME") + "\\" + chosen.toUpperCase());
        if (menu)
            menu->showWelcome(profileName);
        return;
    }
    if (onGameStartEvent(name))
        return;
    GameCanvas3::onNamedEvent(source, eventName);
}
