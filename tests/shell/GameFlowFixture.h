// The loaded canvas (profile "Ann", every dialog of the archive's description bound) with the
// recording test game as its running game: the base for tests of the canvas's game flow, which
// read what the canvas asked of the game (game->calls) and of its sound table (canvas->played,
// canvas->stopped, canvas->sequence).
#pragma once

#include "tests/shell/FennimoorCanvasFixture.h"
#include "tests/shell/RecordingGame.h"

class GameFlowFixture : public LoadedCanvas {
protected:
    void SetUp() override {
        LoadedCanvas::SetUp();
        if (IsSkipped())
            return;
        setCanvas(canvas);
        ASSERT_NE(RecordingGame::placeOn(canvas, settings, folder.path()), nullptr);
        canvas->setCurrentId(0);
        canvas->setChallengeMode(0);
        game = static_cast<RecordingGame*>(
            canvas->setRunningGame(lang::String(RecordingGame::SpriteName)));
        ASSERT_NE(game, nullptr);
        game->forgetCalls();
        canvas->forget();
    }

    void TearDown() override {
        setCanvas(nullptr);
        game = nullptr;
        LoadedCanvas::TearDown();
    }

    // The canvas's handler, as a click or a notification delivers the name.
    void send(const char* name, lang::Object* source = nullptr) {
        lang::String text(name);
        canvas->onNamedEvent(source, &text);
    }

    // The pending notifications' names, oldest first.
    std::vector<std::string> pendingNames() {
        std::vector<std::string> names;
        for (int i = 0; i < canvas->notifications.size(); i++)
            names.push_back(
                static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(i))
                    ->name.getBytes());
        return names;
    }

    RecordingGame::RecordingGameClass recordingGameClass;
    RecordingGame* game = nullptr;
};
