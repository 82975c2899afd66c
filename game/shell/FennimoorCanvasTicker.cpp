// FennimoorCanvas: the high-score ticker under the main menu's statistics, and what it shows of
// the global boards. The title line fades in, the board scrolls by under it, the title fades out,
// and the same again for the percentage board, in a loop that runs on the lines' own finish
// events for as long as the statistics are shown.
#include "game/shell/FennimoorCanvas.h"

#include "game/dialogs/GlobalHighScores.h"
#include "lang/loadText.h"
#include "sprite/NewFontSprite.h"
#include "sprite/User.h"

namespace {

const char* const StreakBegin = "Global_Win_Streak_Begin_Display";
const char* const StreakTitleIn = "Global_Win_Streak_Title_Faded_In";
const char* const StreakScrolled = "Global_Win_Streak_Scrolled_By";
const char* const StreakTitleOut = "Global_Win_Streak_Title_Faded_Out";
const char* const PercentTitleIn = "Global_Win_Percent_Title_Faded_In";
const char* const PercentScrolled = "Global_Win_Percent_Scrolled_By";

// The boards of an id: its percentage board and its streak board.
constexpr int PercentBoard = 0x1000;
constexpr int StreakBoard = 0x2000;
// The percentage board needs this many finished games before a result counts there.
constexpr int GamesForPercentBoard = 10;

// A title fully in: 128 is the sprites' neutral modulation, the letters as drawn.
constexpr int TitleAlpha = 128;
constexpr int TitleFadeFrames = 10;
// The board scrolls leftwards by this many pixels a step and stops once it has passed.
constexpr int ScrollStep = -2;

// The line tells the canvas of its end by the name.
void whenDone(sprite::SpriteBase* line, FennimoorCanvas* canvas, const char* next) {
    auto* name = new lang::String(next);
    line->setFinishListener(canvas, name);
    name->release();
}

void fadeTitle(sprite::NewFontSprite* title, int from, int to) {
    title->setAlpha(from);
    title->fadeTo(to, TitleFadeFrames, 0);
}

// The board is read on a worker thread: asked for as its title starts to fade in, its reply is
// usually in by the time the board scrolls, so the first pass need not say "no scores".
void askAhead(FennimoorCanvas& canvas, bool streakBoard) {
    lang::String unused;
    if (streakBoard)
        canvas.getWinStreakTicker(unused);
    else
        canvas.getWinPercentTicker(unused);
}

} // namespace

void FennimoorCanvas::setHighScores(GlobalHighScores* client) {
    if (client != nullptr)
        client->addRef();
    lang::safeRelease(highScores);
    highScores = client;
}

void FennimoorCanvas::submitGlobalScores() {
    if (!gameInProgress || profileStore == nullptr || highScores == nullptr)
        return;
    if (profileStore->getInt(lang::String("VOROREREDE"), 1) == 0)
        return;
    int played = 0, percent = 0, won = 0, lost = 0, current = 0, longest = 0;
    getWinLossStats(played, percent, won, lost);
    if (won + lost >= GamesForPercentBoard)
        highScores->submitScore(profileName, currentId | PercentBoard, winPercent(won, lost));
    // A streak of 0 is not sent: the client drops scores below 1.
    getWinStreaks(current, longest);
    highScores->submitScore(profileName, currentId | StreakBoard, current);
}

void FennimoorCanvas::getWinStreakTicker(lang::String& text) {
    text = highScores != nullptr ? highScores->getTickerText(currentId | StreakBoard, false)
                                 : loadText("IDS_WIN_NETWORK_NOT_AVAILABLE");
}

void FennimoorCanvas::getWinPercentTicker(lang::String& text) {
    text = highScores != nullptr ? highScores->getTickerText(currentId | PercentBoard, true)
                                 : loadText("IDS_WIN_NETWORK_NOT_AVAILABLE");
}

bool FennimoorCanvas::onTickerEvent(const lang::String& name) {
    if (!name.startsWith("Global_Win_"))
        return false;
    sprite::NewFontSprite* title = m_tickerLine1;
    sprite::NewFontSprite* board = m_tickerLine2;
    // Hidden statistics end the loop: a step still on its way when they went starts nothing.
    if (title == nullptr || board == nullptr || !title->isVisible())
        return false;
    if (name.equals(StreakBegin)) {
        title->setText(loadText("IDS_WIN_STREAK_SCROLL_TITLE"));
        fadeTitle(title, 0, TitleAlpha);
        whenDone(title, this, StreakTitleIn);
        board->setText(lang::String());
        askAhead(*this, true);
        return true;
    }
    if (name.equals(StreakTitleIn) || name.equals(PercentTitleIn)) {
        const bool streak = name.equals(StreakTitleIn);
        lang::String text;
        if (streak)
            getWinStreakTicker(text);
        else
            getWinPercentTicker(text);
        board->setScroll(ScrollStep, false);
        board->setStyledText(text);
        whenDone(board, this, streak ? StreakScrolled : PercentScrolled);
        return true;
    }
    if (name.equals(StreakScrolled) || name.equals(PercentScrolled)) {
        fadeTitle(title, TitleAlpha, 0);
        whenDone(title, this, name.equals(StreakScrolled) ? StreakTitleOut : StreakBegin);
        return true;
    }
    if (name.equals(StreakTitleOut)) {
        lang::String percentTitle = loadText("IDS_WIN_PERCENT_SCROLL_TITLE");
        const lang::String games(GamesForPercentBoard);
        title->setText(percentTitle.substitute("^", games.getBytes(), nullptr));
        fadeTitle(title, 0, TitleAlpha);
        whenDone(title, this, PercentTitleIn);
        askAhead(*this, false);
        return true;
    }
    return false;
}
