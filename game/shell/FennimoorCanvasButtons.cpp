// FennimoorCanvas: the button groups of the named-event dispatcher, in their order, each under
// its dialog's visibility.
#include "game/shell/FennimoorCanvas.h"

#include "lang/loadText.h"
#include "platform/shell/shell.h"
#include "sprite/User.h"
#include "window/Frame.h"

bool FennimoorCanvas::onButtonEvent(const lang::String& name) {
    if (name.equals("link")) {
        Component* frame = getParent();
        if (frame && frame->isInstanceOf("Frame") && static_cast<window::Frame*>(frame)->fullScreen)
            static_cast<window::Frame*>(frame)->setFullScreen(false, false);
        sprite::User* settings = getSettings();
        const lang::String address = settings ? settings->getString(lang::String("VISITURL"),
                                                                    loadText("VISITURL"))
                                              : loadText("VISITURL");
        HINSTANCE opened = ShellExecuteA(nullptr, nullptr, "iexplore.exe", address.getBytes(),
                                         nullptr, SW_SHOWNORMAL);
        if (reinterpret_cast<uintptr_t>(opened) <= 32)
            ShellExecuteA(nullptr, nullptr, address.getBytes(), nullptr, nullptr, SW_SHOWNORMAL);
        return true;
    }
    return onChallengeMenuEvent(name) || onTableDialogEvent(name);
}
