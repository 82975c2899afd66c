// window::AudioClip: lazy loading, play, loop, stop and pause by kind, the volume and pitch ramps,
// and the engine's start and stop for the whole program.
#include "sound/AudioClip.h"

#include "lang/ItemReport.h"
#include "lang/ObjectLock.h"
#include "lang/ResourceFile.h"
#include "sound/rorozu_init.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream.h"
#include "sound/sound_software.h"

#include <cstdio>
#include <cstring>

namespace window {

// Turns play, loop, stop and pause requests into engine calls, loading the sound when a play or
// loop finds none. Samples and streams are steered through the channel number that a play returns,
// songs through the song object, so the methods branch on m_kind. The usual order is to take the
// audio lock, test the ready flag, call followEngine and then use m_object or m_channel; without
// that step a handle from before a shut-down could reach a restarted engine. The ramps advance in
// update and go through setVolume and setPitch, so a later play starts from the values they
// reached.
lang::StartupGlobal<lang::Object> AudioClip::audioLock;
// Tested again once the lock is held, because closeSound clears it under the same lock while
// another thread may be waiting there.
std::atomic<bool> AudioClip::ready{false};

namespace {

// Counts the engine shut-downs made through closeSound: a sample loaded before one was freed with
// the engine's sample table.
std::atomic<unsigned> engineGeneration{0};

// Holds the shared lock for the enclosing scope. The lock is recursive, and the methods rely on
// that: doPlay calls doStop, loadOnDemand and load while it already holds it.
class AudioLock {
public:
    AudioLock() : m_guard(&AudioClip::audioLock.get()) {}

private:
    ObjectLock m_guard;
};

// The mixer reads a sample's loop mode while it mixes: the mode changes under the mixer's lock.
void setLoopMode(sndSample* sample, uint32_t mode) {
    sndMixerLock();
    sndSampleSetMode(sample, mode);
    sndMixerUnlock();
}

// The fraction is dropped: 11025 Hz at pitch 1.5 is 16537.5 and gives 16537.
int truncatedRate(int defaultFrequency, float pitch) {
    return static_cast<int>(static_cast<float>(defaultFrequency) * pitch);
}

} // namespace

// The start values are markers that later code tests: channel -1 means nothing was started, volume
// -1 means none was ever set, and pitch 1.0 means the sound's own rate, so a play sends neither
// volume nor pitch to the engine.
AudioClip::AudioClip()
    : m_object(nullptr), m_dataCopy(nullptr), m_channel(-1), m_volume(-1), m_volumeTarget(-1),
      m_volumeCarry(0.0), m_volumeStep(0.0), m_volumeTicks(0), m_pauseAtEnd(false), m_kind(SAMPLE),
      m_defaultFrequency(0), m_pitch(1.0f), m_pitchTarget(1.0f), m_pitchStep(0.0f), m_pitchTicks(0),
      m_loadFailed(false), m_generation(0) {}

AudioClip::~AudioClip() {
    unload();
}

bool AudioClip::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "AudioClip") == 0 || lang::Object::isInstanceOf(className);
}

const char* AudioClip::getClassName() const {
    return "AudioClip";
}

void AudioClip::pause() {
    doPause();
}

void AudioClip::play() {
    doPlay();
}

void AudioClip::loop() {
    doLoop();
}

void AudioClip::stop() {
    doStop();
}

// ---- The engine for the whole program ----------------------------------------------------------

bool AudioClip::initSound(HWND window, int bufferMs, bool forceWinMM) {
    // A second call changes nothing: its window, buffer length and output choice are ignored while
    // the engine runs.
    if (ready.load()) {
        return true;
    }
    // Window, buffer length and output are settings for the start, so they are handed over before
    // sndInit.
    sndSetWindow(window);
    if (bufferMs != -1) {
        sndSetBufferSize(bufferMs);
    }
    if (forceWinMM) {
        sndSetOutput(SND_OUTPUT_WINMM);
    }
    bool started = sndInit(22050, 32, 0);
    ready.store(started);
    return started;
}

