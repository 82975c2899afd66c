// FennimoorCanvas: the win and loss sequences. Each step is a named event that ends by posting
// the next name, directly or through the end of the animation it starts; the boxes do the
// showing. A step whose box or animated piece is missing posts its next name at once, so a
// description that lacks a piece shortens the presentation instead of stalling it.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/GameoverDialog.h"
#include "game/dialogs/OptionsDialog.h"
#include "game/dialogs/WinnerDialog.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/SolitaireState.h"
#include "lang/loadText.h"
#include "sprite/DialogSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/User.h"

namespace {

const char* const GlobalScoresPrompt = "Put up global high scores dialog";
// 0 until the first plain win; that win asks for consent to send results.
const char* const FirstWinValue = "Spiel Gewonnen";
const char* const ScoresOptIn = "VOROREREDE";
const int GlobalScoresPromptDelay = 12;
const int GameOverTitleDelay = 10;
const int ConsentTextWidth = 400;

} // namespace

void FennimoorCanvas::setGameWon(bool won) {
    gameWon = won;
    if (!won)
        return;
    // A won game offers nothing to take back.
    if (SolitaireState* position = getGameState())
        position->clearUndoList();
    // Nor anything to resume: a won game is over, however it was won.
    clearSavedGame(currentId);
    // The run's count on the console now reads a completed run in full.
    refreshRunTicker();
    // The win is staged: the dimmed table, the fireworks over it and the winner's box on top.
    if (m_dim != nullptr && m_winner != nullptr)
        addSpriteBelow(m_dim->getName().getBytes(), m_dim, m_winner);
    raiseToTop(m_dim);
    for (sprite::SpriteBase* rocket : fireworkRockets)
        raiseToTop(rocket);
    for (sprite::SpriteBase* explosion : fireworkExplosions)
        raiseToTop(explosion);
    raiseToTop(m_winner);
}

bool FennimoorCanvas::onWinLossEvent(const lang::String& name) {
    if (name.startsWith("Won_")) {
        handleWonStep(name);
        return true;
    }
    if (name.startsWith("Lost_")) {
        handleLostStep(name);
        return true;
    }
    if (name.equalsIgnoreCase(GlobalScoresPrompt)) {
        if (OptionsDialog* options = OptionsDialog::cast(m_options))
            options->updateControls();
        showGlobalScoresPrompt();
        return true;
    }
    return false;
}

bool FennimoorCanvas::isMedalWin() const {
    if (challengeMode != 1)
        return false;
    if (!isInARowChallenge(currentId))
        return true;
    const int streak =
        profileStore != nullptr ? profileStore->getInt(statisticsValueName(2), 0) : 0;
    return streak % ChallengeLadder::getRunLength(currentId) == 0;
}

void FennimoorCanvas::handleWonStep(const lang::String& name) {
    WinnerDialog* winner = WinnerDialog::cast(m_winner);
    const bool medal = isMedalWin();
    auto post = [this](int delay, const char* next) {
        notifyIn(delay, lang::String(next), NOTIFY_REUSE, nullptr, nullptr);
    };
    // Rocket n at a title; without the title (or its box) no rocket flies and the step goes on
    // after one frame.
    auto shootAtTitle = [&](int n, bool second) {
        int x = 0, y = 0, frames = 1;
        bool found = winner != nullptr &&
                     (second ? winner->getWinTitlePosition(x, y) : winner->getYouTitlePosition(x, y));
        if (found)
            launchFirework(n, x, y, frames);
        return frames;
    };

    if (name.equalsIgnoreCase("Won_ShowDialog")) {
        if (winner != nullptr)
            winner->hideContents(medal);
        disableGiveUpButton();
        show(m_dim);
        show(m_winner);
        post(1, medal ? "Won_ShowChallengeMedal" : "Won_ShowYouWonFireworks");
    } else if (name.equalsIgnoreCase("Won_ShowChallengeMedal")) {
        if (winner != nullptr)
            winner->showChallengePop(true, skipAnimation);
        else
            post(1, "Won_ShowChallengeMedalComplete");
    } else if (name.equalsIgnoreCase("Won_ShowChallengeMedalComplete")) {
        if (winner != nullptr)
            winner->showChallengePop(false, skipAnimation);
        post(1, "Won_ShowYouWonFireworks");
    } else if (name.equalsIgnoreCase("Won_ShowYouWonFireworks")) {
        // An unfinished run of wins earns no fireworks.
        const int frames = challengeMode == 1 && !medal ? 1 : shootAtTitle(0, false);
        post(frames, "Won_FanOutYouCards");
    } else if (name.equalsIgnoreCase("Won_FanOutYouCards")) {
        if (winner != nullptr)
            winner->fanOutYouCards(skipAnimation);
        else
            post(1, "Won_FanOutYouCardsComplete");
    } else if (name.equalsIgnoreCase("Won_FanOutYouCardsComplete")) {
        const int frames = medal || challengeMode == 0 ? shootAtTitle(1, true) : 1;
        post(frames, "Won_FanOutWinCards");
    } else if (name.equalsIgnoreCase("Won_FanOutWinCards")) {
        if (winner != nullptr)
            winner->fanOutWinCards(skipAnimation);
        else
            post(1, "Won_FanOutWinCardsComplete");
    } else if (name.equalsIgnoreCase("Won_FanOutWinCardsComplete")) {
        if (winner == nullptr) {
            post(1, "Won_SparkleFirstStatLine");
            return;
        }
        winner->startSuitRain();
        winner->fadeInBackground(skipAnimation);
        int current = 0, longest = 0;
        getWinStreaks(current, longest);
        winner->showWinStreakLine(current, lang::String("Won_SparkleFirstStatLine"));
    } else if (name.equalsIgnoreCase("Won_SparkleFirstStatLine")) {
        if (winner != nullptr)
            winner->showWinLossLine(lang::String("Won_FinishedStatLines"));
        else
            post(1, "Won_FinishedStatLines");
    } else if (name.equalsIgnoreCase("Won_FinishedStatLines")) {
        if (profileStore != nullptr && challengeMode == 0 &&
            profileStore->getInt(lang::String(FirstWinValue), 0) == 0) {
            profileStore->setInt(lang::String(FirstWinValue), 1);
            post(GlobalScoresPromptDelay, GlobalScoresPrompt);
        } else {
            post(0, "Won_ShowNewDealButton");
        }
    } else if (name.equalsIgnoreCase("Won_ShowNewDealButton")) {
        if (winner != nullptr) {
            winner->setContentsAside(false);
            winner->showButtons();
        }
        submitGlobalScores();
    }
}

