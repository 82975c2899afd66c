// FennimoorCanvas: booking a finished game into the profile's counters, and the counters with
// the high-score ticker on the main menu while the pointer rests on a game.
#include "game/shell/FennimoorCanvas.h"

#include "game/shell/ChallengeLadder.h"
#include "game/shell/SavedGameStore.h"
#include "lang/ByteArray.h"
#include "lang/loadText.h"
#include "sprite/AnimateSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"

namespace {

// Frame of "DifficultyLevels" for each base game, by game id.
const int DifficultyFrames[ChallengeLadder::GAME_COUNT] = {1, 2, 1, 3, 0, 2, 1, 1, 3, 3};

void showNumber(FennimoorCanvas& canvas, sprite::NumberSprite* number, int value) {
    if (number == nullptr)
        return;
    number->setValue(value);
    canvas.raiseToTop(number);
    number->setVisible(true);
}

void showOnTop(FennimoorCanvas& canvas, sprite::SpriteBase* sprite) {
    if (sprite == nullptr)
        return;
    canvas.raiseToTop(sprite);
    sprite->setVisible(true);
}

void hideSprite(sprite::SpriteBase* sprite) {
    if (sprite != nullptr)
        sprite->setVisible(false);
}

void addToValue(sprite::User* store, const lang::String& name, int amount) {
    store->setInt(name, store->getInt(name, 0) + amount);
}

} // namespace

void FennimoorCanvas::clearSavedGame(int id) {
    if (profileStore == nullptr)
        return;
    // One zero byte marks "nothing saved" for the loaders.
    lang::ByteArray empty(1);
    empty.data[0] = 0;
    lang::String base;
    if (id >= ChallengeLadder::GAME_COUNT)
        base = SavedGameStore::CHALLENGE_SAVE_KEY;
    else if (id >= 0)
        base = loadText(ChallengeLadder::GAME_REG_KEYS[id]);
    else
        return;
    profileStore->setBinary(lang::String(base).append("_Current"), empty);
    profileStore->setBinary(lang::String(base).append("_SameDeal"), empty);
}

void FennimoorCanvas::recordResult(int outcome) {
    if (!gameInProgress || profileStore == nullptr)
        return;
    if (outcome == 0) {
        addToValue(profileStore, statisticsValueName(0), 1);
        const lang::String currentName = statisticsValueName(2);
        const int streak = profileStore->getInt(currentName, 0) + 1;
        profileStore->setInt(currentName, streak);
        const lang::String longestName = statisticsValueName(1);
        if (streak > profileStore->getInt(longestName, 0))
            profileStore->setInt(longestName, streak);
        clearSavedGame(currentId);
    } else if (outcome == 1) {
        addToValue(profileStore, statisticsValueName(3), 1);
        profileStore->setInt(statisticsValueName(2), 0);
    } else {
        return;
    }
    if (isInARowChallenge(currentId))
        refreshRunTicker();
    if (challengeMode == 1)
        clearSavedGame(ChallengeLadder::GAME_COUNT);
}

lang::String FennimoorCanvas::runTickerText() const {
    const int run = ChallengeLadder::getRunLength(currentId);
    int current = 0, longest = 0;
    getWinStreaks(current, longest);
    // The win that completes a run shows as its last, not as the first of the next.
    int wins = current % run;
    if (current > 0 && wins == 0 && gameWon)
        wins = run;
    return lang::String(" WINS ") + wins + " OF " + run;
}

void FennimoorCanvas::refreshRunTicker() {
    sprite::NewFontSprite* second = m_consoleTitle[1];
    sprite::NewFontSprite* third = m_consoleTitle[2];
    if (!isInARowChallenge(currentId) || second == nullptr || third == nullptr ||
        !third->isVisible())
        return;
    // The title was centred with half the third part's width: it moves by half the change.
    const int oldHalf = third->getWidth() / 2;
    third->setText(runTickerText());
    third->setLocation(second->getX() + second->getWidth(), third->getY());
    const int shift = third->getWidth() / 2 - oldHalf;
    for (sprite::NewFontSprite* part : m_consoleTitle)
        if (part != nullptr)
            part->setLocation(part->getX() - shift, part->getY());
}

void FennimoorCanvas::showMenuStatistics() {
    int played = 0, percent = 0, won = 0, lost = 0, current = 0, longest = 0;
    getWinLossStats(played, percent, won, lost);
    getWinStreaks(current, longest);
    if (played == 0)
        percent = won = lost = longest = 0;
    showNumber(*this, m_numberWon, won);
    showNumber(*this, m_numberLost, lost);
    showNumber(*this, m_numberWinPercent, percent);
    showNumber(*this, m_numberStreak, longest);
    showOnTop(*this, m_tickerLine1);
    showOnTop(*this, m_tickerLine2);
    notifyIn(0, lang::String("Global_Win_Streak_Begin_Display"), NOTIFY_REUSE, nullptr, nullptr);
    if (currentId >= 0 && currentId < ChallengeLadder::GAME_COUNT && m_difficultyLevels) {
        m_difficultyLevels->setFrame(DifficultyFrames[currentId]);
        showOnTop(*this, m_difficultyLevels);
    }
}

void FennimoorCanvas::hideMenuStatistics() {
    hideSprite(m_numberWon);
    hideSprite(m_numberLost);
    hideSprite(m_numberWinPercent);
    hideSprite(m_numberStreak);
    hideSprite(m_difficultyLevels);
    hideSprite(m_tickerLine1);
    hideSprite(m_tickerLine2);
    // The ticker's loop runs on its lines' finish events; without them it stops where it is.
    if (m_tickerLine1 != nullptr)
        m_tickerLine1->setFinishListener(nullptr, nullptr);
    if (m_tickerLine2 != nullptr)
        m_tickerLine2->setFinishListener(nullptr, nullptr);
}
