// The inside of the DirectSound stand-in: one mixer per device object mixes every playing buffer
// (all in software, whatever location a buffer reports) into the device's 16-bit stereo output,
// which an SDL audio device plays, or a clock-paced silent output consumes when no device opens.
#pragma once

#include "platform/audio/audio.h"
#include "platform/audio/audio_testing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Thread;

namespace dsound {

class SoundBuffer;

// What the caller of an output pulls: `frames` stereo 16-bit frames at the output rate.
class OutputSink {
public:
    virtual void renderOutput(int16_t* frames, size_t count) = 0;

protected:
    ~OutputSink() = default;
};

// A running output; destroying it stops the pulls (and waits for the last one to end). Paused,
// it pulls nothing (the device plays silence) and its thread, where it has one of its own, waits.
class Output {
public:
    virtual ~Output() = default;
    virtual bool silent() const = 0;
    virtual void setPaused(bool paused) = 0;
};

// Opens the named SDL device (null: the default one) at `rate`, or, when SDL cannot, the silent
// output that pulls at the same pace from the clock.
std::unique_ptr<Output> openOutput(OutputSink* sink, const char* deviceName, int rate);

// 3D parameters of a buffer: those in force and those set with DS3D_DEFERRED, waiting for the
// listener's CommitDeferredSettings.
struct Buffer3D {
    DS3DBUFFER applied;
    DS3DBUFFER pending;
    bool hasPending = false;
};

class SoundMixer final : public OutputSink {
public:
    SoundMixer(const std::string& deviceName, const DSCAPS& caps);
    ~SoundMixer();

    // Guards the mixer's state, every buffer's state and the contents of every buffer: the output
    // pulls under it, and Lock and Unlock take it, so what a writer unlocked is what plays.
    std::mutex lock;

    DSCAPS caps;
    WAVEFORMATEX primaryFormat;
    DWORD cooperativeLevel = 0;
    HWND window = nullptr;
    DWORD speakerConfig = DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE);
    DS3DLISTENER listener;
    DS3DLISTENER pendingListener;
    bool listenerPending = false;
    std::vector<SoundBuffer*> buffers; // every live secondary buffer (under `lock`)
    std::vector<SoundBuffer*> playing; // those playing (under `lock`)

    // Opens the output when none runs (the first Play), or resumes it when paused; reopens it
    // at a new primary rate.
    void ensureOutput();
    // Pauses the output while no buffer plays (after a Stop), so that a device with nothing to
    // play costs nothing; a device still paused after a while of rest is closed (even paused,
    // SDL's thread keeps waking for it), and the next Play opens it again. Never called with
    // `lock` held.
    void pauseOutputIfIdle();
    void reopenOutput();
    void closeOutput();
    bool outputSilent();
    // Paused, or closed after a rest.
    bool outputPaused();
    bool outputOpen();
    // The output rate in use (the primary format's rate).
    int outputRate() const { return static_cast<int>(primaryFormat.nSamplesPerSec); }

    // Moves every pending 3D setting into force (under `lock`).
    void commitDeferred();

    void renderOutput(int16_t* frames, size_t count) override;

private:
    std::string m_deviceName;
    std::mutex m_outputLock; // never held together with `lock` by the output's own thread
    std::unique_ptr<Output> m_output;
    bool m_outputPaused = false; // under m_outputLock
    // Closing the device after a rest: a thread of its own that waits for the end of the rest.
    // It is an SDL thread because it calls into SDL: SDL frees what it keeps per thread only for
    // threads it started itself.
    void closeAfterRest();
    // The device's output at the current rate (under m_outputLock).
    std::unique_ptr<Output> openDeviceOutput();
    // Lets go of the audio kept while the device was closed (under m_outputLock).
    void releaseHeldAudio();
    SDL_Thread* m_restCloser = nullptr;
    std::condition_variable m_restWake; // with m_outputLock
    bool m_restCloserStop = false;
    std::chrono::steady_clock::time_point m_restSince;
    // While the device is closed at rest, SDL's audio stays set up, so that the next Play opens
    // a device without starting the driver again.
    bool m_holdsAudio = false;
    std::vector<float> m_accumulator;
};

// Every live mixer, for the tests' injections.
void registerMixer(SoundMixer* mixer);
void unregisterMixer(SoundMixer* mixer);
void forEachMixerRaw(void (*visit)(SoundMixer*, void*), void* context);

// Injection state read by the stand-in.
DSCAPS currentCaps();
// How long a paused device rests before it is closed, in milliseconds.
int outputRestMs();
// True (and *result set) when the injection makes this call fail now.
bool injectedFailure(audio_testing::DsCall call, HRESULT* result);

// Converts a DirectSound attenuation in hundredths of a decibel to a linear gain.
float gainOfAttenuation(LONG hundredthsOfDecibel);

} // namespace dsound