void AudioClip::closeSound() {
    // Holding the lock keeps the shut-down from falling between another method's ready test and
    // its engine calls.
    AudioLock lock;
    if (ready.load()) {
        sndClose();
        // Counted only when an engine was really closed; this is how each clip later notices, in
        // followEngine, that its handles are stale.
        ++engineGeneration;
    }
    ready.store(false);
}

void AudioClip::setEffectsVolume(int volume) {
    AudioLock lock;
    if (ready.load()) {
        sndSetEffectsVolume(volume);
    }
}

// ---- Loading -----------------------------------------------------------------------------------

void AudioClip::setSource(const lang::String& name, int kind) {
    m_name = name;
    m_kind = kind;
    // A new source gets a fresh chance to load even if the previous one failed.
    m_loadFailed = false;
}

// Compares the clip's own count with the global one and drops stale handles on a difference. It
// has to run before a new object is stored, or a freshly loaded sample would be taken for one that
// the shut-down freed. After a restart a sample clip therefore has no object, and its next play
// loads it again by name.
void AudioClip::followEngine() {
    unsigned current = engineGeneration.load();
    if (m_generation == current) {
        return;
    }
    // The engine was shut down since: its channel handles mean nothing now, and a sample went
    // with its sample table (streams and songs outlive a shut-down).
    m_generation = current;
    m_channel = -1;
    if (m_kind == SAMPLE) {
        m_object = nullptr;
    }
}

// Replaces what the clip holds: the old sound is stopped and freed first, then the new one is
// loaded from a file or a resource item. It returns false without touching the old sound while the
// engine is down, and that does not count as a failed load. Calling it directly tries again even
// after an earlier failure; only loadOnDemand respects m_loadFailed.
bool AudioClip::load(int kind, const lang::String& name) {
    // loadOnDemand passes m_name itself as the argument, so the assignment is skipped when both
    // are equal.
    if (!name.equals(m_name)) {
        m_name = name;
    }
    AudioLock lock;
    if (!ready.load()) {
        return false;
    }
    // Stopping needs the old kind and the old object, so both calls come before m_kind changes.
    // The stop also brings the clip up to date with the engine before the new object is stored.
    stop();
    unload();
    m_kind = kind;
    bool itemMissing = false;
    if (!m_name.startsWith("+")) {
        const char* path = m_name.getBytes();
        switch (m_kind) {
        case SAMPLE: {
            sndSample* sample = sndSampleLoad(-1, path, 0, 0, 0);
            m_object = sample;
            if (sample != nullptr) {
                sndSampleGetDefaults(sample, &m_defaultFrequency, nullptr, nullptr, nullptr);
            }
            break;
        }
        case STREAM: {
            sndStream* stream = sndStreamOpen(path, SND_LOOP_NORMAL, 0, 0);
            m_object = stream;
            if (stream != nullptr) {
                // A stream has no rate of its own here; it is read from the sample behind the
                // stream. setPitch and applyVolumeAndPitch multiply this rate.
                sndSampleGetDefaults(sndStreamGetSample(stream), &m_defaultFrequency, nullptr,
                                     nullptr, nullptr);
            }
            break;
        }
        case SONG:
            m_object = sndMusicLoad(path);
            // Songs are not played through m_channel, so no base rate is kept for them.
            m_defaultFrequency = 0;
            break;
        default:
            break;
        }
    } else {
        lang::ResourceFile* root = lang::ResourceFile::getRoot();
        // The leading plus sign only marks a resource item and is cut off: "+door" asks for the
        // item "door".
        lang::ResourceItem* item =
            root != nullptr ? root->getItem(m_name.substring(1), false) : nullptr;
        itemMissing = item == nullptr;
        if (item != nullptr) {
            const char* data = item->getData();
            if (data != nullptr) {
                loadMemory(data, item->getSize());
            }
            // Released only after loadMemory has returned, since the data pointer comes from the
            // item.
            item->release();
        }
    }
    // Remembered so that a sound which cannot load is not read again on each play.
    m_loadFailed = m_object == nullptr;
    if (m_loadFailed) {
        // A missing or damaged sound plays as silence; this line is the only trace of why, once
        // per sound however many entries name it.
        char problem[64];
        // A missing item never reached the engine, whose last error would then belong to some
        // other call, so the not-found code is put in its place.
        std::snprintf(problem, sizeof problem, "failed to load: error %d",
                      itemMissing ? SND_ERR_FILE_NOT_FOUND : sndGetError());
        lang::reportItemOnce("AudioClip", "sound", m_name, problem);
    }
    return m_object != nullptr;
}

