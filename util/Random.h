// util::Random, the dealing generator: ISAAC with every right shift turned into a right rotation,
// seeded through the C runtime's generator. Deals are replayed from seeds, so every bit counts.
#pragma once

#include "lang/Object.h"

#include <atomic>
#include <cstdint>

namespace util {

class Random : public lang::Object {
public:
    // Seeded from the system tick count.
    Random();
    ~Random() override;
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

    void setSeed(int seed);
    // The next raw 32-bit result.
    int nextInt();
    // A value from 0 to n, both inclusive; 0 without drawing when n is below 1.
    int nextInt(int n);
    // A value between the two bounds, both inclusive, in either order.
    int nextInt(int a, int b);

private:
    uint32_t draw();
    // Runs the generator once: 256 new results, consumed from the last one down.
    void generateBatch();

    int32_t m_offset;
    uint32_t m_seedTime;
    // Lowered by every draw without the monitor, so concurrent draws take distinct results.
    std::atomic<int32_t> m_index;
    uint32_t* m_results;
    uint32_t* m_state;
    uint32_t m_a;
    uint32_t m_b;
    uint32_t m_c;
};

} // namespace util

// A double in [0, 1) from the C runtime's generator (draw / 32768); the first call on each thread
// seeds that generator with the tick count.
double randomFraction();
