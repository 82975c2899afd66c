// FennimoorCanvas: the masked screen transitions and the screens each kind swaps at its midpoint.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChallengeDialog.h"
#include "game/dialogs/MainMenuDialog.h"

#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/TransitionMask.h"
#include "sprite/User.h"

namespace {

// Runs a change of screen in two steps that share pendingTransition. startTransition stores the
// kind of change and installs a scaling mask while the old screen still stands. When
// transitionHook is then called for layer 0, it takes the stored kind and passes it to
// swapScreens, which hides the old dialogs and shows the new ones. The anonymous helpers choose
// the mask's direction and check a dialog's class before a challenge menu is used.
const int TransitionSound = 43;
const int TransitionFrames = 20;
const int MaskVariants = 3; // pieces "+iTransitionMask0" to "+iTransitionMask3"
const float SmallScale = 0.125f;
const float LargeScale = 4.1f;

// Kinds that close in on the new screen (the mask shrinks) rather than open out.
bool closesIn(int kind) {
    return kind == FennimoorCanvas::TRANSITION_CHALLENGES_TO_MAIN ||
           kind == FennimoorCanvas::TRANSITION_WINNER_TO_MAIN ||
           kind == FennimoorCanvas::TRANSITION_LOSS_TO_MAIN ||
           kind == FennimoorCanvas::TRANSITION_NONE_OUT;
}

// The challenge menu when the description made it one.
ChallengeDialog* challengeMenuOf(sprite::DialogSprite* dialog) {
    if (dialog == nullptr || !dialog->isInstanceOf("ChallengeDialog"))
        return nullptr;
    // The cast is unchecked and rests on the class-name test above; without it another kind of
    // dialog would be used as a ChallengeDialog.
    return static_cast<ChallengeDialog*>(dialog);
}

} // namespace

void FennimoorCanvas::startTransition(int kind) {
    playSoundAt(TransitionSound);
    // One slot, not a queue: a second start before the hook runs replaces the kind, and the first
    // swap is never made.
    pendingTransition = kind;
    auto* mask =
        new sprite::TransitionMask(lang::String("FennimoorCanvasTransitionFrom"),
                                   lang::String("FennimoorCanvasTransitionTo"), TransitionFrames);
    int piece = mask->addPiece(lang::String("+iTransitionMask") + random.nextInt(MaskVariants));
    util::Rectangle& area = getBounds();
    // The mask scales about the middle of the canvas: at 800 by 600 that is 400, 300.
    mask->setPieceCenter(piece, area.width / 2, area.height / 2);
    // TRANSITION_CHALLENGES_TO_MAIN, for example, runs from 4.1 down to 0.125, while
    // TRANSITION_MAIN_TO_CHALLENGES runs from 0.125 up to 4.1.
    if (closesIn(kind))
        mask->setScaleRange(LargeScale, SmallScale);
    else
        mask->setScaleRange(SmallScale, LargeScale);
    mask->setCrossFade(false);
    mask->setUsesMask(false);
    setTransition(mask);
    // The next painted frame is captured as the screen the transition leaves.
    mask->setCurrentLayer(0);
    mask->release();
}

void FennimoorCanvas::transitionHook(int layer) {
    if (layer != 0)
        return;
    int kind = pendingTransition;
    // Cleared before the swap, so that a transition started during the swap keeps its own kind.
    pendingTransition = -1;
    swapScreens(kind);
}

// Falls back to the give-up box without testing whether that one is shown. The answer depends on
// what is visible now, so ask before hiding the game-over box.
sprite::DialogSprite* FennimoorCanvas::lossBox() const {
    return isShown(m_gameOver) ? m_gameOver : m_giveUp;
}

// Kinds without a case, such as TRANSITION_NONE_OUT, play their mask but change no screens here.
void FennimoorCanvas::swapScreens(int kind) {
    switch (kind) {
    case TRANSITION_MAIN_TO_CHALLENGES:
        hide(m_mainMenu);
        show(m_challengeMenu);
        if (ChallengeDialog* menu = challengeMenuOf(m_challengeMenu)) {
            menu->resetMarqueeLights();
            menu->showInstructionsBox();
        }
        break;
    case TRANSITION_CHALLENGES_TO_MAIN:
        hide(m_challengeMenu);
        // The menu comes back as new: its buttons enabled and its lights idle and dark, whatever
        // the way into the challenges left them.
        if (MainMenuDialog* menu = MainMenuDialog::cast(m_mainMenu))
            menu->resetMenu();
        show(m_mainMenu);
        break;
    case TRANSITION_WINNER_TO_MAIN:
        hide(m_winner);
        show(m_mainMenu);
        setState(STATE_MAIN_MENU);
        break;
    case TRANSITION_LOSS_TO_MAIN:
        hide(m_dim);
        hide(lossBox());
        show(m_mainMenu);
        setState(STATE_MAIN_MENU);
        break;
    case TRANSITION_WINNER_TO_CHALLENGES:
    case TRANSITION_LOSS_TO_CHALLENGES:
        hide(m_dim);
        hide(kind == TRANSITION_WINNER_TO_CHALLENGES ? m_winner : lossBox());
        hide(m_console);
        show(m_challengeMenu);
        if (ChallengeDialog* menu = challengeMenuOf(m_challengeMenu))
            menu->resetMarqueeLights();
        break;
    case TRANSITION_RESUME_TO_CHALLENGES:
        hide(m_dim);
        hide(m_resumeGame);
        hide(m_mainMenu);
        // The figures are brought up to date while the menu is still to be shown.
        if (ChallengeDialog* menu = challengeMenuOf(m_challengeMenu))
            menu->updateChallengeStats();
        raiseToTop(m_challengeMenu);
        show(m_challengeMenu);
        break;
    case TRANSITION_RESUME_CHALLENGE_GAME: {
        hide(m_dim);
        hide(m_resumeGame);
        hide(m_mainMenu);
        showPlayTable();
        sprite::SpriteBase* giveUp =
            m_console ? m_console->getSprite("btngiveupfromconsole") : nullptr;
        // A missing console or button does not stop the resume. A sprite that is no ButtonMixin is
        // made visible but not enabled.
        if (giveUp) {
            giveUp->setVisible(true);
            if (auto* button = dynamic_cast<sprite::ButtonMixin*>(giveUp))
                button->setEnabled(true);
        }
        // The value is -1 both without a profile store and when nothing is stored under the name.
        int stored =
            profileStore ? profileStore->getInt(lang::String("ChallengeModeSavedGame"), -1) : -1;
        // The name and the flag are set before stepFrame, so the frame stepped here already finds
        // both.
        pendingGameName = makeChallengeName(stored);
        resumeRequested = true;
        stepFrame();
        break;
    }
    default:
        break;
    }
}