// Loads by the m_kind that load has just set and leaves m_object null on failure, which load turns
// into m_loadFailed.
bool AudioClip::loadMemory(const char* data, int size) {
    AudioLock lock;
    if (!ready.load()) {
        return false;
    }
    switch (m_kind) {
    case SAMPLE: {
        sndSample* sample = sndSampleLoad(-1, data, SND_LOAD_MEMORY, 0, size);
        m_object = sample;
        if (sample != nullptr) {
            sndSampleGetDefaults(sample, &m_defaultFrequency, nullptr, nullptr, nullptr);
        }
        break;
    }
    case STREAM: {
        // The stream reads from memory while it plays: it gets a copy that lives as long as it.
        m_dataCopy = new uint8_t[size > 0 ? size : 1];
        if (size > 0) {
            std::memcpy(m_dataCopy, data, static_cast<size_t>(size));
        }
        sndStream* stream = sndStreamOpen(m_dataCopy, SND_LOAD_MEMORY | SND_LOOP_NORMAL, 0, size);
        m_object = stream;
        if (stream != nullptr) {
            sndSampleGetDefaults(sndStreamGetSample(stream), &m_defaultFrequency, nullptr, nullptr,
                                 nullptr);
        } else {
            // No stream took the copy over, so it is freed at once instead of waiting for unload.
            delete[] m_dataCopy;
            m_dataCopy = nullptr;
        }
        break;
    }
    case SONG:
        m_object = sndMusicLoadMemory(data, 0, size, SND_LOAD_MEMORY, nullptr, 0);
        m_defaultFrequency = 0;
        break;
    default:
        break;
    }
    return m_object != nullptr;
}

// Frees the engine object with the call that fits its kind and leaves the clip empty, so that the
// next play loads it again. Calling it on an empty clip does no harm.
void AudioClip::unload() {
    if (m_object != nullptr && ready.load()) {
        AudioLock lock;
        followEngine();
        // Both conditions are tested a second time: the engine may have closed while this thread
        // waited for the lock, and followEngine clears a sample that went with an earlier
        // shut-down.
        if (ready.load() && m_object != nullptr) {
            switch (m_kind) {
            case SAMPLE:
                sndSampleFree(static_cast<sndSample*>(m_object));
                break;
            case STREAM:
                sndStreamClose(static_cast<sndStream*>(m_object));
                break;
            case SONG:
                sndMusicFree(static_cast<sndSong*>(m_object));
                break;
            default:
                break;
            }
        }
    }
    // Comes after sndStreamClose, because an open stream reads from this copy.
    delete[] m_dataCopy;
    m_dataCopy = nullptr;
    m_object = nullptr;
}

bool AudioClip::isPlaying() {
    AudioLock lock;
    if (!ready.load()) {
        return false;
    }
    followEngine();
    if (m_kind == SONG) {
        return m_object != nullptr && sndMusicIsPlaying(static_cast<sndSong*>(m_object));
    }
    return m_channel != -1 && sndChannelIsPlaying(m_channel);
}

// ---- Playing -----------------------------------------------------------------------------------

void AudioClip::applyVolumeAndPitch() {
    if (m_volume != -1) {
        sndChannelSetVolume(m_channel, m_volume);
    }
    if (m_pitch != 1.0f) {
        sndChannelSetFrequency(m_channel, truncatedRate(m_defaultFrequency, m_pitch));
    }
}

