// FennimoorCanvas: the small table operations that show, hide, raise and centre the screens, the
// pointer press around the stage's own handling, the console clock and the saving sign.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/PopUpMenu.h"
#include "game/shell/CardGame.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/SpriteBase.h"
#include "sprite/User.h"

namespace {

// The clock warning, looped while fewer than ten seconds are left.
const int ClockWarningSound = 25;

} // namespace

void FennimoorCanvas::hide(sprite::SpriteBase* sprite) {
    if (sprite)
        sprite->setVisible(false);
}

void FennimoorCanvas::show(sprite::SpriteBase* sprite) {
    if (sprite)
        sprite->setVisible(true);
}

bool FennimoorCanvas::isShown(const sprite::SpriteBase* sprite) {
    return sprite && sprite->isVisible();
}

void FennimoorCanvas::raiseToTop(sprite::SpriteBase* sprite) {
    if (!sprite)
        return;
    lang::String spriteName = sprite->getName();
    addSprite(spriteName.getBytes(), sprite, -1);
}

void FennimoorCanvas::fadeIn(sprite::DialogSprite* dialog) {
    if (!dialog)
        return;
    int step = dialog->getFadeStep();
    if (step == 0)
        dialog->setVisible(true);
    else
        dialog->fade(step < 0 ? -step : step);
}

void FennimoorCanvas::setMenuButtonState(sprite::DialogSprite* menu, int buttonState,
                                         bool keepSelected) {
    if (!menu)
        return;
    sprite::SpriteBase* child = menu->getSprite("bmenu");
    auto* button = child ? dynamic_cast<sprite::ButtonMixin*>(child) : nullptr;
    if (!button)
        return;
    int current = button->getState();
    if (keepSelected && (current == 3 || current == 4))
        return;
    button->setState(buttonState);
}

// ---- Table operations ---------------------------------------------------------------------------

void FennimoorCanvas::hideAllDialogs() {
    hide(m_popUpMenu);
    hide(m_instructions);
    hide(m_challengeInstructions);
    hide(m_options);
    hide(m_mainMenu);
    hide(m_console);
    // The title lies over the console and goes with it (it is raised above the menus).
    hideConsoleTitle();
    hide(m_challengeMenu);
    hideDimIfNoDialog();
    if (currentGame)
        currentGame->setVisible(false);
}

void FennimoorCanvas::hideDimIfNoDialog() {
    if (!isShown(m_options) && !isShown(m_winner) && !isShown(m_giveUp) && !isShown(m_choosePlayer))
        hide(m_dim);
}

void FennimoorCanvas::showPlayTable() {
    hide(m_challengeMenu);
    hide(m_instructions);
    hide(m_challengeInstructions);
    if (m_console) {
        hide(m_console->getSprite("btn_deal"));
        m_console->setVisible(true);
    }
    show(m_popUpMenu);
    // The board of the game on the table: a table put up again after a win keeps its board.
    showBoard(true);
    placeDealer();
    hideDimIfNoDialog();
}

void FennimoorCanvas::raiseConsoleLayers() {
    raiseToTop(m_popUpMenu);
    raiseToTop(m_challengePopUpMenu);
    for (sprite::NewFontSprite* part : m_consoleTitle)
        raiseToTop(part);
}

int FennimoorCanvas::usesCardBackSetting() {
    if (!profileStore)
        return -1;
    // A profile that never chose a back shows the first design, as every other reader assumes.
    lang::String name("Kartenruckseite");
    int back = profileStore->getInt(name, 1);
    if (back == -1)
        return -1;
    profileStore->setInt(name, back);
    return back;
}

void FennimoorCanvas::showSavingSign() {
    if (!m_savingSign)
        return;
    m_savingSign->setColor(128, 128, 128, 128);
    m_savingSign->setVisible(true);
    m_savingSign->fadeTo(0, 20, sprite::SpriteBase::HIDE_AT_ZERO);
    raiseToTop(m_savingSign);
}

// ---- Pointer press ------------------------------------------------------------------------------

bool FennimoorCanvas::mousePressed(window::Event* e, lang::Object** source, lang::String* outName) {
    if ((state == STATE_WON && isShown(m_winner)) || (state == STATE_LOST && isShown(m_gameOver)))
        skipAnimation = true;
    if (onGamePress(e))
        return false;
    bool produced = GameCanvas3::mousePressed(e, source, outName);
    bool menuTookPress = false;
    for (sprite::DialogSprite* menu : {m_popUpMenu, m_challengePopUpMenu}) {
        if (!isShown(menu))
            continue;
        if (produced && source && *source == menu) {
            // A button the press hit is named by the menu, whether it acts now or on release.
            bool overButton = !menu->getResultName().isEmpty() || !menu->getPressedName().isEmpty();
            if (PopUpMenu* popUp = PopUpMenu::cast(menu))
                overButton = popUp->isOverButtons(e->x, e->y);
            if (overButton)
                stopGameAutoplay();
            menuTookPress = true;
        } else if (menu->contains(e->x, e->y)) {
            menuTookPress = true;
        }
    }
    if (!menuTookPress && !isShown(m_mainMenu) && !isShown(m_challengeMenu) && isShown(m_console) &&
        !isShown(m_dim) && transition == nullptr)
        raiseConsoleLayers();
    return produced;
}

// ---- Console clock ------------------------------------------------------------------------------

void FennimoorCanvas::showConsoleClock() {
    show(m_consoleTimerIcon);
    show(m_consoleTimerNumber);
}

void FennimoorCanvas::setConsoleClock(int seconds) {
    if (m_consoleTimerNumber)
        m_consoleTimerNumber->setValue(seconds);
    if (seconds < 10) {
        if (m_consoleTimerNumber)
            m_consoleTimerNumber->setColor(255, 255, 0, 0);
        if (seconds <= 0)
            stopSoundAt(ClockWarningSound);
        else
            loopSoundAt(ClockWarningSound);
        // The last seconds belong to the table: the menu goes and cannot be opened again.
        if (seconds <= 5) {
            if (PopUpMenu* menu = PopUpMenu::cast(m_challengePopUpMenu))
                menu->rollUp();
            setMenuButtonState(m_challengePopUpMenu, 0, false);
        }
    } else if (m_consoleTimerNumber) {
        m_consoleTimerNumber->setColor(255, 255, 255, 255);
    }
}
