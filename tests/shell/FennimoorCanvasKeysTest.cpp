// The keys during play: the running game takes them; in the debug mode W wins, G loses and S
// leaves five seconds on the clock; outside play the stage's own handling.
#include "tests/shell/WinLossFixture.h"

#include "tests/shell/TableState.h"
#include "lang/ByteArray.h"
#include "sprite/NumberSprite.h"
#include "window/Event.h"

namespace {

class CanvasKeys : public WinLossFixture {
protected:
    void SetUp() override {
        WinLossFixture::SetUp();
        if (IsSkipped())
            return;
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        game->forgetCalls();
    }

    // The key as the stage hands it to the canvas; true when it produced a name.
    bool press(int key) {
        auto* e = new window::Event(canvas, window::Event::KEY_PRESS, nullptr);
        e->key = key;
        lang::Object* source = nullptr;
        lang::String name;
        bool produced = canvas->keyPressed(e, &source, &name);
        lang::safeRelease(source);
        e->release();
        return produced;
    }

    // Something to resume for the current game, which a decided game must not leave behind.
    void storeSavedGame() {
        lang::ByteArray record(4);
        for (int i = 0; i < 4; ++i)
            record.data[i] = static_cast<unsigned char>(i + 1);
        profile->setBinary(savedName(), record);
    }
    bool savedGameCleared() {
        lang::ByteArray record;
        if (!profile->getBinary(savedName(), &record))
            return true;
        return record.length == 1 && record.data[0] == 0;
    }
    lang::String savedName() {
        return loadText("IDS_KLONDIKE_REG") + "_Current";
    }
};

TEST_F(CanvasKeys, InTheDebugModeWWinsTheGameWithoutTheGameSeeingTheKey) {
    setDebugMode(true);
    storeSavedGame();
    for (int key : {'W', 'w'}) {
        SCOPED_TRACE(char(key));
        toPlay(0, 0);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        game->forgetCalls();
        EXPECT_FALSE(press(key));
        EXPECT_TRUE(canvas->isWinBooked());
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_WON);
        EXPECT_FALSE(game->wasCalled("keyPressed"));
        EXPECT_TRUE(savedGameCleared());
    }
    // The move the key counts as made is booked.
    EXPECT_EQ(profile->getInt(canvas->statisticsValueName(0), 0), 2);
    EXPECT_EQ(steps->handledSteps({"Won_"}).size(), 0u); // the sequence is still to come
    EXPECT_LE(runUntilHandled("Won_ShowDialog", 5), 5);
}

TEST_F(CanvasKeys, InTheDebugModeGLosesTheGameAndTheGameStillSeesTheKey) {
    setDebugMode(true);
    storeSavedGame();
    press('g');
    EXPECT_TRUE(canvas->isLossBooked());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_LOST);
    EXPECT_EQ(game->calls, std::vector<std::string>{"keyPressed 103"});
    EXPECT_TRUE(savedGameCleared());
    EXPECT_EQ(profile->getInt(canvas->statisticsValueName(3), 0), 1);
}

TEST_F(CanvasKeys, InTheDebugModeSLeavesFiveSecondsOnTheClock) {
    setDebugMode(true);
    TableState* position = new TableState();
    position->setClock(90);
    canvas->fakeState = position;
    press('S');
    EXPECT_EQ(position->getClock(), 5);
    EXPECT_EQ(canvas->getConsoleTimerNumber()->getValue(), 5);
    EXPECT_EQ(game->calls, std::vector<std::string>{"keyPressed 83"});
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    canvas->fakeState = nullptr;
    position->release();
}

TEST_F(CanvasKeys, OutsideTheDebugModeEveryKeyGoesToTheGame) {
    for (int key : {'W', 'g', 's', 'x', ' '})
        press(key);
    EXPECT_EQ(game->count("keyPressed"), 5);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_FALSE(canvas->isWinBooked());
    EXPECT_FALSE(canvas->isLossBooked());
}

TEST_F(CanvasKeys, OutsidePlayTheStageHandlesTheKeys) {
    setDebugMode(true);
    for (int state : {FennimoorCanvas::STATE_MAIN_MENU, FennimoorCanvas::STATE_DEALING,
                      FennimoorCanvas::STATE_WON}) {
        SCOPED_TRACE(state);
        canvas->setState(state);
        const int entered = canvas->getState();
        press('W');
        press('G');
        EXPECT_EQ(canvas->getState(), entered);
        EXPECT_FALSE(canvas->isLossBooked());
        EXPECT_FALSE(game->wasCalled("keyPressed"));
    }
}

} // namespace