bool AudioClip::loadOnDemand() {
    if (!m_name.isEmpty() && !m_loadFailed) {
        load(m_kind, m_name);
    }
    return m_object != nullptr;
}

void AudioClip::claimStreamChannel() {
    sndChannelSetPriority(m_channel, 255);
    sndChannelSetPan(m_channel, -1);
}

// Starts from the beginning and plays once. A sound that is already running or paused is stopped
// first, so play never resumes a pause; doLoop does.
void AudioClip::doPlay() {
    AudioLock lock;
    if (!ready.load()) {
        return;
    }
    followEngine();
    if (m_object == nullptr) {
        if (!loadOnDemand()) {
            return;
        }
    } else {
        doStop();
    }
    switch (m_kind) {
    case SAMPLE: {
        sndSample* sample = static_cast<sndSample*>(m_object);
        setLoopMode(sample, SND_LOOP_OFF);
        m_channel = sndPlaySample(m_channel, sample);
        applyVolumeAndPitch();
        break;
    }
    case STREAM: {
        sndStream* stream = static_cast<sndStream*>(m_object);
        sndStreamSetMode(stream, SND_LOOP_OFF);
        m_channel = sndStreamPlay(m_channel, stream);
        // No channel was given, so there is nothing to set a priority, volume or pitch on.
        if (m_channel == -1) {
            return;
        }
        claimStreamChannel();
        applyVolumeAndPitch();
        break;
    }
    case SONG: {
        sndSong* song = static_cast<sndSong*>(m_object);
        sndMusicPlay(song);
        // Sent after the start because setVolume reaches a song only while it plays; a volume set
        // earlier was merely stored.
        if (m_volume != -1) {
            sndMusicSetVolume(song, m_volume);
        }
        break;
    }
    default:
        break;
    }
}

// Makes the sound repeat without restarting it: a paused sound goes on from where it stood, a
// running sample or stream only changes its loop mode, and one that has ended is started anew.
void AudioClip::doLoop() {
    AudioLock lock;
    if (!ready.load()) {
        return;
    }
    followEngine();
    if (m_object == nullptr && !loadOnDemand()) {
        return;
    }
    switch (m_kind) {
    case SAMPLE: {
        sndSample* sample = static_cast<sndSample*>(m_object);
        setLoopMode(sample, SND_LOOP_NORMAL);
        // The pause is tested before isPlaying, so a paused channel is resumed and not replaced by
        // a second play.
        if (m_channel != -1 && sndChannelGetPaused(m_channel)) {
            sndChannelSetPaused(m_channel, false);
        } else if (!isPlaying()) {
            if (m_channel != -1) {
                sndChannelStop(m_channel);
                m_channel = -1;
            }
            m_channel = sndPlaySample(SND_FREE, sample);
        }
        applyVolumeAndPitch();
        break;
    }
    case STREAM: {
        sndStream* stream = static_cast<sndStream*>(m_object);
        sndStreamSetMode(stream, SND_LOOP_NORMAL);
        if (m_channel != -1 && sndChannelGetPaused(m_channel)) {
            sndChannelSetPaused(m_channel, false);
        } else {
            if (!isPlaying()) {
                // The handle of a play that has ended names nothing the engine would take
                // again: a stream that ran to its end starts on any free channel.
                m_channel = sndStreamPlay(SND_FREE, stream);
            }
            if (m_channel != -1) {
                claimStreamChannel();
            }
        }
        applyVolumeAndPitch();
        break;
    }
    case SONG: {
        sndSong* song = static_cast<sndSong*>(m_object);
        if (sndMusicGetPaused(song)) {
            sndMusicSetPaused(song, false);
        } else {
            sndMusicPlay(song);
        }
        if (m_volume != -1) {
            sndMusicSetVolume(song, m_volume);
        }
        break;
    }
    default:
        break;
    }
}