void FennimoorCanvas::handleLostStep(const lang::String& name) {
    GameoverDialog* gameOver = GameoverDialog::cast(m_gameOver);
    auto post = [this](int delay, const char* next) {
        notifyIn(delay, lang::String(next), NOTIFY_REUSE, nullptr, nullptr);
    };

    if (name.equalsIgnoreCase("Lost_ShowDialog")) {
        if (gameOver != nullptr)
            gameOver->hideContents();
        disableGiveUpButton();
        raiseToTop(m_dim);
        raiseToTop(m_gameOver);
        show(m_dim);
        if (m_gameOver != nullptr) {
            const util::Rectangle& area = getBoundsRef();
            m_gameOver->setLocation(area.width / 2 - m_gameOver->getWidth() / 2,
                                    area.height / 2 - m_gameOver->getHeight() / 2);
        }
        hide(m_instructions);
        hide(m_options);
        show(m_gameOver);
        post(GameOverTitleDelay, "Lost_ShowGameoverTitleText");
    } else if (name.equalsIgnoreCase("Lost_ShowGameoverTitleText")) {
        if (gameOver != nullptr)
            gameOver->showTitle(skipAnimation);
        else
            post(1, "Lost_GameoverTitleComplete");
    } else if (name.equalsIgnoreCase("Lost_GameoverTitleComplete")) {
        if (gameOver == nullptr) {
            post(1, "Lost_StatisticsLine2FadedIn");
            return;
        }
        gameOver->fadeInBackground(skipAnimation);
        gameOver->showStatisticsLine(2, lang::String("Lost_StatisticsLine2FadedIn"));
    } else if (name.equalsIgnoreCase("Lost_StatisticsLine2FadedIn")) {
        if (gameOver != nullptr)
            gameOver->showStatisticsLine(1, lang::String("Lost_StatisticsLine1FadedIn"));
        else
            post(1, "Lost_StatisticsLine1FadedIn");
    } else if (name.equalsIgnoreCase("Lost_StatisticsLine1FadedIn")) {
        if (gameOver != nullptr)
            gameOver->showButtons();
    }
}

void FennimoorCanvas::showGlobalScoresPrompt() {
    sprite::DialogSprite* prompt = m_globalScores;
    if (prompt == nullptr) {
        // Nobody can answer a box that is not there: the win goes on to its buttons.
        notifyIn(0, lang::String("Won_ShowNewDealButton"), NOTIFY_REUSE, nullptr, nullptr);
        return;
    }
    const char* texts[][2] = {{"fontglobalscores", "IDS_GLOBALHSTEXT"},
                              {"smallDialogs", "IDS_GLOBALHSTEXTDISABLE"}};
    for (const auto& text : texts) {
        sprite::SpriteBase* line = prompt->getSprite(text[0]);
        if (line == nullptr || !line->isInstanceOf("NewFontSprite"))
            continue;
        auto* font = static_cast<sprite::NewFontSprite*>(line);
        font->setText(loadText(text[1]));
        font->wrap(ConsentTextWidth);
    }
    if (sprite::SpriteBase* check = prompt->getSprite("bGlobalScoresX")) {
        const int optIn =
            profileStore != nullptr ? profileStore->getInt(lang::String(ScoresOptIn), 1) : 1;
        check->setVisible(optIn != 0);
    }
    // The question stands alone over the dimmed table: the win box steps aside until it is
    // answered, instead of peeking out behind it.
    if (WinnerDialog* winner = WinnerDialog::cast(m_winner))
        winner->setContentsAside(true);
    raiseToTop(prompt);
    fadeIn(prompt);
}
