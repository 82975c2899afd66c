// CardGame: construction, the layout numbers, the named events, the per-frame work, and the
// shared bodies of new game, gathering, new deal and same deal.
#include "game/shell/CardGame.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SolitaireState.h"
#include "lang/ObjectLock.h"
#include "platform/kernel/kernel.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DataLoader.h"
#include "sprite/GameCanvas3.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/User.h"

#include <cstring>

namespace {

// Frames before the main menu comes up after "bmainmenupopup", when a game was under way.
constexpr int MainMenuDelayAfterMove = 20;

// Null counts as hidden, so the result of a lookup by name can be passed in untested.
bool isVisibleSprite(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isVisible();
}

} // namespace

// The game starts without a state, a user or a deal under way. The deck, reshuffle, turn and draw
// values set here stand until readLayoutNumbers replaces them.
CardGame::CardGame()
    : sprite::DialogSprite(false), m_decksToShow(1), m_autoplayOn(false), m_state(nullptr),
      m_sameDealState(nullptr), m_selectionHighlight(nullptr), m_user(nullptr),
      m_cardPrototype(nullptr), m_heldCards(10), m_cheatKeyArmed(false), m_configuredReshuffles(-1),
      m_dealCountdown(0), m_dealInterval(6), m_nCardIndexCurrentlyDealing(DealFinished),
      m_dealCursor(0), m_layoutValueA(3), m_deckTurnLimit(-1), m_dealSourceX(0), m_dealSourceY(0),
      m_drawCount(1), m_pressTime(0), m_pressX(0), m_pressY(0), m_backDesign(1), m_cardWidth(0),
      m_cardHeight(0), m_grabDx(0), m_grabDy(0), m_gatherX(0), m_gatherY(0),
      m_accumulatedSeconds(0.0), m_clockRestartPending(false), m_pileOriginDx(35),
      m_pileOriginDy(50), m_deckSeed(0), m_originPile(-1), m_originIndex(-1), m_pressCount(0),
      m_dealStepped(false) {
    clearDealOrder();
    for (PileRect& rect : m_pileRects)
        rect = PileRect{false, 0, 0, 0, 0};
}

// The running state and the same-deal state are separate objects, the second being a clone or
// loaded on its own, so each is released.
CardGame::~CardGame() {
    releaseCardSprites();
    m_heldCards.removeAllElements();
    lang::safeRelease(m_state);
    lang::safeRelease(m_sameDealState);
    lang::safeRelease(m_selectionHighlight);
    lang::safeRelease(m_user);
    lang::safeRelease(m_cardPrototype);
}

bool CardGame::isInstanceOf(const char* className) const {
    // A game answers to its own class name too, so that it needs no test of its own.
    return std::strcmp(className, "CardGame") == 0 || std::strcmp(className, getClassName()) == 0 ||
           sprite::DialogSprite::isInstanceOf(className);
}

void CardGame::childrenLoaded(sprite::DataLoader* nested) {
    sprite::DialogSprite::childrenLoaded(nested);
}

// count is the number of entries the caller's layout should have. Both the list and count are
// checked before anything is read, so on false the members keep their former values.
bool CardGame::readLayoutNumbers(sprite::DataLoader* nested, int count) {
    if (nested == nullptr || nested->data.length < count || count < LayoutNumberCount) {
        OutputDebugStringA("CardGame: the layout has too few numbers\n");
        return false;
    }
    const int* n = nested->data.data;
    // Pyramid carries one more number, second in the list; the rest keep their order.
    int shift = count - LayoutNumberCount;
    // The first number is read before the shift applies. With one extra number the shift is 1: the
    // reshuffles come from n[2] and m_gatherY from n[8], while n[1] is left for the caller.
    m_decksToShow = n[0];
    m_configuredReshuffles = n[1 + shift];
    m_deckTurnLimit = n[2 + shift];
    m_drawCount = n[3 + shift];
    m_dealSourceX = n[4 + shift];
    m_dealSourceY = n[5 + shift];
    m_gatherX = n[6 + shift];
    m_gatherY = n[7 + shift];
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr)
        canvas->setConfiguredReshuffles(m_configuredReshuffles);
    return true;
}

// Takes over the caller's reference and adds none, unlike setUser. Setting the state already
// running returns early; otherwise it would be released and then stored again.
void CardGame::setRunningState(SolitaireState* state) {
    if (state == m_state)
        return;
    lang::safeRelease(m_state);
    m_state = state;
}

