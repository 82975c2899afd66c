// FennimoorCanvas: the keys during play. The running game takes them; in the debug mode W wins,
// G loses and S leaves five seconds on the clock, so the endings can be seen without playing.
#include "game/shell/FennimoorCanvas.h"

#include "game/shell/CardGame.h"
#include "game/shell/SolitaireState.h"
#include "window/Event.h"

namespace {

const int DebugClockSeconds = 5;
// A box's filter answers: its own name stands, "CLOSED", or nothing at all; any other answer
// reports the result unchanged.
const int FilterKeptName = 1;
const int FilterClosed = 2;
const int FilterSwallowed = 3;

bool isKey(int key, char letter) {
    return key == letter || key == letter - 'A' + 'a';
}

} // namespace

bool FennimoorCanvas::keyPressed(window::Event* e, lang::Object** source, lang::String* outName) {
    if (state != STATE_PLAYING || e == nullptr)
        return GameCanvas3::keyPressed(e, source, outName);
    const bool debug = isDebugMode();
    if (debug && isKey(e->key, 'W')) {
        gameInProgress = true;
        setGameWon(true);
        clearSavedGame(currentId);
        onGameWon();
        return false;
    }
    if (debug && isKey(e->key, 'G')) {
        gameInProgress = true;
        clearSavedGame(currentId);
        onGameLost();
    } else if (debug && isKey(e->key, 'S')) {
        if (SolitaireState* position = getGameState())
            position->setClock(DebugClockSeconds);
        setConsoleClock(DebugClockSeconds);
    }
    if (currentGame == nullptr)
        return false;
    // The game answers as any box does: its result goes through its filter to a name.
    if (currentGame->keyPressed(e->key) == sprite::DialogSprite::NOT_HANDLED)
        return false;
    const lang::String result = currentGame->getResultName();
    switch (currentGame->buttonClicked(result, outName, 1)) {
    case FilterKeptName:
        break;
    case FilterClosed:
        *outName = "CLOSED";
        break;
    case FilterSwallowed:
        *outName = "";
        return false;
    default:
        *outName = result;
        break;
    }
    currentGame->addRef();
    lang::safeRelease(*source);
    *source = currentGame;
    return !outName->isEmpty();
}
