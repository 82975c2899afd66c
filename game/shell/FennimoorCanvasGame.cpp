// FennimoorCanvas: the running card game. Which CardGame runs, what the state switch, the press
// and the frame step do to it, the dealer's comings and goings, the start of a game with its
// instructions, and the first steps once a game is decided.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "game/shell/CardGame.h"
#include "game/shell/DealerSprite.h"
#include "game/shell/SolitaireState.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/SpriteBase.h"
#include "sprite/User.h"
#include "window/Cursor.h"
#include "window/Event.h"
#include "window/WindowGlobals.h"

namespace {

// Sounds of the table.
const int SoundGameLost = 5;
// Played once for each booked win by onGameWon, after the winBooked test.
const int SoundGameWon = 6;
const int SoundClockWarning = 25;

// The stage's bottom edge: a dealer below it is off the table.
const int StageBottom = 600;
// The dealer's two moves have lengths of their own: ten frames back to the rest place, six to the
// table.
const int DealerReturnFrames = 10;
const int DealerArrivalFrames = 6;
// The shorter delay comes first: the "Set up dealer" event falls due 7 ahead of "Start dealer
// dealing", so a change must keep this value below the next one.
const int SetUpDealerDelay = 8;
const int StartDealerDelay = 15;
// Back designs the dealer has hands for.
const int DealerDirections = 5;

// A null sprite counts as not shown, so callers can pass an optional dialog or button without a
// test of their own.
bool shown(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isVisible();
}

// The button part of a button sprite, or null.
sprite::ButtonMixin* buttonOf(sprite::SpriteBase* sprite) {
    if (sprite == nullptr ||
        !(sprite->isInstanceOf("ButtonSprite") || sprite->isInstanceOf("RectButtonSprite")))
        return nullptr;
    // The cast goes by way of the complete object and gives null if it has no such part, so the
    // result needs a test even after the class names matched.
    return dynamic_cast<sprite::ButtonMixin*>(sprite);
}

// Games on the small cards sit lower and farther from the dealer.
bool dealerFarAway(int id) {
    // bringDealer turns the answer into a scale: id 47 gives 0.8, an id not listed, such as 6,
    // gives 1.0.
    switch (id) {
    case 5:
    case 8:
    case 12:
    case 47:
    case 48:
    case 49:
    case 50:
    case 54:
        return true;
    default:
        return false;
    }
}

} // namespace

// Makes the named card game the current one and keeps one reference to it. An unknown name, or a
// sprite that is no CardGame, leaves currentGame null and returns null, so the caller has to test
// the result.
CardGame* FennimoorCanvas::setRunningGame(const lang::String& layoutName) {
    sprite::SpriteBase* named = getSprite(layoutName);
    CardGame* game = named != nullptr && named->isInstanceOf("CardGame")
                         ? static_cast<CardGame*>(named)
                         : nullptr;
    // Only a sprite of the wrong class is logged; a name that finds nothing gives null without a
    // message.
    if (named != nullptr && game == nullptr)
        OutputDebugStringA(
            ("FennimoorCanvas: \"" + layoutName + "\" is no card game\n").getBytes());
    // The same game keeps the reference it already has and is not hidden; it is only handed the
    // profile store again. Two nulls also end here.
    if (game == currentGame) {
        if (game != nullptr)
            game->setUser(profileStore);
        return game;
    }
    if (currentGame != nullptr) {
        // Hidden before the release, because the canvas's reference may be the last one and the
        // game must not be touched afterwards.
        currentGame->setVisible(false);
        currentGame->release();
    }
    currentGame = game;
    if (game != nullptr) {
        // This reference belongs to currentGame and is given back when the next game replaces it,
        // here or in startRequestedGame.
        game->addRef();
        game->setUser(profileStore);
    }
    return game;
}

// The result can be null, so callers such as applyDeckTurnLimit test it before they write to the
// state.
SolitaireState* FennimoorCanvas::getGameState() const {
    return currentGame != nullptr ? currentGame->getState() : nullptr;
}

DealerSprite* FennimoorCanvas::getDealerSprite() const {
    // The class name is tested first because the static_cast below checks nothing at run time.
    if (dealer == nullptr || !dealer->isInstanceOf("DealerSprite"))
        return nullptr;
    return static_cast<DealerSprite*>(dealer);
}

// ---- Hooks of the state switch, the press and the frame step ----------------------------------