void AudioClip::doStop() {
    AudioLock lock;
    if (!ready.load()) {
        return;
    }
    followEngine();
    if (m_kind == SONG) {
        if (isPlaying()) {
            sndMusicStop(static_cast<sndSong*>(m_object));
        }
        return;
    }
    if (m_channel == -1) {
        return;
    }
    if (m_kind == STREAM && m_object != nullptr) {
        // The stream is stopped before its channel; m_channel then becomes -1 so that later calls
        // do not steer a channel the clip has given up.
        sndStreamStop(static_cast<sndStream*>(m_object));
    }
    sndChannelStop(m_channel);
    m_channel = -1;
}

// Keeps m_channel, which is what lets doLoop find the paused channel and resume it.
void AudioClip::doPause() {
    AudioLock lock;
    if (!ready.load()) {
        return;
    }
    followEngine();
    if (m_kind == SONG) {
        if (isPlaying()) {
            sndMusicSetPaused(static_cast<sndSong*>(m_object), true);
        }
        return;
    }
    if (m_channel != -1) {
        sndChannelSetPaused(m_channel, true);
    }
}

void AudioClip::setVolume(int volume) {
    m_volume = volume;
    AudioLock lock;
    if (!ready.load()) {
        return;
    }
    followEngine();
    if (m_kind == SONG) {
        sndSong* song = static_cast<sndSong*>(m_object);
        if (song != nullptr && sndMusicIsPlaying(song)) {
            sndMusicSetVolume(song, volume);
        }
        return;
    }
    if (m_channel != -1) {
        sndChannelSetVolume(m_channel, volume);
    }
}

void AudioClip::setPitch(float factor) {
    m_pitch = factor;
    if (m_channel != -1) {
        sndChannelSetFrequency(m_channel, truncatedRate(m_defaultFrequency, factor));
    }
}

// ---- Ramps -------------------------------------------------------------------------------------

void AudioClip::fadeVolumeTo(int volume, int frames, bool pauseAtEnd) {
    if (frames <= 0) {
        setVolume(volume);
        m_volumeTicks = 0;
        return;
    }
    m_volumeTarget = volume;
    m_volumeCarry = 0.0;
    m_volumeTicks = frames;
    m_pauseAtEnd = pauseAtEnd;
    // From the current volume, which is -1 when none was ever set; the channel layer clamps.
    m_volumeStep = static_cast<double>(volume - m_volume) / frames;
}

void AudioClip::slidePitchTo(float factor, int frames) {
    if (frames <= 0) {
        setPitch(factor);
        m_pitchTicks = 0;
        return;
    }
    m_pitchTarget = factor;
    m_pitchTicks = frames;
    m_pitchStep = (factor - m_pitch) / static_cast<float>(frames);
}

// The last tick of a ramp sets the target itself, so rounding in the steps before it cannot leave
// the value short. A ramp of 8 frames thus makes 7 steps and one final assignment.
bool AudioClip::update() {
    bool result = false;
    if (m_volumeTicks > 0) {
        --m_volumeTicks;
        if (m_volumeTicks == 0) {
            setVolume(m_volumeTarget);
            // The pause follows the final volume, so the sound is already at its target when it
            // halts.
            if (m_pauseAtEnd) {
                pause();
            }
        } else {
            // Volumes are whole numbers, so the fraction is carried over. With a step of -12.5
            // from 100, the first tick adds -12 (88, carry -0.5) and the second adds -13 (75,
            // carry 0).
            m_volumeCarry += m_volumeStep;
            int whole = static_cast<int>(m_volumeCarry);
            setVolume(m_volume + whole);
            m_volumeCarry -= whole;
            result = true;
        }
    }
    if (m_pitchTicks >= 1) {
        --m_pitchTicks;
        if (m_pitchTicks == 0) {
            setPitch(m_pitchTarget);
            // The pitch ramp has just ended, so the answer depends on the volume ramp alone.
            return result;
        }
        setPitch(m_pitch + m_pitchStep);
        return true;
    }
    return result;
}

void placeAudioGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<AudioClip::audioLock>(lang::StartupRun::WindowUnits,
                                                        lang::startup::AudioLock, "audioLock"));
}

} // namespace window
