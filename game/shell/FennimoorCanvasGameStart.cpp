// FennimoorCanvas: the game start by name. A click on the main menu or the challenge menu only
// records which game is wanted; the frame step starts it once the menu's lights are dark, so the
// lights' show always ends before the table appears.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/ChallengeDialog.h"
#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/shell/CardGame.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/SolitaireState.h"
#include "lang/loadText.h"
#include "sprite/ButtonMixin.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"

namespace {

// The main menu's buttons end with the game's word; tested in this order.
struct PlainGame {
    // Compared with the end of the requested name for plain games and with its beginning for
    // challenges.
    const char* word;
    // For a plain game this is also the index into GAME_LAYOUTS and GAME_NAME_KEYS; for a
    // challenge it is the selector handed to setUpChallenge.
    int id;
};
const PlainGame PlainGames[] = {
    {"Klondike", ChallengeLadder::KLONDIKE},  {"LaBelleLucie", ChallengeLadder::LABELLELUCIE},
    {"Nestor", ChallengeLadder::NESTOR},      {"Pyramid", ChallengeLadder::PYRAMID},
    {"TriPeaks", ChallengeLadder::TRIPEAKS},  {"Addiction", ChallengeLadder::ADDICTION},
    {"Canfield", ChallengeLadder::CANFIELD},  {"Freecell", ChallengeLadder::FREECELL},
    {"FortyThieves", ChallengeLadder::FORTY}, {"Spider", ChallengeLadder::SPIDER},
};

// A challenge's name begins with its base game's prefix; tested in this order.
const PlainGame ChallengePrefixes[] = {
    {"Challenge_Klondike", ChallengeLadder::KLONDIKE},
    {"Challenge_LaBelleLucie", ChallengeLadder::LABELLELUCIE},
    {"Challenge_Nestor", ChallengeLadder::NESTOR},
    {"Challenge_Pyramid", ChallengeLadder::PYRAMID},
    {"Challenge_TriPeaks", ChallengeLadder::TRIPEAKS},
    {"Challenge_Addiction", ChallengeLadder::ADDICTION},
    {"Challenge_Freecell", ChallengeLadder::FREECELL},
    {"Challenge_Canfield", ChallengeLadder::CANFIELD},
    {"Challenge_Forty", ChallengeLadder::FORTY},
    {"Challenge_Spider", ChallengeLadder::SPIDER},
};

// The only id for which applyDeckTurnLimit changes the game's state.
const int LimitedDeckTurnsChallenge = 40;

// Lights that have stopped, or none at all: a menu without lights never holds a start back.
bool lightsStopped(MarqueeLightsDialog* lights) {
    return lights == nullptr || lights->isStopped();
}

// What a request resolves to before anything on the screen changes.
struct GameChoice {
    // 1 for a challenge, 0 for a plain game; it later decides the background, the pop-up menu and
    // the console title.
    int challengeMode = 0;
    int id = 0;
    // Empty means that nothing was resolved, which sends startRequestedGame to its Klondike
    // fallback.
    lang::String layout;
    lang::String title;
    // This and the rule name are filled for challenges only; a plain game puts its title on the
    // console instead.
    lang::String gameName;
    lang::String ruleName;
};

void setNormalUnlessSelected(sprite::DialogSprite* menu) {
    sprite::SpriteBase* button = menu != nullptr ? menu->getSprite("bmenu") : nullptr;
    if (button == nullptr ||
        !(button->isInstanceOf("ButtonSprite") || button->isInstanceOf("RectButtonSprite")))
        return;
    auto* mixin = dynamic_cast<sprite::ButtonMixin*>(button);
    // States 3 and 4 survive the change of game; any other is set to 1.
    if (mixin != nullptr && mixin->getState() != 3 && mixin->getState() != 4)
        mixin->setState(1);
}

} // namespace

bool FennimoorCanvas::isGameStartDue() {
    // A request also waits while a transition is pending; -1 stands for none.
    if (!startPendingGame || pendingTransition != -1)
        return false;
    // A resumed game does not wait for a menu's lights.
    if (resumeRequested)
        return true;
    if (isShown(m_mainMenu)) {
        auto* menu = m_mainMenu->isInstanceOf("MainMenuDialog")
                         ? static_cast<MainMenuDialog*>(m_mainMenu)
                         : nullptr;
        // A main menu of another class gives no lights here, which counts as stopped, so the start
        // is not held back.
        return lightsStopped(menu != nullptr ? menu->getMarquee() : nullptr);
    }
    if (isShown(m_challengeMenu)) {
        auto* menu = m_challengeMenu->isInstanceOf("ChallengeDialog")
                         ? static_cast<ChallengeDialog*>(m_challengeMenu)
                         : nullptr;
        return lightsStopped(menu != nullptr ? menu->getMarqueeLights() : nullptr);
    }
    // With neither menu shown the request stays pending and is asked about again later.
    return false;
}

