// What the canvas hands the global high-score service after a result, the ticker's loop of fades
// and scrolls under the main menu's statistics, and the run count in the console's title.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "game/dialogs/GlobalHighScores.h"
#include "platform/inet/inet_testing.h"
#include "sprite/NewFontSprite.h"

#include <functional>

namespace {

// A client whose requests are written down instead of sent: each is the address it would ask.
class RecordingScores : public GlobalHighScores {
public:
    RecordingScores() : GlobalHighScores(lang::String("http://scores.test/")) {}

    void startRequest(int mode) override { requests.push_back(boardAddress(mode).getBytes()); }

    // The requests so far as "mode s" for a submission (its plain score) or "mode" for a board.
    std::vector<std::string> take() {
        std::vector<std::string> summary;
        for (const std::string& address : requests) {
            const size_t mode = address.find("&mode=") + 6;
            std::string line = address.substr(mode, address.find('&', mode) - mode);
            const size_t score = address.find("&s=");
            if (score != std::string::npos)
                line += " " + address.substr(score + 3);
            summary.push_back(line);
        }
        requests.clear();
        return summary;
    }

    std::vector<std::string> requests;
};

class CanvasScores : public LoadedCanvas {
protected:
    void SetUp() override {
        LoadedCanvas::SetUp();
        if (IsSkipped())
            return;
        scores = new RecordingScores();
        canvas->setHighScores(scores);
        scores->release();
        canvas->setCurrentId(0);
        canvas->setGameName(0);
    }

    // A Klondike game played to its end as the running game's tick and the win sequence do.
    void play(char outcome) {
        canvas->resetGameOutcome();
        canvas->setGameInProgress(true);
        if (outcome == 'W') {
            canvas->onGameWon();
            canvas->submitGlobalScores();
        } else {
            canvas->onGameLost();
        }
    }

    // The frames stepped until done holds, at most limit; -1 when it never did.
    int stepUntil(const std::function<bool()>& done, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done())
                return frame;
            canvas->stepFrame();
        }
        return done() ? limit : -1;
    }

    static std::string listenerName(sprite::SpriteBase* line) {
        lang::Object* argument = line->getFinishArgument();
        if (line->getFinishListener() == nullptr || argument == nullptr)
            return "";
        return static_cast<lang::String*>(argument)->getBytes();
    }

    // The connection is up, so the client asks; the recorder answers nothing.
    inet_testing::ForcedConnectedState online{true};
    RecordingScores* scores = nullptr;
};

using Requests = std::vector<std::string>;

TEST_F(CanvasScores, ResultsGoToTheStreakBoardAndFromTheTenthGameToThePercentBoard) {
    // Up to nine games the streak alone; the tenth brings the percentage first.
    const char games[] = "WWLWWWWW";
    for (const char* game = games; *game != '\0'; ++game)
        play(*game);
    scores->requests.clear();
    play('W');
    EXPECT_EQ(scores->take(), (Requests{"8192 6"})) << "eight won and one lost";
    play('W');
    EXPECT_EQ(scores->take(), (Requests{"4096 90", "8192 7"}));

    const std::string address = scores->requests.empty() ? "" : scores->requests[0];
    play('W');
    ASSERT_EQ(scores->requests.size(), 2u);
    EXPECT_EQ(scores->requests[1].find("http://scores.test/addglobalhs.jsp?game=tarn&mode=8192&"
                                       "name=Ann&score="),
              0u)
        << scores->requests[1];
    scores->requests.clear();

    // Sharing switched off in the options: nothing leaves.
    canvas->getProfileStore()->setInt(lang::String("VOROREREDE"), 0);
    play('W');
    EXPECT_EQ(scores->take(), Requests{});
    canvas->getProfileStore()->setInt(lang::String("VOROREREDE"), 1);

    // A win booked without a move sends nothing either.
    canvas->resetGameOutcome();
    canvas->setGameInProgress(false);
    canvas->submitGlobalScores();
    EXPECT_EQ(scores->take(), Requests{});
}

TEST_F(CanvasScores, AStreakOfNothingIsNotSent) {
    play('L');
    canvas->setGameInProgress(true);
    canvas->submitGlobalScores();
    EXPECT_EQ(scores->take(), Requests{}) << "one game lost: no percentage yet, a streak of 0";
}

