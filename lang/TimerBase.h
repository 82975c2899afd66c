// lang::TimerBase, the plain interface of the program's clocks (not a lang::Object): the base
// does nothing and reads 0.0, so a caller may hold a timer that never runs.
#pragma once

namespace lang {

class TimerBase {
public:
    virtual ~TimerBase() = default;
    virtual void start() {}
    virtual void stop() {}
    // Seconds on the timer's clock.
    virtual double getTime() { return 0.0; }
    virtual void update() {}
};

} // namespace lang
