// The DirectSound stand-in's mixer and its outputs: an SDL audio device pulling through a
// callback, or the silent output, a thread that pulls at the output rate by the clock.
#include "platform/audio/SoundMixer.h"

#include "platform/audio/SoundBuffer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace dsound {

namespace {

class SdlOutput : public Output {
public:
    // The sink reaches the callback as its user data, so the output keeps only the device.
    explicit SdlOutput(SDL_AudioDeviceID device) : m_device(device) {}
    ~SdlOutput() override {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool silent() const override { return false; }
    void setPaused(bool paused) override { SDL_PauseAudioDevice(m_device, paused ? 1 : 0); }

    static void SDLCALL pull(void* userdata, Uint8* stream, int length) {
        auto* sink = static_cast<OutputSink*>(userdata);
        sink->renderOutput(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
    }

private:
    SDL_AudioDeviceID m_device;
};

// Consumes the output at its rate, as a device would, and throws it away.
class SilentOutput : public Output {
public:
    SilentOutput(OutputSink* sink, int rate) : m_sink(sink), m_rate(rate) {
        m_thread = std::thread([this] { run(); });
    }
    ~SilentOutput() override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    bool silent() const override { return true; }
    void setPaused(bool paused) override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_paused = paused;
        }
        m_wake.notify_all();
    }

private:
    void run() {
        using Clock = std::chrono::steady_clock;
        Clock::time_point start = Clock::now();
        uint64_t consumed = 0;
        std::vector<int16_t> scratch(2 * 1024);
        std::unique_lock<std::mutex> guard(m_lock);
        while (!m_stop) {
            if (m_paused) {
                // A device keeps no time while paused: the pulls start again from the resume.
                m_wake.wait(guard, [this] { return m_stop || !m_paused; });
                start = Clock::now();
                consumed = 0;
                continue;
            }
            m_wake.wait_for(guard, std::chrono::milliseconds(5));
            if (m_stop || m_paused) {
                continue;
            }
            guard.unlock();
            const uint64_t micros = static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start)
                    .count());
            const uint64_t due = micros * static_cast<uint64_t>(m_rate) / 1000000u;
            while (consumed < due) {
                const size_t count = static_cast<size_t>(std::min<uint64_t>(due - consumed, 1024));
                m_sink->renderOutput(scratch.data(), count);
                consumed += count;
            }
            guard.lock();
        }
    }

    OutputSink* m_sink;
    int m_rate;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_paused = false;
    std::thread m_thread;
};

std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

std::vector<SoundMixer*>& registry() {
    static std::vector<SoundMixer*> mixers;
    return mixers;
}

} // namespace

