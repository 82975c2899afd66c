// FennimoorCanvas: the named events of the main menu and the profile chooser: the chooser opened
// from the player's name, a profile chosen, and the web link.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/MainMenuDialog.h"
#include "lang/loadText.h"
#include "platform/shell/shell.h"
#include "sprite/User.h"
#include "window/Frame.h"

namespace {

// Its length is also where the name starts in an event such as "profile:Ann".
constexpr const char* ProfilePrefix = "profile:";

} // namespace

void FennimoorCanvas::onNamedEvent(lang::Object* source, lang::String* eventName) {
    // The tests below read the name, so a null one goes straight to the base class.
    if (eventName == nullptr) {
        GameCanvas3::onNamedEvent(source, eventName);
        return;
    }
    // Null if the dialog is missing or of another class; each use below tests for that.
    ChoosePlayer* chooser = m_choosePlayer && m_choosePlayer->isInstanceOf("ChoosePlayer")
                                ? static_cast<ChoosePlayer*>(m_choosePlayer)
                                : nullptr;
    MainMenuDialog* menu = m_mainMenu && m_mainMenu->isInstanceOf("MainMenuDialog")
                               ? static_cast<MainMenuDialog*>(m_mainMenu)
                               : nullptr;
    if (eventName->equals("ChangeProfile") || eventName->equals("rectchangeplayername")) {
        // The dim sheet goes up first, so the chooser raised after it is not covered.
        raiseToTop(m_dim);
        raiseToTop(m_choosePlayer);
        show(m_dim);
        if (chooser) {
            // The chooser starts out with the current profile's name.
            chooser->setProfileName(profileName);
            show(chooser->getSprite("selectPlayer_title"));
        }
        show(m_choosePlayer);
        return;
    }
    if (eventName->startsWith(ProfilePrefix)) {
        // The chooser's own selection wins over the text of the event. Without a chooser,
        // "profile:Ann" gives "Ann".
        const lang::String chosen = chooser ? chooser->getSelectedName()
                                            : eventName->substring(lang::String(ProfilePrefix).length());
        if (sprite::User* settings = getSettings())
            settings->setString(lang::String("LASTPROFILE"), chosen);
        profileName = chosen;
        hide(m_choosePlayer);
        // Comes after the chooser is hidden, so that the chooser no longer counts as an open
        // dialog.
        hideDimIfNoDialog();
        // The store is opened under the name in capitals, so "Ann" and "ANN" share one store,
        // while profileName keeps the spelling for display.
        if (profileStore)
            profileStore->open(loadText("REGISTRYNAME") + "\\" + chosen.toUpperCase());
        if (menu)
            menu->showWelcome(profileName);
        return;
    }
    if (eventName->equals("link")) {
        Component* frame = getParent();
        // Full screen is left before the browser is started.
        if (frame && frame->isInstanceOf("Frame") && static_cast<window::Frame*>(frame)->fullScreen)
            static_cast<window::Frame*>(frame)->setFullScreen(false, false);
        sprite::User* settings = getSettings();
        // A stored address takes precedence; the text of the same name is the default and also
        // serves when there are no settings.
        const lang::String address = settings ? settings->getString(lang::String("VISITURL"),
                                                                    loadText("VISITURL"))
                                              : loadText("VISITURL");
        HINSTANCE opened = ShellExecuteA(nullptr, nullptr, "iexplore.exe", address.getBytes(),
                                         nullptr, SW_SHOWNORMAL);
        // ShellExecute reports success by a value above 32, so 32 or less means this browser did
        // not start, and the address itself is opened with whatever program is registered for it.
        if (reinterpret_cast<uintptr_t>(opened) <= 32)
            ShellExecuteA(nullptr, nullptr, address.getBytes(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    // Tried in this order until one returns true; an event none of them takes goes on to the base
    // class.
    if (onChallengeMenuEvent(*eventName) || onTableDialogEvent(*eventName) ||
        onGameStartEvent(*eventName))
        return;
    GameCanvas3::onNamedEvent(source, eventName);
}
