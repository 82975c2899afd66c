// CardGame: the game clock of beat-the-clock challenges. The game timer reads the kernel's
// performance counter, so tests move it with an injected clock; whole seconds come off the
// running position's clock and are shown on the console.
#include "game/shell/CardGame.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SolitaireState.h"

void CardGame::setClockPaused(bool paused) {
    if (paused == m_gameTimer.isStopped())
        return;
    if (paused)
        m_gameTimer.stop();
    else
        m_gameTimer.start();
}

void CardGame::restartClock() {
    m_clockRestartPending = true;
}

void CardGame::advanceClock() {
    if (!hasState())
        return;
    FennimoorCanvas* canvas = getCanvas();
    if (m_clockRestartPending) {
        m_clockRestartPending = false;
        m_gameTimer.start();
        m_accumulatedSeconds = 0.0;
        if (canvas != nullptr && m_state->getClock() >= 0)
            canvas->setConsoleClock(m_state->getClock());
        return;
    }
    if (m_gameTimer.isStopped())
        return;
    m_gameTimer.update();
    m_accumulatedSeconds += m_gameTimer.getElapsed();
    bool changed = false;
    while (m_accumulatedSeconds >= 1.0) {
        m_accumulatedSeconds -= 1.0;
        // A clock not yet set (a game started before its challenge's time was known) takes
        // the challenge's time before its first second comes off.
        if (m_state->getClock() < 0 && canvas != nullptr) {
            int seconds = canvas->getBeatClockTime();
            if (seconds >= 0)
                m_state->setClock(seconds);
        }
        if (m_state->getClock() > 0) {
            m_state->setClock(m_state->getClock() - 1);
            changed = true;
        }
    }
    if (changed && canvas != nullptr)
        canvas->setConsoleClock(m_state->getClock());
}