namespace {

std::unique_ptr<Output> openOutputHere(OutputSink* sink, const char* deviceName, int rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec wanted;
        SDL_zero(wanted);
        wanted.freq = rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 512;
        wanted.callback = &SdlOutput::pull;
        wanted.userdata = sink;
        SDL_AudioSpec obtained;
        // No changes allowed: SDL converts to whatever the device takes, so the pulls stay in
        // the primary format.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(deviceName, 0, &wanted, &obtained, 0);
        if (device != 0) {
            SDL_PauseAudioDevice(device, 0);
            return std::unique_ptr<Output>(new SdlOutput(device));
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return std::unique_ptr<Output>(new SilentOutput(sink, rate));
}

} // namespace

std::unique_ptr<Output> openOutput(OutputSink* sink, const char* deviceName, int rate) {
    // Opening a device leaves data of SDL's own with the calling thread (its error text among
    // it), which SDL frees only for threads it started: the opening runs on a short SDL thread,
    // whoever asks for it (a sound engine's mixer thread may end long before the program).
    struct Request {
        OutputSink* sink;
        const char* deviceName;
        int rate;
        std::unique_ptr<Output> output;
    } request{sink, deviceName, rate, nullptr};
    SDL_Thread* opener = SDL_CreateThread(
        [](void* data) {
            auto* r = static_cast<Request*>(data);
            r->output = openOutputHere(r->sink, r->deviceName, r->rate);
            return 0;
        },
        "audio open", &request);
    if (opener == nullptr) {
        return openOutputHere(sink, deviceName, rate);
    }
    SDL_WaitThread(opener, nullptr);
    return std::move(request.output);
}

SoundMixer::SoundMixer(const std::string& deviceName, const DSCAPS& deviceCaps)
    : caps(deviceCaps), m_deviceName(deviceName) {
    // The system's own primary format until a program sets another: 22050 Hz, 8-bit stereo.
    primaryFormat.wFormatTag = WAVE_FORMAT_PCM;
    primaryFormat.nChannels = 2;
    primaryFormat.nSamplesPerSec = 22050;
    primaryFormat.wBitsPerSample = 8;
    primaryFormat.nBlockAlign = 2;
    primaryFormat.nAvgBytesPerSec = 44100;
    primaryFormat.cbSize = 0;
    listener = defaultListener();
    pendingListener = listener;
    registerMixer(this);
}

SoundMixer::~SoundMixer() {
    unregisterMixer(this);
    {
        std::lock_guard<std::mutex> guard(m_outputLock);
        m_restCloserStop = true;
    }
    m_restWake.notify_all();
    if (m_restCloser != nullptr) {
        SDL_WaitThread(m_restCloser, nullptr);
        m_restCloser = nullptr;
    }
    closeOutput();
}

void SoundMixer::closeAfterRest() {
    std::unique_lock<std::mutex> guard(m_outputLock);
    while (!m_restCloserStop) {
        // The silent output's thread blocks while paused already: only a device is closed.
        if (!m_output || !m_outputPaused || m_output->silent()) {
            m_restWake.wait(guard);
            continue;
        }
        const auto due = m_restSince + std::chrono::milliseconds(outputRestMs());
        if (std::chrono::steady_clock::now() < due) {
            m_restWake.wait_until(guard, due);
            continue;
        }
        if (!m_holdsAudio) {
            m_holdsAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        m_output.reset(); // still counted as paused: the next Play opens it
    }
}

void SoundMixer::releaseHeldAudio() {
    if (m_holdsAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_holdsAudio = false;
    }
}

std::unique_ptr<Output> SoundMixer::openDeviceOutput() {
    int rate;
    {
        std::lock_guard<std::mutex> state(lock);
        rate = outputRate();
    }
    return openOutput(this, m_deviceName.empty() ? nullptr : m_deviceName.c_str(), rate);
}

void SoundMixer::ensureOutput() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    if (!m_output) {
        m_output = openDeviceOutput();
        m_outputPaused = false;
        releaseHeldAudio(); // the device holds SDL's audio now
    } else if (m_outputPaused) {
        m_output->setPaused(false);
        m_outputPaused = false;
    }
}

void SoundMixer::pauseOutputIfIdle() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    if (!m_output || m_outputPaused) {
        return;
    }
    {
        std::lock_guard<std::mutex> state(lock);
        if (!playing.empty()) {
            return;
        }
    }
    // A Play that adds a buffer now resumes the output after this, under m_outputLock.
    m_output->setPaused(true);
    m_outputPaused = true;
    m_restSince = std::chrono::steady_clock::now();
    if (m_restCloser == nullptr) {
        // Without the thread the device only stays paused, which is still correct.
        m_restCloser = SDL_CreateThread(
            [](void* mixer) {
                static_cast<SoundMixer*>(mixer)->closeAfterRest();
                return 0;
            },
            "audio rest", this);
    }
    m_restWake.notify_all();
}

void SoundMixer::reopenOutput() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    if (m_output) {
        m_output.reset();
        m_outputPaused = false;
        m_output = openDeviceOutput();
    }
}

void SoundMixer::closeOutput() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    m_output.reset();
    m_outputPaused = false;
    releaseHeldAudio();
}

bool SoundMixer::outputPaused() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    return m_outputPaused;
}

bool SoundMixer::outputOpen() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    return m_output != nullptr;
}

bool SoundMixer::outputSilent() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    return m_output && m_output->silent();
}

void SoundMixer::commitDeferred() {
    if (listenerPending) {
        listener = pendingListener;
        listenerPending = false;
    }
    for (SoundBuffer* buffer : buffers) {
        Buffer3D& threeD = buffer->threeD();
        if (threeD.hasPending) {
            threeD.applied = threeD.pending;
            threeD.hasPending = false;
        }
    }
}

void SoundMixer::renderOutput(int16_t* frames, size_t count) {
    std::lock_guard<std::mutex> guard(lock);
    m_accumulator.assign(count * 2, 0.0f);
    // A copy: a one-shot buffer that ends takes itself off the playing list.
    const std::vector<SoundBuffer*> voices = playing;
    const int rate = outputRate();
    for (SoundBuffer* voice : voices) {
        voice->mixInto(m_accumulator.data(), count, rate);
    }
    for (size_t i = 0; i < count * 2; ++i) {
        const float value = std::nearbyint(m_accumulator[i]);
        frames[i] = static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, value)));
    }
}

void registerMixer(SoundMixer* mixer) {
    std::lock_guard<std::mutex> guard(registryLock());
    registry().push_back(mixer);
}

void unregisterMixer(SoundMixer* mixer) {
    std::lock_guard<std::mutex> guard(registryLock());
    auto& mixers = registry();
    mixers.erase(std::remove(mixers.begin(), mixers.end(), mixer), mixers.end());
}

void forEachMixerRaw(void (*visit)(SoundMixer*, void*), void* context) {
    std::lock_guard<std::mutex> guard(registryLock());
    for (SoundMixer* mixer : registry()) {
        visit(mixer, context);
    }
}

float gainOfAttenuation(LONG hundredthsOfDecibel) {
    if (hundredthsOfDecibel >= 0) {
        return 1.0f;
    }
    if (hundredthsOfDecibel <= DSBVOLUME_MIN) {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

} // namespace dsound