void CardGame::setUser(sprite::User* user) {
    lang::holdReference(m_user, user);
}

// The game's own sprites go before the canvas's, so a layout can put its own sprite in place of
// one with the same name. Null when neither has it.
sprite::SpriteBase* CardGame::findSprite(const char* name) {
    sprite::SpriteBase* own = getSprite(name);
    if (own != nullptr)
        return own;
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr ? canvas->getSprite(name) : nullptr;
}

void CardGame::stopAutoplay() {
    m_autoplayOn = false;
    sprite::SpriteBase* autoplaySign = findSprite("iautoplay");
    if (autoplaySign != nullptr)
        autoplaySign->setVisible(false);
}

// ---- Named events ----------------------------------------------------------------------------

int CardGame::onNamedEvent(lang::String* eventName) {
    // The base hears each event first, and its answer is returned except for the win dialog's main
    // menu button, which answers CLOSED.
    int handled = sprite::DialogSprite::onNamedEvent(eventName);
    FennimoorCanvas* canvas = getCanvas();
    if (eventName == nullptr || canvas == nullptr)
        return handled;
    if (eventName->equals("Autoplay")) {
        // An Autoplay event that arrives after autoplay was stopped or play has ended does
        // nothing.
        if (isPlaying() && m_autoplayOn) {
            // The step that moved a card posted its sound itself.
            if (autoplayStep()) {
                canvas->setState(FennimoorCanvas::STATE_PLAYING);
            } else {
                stopAutoplay();
            }
        }
    } else if (eventName->equals("CheatToEndgame")) {
        if (cheatToEndgame())
            canvas->setState(FennimoorCanvas::STATE_PLAYING);
    } else if (eventName->equals("bmainmenufromwinnerdialog")) {
        if (!(canvas->getChallengeMode() == 1)) {
            canvas->notifyIn(1, "Transition from win dialog to main menu", 0, nullptr, nullptr);
        } else {
            // In a challenge the cards are gathered here and the way leads to the challenges menu;
            // otherwise the canvas is told to run its transition to the main menu.
            gatherCards(true);
            canvas->notifyIn(1, "btn_onmainmenu_challenges", sprite::GameCanvas3::NOTIFY_REUSE,
                             nullptr, nullptr);
        }
        return DialogSprite::CLOSED;
    } else if (eventName->equals("bmainmenupopup")) {
        bool menuUp = isVisibleSprite(canvas->getPopUpMenu()) ||
                      isVisibleSprite(canvas->getChallengePopUpMenu());
        // While a transition is on, a further press is ignored, so the main menu is not asked for
        // twice.
        if (menuUp && canvas->transition == nullptr) {
            bool moveMade = canvas->isGameInProgress();
            // Cards are gathered only when no game is in progress; a game under way keeps its
            // table.
            if (!moveMade)
                gatherCards(true);
            // A game in progress that has a state waits 20 frames; in the other cases the menu
            // comes after 1.
            int delay = moveMade && hasState() ? MainMenuDelayAfterMove : 1;
            if ((canvas->getChallengeMode() == 1) && !hasState() &&
                canvas->getProfileStore() != nullptr)
                canvas->getProfileStore()->setInt("ChallengeModeSavedGame", -1);
            canvas->notifyIn(delay, "Delay main menu coming up", 0, nullptr, nullptr);
        }
    }
    return handled;
}

// ---- Per-frame work --------------------------------------------------------------------------

bool CardGame::isIdle() {
    if (!isVisible())
        return true; // its tick does nothing
    ObjectLock guard(this, true);
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        // The deal steps every frame; a decided game is handed over by the next tick.
        if (canvas->getState() == FennimoorCanvas::STATE_DEALING)
            return false;
        if (hasState() && ((canvas->isGameWon() && !canvas->isWinBooked()) ||
                           (canvas->isGameLost() && !canvas->isLossBooked())))
            return false;
        // A running game clock counts its seconds in the ticks.
        if (hasState() && (m_clockRestartPending || !m_gameTimer.isStopped()) &&
            isVisibleSprite(canvas->getSprite("iconsoletimer")))
            return false;
    }
    // Held cards are worked on in each tick by rightHeldCards, so a game holding any is not idle
    // even when its sprites are.
    return !hasHeldCards() && sprite::DialogSprite::isIdle();
}

// A hidden game asks for no tick at all. The base is not consulted, as tick returns early for a
// hidden game.
int CardGame::idleFrames() {
    return isVisible() ? sprite::DialogSprite::idleFrames() : IdleForever;
}