// Works in two halves: the request is first resolved into a GameChoice and checked, and only then
// are the console, the running game and the menus changed. A return from the first half leaves the
// current game in place.
void FennimoorCanvas::startRequestedGame() {
    // Cleared before anything can return early, so one request is not started twice.
    startPendingGame = false;
    m_challengeStartRequested = false;
    int savedChallenge = -1;
    if (resumeRequested) {
        if (profileStore != nullptr)
            savedChallenge = profileStore->getInt(lang::String("ChallengeModeSavedGame"), -1);
        // The saved number is turned back into a name, so a resumed challenge takes the same path
        // as one chosen from the menu.
        pendingGameName = makeChallengeName(savedChallenge);
    }

    GameChoice choice;
    if (pendingGameName.startsWith("Challenge")) {
        choice.challengeMode = 1;
        int selector = -1;
        if (resumeRequested) {
            // A resume selects by the saved challenge number, a click by the base game whose
            // prefix matches.
            selector = savedChallenge;
            resumeRequested = false;
        } else {
            for (const PlainGame& prefix : ChallengePrefixes) {
                if (pendingGameName.startsWith(prefix.word)) {
                    selector = prefix.id;
                    break;
                }
            }
        }
        // Fills the choice by reference and not the canvas's own fields, so currentId keeps its
        // value until the request has passed the check below. A failure empties the layout.
        if (!ChallengeLadder::setUpChallenge(pendingGameName, selector, choice.id, choice.layout,
                                             choice.title, choice.gameName, choice.ruleName))
            choice.layout = "";
    } else {
        for (const PlainGame& game : PlainGames) {
            // A name ending in "Spider", for example, takes the Spider id and with it that game's
            // layout and title text.
            if (pendingGameName.endsWith(game.word)) {
                choice.id = game.id;
                choice.layout = ChallengeLadder::GAME_LAYOUTS[game.id];
                choice.title = loadText(ChallengeLadder::GAME_NAME_KEYS[game.id]);
                break;
            }
        }
    }
    if (choice.layout.isEmpty()) {
        // Starting from a fresh choice also drops the challenge mode and any texts a failed set-up
        // left behind, so the fallback runs as a plain game.
        choice = GameChoice();
        choice.layout = ChallengeLadder::GAME_LAYOUTS[ChallengeLadder::KLONDIKE];
        choice.title = loadText(ChallengeLadder::GAME_NAME_KEYS[ChallengeLadder::KLONDIKE]);
    }

    // A game the descriptions hold no card game for would leave an empty table behind a hidden
    // menu: the menu stays, ready for another choice.
    sprite::SpriteBase* named = getSprite(choice.layout);
    if (named == nullptr || !named->isInstanceOf("CardGame")) {
        OutputDebugStringA((lang::String("FennimoorCanvas: no card game \"") + choice.layout +
                            "\" for \"" + pendingGameName + "\"\n")
                               .getBytes());
        // The request is already cleared, so the menu is reset to take a new one; currentGame has
        // not been touched yet.
        if (isShown(m_mainMenu) && m_mainMenu->isInstanceOf("MainMenuDialog"))
            static_cast<MainMenuDialog*>(m_mainMenu)->resetMenu();
        return;
    }

    setCardLayoutPreviewVisible(false);
    hide(m_consoleTimerIcon);
    hide(m_consoleTimerNumber);
    // Null if the console is of another class; the pointer is kept for the updates at the end of
    // the start.
    ConsoleDialog* console = ConsoleDialog::cast(m_console);
    if (console != nullptr)
        console->resetForGame();
    hideConsoleTitle();
    showPlayTable();
    // No board until the new game is on the table.
    showBoard(false);
    // Dropped even when the same layout is wanted again, so setRunningGame takes its full path and
    // not its shortcut for an unchanged game.
    if (currentGame != nullptr) {
        currentGame->setVisible(false);
        currentGame->release();
        // Must be null before setRunningGame runs, or that would release the old game a second
        // time.
        currentGame = nullptr;
    }

    // Mode and id are set before the new game is fetched, because the deck turn limit, the clock
    // test and the titles below depend on them.
    challengeMode = choice.challengeMode;
    currentId = choice.id;
    // A plain game leaves the last challenge's name as it was.
    if (challengeMode == 1)
        m_challengeName = pendingGameName;
    gameKey = choice.title;
    CardGame* game = setRunningGame(choice.layout);
    // Without a game, or if it does not resume, the start stops here with the resume box up,
    // before the backgrounds and menus are switched.
    if (game == nullptr || !game->resumeGame()) {
        hide(m_console);
        // The dim sheet is raised first and the box second, so the box lies on top of it.
        raiseToTop(m_dim);
        raiseToTop(m_resumeGame);
        show(m_dim);
        show(m_resumeGame);
        return;
    }

    sprite::SpriteBase* plainBackground = getSprite("bkg_alacart");
    sprite::SpriteBase* challengeBackground = getSprite("bkg_challenge");
    // Backgrounds and pop-up menus are switched in pairs, so exactly one kind of table is asked
    // for whichever kind was there before.
    if (challengeMode == 0) {
        notifyIn(1, lang::String("Sound: stop window glamour lights"), 0, nullptr, nullptr);
        show(plainBackground);
        hide(challengeBackground);
        show(m_popUpMenu);
        setNormalUnlessSelected(m_popUpMenu);
        hide(m_challengePopUpMenu);
    } else {
        hide(plainBackground);
        show(challengeBackground);
        hide(m_popUpMenu);
        setNormalUnlessSelected(m_challengePopUpMenu);
        show(m_challengePopUpMenu);
    }
    // After a lost game the give-up box stays up.
    if (!gameLost && isShown(m_giveUp))
        hide(m_giveUp);
    hide(m_mainMenu);
    // Ends the hiding begun by showBoard(false) above, now that the new game is in place.
    showBoard(true);

    // The width that comes back is that of the title just set, so the frame is fitted after it.
    int width = challengeMode == 0 ? showConsoleTitle(choice.title, lang::String())
                                   : showConsoleTitle(choice.gameName, choice.ruleName);
    fitConsoleTitleFrame(width);
    // The limit lives in the game's state, so it can be set only once the new game is running.
    applyDeckTurnLimit();
    if (console != nullptr) {
        console->updateReshuffles();
        console->hideMovesRemaining();
    }
    // Each raise puts its sprite above those raised before it, so this order is the stacking
    // order, with the dealer on top at the end.
    raiseToTop(m_popUpMenu);
    raiseToTop(m_challengePopUpMenu);
    for (sprite::NewFontSprite* part : m_consoleTitle)
        raiseToTop(part);
    if (isBeatTheClockChallenge(currentId)) {
        raiseToTop(m_consoleTimerIcon);
        raiseToTop(m_consoleTimerNumber);
    }
    raiseToTop(dealer);
    // Comes after the raising, so that the console ends up under the pop-up menu.
    if (m_console != nullptr && m_popUpMenu != nullptr)
        addSpriteBelow(m_console->getName().getBytes(), m_console, m_popUpMenu);
}

// True means the event was used; false lets onNamedEvent pass it on.
bool FennimoorCanvas::onGameStartEvent(const lang::String& name) {
    // The console's deal button: only a game waiting behind its instructions deals.
    if (!name.equals("Start game") || state != STATE_INSTRUCTIONS)
        return false;
    hide(m_instructions);
    hide(m_challengeInstructions);
    if (ConsoleDialog* console = ConsoleDialog::cast(m_console))
        console->showDealButton(false);
    // The state leaves STATE_INSTRUCTIONS here, so a second "Start game" is refused by the test
    // above.
    enterGame(STATE_PLAYING);
    // Saved after enterGame, because startNewGame and newDeal run in there and the saved state has
    // to belong to this deal.
    if (currentGame != nullptr)
        currentGame->saveSameDealState();
    return true;
}

void FennimoorCanvas::applyDeckTurnLimit() {
    if (currentId != LimitedDeckTurnsChallenge)
        return;
    // Without a running game or a state there is nothing to limit and the call does nothing.
    if (SolitaireState* position = getGameState())
        position->m_deckTurnLimit = 1;
}
