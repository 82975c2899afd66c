// lang::Timer, the seconds clock of the frame loop and the game timer, on the performance counter.
#pragma once

#include "lang/TimerBase.h"

#include <cstdint>

namespace lang {

class Timer : public TimerBase {
public:
    // Stopped, times 0.0; the counter frequency is read once, here.
    Timer();

    // Records the counter and clears the stopped flag.
    void start() override;
    void stop() override;
    // The counter now in seconds; changes nothing.
    double getTime() override;
    // Unless stopped: elapsed = seconds since the previous update (never negative), time = now.
    void update() override;

    // Seconds at the last start or update.
    double getLastTime() const { return m_time; }
    // Seconds between the last two updates.
    double getElapsed() const { return m_elapsed; }
    bool isStopped() const { return m_stopped; }

private:
    double m_time;
    double m_elapsed;
    bool m_stopped;
    int64_t m_lastCounter;
    int64_t m_frequency;
};

} // namespace lang
