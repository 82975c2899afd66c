// The C runtime's pseudo-random generator, one state per thread, as the program's draws expect.
#include "platform/kernel/kernel.h"

namespace {

thread_local unsigned int state = 1;

} // namespace

void crtSrand(unsigned int seed) {
    state = seed;
}

int crtRand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}
