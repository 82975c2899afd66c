// The loading frame: start-up settings (debug mode, full screen by depth, a crashed previous run),
// the load on the calling thread and on the loader thread, failures closing the window, Escape,
// and the orderly close.
#include "sprite/LoaderFrame2.h"

#include "lang/Exception.h"
#include "lang/ProcessSettings.h"
#include "lang/Thread.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry_testing.h"
#include "platform/user/user_testing.h"
#include "sprite/GameCanvas3.h"
#include "sprite/User.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The stage's load and life as the frame drives them, recorded in order. The loader thread and
// the test's own thread both record, so the list has a lock of its own.
class ScriptedCanvas : public sprite::GameCanvas3 {
public:
    bool beforeLoad() override {
        record("beforeLoad");
        return beforeLoadAnswer;
    }
    bool load() override {
        record("load");
        if (throwInLoad)
            throw new lang::Exception("Error Opening +datfile");
        return loadAnswer;
    }
    void start() override { record("start"); }
    void stop() override { record("stop"); }
    void shutdown() override { record("shutdown"); }
    void closeFrame() override { record("closeFrame"); }

    bool beforeLoadAnswer = true;
    bool loadAnswer = true;
    bool throwInLoad = false;
    std::vector<std::string> calls;

private:
    void record(const char* call) {
        std::lock_guard<std::mutex> guard(callsLock);
        calls.push_back(call);
    }
    std::mutex callsLock;
};

// Full-screen switches are noted rather than made; a display without full screen refuses.
class ScriptedFrame : public sprite::LoaderFrame2 {
public:
    void setFullScreen(bool on, bool force) override {
        switches.push_back(std::string(on ? "on" : "off") + (force ? ",force" : ""));
        fullScreen = on && !refused;
    }
    std::vector<std::string> switches;
    bool refused = false;
};

// Messages posted to this thread (the frame has no window here), removed from the queue.
std::vector<UINT> postedMessages() {
    std::vector<UINT> messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        messages.push_back(msg.message);
    return messages;
}

bool contains(const std::vector<UINT>& messages, UINT wanted) {
    for (UINT m : messages)
        if (m == wanted)
            return true;
    return false;
}

class LoaderFrame : public ::testing::Test {
protected:
    LoaderFrame() : store(folder.file("registry.sqlite")) { postedMessages(); }
    ~LoaderFrame() override {
        postedMessages();
        setDebugMode(false);
        window::Component::setClosing(false);
    }

    // Values written before the frame starts, as a previous run left them.
    void presetInt(const char* name, int value) {
        sprite::User user;
        user.open("Game");
        user.setInt(name, value);
    }
    void presetString(const char* name, const char* value) {
        sprite::User user;
        user.open("Game");
        user.setString(name, value);
    }
    int storedInt(const char* name, int defaultValue) {
        sprite::User user;
        user.open("Game");
        return user.getInt(name, defaultValue);
    }

    // A frame started on a fresh canvas (both released by the test's end), on a screen of the
    // given depth.
    void startFrame(int depth = 32, bool fullScreenRefused = false) {
        display.setScreenDepth(depth);
        frame = new ScriptedFrame();
        frame->refused = fullScreenRefused;
        canvas = new ScriptedCanvas();
        frame->start(canvas, "+datfile", "Game");
        canvas->release(); // the frame holds it now
    }
    void TearDown() override {
        lang::safeRelease(frame);
        frame = nullptr;
    }

    test_support::TempFolder folder;
    registry_testing::StoreRedirect store;
    winuser::NullDisplay display;
    ScriptedFrame* frame = nullptr;
    ScriptedCanvas* canvas = nullptr;
};

