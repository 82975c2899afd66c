// sprite::IntegerStepper spreads an integer distance over a number of frames without drift: each
// frame advances by the whole step, and the remainder is paid out one unit at a time as it
// accumulates, so the last frame lands exactly on the target.
#pragma once

namespace sprite {

struct IntegerStepper {
    int whole = 0;
    int remainder = 0;
    int accumulator = 0;
    int divisor = 1;
    unsigned char descending = 0;

    void start(int from, int to, int frames) {
        descending = to < from ? 1 : 0;
        // In 64 bits: the distance between two int32 values may not fit in one.
        long long distance = descending ? (long long)from - to : (long long)to - from;
        divisor = frames < 1 ? 1 : frames;
        whole = int(distance / divisor);
        remainder = int(distance % divisor);
        accumulator = 0;
    }

    int next(int current) {
        int step = whole;
        if (remainder != 0) {
            accumulator += remainder;
            if (accumulator >= divisor) {
                step += 1;
                accumulator -= divisor;
            }
        }
        return descending ? current - step : current + step;
    }

    // An outside setter won: no further steps until the stepper is started again.
    void stop() {
        whole = 0;
        remainder = 0;
    }
};

} // namespace sprite
