// What tests inject into the output stand-ins, and the state the stand-ins read back from it.
#include "platform/audio/Injection.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/audio_testing.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

// Keeps one process-wide record of what tests inject, behind a single mutex, and hands it to the
// sound output code. Functions in audio_testing write the record and functions in dsound and
// waveout read it, except noteOpen, which stores the last wave-out open for lastWaveOutOpen to
// report. The mutex is not recursive, so code that holds it must not call another function here
// that locks it. Some of the test functions bypass the record and go straight to the live sound
// objects.
void registerDsoundModule();

namespace dsound {
bool outputOfSilent(LPDIRECTSOUND sound);
bool outputOfPaused(LPDIRECTSOUND sound);
bool outputOfOpen(LPDIRECTSOUND sound);
HWND windowOf(LPDIRECTSOUND sound);
} // namespace dsound

namespace {

struct Injected {
    bool hasCaps = false;
    DSCAPS caps{};
    struct Failure {
        HRESULT result;
        // Calls still to fail. A negative count never runs out; zero is never stored, because
        // failCalls erases the entry instead.
        int count;
    };
    std::map<audio_testing::DsCall, Failure> failures;
    std::string pcm = "default";
    int deviceCount = -1;
    // Negative means not set, so 0 stays usable as a real rest time.
    int outputRestMs = -1;
    bool opened = false;
    UINT openedId = 0;
    WAVEFORMATEX openedFormat{};
};

std::mutex& injectionLock() {
    static std::mutex lock;
    return lock;
}

// Built on first use, so it is ready even during static initialisation. Hold injectionLock for as
// long as the reference is in use.
Injected& injected() {
    static Injected state;
    return state;
}

} // namespace

namespace dsound {

DSCAPS currentCaps() {
    std::lock_guard<std::mutex> guard(injectionLock());
    if (injected().hasCaps) {
        DSCAPS caps = injected().caps;
        // The size is filled in here, so a test may leave dwSize unset in setCaps.
        caps.dwSize = sizeof(DSCAPS);
        return caps;
    }
    return audio_testing::defaultCaps();
}

int outputRestMs() {
    // Long enough that a game's sounds a moment apart keep the device open between them.
    const int usual = 3000;
    std::lock_guard<std::mutex> guard(injectionLock());
    return injected().outputRestMs >= 0 ? injected().outputRestMs : usual;
}

bool injectedFailure(audio_testing::DsCall call, HRESULT* result) {
    std::lock_guard<std::mutex> guard(injectionLock());
    auto found = injected().failures.find(call);
    if (found == injected().failures.end()) {
        return false;
    }
    *result = found->second.result;
    // With a count of 2, the first call lowers it to 1, the second lowers it to 0 and erases the
    // entry, and the third finds nothing to fail. Negative counts skip the decrement.
    if (found->second.count > 0 && --found->second.count == 0) {
        injected().failures.erase(found);
    }
    return true;
}

} // namespace dsound

namespace waveout {

std::string pcmName() {
    std::lock_guard<std::mutex> guard(injectionLock());
    return injected().pcm;
}

int injectedDeviceCount() {
    std::lock_guard<std::mutex> guard(injectionLock());
    return injected().deviceCount;
}

void noteOpen(unsigned int deviceId, const void* format, size_t size) {
    std::lock_guard<std::mutex> guard(injectionLock());
    injected().opened = true;
    injected().openedId = deviceId;
    // Copies at most one WAVEFORMATEX, so a longer format is cut to its common head and a shorter
    // one is not read past its end.
    std::memcpy(&injected().openedFormat, format, std::min(size, sizeof(WAVEFORMATEX)));
}

} // namespace waveout

namespace audio_testing {

void resetInjections() {
    std::lock_guard<std::mutex> guard(injectionLock());
    injected() = Injected();
}

// A software-mixing (emulated) device: every format at any rate, no hardware voices.
DSCAPS defaultCaps() {
    // Takes no lock, because currentCaps calls this while holding it. The hardware buffer counts
    // stay zero, so takeHardwareVoice finds no voice in a mixer with these caps.
    DSCAPS caps{};
    caps.dwSize = sizeof(DSCAPS);
    caps.dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT |
                   DSCAPS_PRIMARY16BIT | DSCAPS_CONTINUOUSRATE | DSCAPS_EMULDRIVER |
                   DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                   DSCAPS_SECONDARY16BIT;
    caps.dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps.dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps.dwPrimaryBuffers = 1;
    return caps;
}

void setCaps(const DSCAPS& caps) {
    std::lock_guard<std::mutex> guard(injectionLock());
    injected().hasCaps = true;
    injected().caps = caps;
}

void failCalls(DsCall call, HRESULT result, int count) {
    std::lock_guard<std::mutex> guard(injectionLock());
    if (count == 0) {
        injected().failures.erase(call);
        return;
    }
    injected().failures[call] = {result, count};
}

void loseAllBuffers() {
    dsound::forEachMixerRaw(
        [](dsound::SoundMixer* mixer, void*) {
            // markLost edits mixer->playing, so the mixer's lock must be held. It leaves
            // mixer->buffers alone, which keeps this loop valid.
            std::lock_guard<std::mutex> guard(mixer->lock);
            for (dsound::SoundBuffer* buffer : mixer->buffers) {
                buffer->markLost();
            }
        },
        nullptr);
}

bool playsSilently(LPDIRECTSOUND sound) {
    return dsound::outputOfSilent(sound);
}

bool outputPaused(LPDIRECTSOUND sound) {
    return dsound::outputOfPaused(sound);
}

bool outputOpen(LPDIRECTSOUND sound) {
    return dsound::outputOfOpen(sound);
}

void setOutputRestMs(int ms) {
    std::lock_guard<std::mutex> guard(injectionLock());
    injected().outputRestMs = ms;
}

HWND cooperativeWindow(LPDIRECTSOUND sound) {
    return dsound::windowOf(sound);
}

void setWaveOutPcm(const char* pcmName) {
    std::lock_guard<std::mutex> guard(injectionLock());
    injected().pcm = pcmName ? pcmName : "default";
}

void setWaveOutDeviceCount(int count) {
    std::lock_guard<std::mutex> guard(injectionLock());
    injected().deviceCount = count;
}

// Either pointer may be null. Before an open has been noted, neither is written.
bool lastWaveOutOpen(UINT* deviceId, WAVEFORMATEX* format) {
    std::lock_guard<std::mutex> guard(injectionLock());
    if (!injected().opened) {
        return false;
    }
    if (deviceId)
        *deviceId = injected().openedId;
    if (format)
        *format = injected().openedFormat;
    return true;
}

// The leading :: picks the global function; without it this one would call itself.
void registerDsoundModule() {
    ::registerDsoundModule();
}

} // namespace audio_testing