TEST_F(CanvasScores, TheTickerShowsBothBoardsInALoopWhileTheStatisticsAreUp) {
    sprite::NewFontSprite* title = canvas->getTickerLine1();
    sprite::NewFontSprite* board = canvas->getTickerLine2();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(board, nullptr);
    const std::string notAvailable = loadText("IDS_WIN_VALUE_NOT_AVAILABLE").getBytes();
    const auto listening = [&](sprite::SpriteBase* line, const char* name) {
        return [this, line, name] { return listenerName(line) == name; };
    };

    canvas->showMenuStatistics();
    ASSERT_EQ(stepUntil(listening(title, "Global_Win_Streak_Title_Faded_In"), 2), 1);
    EXPECT_STREQ(title->getText().getBytes(), loadText("IDS_WIN_STREAK_SCROLL_TITLE").getBytes());
    // The step that fired the notification has already taken the fade's first tenth.
    EXPECT_GT(title->getAlpha(), 0);
    EXPECT_LT(title->getAlpha(), 20);
    EXPECT_EQ(title->getTargetColor().value >> 24, 128u);
    EXPECT_TRUE(board->getText().isEmpty());
    EXPECT_EQ(scores->take(), Requests{"8192"}) << "the streak board is asked for ahead";

    // The title is in: the streak board of Klondike scrolls by, 2 pixels a step.
    ASSERT_EQ(stepUntil(listening(board, "Global_Win_Streak_Scrolled_By"), 12), 9);
    EXPECT_EQ(title->getAlpha(), 128);
    EXPECT_EQ(board->getText().getBytes(), notAvailable);
    const int offset = board->getScrollOffset();
    canvas->stepFrame();
    EXPECT_EQ(board->getScrollOffset(), offset - 2);

    // Once it has passed it stays gone (no wrapping) and the title fades out.
    const int scrollFrames = stepUntil(listening(title, "Global_Win_Streak_Title_Faded_Out"), 2000);
    ASSERT_GT(scrollFrames, 0);
    EXPECT_EQ(board->getScrollLoops(), 1);
    EXPECT_EQ(board->getScrollIndex(), board->getText().length());
    EXPECT_EQ(title->getTargetColor().value >> 24, 0u);
    scores->requests.clear();

    // The percentage title says how many games count, then its board scrolls by.
    ASSERT_EQ(stepUntil(listening(title, "Global_Win_Percent_Title_Faded_In"), 12), 10);
    EXPECT_STREQ(title->getText().getBytes(), "Top 10 Win Percentages");
    EXPECT_EQ(scores->take(), Requests{"4096"});
    ASSERT_EQ(stepUntil(listening(board, "Global_Win_Percent_Scrolled_By"), 12), 10);
    ASSERT_GT(stepUntil(listening(title, "Global_Win_Streak_Begin_Display"), 2000), 0);

    // And round again from the streak title.
    ASSERT_EQ(stepUntil(listening(title, "Global_Win_Streak_Title_Faded_In"), 12), 10);
    EXPECT_STREQ(title->getText().getBytes(), loadText("IDS_WIN_STREAK_SCROLL_TITLE").getBytes());

    // Hidden statistics stop it where it stands, a step already on its way included.
    canvas->showMenuStatistics();
    canvas->hideMenuStatistics();
    scores->requests.clear();
    EXPECT_EQ(stepUntil([] { return false; }, 200), -1);
    EXPECT_EQ(listenerName(title), "");
    EXPECT_EQ(listenerName(board), "");
    EXPECT_EQ(scores->take(), Requests{});
}

TEST_F(CanvasScores, TickerEventsAreTakenOnlyAsWritten) {
    canvas->showMenuStatistics();
    canvas->stepFrame();
    sprite::NewFontSprite* title = canvas->getTickerLine1();
    title->setText(lang::String("unchanged"));
    lang::String name("global_win_streak_title_faded_out");
    canvas->onNamedEvent(nullptr, &name);
    EXPECT_STREQ(title->getText().getBytes(), "unchanged");
}

// The run count of a three-in-a-row challenge follows each result and the title stays centred.
TEST_F(CanvasScores, TheRunCountInTheTitleFollowsEachResult) {
    canvas->setChallengeMode(1);
    canvas->setCurrentId(13);
    toTable();
    canvas->showConsoleTitle(lang::String("Klondike"), loadText("IDS_THREEINAROW"));
    sprite::NewFontSprite* parts[] = {canvas->getConsoleTitle(0), canvas->getConsoleTitle(1),
                                      canvas->getConsoleTitle(2)};
    for (sprite::NewFontSprite* part : parts)
        ASSERT_NE(part, nullptr);
    const auto centre = [&] {
        return parts[0]->getX() +
               (parts[0]->getWidth() + parts[1]->getWidth() + parts[2]->getWidth()) / 2;
    };
    EXPECT_STREQ(parts[2]->getText().getBytes(), " WINS 0 OF 3");
    const int before = centre();

    struct Row {
        char outcome;
        const char* shown;
    };
    const Row rows[] = {{'W', " WINS 1 OF 3"}, {'W', " WINS 2 OF 3"}, {'W', " WINS 3 OF 3"},
                        {'W', " WINS 1 OF 3"}, {'L', " WINS 0 OF 3"}};
    for (const Row& row : rows) {
        canvas->resetGameOutcome();
        canvas->setGameInProgress(true);
        if (row.outcome == 'W') {
            canvas->setGameWon(true);
            canvas->onGameWon();
        } else {
            canvas->onGameLost();
        }
        EXPECT_STREQ(parts[2]->getText().getBytes(), row.shown);
        EXPECT_EQ(parts[2]->getX(), parts[1]->getX() + parts[1]->getWidth());
        EXPECT_NEAR(centre(), before, 1) << row.shown;
    }
}

} // namespace
