// What positions and decks read of the running canvas, behind an interface: the canvas installs
// itself, tests and solver runs install a fake, and with nothing installed every question gets
// the answer of an idle table (no game, no flags, notifications dropped).
#pragma once

#include "lang/String.h"

class GameContext {
public:
    virtual ~GameContext() = default;

    // The game or challenge id being played (-1 none; above 10 a challenge).
    virtual int getCurrentId() const = 0;
    virtual bool isChallengeMode() const = 0;
    virtual int getConfiguredReshuffles() const = 0;
    virtual int getRemainingReshuffles() const = 0;
    virtual bool isGameWon() const = 0;
    virtual bool isGameLost() const = 0;
    // A move was made in this game: results and saves happen only then.
    virtual bool isGameInProgress() const = 0;
    virtual bool isDebugMode() const = 0;
    // Card sprites are still flying; end tests wait for them.
    virtual bool areCardsMoving() const = 0;
    // Posts a named notification delay frames ahead, with the stage's flags.
    virtual void notifyIn(int delay, const lang::String& name, int flags) = 0;
    // The outcome flags, which a game's end test and undo set and clear.
    virtual void setGameWon(bool won) = 0;
    virtual void setGameLost(bool lost) = 0;
    // A position was copied for the running game: the configured reshuffles are the running
    // game's again and the console's counter shows them. Nothing without a canvas.
    virtual void refreshReshuffles() {}

    // The installed context, or the idle one; never null.
    static GameContext& get();
    // Installs a context (null restores the idle one); the caller keeps it alive while installed.
    static void install(GameContext* context);
};
