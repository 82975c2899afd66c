// FennimoorCanvas: the named events of the table's dialogs that the canvas carries out itself:
// the options box comes up over "Dim" from the main menu or the pop-up menu, with the cards
// turned to their backs, and on closing the game takes the card back chosen meanwhile; the
// console's menu button, its undo, and the pop-up menu rolled up for a deal.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/OptionsDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "game/shell/CardGame.h"
#include "game/shell/SolitaireState.h"
#include "sprite/ButtonMixin.h"

namespace {

constexpr int ClickSound = 0;

} // namespace

// Called by the menu group only while a menu is up.
bool FennimoorCanvas::onMenuOptionsEvent(const lang::String& name) {
    if (!name.equalsIgnoreCase("boptionsmm") && !name.equalsIgnoreCase("boptionspopup"))
        return false;
    OptionsDialog* options = OptionsDialog::cast(m_options);
    playSoundAt(ClickSound);
    raiseToTop(m_dim);
    raiseToTop(m_options);
    if (options != nullptr) {
        options->setUserStores(getSettings(), profileStore);
        options->updateControls();
    }
    show(m_dim);
    turnCards(true);
    show(m_options);
    return true;
}

bool FennimoorCanvas::onConsoleEvent(const lang::String& name) {
    if (!isShown(m_console))
        return false;
    const bool menuButton = name.equalsIgnoreCase("bmenu");
    if (menuButton || name.equalsIgnoreCase("bmenurolldown")) {
        if (menuButton)
            playSoundAt(ClickSound);
        // No second rule book over the one that is open.
        const bool bookOpen = isShown(m_instructions) || isShown(m_challengeInstructions);
        for (sprite::DialogSprite* menu : {m_popUpMenu, m_challengePopUpMenu}) {
            if (menu == nullptr)
                continue;
            sprite::SpriteBase* entry = menu->getSprite("binstructionspopup");
            auto* button = entry != nullptr ? dynamic_cast<sprite::ButtonMixin*>(entry) : nullptr;
            if (button == nullptr)
                continue;
            const int current = button->getState();
            if (bookOpen)
                button->setState(sprite::ButtonMixin::DISABLED);
            else if (current != sprite::ButtonMixin::SELECTED &&
                     current != sprite::ButtonMixin::SELECTED_HOVER)
                button->setState(sprite::ButtonMixin::NORMAL);
        }
        return true;
    }
    if (name.equalsIgnoreCase("Delay same deal") || name.equalsIgnoreCase("Delay new deal")) {
        if (PopUpMenu* menu = PopUpMenu::cast(currentPopUpMenu()))
            menu->rollUp();
        return true;
    }
    if (name.equalsIgnoreCase("Undo button hit")) {
        playSoundAt(ClickSound);
        // A no-undo challenge hides the button, but the rule is the game's, not the button's:
        // an undo that reaches here some other way is refused all the same.
        if (!isTableState(state) || currentGame == nullptr || isNoUndoChallenge(currentId))
            return true;
        if (dropHeldCardsBack())
            return true;
        currentGame->undo();
        if (SolitaireState* position = getGameState())
            position->m_changed = true;
        return true;
    }
    return false;
}

bool FennimoorCanvas::onOptionsCloseEvent(const lang::String& name) {
    if (!isShown(m_options) || !name.equalsIgnoreCase("boptionsclose"))
        return false;
    playSoundAt(ClickSound);
    hide(m_options);
    hideDimIfNoDialog();
    turnCards(false);
    const int back = usesCardBackSetting();
    if (currentGame != nullptr && back != -1 && currentGame->hasState() &&
        back != currentGame->getState()->m_cardBack)
        currentGame->setCardBack(back);
    return true;
}
