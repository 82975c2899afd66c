// The engine's one state record and its last-error word.
#include "sound/rorozu.h"

#include <atomic>
#include <cstring>

namespace {

sndEngineState engineState;
std::atomic<int> lastError{SND_ERR_NONE};

// The state holds its pre-start values from the moment the program loads.
struct StateAtLoad {
    StateAtLoad() { sndStateDefaults(); }
} stateAtLoad;

} // namespace

sndEngineState* const sndState = &engineState;

void sndStateDefaults() {
    std::memset(&engineState, 0, sizeof(engineState));
    engineState.driver = nullptr;
    engineState.outputType = -1;
    engineState.effectsVolume = 255;
    engineState.panSeparation = 1.0f;
    engineState.mixerType = 4;
    engineState.mixRate = 44100;
    engineState.bufferLength = -1;
    engineState.requestedBuffer = -1;
    engineState.deviceIndex = -1;
    engineState.extraChannels = SND_EXTRA_CHANNELS;
    engineState.idleChannels.next = &engineState.idleChannels;
    engineState.idleChannels.prev = &engineState.idleChannels;
    sndMemPoolInitRuntime(&engineState.memoryPool);
}

int sndGetError() {
    return lastError.load(std::memory_order_relaxed);
}

void sndSetError(int code) {
    lastError.store(code, std::memory_order_relaxed);
}

void sndResetError() {
    if (GetCurrentThreadId() == engineState.creatorThread) {
        sndSetError(SND_ERR_NONE);
    }
}

void sndClearError() {
    sndSetError(SND_ERR_NONE);
}
