// FennimoorCanvas: the state switch and what each screen state does on entry, with the pause that
// a deactivated window asks for.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/InstructionsDialog.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "game/shell/CardGame.h"
#include "game/shell/SolitaireState.h"
#include "lang/ObjectLock.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/SpriteBase.h"

namespace {

// Sounds of the table that the states play.
const int MusicAfterLoading = 38;
const int MusicOnReturn = 39;
// The loss sequence's first step waits this many frames after the state changes.
const int LossDialogDelay = 6;

} // namespace

bool FennimoorCanvas::pauseAllowed() const {
    const sprite::SpriteBase* boxes[] = {
        m_options,           m_mainMenu, m_challengeMenu,        m_instructions,
        m_startNewChallenge, m_giveUp,   m_challengeInstructions};
    for (const sprite::SpriteBase* box : boxes) {
        if (isShown(box))
            return false;
    }
    // Cards that are being dealt, redealt or gathered land first: the deal's countdown runs on
    // while it may not move a card, so a pause in the middle of it would skip the dealer's cue
    // or, long enough, stop the deal half done. The request stays and is honoured in play.
    return currentGame == nullptr || !currentGame->isVisible() || currentGame->isPlaying();
}

void FennimoorCanvas::showPauseSigns(bool on) {
    if (on) {
        raiseToTop(m_dim);
        raiseToTop(m_pauseSign);
        show(m_dim);
        show(m_pauseSign);
    } else {
        hide(m_dim);
        hide(m_pauseSign);
    }
}

void FennimoorCanvas::setState(int newState) {
    ObjectLock guard(this);
    int s = newState;
    if (state == STATE_PAUSED) {
        // The window is still inactive: the request is honoured when it comes back.
        if (pauseRequested) {
            previousState = s;
            return;
        }
        showPauseSigns(false);
    } else {
        previousState = state;
    }

    switch (s) {
    case STATE_PAUSED:
        if (pauseAllowed())
            showPauseSigns(true);
        else
            s = previousState;
        break;
    case STATE_LOST:
        setMenuButtonState(m_popUpMenu, 0, false);
        setMenuButtonState(m_challengePopUpMenu, 0, false);
        skipAnimation = false;
        notifyIn(LossDialogDelay, lang::String("Lost_ShowDialog"), NOTIFY_REUSE, nullptr, nullptr);
        break;
    case STATE_WON:
        setMenuButtonState(m_popUpMenu, 0, false);
        setMenuButtonState(m_challengePopUpMenu, 0, false);
        skipAnimation = false;
        showPlayTable();
        hide(m_mainMenu);
        break;
    case STATE_INSTRUCTIONS:
        enterInstructions();
        break;
    case STATE_MAIN_MENU:
        enterMainMenu();
        break;
    case STATE_DEALING:
    case STATE_REDEAL:
        if (isShown(m_popUpMenu))
            setMenuButtonState(m_popUpMenu, 0, false);
        if (isShown(m_challengePopUpMenu))
            setMenuButtonState(m_challengePopUpMenu, 0, false);
        break;
    case STATE_PLAYING:
        hideMenuStatistics();
        if (isShown(m_popUpMenu))
            setMenuButtonState(m_popUpMenu, 1, true);
        if (isShown(m_challengePopUpMenu))
            setMenuButtonState(m_challengePopUpMenu, 1, true);
        hideDimIfNoDialog();
        break;
    default:
        break;
    }
    onGameStateChange(state, newState, s);
    state = s;
    if (s == STATE_DEALING || s == STATE_REDEAL)
        if (ConsoleDialog* console = ConsoleDialog::cast(m_console))
            console->updateReshuffles();
    updateUndoButton();
}

void FennimoorCanvas::updateUndoButton() {
    if (!isShown(m_console))
        return;
    sprite::SpriteBase* undoSprite = m_console->getSprite("btn_undo");
    auto* button = undoSprite ? dynamic_cast<sprite::ButtonMixin*>(undoSprite) : nullptr;
    if (!button)
        return;
    if (isNoUndoChallenge(currentId)) {
        undoSprite->setVisible(false);
        button->setState(0);
        return;
    }
    undoSprite->setVisible(true);
    bool notLive = state == STATE_MAIN_MENU || state == STATE_LOADING || state == STATE_LOST ||
                   state == STATE_PAUSED || state == STATE_DEALING || state == STATE_INSTRUCTIONS ||
                   state == STATE_GATHERING || state == STATE_WON;
    if (notLive) {
        button->setEnabled(false);
        return;
    }
    if (!isTableState(state))
        return;
    SolitaireState* position = getGameState();
    button->setEnabled(position && position->getUndoCount() > 0 && !gameLost);
}

void FennimoorCanvas::enterInstructions() {
    hideMenuStatistics();
    hide(m_challengeMenu);
    hide(m_mainMenu);
    bool plain = currentId < 10;
    sprite::DialogSprite* book = plain ? m_instructions : m_challengeInstructions;
    sprite::DialogSprite* other = plain ? m_challengeInstructions : m_instructions;
    sprite::DialogSprite* menu = plain ? m_popUpMenu : m_challengePopUpMenu;
    if (!book)
        return;
    // The book keeps the place its description gives it, over the table and clear of the
    // console bar, whose Deal and Menu buttons are the ways on from here.
    book->setDraggable(false);
    if (book->isVisible())
        return;
    raiseToTop(m_dim);
    raiseToTop(menu);
    raiseToTop(book);
    show(m_dim);
    hide(other);
    if (book->isInstanceOf("InstructionsDialog")) {
        auto* pages = static_cast<InstructionsDialog*>(book);
        pages->showCloseButton(false);
        pages->setPageCount(plain ? 2 : 3);
        pages->setGame(currentId);
    }
    fadeIn(book);
}

void FennimoorCanvas::enterMainMenu() {
    bool fromLoading = state == STATE_LOADING;
    if (ConsoleDialog* console = ConsoleDialog::cast(m_console)) {
        console->updateReshuffles();
        console->hideTitleFrame();
    }
    for (sprite::DialogSprite* menu : {m_popUpMenu, m_challengePopUpMenu})
        if (PopUpMenu* popUp = PopUpMenu::cast(menu))
            popUp->rollUp();
    hide(m_popUpMenu);
    hide(m_challengePopUpMenu);
    playSoundAt(fromLoading ? MusicAfterLoading : MusicOnReturn);
    gameInProgress = false;
    if (currentGame)
        resetGameOutcome();
    hideAllDialogs();
    MainMenuDialog* menu = MainMenuDialog::cast(m_mainMenu);
    if (menu) {
        menu->resetMenu();
        menu->setUserStores(getSettings(), profileStore);
    }
    if (m_mainMenu) {
        m_mainMenu->setDraggable(false);
        if (menu)
            menu->setButtonsEnabled(true);
        raiseToTop(m_mainMenu);
        if (menu)
            menu->resetMenu();
        if (fromLoading)
            fadeIn(m_mainMenu);
        else
            m_mainMenu->setVisible(true);
    }
    if (hasProfile()) {
        if (menu)
            menu->showWelcome(profileName);
        return;
    }
    if (menu)
        menu->hideWelcome();
    raiseToTop(m_dim);
    raiseToTop(m_choosePlayer);
    show(m_dim);
    if (m_choosePlayer && m_choosePlayer->isInstanceOf("ChoosePlayer"))
        static_cast<ChoosePlayer*>(m_choosePlayer)->setProfileName(lang::String());
    show(m_choosePlayer);
}