// Hidden, the game has no steps to make up for.
void CardGame::skipIdleFrames(int count) {
    if (isVisible())
        sprite::DialogSprite::skipIdleFrames(count);
}

bool CardGame::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!isVisible()) {
        // Hidden, it steps nothing; the marks its layout left on its children would be taken
        // by the step that shows it: taken now, the hidden game is left out of the steps.
        takeChildrenDirtyMarks();
        return false;
    }
    ObjectLock guard(this, true);
    FennimoorCanvas* canvas = getCanvas();
    // One step a frame: a game whose own tick stepped the deal already is not stepped again.
    if (!m_dealStepped && canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_DEALING)
        dealStep();
    // The mark holds for one frame only; left set, it would stop the deal in the next one.
    m_dealStepped = false;
    return tickCardTable(frame, outBounds, region);
}

// Works in a fixed order: a decided result is handed over, the clock advances, held cards are
// righted, and then the base steps the sprites. A win is tested before a loss, so with both
// unbooked only the win is handed over.
bool CardGame::tickCardTable(int frame, util::Rectangle* outBounds, util::Region* region) {
    ObjectLock guard(this, true);
    FennimoorCanvas* canvas = getCanvas();
    // A decided game is handed over once; the menus would otherwise roll down every frame. Its
    // saved game goes first, so a decided game is never resumed.
    if (canvas != nullptr && hasState()) {
        if (canvas->isGameWon() && !canvas->isWinBooked()) {
            canvas->clearSavedGame(canvas->getCurrentId());
            canvas->onGameWon();
        } else if (canvas->isGameLost() && !canvas->isLossBooked()) {
            canvas->clearSavedGame(canvas->getCurrentId());
            canvas->onGameLost();
        }
    }
    // The clock stands still while the timer is hidden or the dim sprite is up. Holding cards
    // keeps it running, so time cannot be stopped by picking up a card.
    if (canvas != nullptr && hasState() && (isPlaying() || hasHeldCards()) &&
        !canvas->isGameLost() && isVisibleSprite(canvas->getSprite("iconsoletimer")) &&
        !isVisibleSprite(canvas->getDimSprite())) {
        // No reshuffle in the last seconds: it could not finish before the clock runs out.
        int clock = m_state->getClock();
        sprite::DialogSprite* console = canvas->getConsoleDialog();
        sprite::SpriteBase* reshuffle =
            console != nullptr ? console->getSprite("ibtn_reshuffle") : nullptr;
        // The value is read before advanceClock: 4 disables the button and 5 does not. A negative
        // clock is left out. The button is not enabled again here.
        if (clock >= 0 && clock < 5 && reshuffle != nullptr &&
            reshuffle->isInstanceOf("ButtonSprite"))
            dynamic_cast<sprite::ButtonMixin*>(reshuffle)->setEnabled(false);
        advanceClock();
        // Read again, since advanceClock may just have changed it.
        if (m_state->getClock() == 0) {
            // The move in hand ends before the game is marked as lost. The test for a decided game
            // is above, so the loss is handed over in the next tick.
            endCardMove();
            canvas->setGameLost(true);
        }
    }
    rightHeldCards();
    return sprite::DialogSprite::tick(frame, outBounds, region);
}

// ---- New game, gathering, same deal ----------------------------------------------------------

void CardGame::startNewGame() {
    // Nothing is dealt here. The state must be set before the call, or the deck turns and
    // m_layoutValueA are not passed to it.
    stopAutoplay();
    resetHighlights();
    createCardSprites(m_decksToShow);
    if (hasState()) {
        applyDeckTurns(m_state);
        m_state->m_layoutValueA = m_layoutValueA;
    }
    resetReshuffles();
    m_gameTimer.start();
    restartClock();
}

// Challenge 40 overrides the layout with one turn through the deck and one card at a time. The
// state must not be null.
void CardGame::applyDeckTurns(SolitaireState* state) {
    FennimoorCanvas* canvas = getCanvas();
    bool oneTurnChallenge = canvas != nullptr && canvas->getCurrentId() == 40;
    state->m_deckTurnLimit = oneTurnChallenge ? 1 : m_deckTurnLimit;
    state->m_drawCount = oneTurnChallenge ? 1 : m_drawCount;
}

void CardGame::startNewGameAndDeal() {
    startNewGame();
    newDeal(1, 0);
}

// This shared body ignores both numbers and only gathers the cards.
bool CardGame::newDeal(int, int) {
    gatherCards(true);
    return true;
}