void FennimoorCanvas::onGameStateChange(int from, int requested, int entered) {
    if (currentGame == nullptr)
        return;
    // The state asked for and the state entered can differ, so the tests below look at both.
    bool gameShown = currentGame->isVisible();
    // Leaving a pause turns off the card backs that entering it put up.
    if (from == STATE_PAUSED && entered != STATE_PAUSED && gameShown)
        currentGame->setAllCardBacksShown(false);
    // A pause asked for during the deal but not entered hurries the deal on instead of covering
    // the cards.
    if (requested == STATE_PAUSED) {
        if (entered == STATE_PAUSED && gameShown)
            currentGame->setAllCardBacksShown(true);
        else if (entered != STATE_PAUSED && from == STATE_DEALING)
            currentGame->hurryDeal();
    }
    // The outcomes follow the state really entered. On entering play, a dealer still moving below
    // the edge is sent back: at y 640 he is, at exactly 600 he is not.
    if (entered == STATE_LOST)
        currentGame->resetCheatKey();
    else if (entered == STATE_WON)
        currentGame->sparkleWinFoundation();
    else if (entered == STATE_PLAYING && dealer != nullptr && dealer->getY() > StageBottom &&
             dealer->isAnimating())
        returnDealer();
}

// Returns true only when the press was used up to hurry the deal; false leaves it to the rest of
// the press handling.
bool FennimoorCanvas::onGamePress(window::Event* e) {
    if (currentGame == nullptr)
        return false;
    // Cleared on every press while a game with a state exists, whatever the canvas state, and so
    // before the dealing test.
    if (currentGame->hasState())
        currentGame->getState()->m_changed = false;
    if (state != STATE_DEALING)
        return false;
    sprite::DialogSprite* menus[] = {m_popUpMenu, m_challengePopUpMenu};
    for (sprite::DialogSprite* menu : menus) {
        sprite::SpriteBase* button = menu != nullptr ? menu->getSprite("bmenu") : nullptr;
        // A press on the button of a shown menu must not hurry the deal, so it is reported as
        // unused. Both menus are tried because which of them is shown depends on the kind of game.
        if (shown(menu) && shown(button) && button->contains(e->x, e->y))
            return false;
    }
    currentGame->hurryDeal();
    return true;
}

void FennimoorCanvas::stopGameAutoplay() {
    // With no game to stop, only the autoplay sign is left to put away.
    if (currentGame != nullptr)
        currentGame->stopAutoplay();
    else
        hide(m_autoplaySign);
}

bool FennimoorCanvas::isGameClockLive() {
    // The clock runs only while all of these hold; the dim sheet alone, shown behind a dialog, is
    // enough to stop it.
    return currentGame != nullptr && isTableState(state) && currentGame->isVisible() &&
           currentGame->isPlaying() && !shown(m_dim);
}

void FennimoorCanvas::updateGameClock() {
    if (currentGame == nullptr)
        return;
    bool live = isGameClockLive();
    // Set on each call and not just on a change, so the game's clock follows the canvas without a
    // remembered earlier value.
    currentGame->setClockPaused(!live);
    SolitaireState* position = currentGame->getState();
    // With the clock standing, the warning sound is stopped if 0 to 9 is left: at 7 it is stopped,
    // at 10 or at a negative clock it is left alone.
    if (!live && isBeatTheClockChallenge(currentId) && position != nullptr &&
        position->getClock() >= 0 && position->getClock() < 10)
        stopSoundAt(SoundClockWarning);
}

// ---- Table operations of a running game -------------------------------------------------------

void FennimoorCanvas::showGameTable() {
    if (currentGame != nullptr)
        currentGame->setVisible(true);
    sprite::SpriteBase* giveUp =
        m_console != nullptr ? m_console->getSprite("btngiveupfromconsole") : nullptr;
    show(giveUp);
    if (sprite::ButtonMixin* button = buttonOf(giveUp)) {
        // States 3 and 4 are kept; any other state goes back to 1, the same rule as in
        // setNormalUnlessSelected.
        if (button->getState() != 3 && button->getState() != 4)
            button->setState(1);
    }
    setCursor(&window::normalCursor.get());
}

void FennimoorCanvas::enterGame(int s) {
    hide(m_mainMenu);
    hide(m_challengeMenu);
    hide(m_instructions);
    hide(m_challengeInstructions);
    hide(m_giveUp);
    // The state is entered and start is called even without a game; only the deal below needs one.
    setState(s);
    start();
    if (currentGame == nullptr)
        return;
    currentGame->startNewGame();
    currentGame->setVisible(true);
    setCursor(&window::normalCursor.get());
    // The deal comes last, after startNewGame has run and the game has been made visible.
    currentGame->newDeal(1, 0);
}

