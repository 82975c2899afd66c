// Start-up and shut-down of the engine: the output choice, the channel table, the software output
// with its primary mix buffer on channel -1000, the decoder tables and the engine's threads; the
// periodic update and the effects volume.
#include "sound/rorozu_init.h"

#include "sound/mpeg_decoder.h"
#include "sound/output_drivers.h"
#include "sound/output_winmm.h"
#include "sound/rorozu_dsp.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_stream.h"
#include "sound/sound_software.h"

#include <cstring>

namespace {

// This is the length of the sample table allocated in setUpChannels. sndInit copies it to
// sampleSlots, the bound sndClose walks when it frees the slots, so the two must stay equal.
const int sampleTableSlots = 256;

// The microsecond clock at the previous update in non-real-time mode; -1 before the first.
int64_t previousUpdate = -1;

// Returns true when the setter has to give up. The setters wipe the old error before they call
// this, so SND_ERR_INITIALISED is what remains for the caller to read.
bool refuseWhenInitialised() {
    if (sndState->initialised) {
        sndSetError(SND_ERR_INITIALISED);
        return true;
    }
    return false;
}

// Wave-out only on the NT family before version 5.0; DirectSound everywhere else.
int automaticOutput() {
    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof version);
    // GetVersionExA fails unless the structure's size is filled in first, and a failed call ends
    // in the DirectSound choice. Windows NT 4.0 reports major version 4 and gets wave-out; Windows
    // 2000 reports 5 and gets DirectSound.
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
        version.dwMajorVersion < 5) {
        return SND_OUTPUT_WINMM;
    }
    return SND_OUTPUT_DSOUND;
}

// Type 12 falls into the default case as well: it shares the silent driver, and what sets it apart
// is the non-real-time bit that sndInit raises.
sndOutputDriver* driverFor(int type) {
    switch (type) {
    case SND_OUTPUT_WINMM:
        return &sndWinmmDriver;
    case SND_OUTPUT_DSOUND:
        return &sndDirectSoundDriver;
    default:
        return &sndNoSoundDriver;
    }
}

// A hardware count above the requested maximum is lowered to it, one below the minimum becomes 0,
// and a kind without voices is not used at all. Nothing in this program raises the maximum from
// 0, and our devices mix in software anyway: every voice is a software voice.
void limitHardware(int* count, uint32_t* use) {
    if (*count > sndState->maxHardwareChannels) {
        *count = sndState->maxHardwareChannels;
    }
    // This test sees the count already cut to the maximum. With 16 voices, a maximum of 4 and a
    // minimum of 8, the count goes 16, 4, 0 and the kind is switched off.
    if (*count < sndState->minHardwareChannels) {
        *count = 0;
    }
    if (*count < 1) {
        *count = 0;
        *use = 0;
    }
}

// Requests are bounded so that neither the milliseconds nor the frames they give can overflow.
const int minBufferMs = 25;
const int maxBufferMs = 2000;

