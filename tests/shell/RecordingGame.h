// A card game that writes down every call made into it from outside, for tests of the canvas's
// game flow: it plays as the small test game (TinyGame) does, and its log says which operations
// the canvas asked for, in order ("startDealing", "gatherCards true", "setCardBack 2", ...).
// Calls the game makes into itself while serving one are kept apart, so the log reads as the
// canvas's side of the conversation.
#pragma once

#include "tests/shell/TinyGame.h"

#include <string>
#include <vector>

class FennimoorCanvas;

namespace sprite {
class User;
}

class RecordingGame : public TinyGame {
public:
    class RecordingGameClass : public lang::Class {
    public:
        RecordingGameClass() : lang::Class("RecordingGame") {}
        lang::Object* newInstance() override { return new RecordingGame(); }
    };

    // The sprite name placeOn gives the game on the canvas.
    static constexpr const char* SpriteName = "recordinggame";

    // Writes the game's descriptions into the folder, loads them as the description loader does
    // and adds the game to the canvas's sprites (on top) under SpriteName. A RecordingGameClass
    // must exist while this runs. Null when the descriptions could not be loaded.
    static RecordingGame* placeOn(FennimoorCanvas* canvas, sprite::User* settings,
                                  const std::string& folder);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "RecordingGame"; }

    // ---- Every CardGame operation the canvas may call, written down then carried out ----
    int keyPressed(int key) override;
    void startDealing() override;
    void undo() override;
    void saveSameDealState() override;
    bool resumeGame() override;
    bool loadSavedGame() override;
    void gatherCards(bool clearHeld) override;
    void redeal() override;
    bool dropHeldCards(window::Event* event) override;
    void endCardMove() override;
    void startNewGame() override;
    bool newDeal(int first, int second) override;
    bool autoplayStep() override;
    bool cheatToEndgame() override;
    bool restoreSameDealState() override;
    void setCardBack(int design) override;
    void setAllCardBacksShown(bool on) override;
    void stopAutoplay() override;
    void sparkleWinFoundation() override;
    void resetReshuffles() override;
    void startNewGameAndDeal() override;
    void hurryDeal() override;

    // ---- The log ----
    // How often the operation was called from outside (the name alone, arguments ignored).
    int count(const std::string& operation) const;
    bool wasCalled(const std::string& operation) const { return count(operation) > 0; }
    void forgetCalls() {
        calls.clear();
        innerCalls.clear();
    }

    // Calls from outside the game, oldest first, each its name and its arguments after blanks.
    std::vector<std::string> calls;
    // Calls the game made into itself while serving one of those.
    std::vector<std::string> innerCalls;

private:
    // Notes the call for the time it runs; nested ones go to innerCalls.
    class Entry {
    public:
        Entry(RecordingGame* game, std::string call);
        ~Entry() { --m_game->m_depth; }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        RecordingGame* m_game;
    };

    int m_depth = 0;
};
