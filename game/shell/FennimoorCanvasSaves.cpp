// FennimoorCanvas: the canvas's side of saved games. The records themselves are written and read
// by the running game (SavedGameStore); here live the challenge ladder's value name and the save
// a closing window makes, so that a close never loses the game in progress.
#include "game/shell/FennimoorCanvas.h"

#include "game/shell/CardGame.h"
#include "game/shell/GameUnitGlobals.h"
#include "lang/ObjectLock.h"

lang::String FennimoorCanvas::getChallengeSaveKey() {
    return challengeSavedGameKey.get();
}

bool FennimoorCanvas::isGameSavable() const {
    if (currentGame == nullptr || !currentGame->hasState() || gameWon || gameLost)
        return false;
    // A pause keeps the state it interrupted: the game is as savable as it was then.
    int shown = state == STATE_PAUSED ? previousState : state;
    return isTableState(shown);
}

void FennimoorCanvas::stop() {
    // The frame stops the stage once as it is destroyed and again as it shuts down; only the
    // first finds the game still running.
    if (!stopping) {
        ObjectLock guard(this, true);
        if (profileStore != nullptr && isGameSavable())
            currentGame->saveGameInProgress();
    }
    sprite::GameCanvas3::stop();
}
