// FennimoorCanvas: the named events of the table's dialogs that the canvas carries out itself:
// the options box comes up over "Dim" from the main menu or the pop-up menu, with the cards
// turned to their backs, and on closing the game takes the card back chosen meanwhile.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/OptionsDialog.h"
#include "game/shell/CardGame.h"
#include "game/shell/SolitaireState.h"

namespace {

constexpr int ClickSound = 0;

} // namespace

bool FennimoorCanvas::onTableDialogEvent(const lang::String& name) {
    OptionsDialog* options = OptionsDialog::cast(m_options);
    if (name.equals("boptionsmm") || name.equals("boptionspopup")) {
        playSoundAt(ClickSound);
        raiseToTop(m_dim);
        raiseToTop(m_options);
        if (options != nullptr) {
            options->setUserStores(getSettings(), profileStore);
            options->updateControls(challengeMode);
        }
        show(m_dim);
        if (currentGame != nullptr)
            currentGame->setAllCardBacksShown(true);
        show(m_options);
        return true;
    }
    if (name.equals("boptionsclose") && isShown(m_options)) {
        playSoundAt(ClickSound);
        hide(m_options);
        hideDimIfNoDialog();
        if (currentGame != nullptr) {
            currentGame->setAllCardBacksShown(false);
            int back = usesCardBackSetting();
            if (back != -1 && currentGame->hasState() &&
                back != currentGame->getState()->m_cardBack)
                currentGame->setCardBack(back);
        }
        return true;
    }
    return false;
}
