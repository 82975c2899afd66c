// A canvas stand-in for position tests: every answer is a field the test sets, posted
// notifications are recorded, and it is installed for the life of the object.
#pragma once

#include "game/shell/GameContext.h"

#include <string>
#include <vector>

// Lets position tests run without a real canvas by answering each GameContext query from a public
// field. Code under test reaches the object through the installed context, and its setters write
// the same fields that the queries read. Notifications are not delivered but kept in posted, in
// the order of the calls.
struct PostedNotification {
    int delay;
    std::string name;
    int flags;
};

class FakeGameContext : public GameContext {
public:
    FakeGameContext() { GameContext::install(this); }
    // Leaves no context installed rather than the previous one, so two of these must not overlap
    // in lifetime.
    ~FakeGameContext() override { GameContext::install(nullptr); }
    // A copy's destructor would uninstall the context while the original is still in use.
    FakeGameContext(const FakeGameContext&) = delete;
    FakeGameContext& operator=(const FakeGameContext&) = delete;

    int getCurrentId() const override { return currentId; }
    bool isChallengeMode() const override { return challengeMode; }
    int getConfiguredReshuffles() const override { return configuredReshuffles; }
    int getRemainingReshuffles() const override { return remainingReshuffles; }
    bool isGameWon() const override { return won; }
    bool isGameLost() const override { return lost; }
    bool isGameInProgress() const override { return inProgress; }
    bool isDebugMode() const override { return debugMode; }
    bool areCardsMoving() const override { return cardsMoving; }
    void notifyIn(int delay, const lang::String& name, int flags) override {
        posted.push_back({delay, name.getBytes(), flags});
    }
    void setGameWon(bool value) override { won = value; }
    void setGameLost(bool value) override { lost = value; }

    int currentId = 0;
    bool challengeMode = false;
    int configuredReshuffles = 0;
    int remainingReshuffles = 0;
    bool won = false;
    bool lost = false;
    // The one flag that starts out true, so a test begins inside a running game.
    bool inProgress = true;
    bool debugMode = false;
    bool cardsMoving = false;
    std::vector<PostedNotification> posted;
};