TEST_F(LoaderFrame, DebugModeOnlyForTheExactText) {
    struct Case {
        const char* value; // null: no setting
        bool debug;
    };
    const Case cases[] = {
        {nullptr, false}, {"XK", true}, {"xk", false}, {"XK ", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        if (c.value)
            presetString("Debug", c.value);
        setDebugMode(!c.debug);
        startFrame();
        EXPECT_EQ(isDebugMode(), c.debug);
        TearDown();
    }
}

TEST_F(LoaderFrame, FullScreenByDepthSettingAndPreviousExit) {
    struct Case {
        int depth;
        int fullScreenSetting; // -1: none stored
        int normalExit;        // -1: none stored
        bool switchedOn;
        int fullScreenAfter; // -1: still none stored
    };
    const Case cases[] = {
        {24, -1, -1, true, -1},  {32, -1, -1, false, -1}, {16, -1, -1, false, -1},
        {15, -1, -1, false, -1}, {8, -1, -1, true, -1},   {32, 1, 1, true, 1},
        {24, 0, 1, false, 0},    {8, 0, 1, true, 0},      {24, 1, 0, false, 0},
        {8, -1, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " FULLSCREEN "
                                        << c.fullScreenSetting << " NORMALEXIT " << c.normalExit);
        {
            sprite::User user;
            user.open("Game");
            user.remove("FULLSCREEN");
            user.remove("NORMALEXIT");
        }
        if (c.fullScreenSetting >= 0)
            presetInt("FULLSCREEN", c.fullScreenSetting);
        if (c.normalExit >= 0)
            presetInt("NORMALEXIT", c.normalExit);
        startFrame(c.depth);
        EXPECT_EQ(frame->switches,
                  c.switchedOn ? std::vector<std::string>{"on"} : std::vector<std::string>{});
        EXPECT_EQ(storedInt("FULLSCREEN", -1), c.fullScreenAfter);
        // A run that starts in order counts as unfinished until it closes in order.
        if (c.normalExit != 0) {
            EXPECT_EQ(storedInt("NORMALEXIT", -1), 0);
        }
        TearDown();
    }
}

TEST_F(LoaderFrame, OrderlyCloseMarksTheExitAndTheNextStartKeepsFullScreen) {
    presetInt("FULLSCREEN", 1);
    startFrame();
    frame->dispose();
    EXPECT_TRUE(window::Component::isClosing());
    EXPECT_EQ(storedInt("NORMALEXIT", -1), 1);
    TearDown();
    startFrame();
    EXPECT_EQ(frame->switches, std::vector<std::string>{"on"});
}

TEST_F(LoaderFrame, StoredFullScreenTheDisplayCannotShowIsStoredWindowed) {
    // The stored choice follows what the player got: every later start is windowed too.
    presetInt("FULLSCREEN", 1);
    startFrame(32, true);
    EXPECT_EQ(frame->switches, std::vector<std::string>{"on"});
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_EQ(storedInt("FULLSCREEN", -1), 0);
}

TEST_F(LoaderFrame, LoadOnTheCallingThreadStartsTheStage) {
    kernel_testing::DebugCapture debug;
    startFrame();
    frame->loadNow();
    EXPECT_FALSE(frame->loadFailed);
    EXPECT_FALSE(frame->loadNeeded);
    EXPECT_EQ(canvas->calls, (std::vector<std::string>{"beforeLoad", "load", "start"}));
    EXPECT_NE(debug.text().find("Hiding Frame, showing Canvas...\n"), std::string::npos);
    EXPECT_FALSE(contains(postedMessages(), WM_CLOSE));
}

TEST_F(LoaderFrame, FailedOrThrowingLoadClosesTheWindowInsteadOfStartingTheStage) {
    struct Case {
        const char* what;
        bool beforeLoad;
        bool load;
        bool throws;
    };
    const Case cases[] = {{"beforeLoad refuses", false, true, false},
                          {"load fails", true, false, false},
                          {"load throws", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kernel_testing::DebugCapture debug;
        startFrame();
        canvas->beforeLoadAnswer = c.beforeLoad;
        canvas->loadAnswer = c.load;
        canvas->throwInLoad = c.throws;
        frame->loadNow();
        EXPECT_TRUE(frame->loadFailed);
        EXPECT_TRUE(contains(postedMessages(), WM_CLOSE));
        for (const std::string& call : canvas->calls)
            EXPECT_NE(call, "start");
        EXPECT_EQ(debug.text().find("Hiding Frame"), std::string::npos);
        TearDown();
    }
}

TEST_F(LoaderFrame, LoaderThreadLoadsAndAThreadThatCannotStartClosesTheWindow) {
    startFrame();
    frame->startLoading();
    ASSERT_NE(frame->thread, nullptr);
    frame->thread->join(0);
    EXPECT_EQ(canvas->calls, (std::vector<std::string>{"beforeLoad", "load", "start"}));
    EXPECT_FALSE(frame->loadFailed);
    // No second load while none is needed.
    lang::Thread* first = frame->thread;
    frame->startLoading();
    EXPECT_EQ(frame->thread, first);
    TearDown();

    startFrame();
    {
        kernel_testing::ThreadStartRefusal refusal;
        frame->startLoading();
    }
    EXPECT_TRUE(frame->loadFailed);
    EXPECT_TRUE(contains(postedMessages(), WM_CLOSE));
    EXPECT_TRUE(canvas->calls.empty());
}

TEST_F(LoaderFrame, ClosingBeforeTheLoaderRunsLeavesTheStageAlone) {
    startFrame();
    frame->dispose();
    frame->loadNow();
    EXPECT_TRUE(canvas->calls.empty());
}

TEST_F(LoaderFrame, StopDuringTheLoadKeepsTheStageStopped) {
    startFrame();
    canvas->beforeLoadAnswer = true;
    frame->loadNeeded = false;
    frame->stopCanvas();
    frame->run();
    EXPECT_EQ(canvas->calls, (std::vector<std::string>{"stop", "beforeLoad", "load"}));
}

TEST_F(LoaderFrame, EscapeLeavesFullScreenAndIsPassedOnInAWindow) {
    startFrame();
    frame->fullScreen = true;
    EXPECT_TRUE(frame->keyDown(nullptr, 27));
    EXPECT_EQ(frame->switches, std::vector<std::string>{"off"});
    EXPECT_FALSE(frame->keyDown(nullptr, 27));
    frame->fullScreen = true;
    EXPECT_FALSE(frame->keyDown(nullptr, 'A'));
}

TEST_F(LoaderFrame, ShutDownStopsJoinsShutsTheStageAndEndsTheLoop) {
    startFrame();
    frame->startLoading();
    frame->onDestroy();
    EXPECT_EQ(frame->thread, nullptr);
    ASSERT_GE(canvas->calls.size(), 2u);
    EXPECT_EQ(canvas->calls[canvas->calls.size() - 1], "shutdown");
    EXPECT_TRUE(contains(postedMessages(), WM_QUIT));
}

// Shutting down while the loader thread is still loading, at every moment the two threads can
// meet: the stage is never left started after its stop, whichever comes first.
TEST_F(LoaderFrame, AStopDuringTheLoadIsNeverUndoneByALateStart) {
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        startFrame();
        frame->startLoading();
        frame->onDestroy();
        const std::vector<std::string>& calls = canvas->calls;
        auto stop = std::find(calls.begin(), calls.end(), "stop");
        ASSERT_NE(stop, calls.end());
        EXPECT_EQ(std::find(stop, calls.end(), "start"), calls.end());
        TearDown();
    }
}

TEST_F(LoaderFrame, CloseAsksTheStageAndReplacingTheStageShutsTheOldOne) {
    startFrame();
    frame->onClose();
    EXPECT_EQ(canvas->calls, std::vector<std::string>{"closeFrame"});
    canvas->addRef();
    ScriptedCanvas* old = canvas;
    frame->setCanvas(nullptr);
    EXPECT_EQ(old->calls, (std::vector<std::string>{"closeFrame", "stop", "shutdown"}));
    EXPECT_TRUE(frame->loadNeeded);
    old->release();
}

TEST_F(LoaderFrame, ClassNames) {
    startFrame();
    EXPECT_STREQ(frame->getClassName(), "LoaderFrame2");
    for (const char* name : {"LoaderFrame2", "Frame", "Component", "Runnable"})
        EXPECT_TRUE(frame->isInstanceOf(name)) << name;
    EXPECT_FALSE(frame->isInstanceOf("Thread"));
}

} // namespace
