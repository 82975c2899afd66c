// The installed canvas context and the idle stand-in used before any canvas exists.
#include "game/shell/GameContext.h"

namespace {

// Holds the one context pointer behind GameContext::get. install stores what it is given, and get
// falls back to the shared idleContext while that pointer is null, so callers need no null test.
class IdleContext : public GameContext {
public:
    int getCurrentId() const override { return -1; }
    bool isChallengeMode() const override { return false; }
    int getConfiguredReshuffles() const override { return 0; }
    int getRemainingReshuffles() const override { return 0; }
    bool isGameWon() const override { return false; }
    bool isGameLost() const override { return false; }
    bool isGameInProgress() const override { return false; }
    bool isDebugMode() const override { return false; }
    bool areCardsMoving() const override { return false; }
    void notifyIn(int, const lang::String&, int) override {}
    void setGameWon(bool) override {}
    void setGameLost(bool) override {}
};

IdleContext idleContext;
GameContext* installed = nullptr;

} // namespace

GameContext& GameContext::get() {
    return installed != nullptr ? *installed : idleContext;
}

// Takes no ownership and no lock; the last call wins. Install null or another context before
// destroying the current one.
void GameContext::install(GameContext* context) {
    installed = context;
}