// Sets the canvas to gathering and sends each visible card to the gathering point. The cards take
// GatherFrames to arrive, so the table is not clear when this returns, and the state is still
// STATE_GATHERING.
void CardGame::gatherCards(bool clearHeld) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr)
        canvas->setState(FennimoorCanvas::STATE_GATHERING);
    for (int i = 0; i < m_cardSprites.length; i++) {
        sprite::RotateCardSprite* card = m_cardSprites.get(i);
        if (card == nullptr || !card->isVisible())
            continue;
        add(card);
        card->setBackDesign(m_backDesign);
        card->setCard(card->getRow(), 0);
        card->moveTo(m_gatherX, m_gatherY, GatherFrames);
    }
    // With false, the list of held cards stays as it was although its cards are moving too.
    if (clearHeld)
        m_heldCards.removeAllElements();
}

// Keeps a clone, so later moves in the running state do not reach it. Without a state the old
// clone is dropped all the same, and restoreSameDealState then returns false.
void CardGame::saveSameDealState() {
    lang::safeRelease(m_sameDealState);
    m_sameDealState = hasState() ? m_state->clone() : nullptr;
}

bool CardGame::restoreSameDealState() {
    if (m_sameDealState == nullptr)
        return false;
    // The undo list is emptied before setRunningState lets go of the state.
    if (hasState())
        m_state->clearUndoList();
    // A clone is put in play and the stored state stays untouched, so the same deal can be started
    // again and again.
    setRunningState(m_sameDealState->clone());
    return true;
}

bool CardGame::resumeGame() {
    return true;
}

// Loads two states: the game as it was left and the deal it began with. True also comes back when
// newGameState makes none, and then nothing is loaded; false means there was no running game to
// load, and the present state stays.
bool CardGame::loadSavedGame() {
    SolitaireState* current = newGameState();
    if (current == nullptr) {
        return true;
    }
    // The flag tells the two apart, true for the running game and false for its deal, as in
    // saveGameInProgress.
    if (!loadGame(current, true)) {
        current->release();
        return false;
    }
    // The reference passes to m_state, so current is not released on this path.
    setRunningState(current);
    SolitaireState* dealt = newGameState();
    // The former deal goes even if no saved one loads, since it belongs to another game.
    lang::safeRelease(m_sameDealState);
    m_sameDealState = nullptr;
    if (loadGame(dealt, false)) {
        m_sameDealState = dealt;
    } else {
        dealt->release();
    }
    FennimoorCanvas* canvas = getCanvas();
    if (canvas != nullptr) {
        canvas->setGameInProgress(true);
    }
    return true;
}

// Null here makes loadSavedGame return early; a game that can be saved has to supply a state.
SolitaireState* CardGame::newGameState() {
    return nullptr;
}

// Both states are written, so that after loading the same deal can still be started again. Without
// a profile store nothing is saved.
void CardGame::saveGameInProgress() {
    FennimoorCanvas* canvas = getCanvas();
    if (hasState() && canvas != nullptr && canvas->getProfileStore() != nullptr) {
        saveGame(m_state, true);
        saveGame(m_sameDealState, false);
    }
}

void CardGame::redeal() {}

// Cards on the move still count as play; dealing and gathering do not, and neither does a missing
// canvas.
bool CardGame::isPlaying() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr)
        return false;
    int state = canvas->getState();
    return state == FennimoorCanvas::STATE_PLAYING || state == FennimoorCanvas::STATE_CARDS_MOVING;
}

bool CardGame::isOutOfMoves() {
    return false;
}

// False means no card could be moved, so the first Autoplay event turns autoplay off.
bool CardGame::autoplayStep() {
    return false;
}

bool CardGame::isShowingInstructions() {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && canvas->getState() == FennimoorCanvas::STATE_INSTRUCTIONS;
}

void CardGame::resetReshuffles() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr)
        return;
    int id = canvas->getCurrentId();
    // Challenges 18 and 34 get 2 reshuffles whatever the layout says; other games get the layout's
    // number.
    canvas->setRemainingReshuffles(id == 18 || id == 34 ? 2 : m_configuredReshuffles);
    showReshuffles();
}

// The layout's number is handed to the canvas before the console refreshes its display. Without a
// console only the canvas is updated.
void CardGame::showReshuffles() {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr)
        return;
    canvas->setConfiguredReshuffles(m_configuredReshuffles);
    if (ConsoleDialog* console = ConsoleDialog::cast(canvas->getConsoleDialog()))
        console->updateReshuffles();
}
