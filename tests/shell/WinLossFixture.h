// The loaded canvas (profile "Ann") on a game table with the recording game running, for the
// endings of a game: the canvas writes down every name its handler is given, and can lose a box
// of its binding, as a description without that box would leave it.
#pragma once

#include "game/dialogs/GlobalHighScores.h"
#include "lang/ProcessSettings.h"
#include "platform/inet/inet_testing.h"
#include "tests/shell/FennimoorCanvasFixture.h"
#include "tests/shell/RecordingGame.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class StepCanvas : public RecordingCanvas {
public:
    void onNamedEvent(lang::Object* source, lang::String* eventName) override {
        if (eventName != nullptr)
            handled.push_back(eventName->getBytes());
        RecordingCanvas::onNamedEvent(source, eventName);
    }

    void dropWinnerDialog() { drop(m_winner); }
    void dropGameOverDialog() { drop(m_gameOver); }
    void dropGlobalScoresDialog() { drop(m_globalScores); }

    // The handled names that begin with one of the prefixes, in order.
    std::vector<std::string> handledSteps(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> steps;
        for (const std::string& name : handled)
            for (const char* prefix : prefixes)
                if (name.rfind(prefix, 0) == 0)
                    steps.push_back(name);
        return steps;
    }
    int countHandled(const std::string& name) const {
        return int(std::count(handled.begin(), handled.end(), name));
    }

    std::vector<std::string> handled;

private:
    template <typename T> void drop(T*& box) {
        hide(box);
        lang::safeRelease(box);
        box = nullptr;
    }
};

// A high-score client that notes the board of every request instead of sending it.
class BoardRecorder : public GlobalHighScores {
public:
    BoardRecorder() : GlobalHighScores(lang::String("http://scores.test/")) {}
    void startRequest(int mode) override { boards.push_back(mode); }
    std::vector<int> boards;
};

class WinLossFixture : public LoadedCanvas {
protected:
    void SetUp() override {
        LoadedCanvas::SetUp();
        if (IsSkipped())
            return;
        ASSERT_FALSE(HasFailure());
        setCanvas(canvas);
        ASSERT_NE(RecordingGame::placeOn(canvas, settings, folder.path()), nullptr);
        game = static_cast<RecordingGame*>(
            canvas->setRunningGame(lang::String(RecordingGame::SpriteName)));
        ASSERT_NE(game, nullptr);
        scores = new BoardRecorder();
        canvas->setHighScores(scores);
        scores->release();
        toPlay(0, 0);
        profile = canvas->getProfileStore();
    }

    void TearDown() override {
        setDebugMode(false);
        setCanvas(nullptr);
        game = nullptr;
        steps = nullptr;
        scores = nullptr;
        LoadedCanvas::TearDown();
    }

    RecordingCanvas* freshCanvas() override { return steps = new StepCanvas(); }

    // A game of the id on the table, in play, every record of what went before forgotten.
    void toPlay(int id, int challengeMode) {
        canvas->notifications.removeAllElements();
        canvas->resetGameOutcome();
        canvas->setCurrentId(id);
        canvas->setChallengeMode(challengeMode);
        toTable();
        game->setVisible(true);
        canvas->forget();
        steps->handled.clear();
        game->forgetCalls();
        scores->boards.clear();
    }

    // Frames of the whole stage until done holds (checked before each frame); the frames run,
    // or limit + 1 when it never held.
    int runUntil(const std::function<bool()>& done, int limit) {
        for (int frame = 0; frame <= limit; ++frame) {
            if (done())
                return frame;
            canvas->stepFrame();
        }
        return limit + 1;
    }
    int runUntilHandled(const char* name, int limit) {
        return runUntil([&] { return steps->countHandled(name) > 0; }, limit);
    }

    int launches() const {
        return int(std::count(canvas->played.begin(), canvas->played.end(), 8));
    }

    StepCanvas* steps = nullptr;
    BoardRecorder* scores = nullptr;
    // Online, so the client would ask.
    inet_testing::ForcedConnectedState online{true};
    RecordingGame* game = nullptr;
    sprite::User* profile = nullptr;
    RecordingGame::RecordingGameClass recordingGameClass;
};