void FennimoorCanvas::beginDeal() {
    hide(m_gameOver);
    hideDimIfNoDialog();
    playShuffleSound();
    // Both steps arrive later as named events, so this method returns before the dealer has done
    // anything.
    notifyIn(SetUpDealerDelay, lang::String("Set up dealer"), 0, nullptr, nullptr);
    notifyIn(StartDealerDelay, lang::String("Start dealer dealing"), 0, nullptr, nullptr);
    if (currentGame != nullptr)
        currentGame->resetReshuffles();
}

void FennimoorCanvas::returnDealer() {
    // Only the height is compared: a dealer already on the rest row is not moved, whatever his x.
    if (dealer == nullptr || dealer->getY() == dealerRestY)
        return;
    dealer->moveTo(dealerRestX, dealerRestY, DealerReturnFrames);
}

// Puts the dealer at his rest place at once, where returnDealer moves him there over several
// frames.
void FennimoorCanvas::placeDealer() {
    if (dealer != nullptr)
        dealer->setLocation(dealerRestX, dealerRestY);
}

void FennimoorCanvas::bringDealer(int backDesign) {
    // He is fetched only from the rest row, so a second call while he is off that row does not
    // restart his move.
    if (dealer == nullptr || dealer->getY() != dealerRestY)
        return;
    // Designs 0 to 4 are used as they are; -1 or 5 falls back to direction 0.
    int direction = backDesign;
    if (direction < 0 || direction >= DealerDirections)
        direction = 0;
    if (DealerSprite* hands = getDealerSprite())
        hands->setDealDirection(direction);
    dealer->moveTo(dealerTableX, dealerTableY, DealerArrivalFrames);
    raiseToTop(dealer);
    double scale = dealerFarAway(currentId) ? 0.8 : 1.0;
    dealer->setScale(scale, scale);
    dealer->setVisible(true);
}

// ---- Start and end of a game ------------------------------------------------------------------

void FennimoorCanvas::refreshReshuffles() {
    if (currentGame != nullptr)
        currentGame->showReshuffles();
}

bool FennimoorCanvas::startGameWithInstructions() {
    if (m_consoleTimerNumber != nullptr)
        m_consoleTimerNumber->setColor(255, 255, 255, 255);
    if (currentGame != nullptr) {
        // The canvas keeps its own copy of the configured count, read before the game's reshuffles
        // are reset.
        configuredReshuffles = currentGame->getConfiguredReshuffles();
        currentGame->resetReshuffles();
    }
    // onGameStartEvent accepts the deal button in this state only.
    setState(STATE_INSTRUCTIONS);
    // The console's own class enables the deal button and puts the give-up button away.
    if (ConsoleDialog* console = ConsoleDialog::cast(m_console))
        console->showDealButton(true);
    else if (m_console != nullptr)
        show(m_console->getSprite("btn_deal"));
    for (int part = 0; part < 3; part++) {
        raiseToTop(m_consoleTitle[part]);
        show(m_consoleTitle[part]);
    }
    // A console already on the screen is left as it is, so the fade does not start over.
    if (m_console != nullptr && !m_console->isVisible())
        fadeIn(m_console);
    return true;
}

// Shared first steps of a win and a loss. They run before the booked tests, so a repeated outcome
// still clears the table.
void FennimoorCanvas::clearTableForOutcome() {
    notifyIn(1, lang::String("bmenurolldown"), 0, nullptr, nullptr);
    stopSoundAt(SoundClockWarning);
    if (ConsoleDialog* console = ConsoleDialog::cast(m_console))
        console->setReshuffleShimmer(false);
    // The win or game-over box must not come up under a menu that autoplay or the clock found
    // open.
    if (PopUpMenu* menu = PopUpMenu::cast(currentPopUpMenu()))
        menu->rollUp();
}

void FennimoorCanvas::onGameWon() {
    clearTableForOutcome();
    stopGameAutoplay();
    // A second call ends here, so sound, result and state switch happen once per win until
    // resetGameOutcome clears the flag.
    if (winBooked)
        return;
    // Set before the result is recorded and the state switched, so a call made from within either
    // finds the win booked.
    winBooked = true;
    playSoundAt(SoundGameWon);
    recordResult(0);
    setState(STATE_WON);
}

void FennimoorCanvas::onGameLost() {
    clearTableForOutcome();
    if (challengeMode == 1)
        hide(m_autoplaySign);
    if (lossBooked)
        return;
    playSoundAt(SoundGameLost);
    // 1 records a loss, 0 a win.
    recordResult(1);
    // The flag stands before the state switch, so an outcome reported from within the switch is
    // not booked again.
    lossBooked = true;
    setState(STATE_LOST);
}