bool setUpChannels() {
    sndEngineState* s = sndState;
    s->totalChannels = s->hardware3DChannels + s->hardware2DChannels + s->softwareChannels;
    s->samples = static_cast<sndSample**>(sndMemCalloc(
        nullptr, sampleTableSlots * static_cast<int>(sizeof(sndSample*)), "src\\rorozu", 0));
    s->channels = static_cast<sndChannel*>(sndMemCalloc(
        nullptr, (s->totalChannels + s->extraChannels) * static_cast<int>(sizeof(sndChannel)),
        "src\\rorozu", 0));
    if (s->samples == nullptr || s->channels == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    int software = s->softwareChannels;
    int hardware2D = s->hardware2DChannels;
    // The table holds software voices first, then 2D and 3D hardware voices, then the extra
    // records. With 32 software, 4 2D and 2 3D channels the ranges are 0 to 31, 32 to 35 and 36 to
    // 37. A kind with no channels gets a last index one below its first, which makes the range
    // empty.
    s->software = {0, software - 1, 0};
    s->hardware2D = {software, software + hardware2D - 1, software};
    s->hardware3D = {software + hardware2D, s->totalChannels - 1, software + hardware2D};

    for (int i = 0; i < s->totalChannels + s->extraChannels; ++i) {
        sndChannel* channel = &s->channels[i];
        sndChannelReset(channel, i);
        if (i >= s->totalChannels) {
            // The reserved extra records never play; they only answer.
            sndSetDefaultChannelOps(channel);
            continue;
        }
        if (i < software) {
            sndSoftwareSetChannelOps(channel);
        } else {
            s->driver->setChannelOps(channel);
        }
        // The voice comes before the defaults, because the calls below go through the operations
        // of a channel that must already have one.
        if (!channel->ops.allocVoice(channel)) {
            return false;
        }
        channel->ops.setVolume(channel, 255);
        channel->ops.setFrequency(channel, 44100);
        channel->ops.setPan(channel, 128);
    }
    return true;
}

// The operations passed in, sndMusicSetTempo and sndMusicStop, take the mixer lock themselves, so
// this relies on a lock that the same thread can take again. Songs that are not ready are passed
// over, since both operations would refuse them and leave an error behind.
template <typename Operation> void forEachReadySong(Operation operation) {
    sndMixerLock(); // the song list changes under the mixer's lock
    for (sndSong* song = sndState->songs; song != nullptr; song = song->next) {
        if (song->ready.load()) {
            operation(song);
        }
    }
    sndMixerUnlock();
}

// The output channel is a separate allocation outside the channel table, so loops over the table
// do not meet it and sndClose has to stop and free it on its own.
bool startMixBuffer(unsigned flags) {
    sndEngineState* s = sndState;
    s->mixBufferChannel =
        static_cast<sndChannel*>(sndMemCalloc(nullptr, sizeof(sndChannel), "src\\rorozu", 0));
    if (s->mixBufferChannel == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    sndChannel* output = s->mixBufferChannel;
    sndChannelReset(output, SND_MIXBUFFER_CHANNEL);
    output->handle = SND_MIXBUFFER_CHANNEL;
    s->driver->setChannelOps(output);
    output->ops.setVolume(output, 255);
    output->ops.setFrequency(output, s->mixRate);
    output->ops.setPan(output, -1);

    uint32_t mode = (s->mixerType == 8 || s->mixerType == 9) ? 0x80084032u : 0x80084052u;
    if (flags & 4) {
        mode |= 0x100000u;
    }
    s->mixBuffer = sndSampleAlloc(-2, s->mixBufferSamples, mode, s->mixRate, 255, -1, 255);
    if (s->mixBuffer == nullptr) {
        return false;
    }
    std::memset(s->mixBuffer->name, 0, sizeof(s->mixBuffer->name));
    sndStrNCpy(s->mixBuffer->name, "ROROZU Primary MixBuffer", 255);
    // The flag goes up before the buffer is played, so sndPlaySample already runs on an engine
    // marked as started. sndInit lowers it again if the mixer or stream thread then fails to
    // start.
    s->initialised = true;
    sndPlaySample(SND_MIXBUFFER_CHANNEL, s->mixBuffer);
    sndChannelSetReserved(SND_MIXBUFFER_CHANNEL, true);
    return true;
}

} // namespace

bool sndSetOutput(int type) {
    sndResetError();
    if (refuseWhenInitialised()) {
        return false;
    }
    if (type == SND_OUTPUT_AUTOMATIC) {
        type = automaticOutput();
    }
    // The null test matters on the first start, when the stored type may already equal the wanted
    // one although no driver has been picked. A change of driver also makes the enumerated device
    // list stale.
    if (type != sndState->outputType || sndState->driver == nullptr) {
        sndState->outputType = type;
        sndState->driver = driverFor(type);
        sndState->driversEnumerated = false;
    }
    return true;
}

int sndGetOutput() {
    return sndState->outputType;
}

bool sndSetBufferSize(int ms) {
    sndClearError();
    if (refuseWhenInitialised()) {
        return false;
    }
    if (ms < minBufferMs) {
        ms = minBufferMs;
    } else if (ms > maxBufferMs) {
        ms = maxBufferMs;
    }
    // Rounds down to a multiple of 25 ms: 110 becomes 100 and 60 becomes 50. The lower bound is
    // itself such a multiple, so the result cannot drop to 0.
    sndState->bufferLength = ms / 25 * 25;
    return true;
}

bool sndSetWindow(HWND window) {
    sndClearError();
    if (refuseWhenInitialised()) {
        return false;
    }
    sndState->window = window;
    return true;
}

// Starts from a closed engine, then goes through driver, software mixer, channel table, mix buffer
// and threads in that order, as the later steps use what the earlier ones set up. Zero software
// channels is a valid request and gives an engine without a mix buffer.
bool sndInit(int mixRate, int maxSoftwareChannels, unsigned flags) {
    sndClearError();
    if (mixRate < 4000 || mixRate > 65535 || maxSoftwareChannels < 0 ||
        maxSoftwareChannels > 1024) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    sndClose();

    sndEngineState* s = sndState;
    s->initialised = false;
    s->creatorThread = GetCurrentThreadId();
    sndClearError();
    s->sampleSlots = sampleTableSlots;
    s->softwareChannels = maxSoftwareChannels;
    s->mixRate = mixRate;
    s->initFlags = static_cast<int>(flags);
    s->extraChannels = SND_EXTRA_CHANNELS;
    s->effectsVolume = 255;

    // The head is freed until the list is empty, so the loop ends only because sndDspFree takes
    // the unit off the list.
    while (s->dspUnits != nullptr) {
        sndDspFree(s->dspUnits);
    }

    // Called with the stored type to turn -1 into a real output and to fill in the driver pointer
    // used on the next line. It is not refused, because the initialised flag was lowered above.
    sndSetOutput(s->outputType);
    sndOutputDriver* driver = s->driver;
    driver->useHardware2D = 1;
    driver->useHardware3D = 1;
    s->emulatedDevice = false;
    if (!driver->init(mixRate)) {
        return false;
    }
    if (driver->useHardware2D && driver->probeHardware() && s->outputType == SND_OUTPUT_DSOUND &&
        s->hardware2DChannels > 0) {
        --s->hardware2DChannels;
    }
    limitHardware(&s->hardware2DChannels, &driver->useHardware2D);
    limitHardware(&s->hardware3DChannels, &driver->useHardware3D);

    // A length of -1 means that none was asked for: wave-out and emulated devices then get 100 ms,
    // others 50. The working length is twice the request, so 50 ms gives a buffer of 100.
    if (s->bufferLength == -1) {
        bool longer = s->outputType == SND_OUTPUT_WINMM || s->emulatedDevice;
        s->requestedBuffer = longer ? 100 : 50;
    } else {
        s->requestedBuffer = s->bufferLength;
    }
    s->bufferLength = 2 * s->requestedBuffer;

    if (!sndSoftwareInit()) {
        return false;
    }
    if (!setUpChannels()) {
        return false;
    }
    if (s->softwareChannels <= 0) {
        s->initialised = true;
    } else if (!startMixBuffer(flags)) {
        s->initialised = false;
        return false;
    }

    sndMpegInitTables();
    // Vorbis builds its own tables when a stream first decodes: nothing to prepare for it.

    // Songs survive a shut-down; their ticks are measured in frames of the new mix rate.
    forEachReadySong([](sndSong* song) { sndMusicSetTempo(song, song->tempo); });

    // Without software channels there is no mix buffer, and so no mixer thread to start.
    if (s->mixBuffer != nullptr && !sndMixerThreadStart()) {
        sndSetError(SND_ERR_INIT);
        s->initialised = false;
        return false;
    }
    s->loadQueue = nullptr;
    s->loadThreadState = 0;
    if (s->outputType == SND_OUTPUT_NONREALTIME) {
        s->nonRealTime |= 1u;
        // Each update mixes one block, so the streams are served for one block's time.
        int block = s->blockLength > 0 ? s->blockLength : 256;
        // Adding half the rate rounds to the nearest millisecond: 256 frames at 44100 Hz last 5.8
        // ms, and (256000 + 22050) / 44100 gives 6.
        s->nonRealTimeStep = (block * 1000 + s->mixRate / 2) / s->mixRate;
    }
    previousUpdate = -1;
    if (!sndStreamThreadStart()) {
        sndSetError(SND_ERR_INIT);
        s->initialised = false;
        return false;
    }
    sndUpdate();
    return true;
}

// Songs stop first because their voices hold pointers into the channel table, which is freed
// further down. The threads end before the buffers and samples they work on are released.
void sndClose() {
    sndClearError();
    sndEngineState* s = sndState;
    // A length chosen with sndSetBufferSize before start-up has to survive the sndClose that
    // sndInit makes, so it is dropped only when a running engine closes.
    if (s->initialised) {
        s->driversEnumerated = false;
        s->bufferLength = -1;
    }
    // Songs stay loaded, stopped.
    forEachReadySong([](sndSong* song) { sndMusicStop(song); });
    if (s->initialised) {
        sndChannelStop(SND_ALL);
    }
    sndStreamThreadStop();
    sndLoadThreadStop();
    // The mixer thread follows channel -1000's play position: it ends before that channel stops.
    sndSoftwareClose();
    if (s->mixBufferChannel != nullptr) {
        sndChannelStop(SND_MIXBUFFER_CHANNEL);
        s->mixBufferChannel->ops.freeVoice(s->mixBufferChannel);
    }
    s->initialised = false;

    sndSampleFree(s->mixBuffer);
    s->mixBuffer = nullptr;
    if (s->samples != nullptr) {
        for (int i = 0; i < s->sampleSlots; ++i) {
            if (s->samples[i] != nullptr) {
                sndSampleFree(s->samples[i]);
                s->samples[i] = nullptr;
            }
        }
        sndMemFree(nullptr, s->samples);
        s->samples = nullptr;
    }

    if (s->channels != nullptr) {
        for (int i = 0; i < s->totalChannels + s->extraChannels; ++i) {
            s->channels[i].ops.freeVoice(&s->channels[i]);
        }
    }
    // The driver closes after the voices are freed, since hardware channels and the output channel
    // free theirs through operations the driver installed.
    if (s->driver != nullptr) {
        s->driver->close();
    }
    sndMemFree(nullptr, s->channels);
    s->channels = nullptr;
    sndMemFree(nullptr, s->mixBufferChannel);
    s->mixBufferChannel = nullptr;
    s->totalChannels = 0;
    s->nonRealTime = 0;

    s->driversEnumerated = false;
    s->driverCount = 0;
    sndFileServiceStop();
    sndClearError();
}

void sndUpdate() {
    if (!sndState->initialised) {
        return;
    }
    snd3DUpdateAll();
    if (sndState->nonRealTime & 1u) {
        int64_t now = static_cast<int64_t>(sndClockMicros64());
        // The first update, or a clock that has gone backwards, counts as 0 ms elapsed instead of
        // a huge or negative time.
        if (previousUpdate < 0 || now < previousUpdate) {
            previousUpdate = now;
        }
        int elapsedMs = static_cast<int>((now - previousUpdate) / 1000);
        if (sndState->outputType == SND_OUTPUT_NONREALTIME) {
            // Output 12 ignores the clock: the streams advance by the length of one mixed block
            // however fast the caller updates.
            elapsedMs = sndState->nonRealTimeStep;
        }
        sndStreamService(elapsedMs);
        previousUpdate = now;
    }
    if (sndState->driver != nullptr && sndState->driver->update != nullptr) {
        sndState->driver->update();
    }
}

// The level is stored even while the engine is down, but sndInit sets it back to 255, so it has to
// be set after start-up to last.
void sndSetEffectsVolume(int volume) {
    volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
    sndState->effectsVolume = volume;
    sndEngineState* s = sndState;
    if (!s->initialised || s->channels == nullptr) {
        return;
    }
    sndMixerLock();
    for (int i = 0; i < s->totalChannels; ++i) {
        const sndChannel& channel = s->channels[i];
        if (channel.currentSample == nullptr || channel.currentSample->songOwned ||
            (channel.flags & SND_CHANNEL_ABSOLUTE_VOLUME)) {
            continue;
        }
        // Setting a channel's own volume again makes the new effects level count without changing
        // the volume the caller chose.
        sndChannelSetVolumeScaled(i, sndChannelGetVolume(i));
    }
    sndMixerUnlock();
}

int sndGetEffectsVolume() {
    return sndState->effectsVolume;
}

int sndGetMixer() {
    return sndState->mixerType;
}

int sndGetMaxChannels() {
    return sndState->totalChannels;
}

int sndGetChannelsPlaying() {
    sndResetError();
    sndEngineState* s = sndState;
    if (!s->initialised || s->channels == nullptr) {
        sndSetError(SND_ERR_UNINITIALISED);
        return 0;
    }
    sndMixerLock();
    int playing = 0;
    for (int i = 0; i < s->totalChannels; ++i) {
        sndChannel* channel = &s->channels[i];
        // The sample is tested first, so a channel without one is not asked. Channels lent to
        // songs count too once they play a sample; the output channel does not, being outside the
        // table.
        if (channel->currentSample != nullptr && channel->ops.isPlaying(channel)) {
            ++playing;
        }
    }
    sndMixerUnlock();
    return playing;
}
