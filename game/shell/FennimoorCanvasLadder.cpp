// FennimoorCanvas: the challenge ladder's questions under the canvas's names (answered by
// ChallengeLadder), and the outcome flags of the game on the table.
#include "game/shell/FennimoorCanvas.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/SolitaireState.h"
#include "sprite/DialogSprite.h"
#include "sprite/User.h"

// Holds no rule of its own, like the questions after it: the answer is the ladder's, so both names
// agree for any id.
int FennimoorCanvas::baseGameOf(int id) {
    return ChallengeLadder::baseGameOf(id);
}

// The texts come back through the two references, and the ladder's own return value is passed on.
bool FennimoorCanvas::getChallengeTexts(int id, lang::String& gameName, lang::String& ruleName) {
    return ChallengeLadder::getChallengeTexts(id, gameName, ruleName);
}

lang::String FennimoorCanvas::getChallengeTitle(int id) {
    return ChallengeLadder::getChallengeTitle(id);
}

// startRequestedGame uses this to turn the number of a saved challenge back into a name it can
// resolve.
lang::String FennimoorCanvas::makeChallengeName(int id) {
    return ChallengeLadder::makeChallengeName(id);
}

bool FennimoorCanvas::isNoUndoChallenge(int id) {
    return ChallengeLadder::isNoUndoChallenge(id);
}

bool FennimoorCanvas::showsUndoButton(int id) {
    return ChallengeLadder::showsUndoButton(id);
}

// Decides whether updateGameClock may silence the warning sound and whether a game start raises
// the timer.
bool FennimoorCanvas::isBeatTheClockChallenge(int id) {
    return ChallengeLadder::isBeatTheClockChallenge(id);
}

// resetGameOutcome asks the ladder the same question before it looks at a streak.
bool FennimoorCanvas::isInARowChallenge(int id) {
    return ChallengeLadder::isInARowChallenge(id);
}

bool FennimoorCanvas::isThreeInARowChallenge(int id) {
    return ChallengeLadder::isThreeInARowChallenge(id);
}

bool FennimoorCanvas::isSevenInARowChallenge(int id) {
    return ChallengeLadder::isSevenInARowChallenge(id);
}

bool FennimoorCanvas::isFaceDownChallenge(int id) {
    return ChallengeLadder::isFaceDownChallenge(id);
}

bool FennimoorCanvas::isLimitedShufflesChallenge(int id) {
    return ChallengeLadder::isLimitedShufflesChallenge(id);
}

bool FennimoorCanvas::isNoWrappingChallenge(int id) {
    return ChallengeLadder::isNoWrappingChallenge(id);
}

bool FennimoorCanvas::isDoubleDeckerChallenge(int id) {
    return ChallengeLadder::isDoubleDeckerChallenge(id);
}

bool FennimoorCanvas::isAcesNotRemovedChallenge(int id) {
    return ChallengeLadder::isAcesNotRemovedChallenge(id);
}

bool FennimoorCanvas::isUpsideDownChallenge(int id) {
    return ChallengeLadder::isUpsideDownChallenge(id);
}

bool FennimoorCanvas::isReverseOrderChallenge(int id) {
    return ChallengeLadder::isReverseOrderChallenge(id);
}

bool FennimoorCanvas::isLimitedReservePilesChallenge(int id) {
    return ChallengeLadder::isLimitedReservePilesChallenge(id);
}

// Asks about the game on the table, where the questions above take the id from the caller.
bool FennimoorCanvas::usesSmallCards() const {
    return ChallengeLadder::usesSmallCards(currentId);
}

bool FennimoorCanvas::setUpChallenge(int selector, lang::String& layoutName, lang::String& title,
                                     lang::String& gameName, lang::String& ruleName) {
    // The ladder writes the id straight into currentId, so this call changes which game the canvas
    // takes as current. startRequestedGame passes a local choice instead and so can still turn the
    // request down.
    return ChallengeLadder::setUpChallenge(m_challengeName, selector, currentId, layoutName, title,
                                           gameName, ruleName);
}

// ---- Outcome flags ------------------------------------------------------------------------------

bool FennimoorCanvas::isGameWon() const {
    // The flag alone is not enough: without a game state the answer is false even after
    // setGameWon(true).
    return getGameState() != nullptr && gameWon;
}

void FennimoorCanvas::setGameLost(bool lost) {
    gameLost = lost;
}

// Needs no running game, unlike isGameWon.
bool FennimoorCanvas::isGameLost() const {
    return gameLost;
}

void FennimoorCanvas::resetGameOutcome() {
    gameWon = false;
    gameLost = false;
    // Clearing the two booked flags is what lets onGameWon and onGameLost record the next outcome.
    winBooked = false;
    lossBooked = false;
    // An unfinished run of a several-in-a-row challenge still counts as one game in progress.
    if (challengeMode == 1 && ChallengeLadder::isInARowChallenge(currentId)) {
        // Used as a divisor below, so the ladder must give a length other than zero for each
        // in-a-row challenge.
        int run = ChallengeLadder::getRunLength(currentId);
        // The key is built from the id, so id 12 reads "Challenge12_CWS"; without a store or an
        // entry the streak is 0.
        int streak = profileStore
                         ? profileStore->getInt(lang::String("Challenge") + currentId + "_CWS", 0)
                         : 0;
        // With a run of 3, a streak of 4 leaves 1, so the run is under way and gameInProgress
        // keeps its value; 0, 3 or 6 leaves nothing over and the flag is cleared below.
        if (streak % run != 0)
            return;
    }
    gameInProgress = false;
}
