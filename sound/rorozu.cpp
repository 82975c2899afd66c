// The engine's one state record and its last-error word.
#include "sound/rorozu.h"

#include "sound/rorozu_dsp.h"
#include "sound/sound_software.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {

sndEngineState engineState;
// One word for all threads, not one per thread: a later failure on another thread replaces the
// code. It is atomic because it is read and written without the mixer lock.
std::atomic<int> lastError{SND_ERR_NONE};

// The state holds its pre-start values from the moment the program loads.
struct StateAtLoad {
    // Objects in one file are built in order of declaration, so this must stay below engineState.
    StateAtLoad() { sndStateDefaults(); }
} stateAtLoad;

} // namespace

sndEngineState* const sndState = &engineState;

void sndStateDefaults() {
    // Everything not set below starts as zero or null, so the assignments list just the fields
    // that need something else or are worth spelling out.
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
    // An empty ring is a node that points at itself; the null pointers left by the memset would
    // break code that walks or links into it.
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

// Only the thread that created the engine clears the error on entry to a call. A call from a
// stream or loader thread therefore can't wipe a failure before the main thread has read it;
// sndClearError has no such condition.
void sndResetError() {
    if (GetCurrentThreadId() == engineState.creatorThread) {
        sndSetError(SND_ERR_NONE);
    }
}

void sndClearError() {
    sndSetError(SND_ERR_NONE);
}

// ---- Channels ---------------------------------------------------------------------------------
// Handles carry a reuse serial above the 12 index bits, so that a handle kept after its sound
// ended can never reach the next sound on the same record.

namespace {

const int indexBits = 12;

// Channel operations run on the game's, loader's and stream threads while the mixer thread reads
// and advances the same records: each holds the (recursive) mixer lock for its whole work.
struct MixerHold {
    MixerHold() { sndMixerLock(); }
    ~MixerHold() { sndMixerUnlock(); }
    // A copied hold would release the lock once more than it was taken.
    MixerHold(const MixerHold&) = delete;
    MixerHold& operator=(const MixerHold&) = delete;
};
const int indexMask = (1 << indexBits) - 1;

// Both conditions matter: the functions below index the channel array directly, so it has to exist
// as well as the initialised mark.
bool ready() {
    if (!engineState.initialised || engineState.channels == nullptr) {
        sndSetError(SND_ERR_UNINITIALISED);
        return false;
    }
    return true;
}

// Runs `operation` on the records a handle names (every channel for -3), each with the followers
// of its multichannel chain. False when the handle does not resolve or any call answers false.
template <typename Operation> bool forChannels(int handle, bool allowAll, Operation operation) {
    sndResetError();
    MixerHold hold;
    if (!ready()) {
        return false;
    }
    bool result = true;
    // This covers the ordinary channels only; the extra ones behind totalChannels are reached by
    // their own handle.
    if (handle == SND_ALL && allowAll) {
        for (int i = 0; i < engineState.totalChannels; ++i) {
            sndChannel* channel = &engineState.channels[i];
            // Followers are visited through the head of their chain. Taking them here as well
            // would run the operation on them twice.
            if (!channel->linked) {
                for (sndChannel* c = channel; c != nullptr; c = c->nextLinked) {
                    // The call stands before the && so that an earlier failure does not skip it
                    // for the remaining records.
                    result = operation(c) && result;
                }
            }
        }
        return result;
    }
    sndChannel* channel = sndChannelGet(handle);
    if (channel == nullptr) {
        return false;
    }
    for (sndChannel* c = channel; c != nullptr; c = c->nextLinked) {
        result = operation(c) && result;
    }
    return result;
}

// The single record of a handle (getters).
sndChannel* single(int handle) {
    // Takes no lock itself. The getters hold the mixer lock before calling it and keep it while
    // they read the record, so the mixer can't change it in between.
    sndResetError();
    if (!ready()) {
        return nullptr;
    }
    return sndChannelGet(handle);
}

int clampByte(int value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// The stopping flag keeps sndChannelAlloc from choosing this record while it is being taken down.
// The driver's stop runs before the sample is unbound, so it can still see what was playing.
void stopRecord(sndChannel* channel) {
    channel->flags |= SND_CHANNEL_STOPPING;
    channel->ops.stop(channel);
    channel->ops.setCurrentSample(channel, nullptr);
    channel->priority = 0;
    channel->nextLinked = nullptr;
    channel->linked = false;
    // A new handle makes those held by callers stale. The mix buffer channel has a negative index,
    // which can't be packed into a handle, so it is left alone.
    if (channel->index >= 0) {
        sndChannelNewHandle(channel);
    }
    channel->flags &= ~SND_CHANNEL_STOPPING;
}

void stopChain(sndChannel* channel) {
    sndChannel* next;
    for (sndChannel* c = channel; c != nullptr; c = next) {
        // The link is read first because stopRecord clears it.
        next = c->nextLinked;
        stopRecord(c);
    }
}

bool setFrequency(sndChannel* channel, int hz) {
    // An unchanged rate does not reach the driver. sndChannelAlloc sets the stored rate to -1 so
    // that a new sound gets past this test.
    if (channel->frequency == hz) {
        return true;
    }
    channel->frequency = hz;
    return channel->ops.setFrequency(channel, hz);
}

bool setVolume(sndChannel* channel, int volume, bool absolute) {
    volume = clampByte(volume);
    // The flags word is changed by read, modify and write, so without the lock a change made by
    // the mixer thread at the same moment could be lost.
    sndMixerLock();
    if (absolute) {
        channel->flags |= SND_CHANNEL_ABSOLUTE_VOLUME;
    } else {
        channel->flags &= ~SND_CHANNEL_ABSOLUTE_VOLUME;
    }
    sndMixerUnlock();
    channel->volume = volume;
    // A muted channel remembers the volume, but the driver isn't told, so it stays silent.
    if (channel->flags & SND_CHANNEL_MUTED) {
        return true;
    }
    // With an effects volume of 128, a volume of 200 is sent as 25600 / 255 = 100, while the
    // record keeps 200 for the getter.
    return channel->ops.setVolume(channel,
                                  absolute ? volume : engineState.effectsVolume * volume / 255);
}

bool setPan(sndChannel* channel, int pan, bool separated) {
    // The value -1 is a special pan: it is neither clamped nor scaled, and the driver receives it
    // as it is.
    if (pan != -1) {
        pan = clampByte(pan);
    }
    channel->pan = pan;
    int sent = pan;
    if (pan != -1 && separated) {
        // Scales the distance from the centre at 128. With a separation of 0.5, pan 255 becomes
        // 127 * 0.5 + 128 = 191, and the record keeps 255.
        sent = static_cast<int>((pan - 128) * engineState.panSeparation + 128);
    }
    return channel->ops.setPan(channel, sent);
}

bool setPaused(sndChannel* channel, bool paused) {
    // The flag follows the driver: if the operation refuses, the record goes on showing the old
    // state.
    if (!channel->ops.setPaused(channel, paused)) {
        return false;
    }
    sndMixerLock();
    if (paused) {
        channel->flags |= SND_CHANNEL_PAUSED;
    } else {
        channel->flags &= ~SND_CHANNEL_PAUSED;
    }
    sndMixerUnlock();
    return true;
}

// A null vector leaves that attribute alone. The driver is called once, and only if at least one
// component differs; otherwise the answer is true without a call.
bool set3D(sndChannel* channel, const float* position, const float* velocity) {
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        if (position != nullptr && channel->position3D[i] != position[i]) {
            channel->position3D[i] = position[i];
            changed = true;
        }
        if (velocity != nullptr && channel->velocity3D[i] != velocity[i]) {
            channel->velocity3D[i] = velocity[i];
            changed = true;
        }
    }
    return !changed || channel->ops.set3DAttributes(channel);
}

// `base` plus a random spread of +-variation (none when the variation is 0).
int vary(int base, int variation) {
    if (variation <= 0) {
        return base;
    }
    // With base 100 and variation 10 the random part is 0 to 19, so the result lies between 90 and
    // 109.
    return base + crtRand() % (2 * variation) - variation;
}

// A range whose last index is below its first is empty and contains nothing.
bool inRange(const sndChannelRange& range, int index) {
    return index >= range.first && index <= range.last && range.last >= range.first;
}

} // namespace

int sndChannelNewHandle(sndChannel* channel) {
    // Serial 3 on index 5 gives 3 * 4096 + 5 = 12293. The serial goes back to 1 and not to 0,
    // because a handle with serial 0 would look like a bare index and skip the stale check in
    // sndChannelGet.
    channel->handle = (channel->serial << indexBits) | channel->index;
    if (++channel->serial > SND_MAX_SERIAL) {
        channel->serial = 1;
    }
    return channel->handle;
}

void sndChannelReset(sndChannel* channel, int index) {
    // This also clears the operation table, so the driver's channel operations have to be filled
    // in after a reset.
    std::memset(channel, 0, sizeof(*channel));
    channel->index = index;
    // Until the first play the handle is the bare index, without a serial.
    channel->handle = index;
    channel->serial = 1;
    channel->frequency = 44100;
    channel->volume = 255;
    channel->volume3D = 255;
    channel->pan = 128;
    channel->swPan = 128;
    channel->doppler = 1.0f;
    channel->minDistance = 1.0f;
    channel->maxDistance = 1000000.0f;
    channel->direction = 1;
    sndRingInit(&channel->ring);
}

sndChannel* sndChannelGet(int handle) {
    // The mix buffer channel lies outside the array, so it is recognised by its low 16 bits before
    // any index is taken from the handle.
    if ((handle & 0xFFFF) == (SND_MIXBUFFER_CHANNEL & 0xFFFF)) {
        if (engineState.mixBufferChannel == nullptr) {
            sndSetError(SND_ERR_INVALID_PARAM);
        }
        return engineState.mixBufferChannel;
    }
    int index = handle & indexMask;
    // The limit includes the extra channels, which sndChannelAlloc does not accept as a request.
    if (handle < 0 || engineState.channels == nullptr ||
        index >= engineState.totalChannels + engineState.extraChannels) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    sndChannel* channel = &engineState.channels[index];
    // Values up to 4095 are plain indexes and name whatever plays there now. Larger ones must
    // match exactly: once index 5 has moved on to handle 16389, the old 12293 is refused.
    if (handle > indexMask && handle != channel->handle) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    return channel;
}

sndChannel* sndChannelAlloc(int request, sndChannelRange* range, sndSample* sample, int priority,
                            int excludedIndex, bool stopSameSample) {
    sndChannel* chosen = nullptr;
    // A specific request takes that channel whatever it is playing; SND_FREE searches the range
    // for an idle record and then for one to take over. The caller holds the mixer lock and passes
    // a sample that is not null.
    if (request != SND_FREE) {
        if (request != SND_MIXBUFFER_CHANNEL &&
            (request < 0 || (request & indexMask) >= engineState.totalChannels)) {
            sndSetError(SND_ERR_INVALID_PARAM);
            return nullptr;
        }
        if (request != SND_MIXBUFFER_CHANNEL) {
            int index = request & indexMask;
            bool software = inRange(engineState.software, index);
            // The two flags are equal exactly when they clash: a hardware sample on a software
            // channel, or a software sample on a channel outside the software range.
            if (software == sample->hardware) {
                sndSetError(SND_ERR_CHANNEL_ALLOC);
                return nullptr;
            }
        }
        chosen = sndChannelGet(request);
        if (chosen == nullptr) {
            return nullptr;
        }
    } else {
        if (range->last < range->first) {
            sndSetError(SND_ERR_CHANNEL_ALLOC);
            return nullptr;
        }
        int count = range->last - range->first + 1;
        // Software channels are handed out in rotation, starting after the last one chosen;
        // hardware channels are searched from the first. A stored start outside the range falls
        // back to its beginning.
        int start = sample->hardware ? range->first : range->nextFree;
        if (start < range->first || start > range->last) {
            start = range->first;
        }
        // Followers of a multichannel sound pass false for stopSameSample; otherwise each would
        // stop the channels just set up for the same sample.
        if ((sample->mode & SND_STOP_PREVIOUS) && stopSameSample) {
            for (int i = range->first; i <= range->last; ++i) {
                if (engineState.channels[i].currentSample == sample) {
                    stopChain(&engineState.channels[i]);
                    break;
                }
            }
        }
        sndChannel* quietest = nullptr;
        for (int n = 0; n < count; ++n) {
            // The search goes once round the range: with channels 0 to 31 and a start of 30 it
            // visits 30, 31, 0, 1 and so on up to 29.
            int index = range->first + (start - range->first + n) % count;
            sndChannel* channel = &engineState.channels[index];
            if ((channel->flags & (SND_CHANNEL_RESERVED | SND_CHANNEL_STOPPING)) ||
                index == excludedIndex) {
                continue;
            }
            // The test for a null sample is needed because the default isPlaying answers true even
            // for a record with nothing on it.
            if (!channel->ops.isPlaying(channel) || channel->currentSample == nullptr) {
                chosen = channel;
                break;
            }
            // A priority of 256 or more protects a sound from being taken over. Among the rest the
            // lowest priority is picked, and between equals the one that is least audible.
            if (channel->priority < 256 &&
                (quietest == nullptr || channel->priority < quietest->priority ||
                 (channel->priority == quietest->priority &&
                  channel->audibleLevel < quietest->audibleLevel))) {
                quietest = channel;
            }
        }
        // A sound of equal priority may be replaced, one of higher priority may not; then the
        // request fails and nothing has been taken over.
        if (chosen == nullptr && quietest != nullptr && quietest->priority <= priority) {
            chosen = quietest;
        }
        if (chosen == nullptr) {
            sndSetError(SND_ERR_CHANNEL_ALLOC);
            return nullptr;
        }
        range->nextFree = chosen->index + 1 > range->last ? range->first : chosen->index + 1;
    }

    // The chain is stopped from this record onwards, so its followers do not play on without it.
    // This also renews the handle, which makes the old sound's handle stale.
    if (chosen->currentSample != nullptr || chosen->nextLinked != nullptr) {
        stopChain(chosen);
    }
    if (!chosen->ops.setCurrentSample(chosen, sample)) {
        sndSetError(SND_ERR_CHANNEL_ALLOC);
        return nullptr;
    }
    chosen->flags |= SND_CHANNEL_STARTING;
    chosen->volume3D = 255;
    chosen->doppler = 1.0f;
    chosen->priority = sample->defaultPriority;
    chosen->mode = sample->mode;
    chosen->minDistance = sample->minDistance;
    chosen->maxDistance = sample->maxDistance;
    chosen->nextLinked = nullptr;
    chosen->linked = false;
    // No rate to be set equals -1 in normal use, so setFrequency below passes the rate on even if
    // the last sound had the same one.
    chosen->frequency = -1;

    int frequency = vary(sample->defaultFrequency, sample->frequencyVariation);
    // Only a varied rate gets this floor: a default of 200 with a variation of 150 can fall to 50
    // and is raised to 101, while a fixed default is used as given.
    if (sample->frequencyVariation > 0 && frequency < 101) {
        frequency = 101;
    }
    int volume = clampByte(vary(sample->defaultVolume, sample->volumeVariation));
    int pan = sample->defaultPan;
    if (pan != -1) {
        pan = clampByte(vary(pan, sample->panVariation));
    }
    setFrequency(chosen, frequency);
    setVolume(chosen, volume, false);
    setPan(chosen, pan, true);

    // At the listener, standing still; the stored position is first made to differ so that the
    // 3D operation runs.
    const sndListener& listener = snd3D.listeners[0];
    const float still[3] = {0.0f, 0.0f, 0.0f};
    chosen->position3D[0] = listener.position[0] + 1.0f;
    set3D(chosen, listener.position, still);
    if (!sample->hardware) {
        snd3DUpdateChannel(chosen, false);
    }
    chosen->flags &= ~SND_CHANNEL_STARTING;
    return chosen;
}

int sndPlaySample(int channel, sndSample* sample) {
    int requests[16];
    // The followers are left as free requests, so a multichannel sample finds its other channels
    // by itself and only the first is the caller's choice. A channel count above 15 is refused by
    // sndPlaySampleEx before it could read past the array.
    for (int& r : requests) {
        r = SND_FREE;
    }
    requests[0] = channel;
    int count = 1;
    if (sample != nullptr && (sample->mode & SND_MULTICHANNEL) &&
        !(sample->mode & (SND_HW3D | SND_HW2D))) {
        count = sample->channelCount;
    }
    return sndPlaySampleEx(requests, count, sample, engineState.channelMixUnit, false);
}

int sndPlaySampleEx(const int* channels, int count, sndSample* sample, sndDspUnit* unit,
                    bool startPaused) {
    // Checks the arguments, allocates and links the channels, pauses the chain, starts it once
    // through its head and then sets the wanted pause state. The lock is held throughout, so the
    // mixer doesn't meet a half-built chain.
    sndResetError();
    MixerHold hold;
    if (!ready()) {
        return -1;
    }
    if (sample == nullptr || channels == nullptr || count < 0 || count > 15) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return -1;
    }
    // An unknown unit is a failure: answering a valid-looking channel here would send the
    // caller's later calls to channel 0.
    if (!sndDspIsValid(unit)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return -1;
    }
    if (unit == nullptr) {
        unit = engineState.channelMixUnit;
    }
    if (unit == nullptr) {
        sndSetError(SND_ERR_UNINITIALISED);
        return -1;
    }
    // The lock is recursive, so taking it again inside the hold is allowed. The callback and its
    // value are set together, as the mixer thread may be running the same unit.
    sndMixerLock();
    unit->callback = swChannelMixUnit;
    unit->userValue = unit;
    sndMixerUnlock();
    // Noted before allocation: a full handle carries a serial, so its value lies above the index
    // mask.
    bool keepHandle = channels[0] > indexMask;

    // A negative limit means no limit. Channels are counted, not sounds, so a sample playing once
    // on two linked channels counts as two. Reaching the limit returns -1 without setting an error
    // code here.
    if (sample->maxPlays >= 0) {
        int playing = 0;
        for (int i = 0; i < engineState.totalChannels; ++i) {
            if (engineState.channels[i].currentSample == sample) {
                ++playing;
            }
        }
        if (playing >= sample->maxPlays) {
            return -1;
        }
    }

    sndChannelRange* range = &engineState.software;
    if (sample->hardware) {
        range = (sample->mode & SND_HW2D) ? &engineState.hardware2D : &engineState.hardware3D;
    }
    sndChannel* first =
        sndChannelAlloc(channels[0], range, sample, sample->defaultPriority, -1, true);
    if (first == nullptr) {
        return -1;
    }
    if (!sample->hardware && (sample->mode & SND_MULTICHANNEL) && count >= 2) {
        sndChannel* last = first;
        bool failed = false;
        std::vector<sndChannel*> followers;
        // None of these channels has been started yet, so the search could take them for idle
        // ones. The reservation keeps a later follower from landing on a record that already
        // belongs to this sound.
        first->flags |= SND_CHANNEL_RESERVED;
        for (int k = 1; k < count && !failed; ++k) {
            sndChannel* next = sndChannelAlloc(channels[k], range, sample, sample->defaultPriority,
                                               first->index, false);
            if (next == nullptr) {
                failed = true;
                break;
            }
            next->flags |= SND_CHANNEL_RESERVED;
            // The mark tells the loops over all channels that this record is reached through its
            // head.
            next->linked = true;
            last->nextLinked = next;
            last = next;
            followers.push_back(next);
        }
        // The reservation is needed only during the search, so it is lifted before the outcome is
        // looked at.
        first->flags &= ~SND_CHANNEL_RESERVED;
        for (sndChannel* f : followers) {
            f->flags &= ~SND_CHANNEL_RESERVED;
        }
        if (failed) {
            // Stopping the chain calls driver operations that may set an error of their own, so
            // the reason for the failed allocation is kept and put back.
            int error = sndGetError();
            stopChain(first);
            sndSetError(error);
            return -1;
        }
    }

    // Starting in the paused state keeps the linked parts silent until all of them are ready; the
    // second loop then releases them together, or leaves them paused if the caller asked for it.
    for (sndChannel* c = first; c != nullptr; c = c->nextLinked) {
        setPaused(c, true);
    }
    if (!first->ops.start(&unit->channels, first, sample)) {
        stopChain(first);
        sndSetError(SND_ERR_PLAY);
        return -1;
    }
    for (sndChannel* c = first; c != nullptr; c = c->nextLinked) {
        setPaused(c, startPaused);
    }
    if (first->index < 0) {
        return SND_MIXBUFFER_CHANNEL;
    }
    // A caller who gave a full handle gets the record's current one. That can differ from the one
    // passed in, because stopping the previous sound renews it, so the returned value is the one
    // to keep.
    return keepHandle ? first->handle : sndChannelNewHandle(first);
}

bool sndChannelStop(int channel) {
    sndResetError();
    MixerHold hold;
    // Handled before the ready check, so the output channel can be stopped while the engine is not
    // marked as initialised.
    if (channel == SND_MIXBUFFER_CHANNEL) {
        sndChannel* output = engineState.mixBufferChannel;
        if (output == nullptr) {
            sndSetError(SND_ERR_INVALID_PARAM);
            return false;
        }
        stopRecord(output);
        return true;
    }
    if (!ready()) {
        return false;
    }
    if (channel == SND_ALL) {
        for (int i = 0; i < engineState.totalChannels; ++i) {
            // A follower is stopped along with its head, so it is passed over here.
            if (!engineState.channels[i].linked) {
                stopChain(&engineState.channels[i]);
            }
        }
        return true;
    }
    sndChannel* record = sndChannelGet(channel);
    if (record == nullptr) {
        return false;
    }
    stopChain(record);
    return true;
}

bool sndChannelSetFrequency(int channel, int hz) {
    return forChannels(channel, true, [hz](sndChannel* c) { return setFrequency(c, hz); });
}

int sndChannelGetFrequency(int channel) {
    MixerHold hold;
    sndChannel* c = single(channel);
    // A bad handle answers 0, which a caller can tell from a real value only through the last
    // error.
    return c != nullptr ? c->frequency : 0;
}

// The absolute form goes to the driver unscaled, so the effects volume does not touch it;
// sndChannelSetVolumeScaled applies that factor.
bool sndChannelSetVolume(int channel, int volume) {
    return forChannels(channel, true,
                       [volume](sndChannel* c) { return setVolume(c, volume, true); });
}

bool sndChannelSetVolumeScaled(int channel, int volume) {
    return forChannels(channel, true,
                       [volume](sndChannel* c) { return setVolume(c, volume, false); });
}

int sndChannelGetVolume(int channel) {
    MixerHold hold;
    sndChannel* c = single(channel);
    return c != nullptr ? c->volume : 0;
}

bool sndChannelSetPan(int channel, int pan) {
    return forChannels(channel, true, [pan](sndChannel* c) { return setPan(c, pan, true); });
}

// Sends the clamped pan as given, without the pan separation that sndChannelSetPan applies.
bool sndChannelSetPanRaw(int channel, int pan) {
    return forChannels(channel, true, [pan](sndChannel* c) { return setPan(c, pan, false); });
}

bool sndChannelGetMute(int channel) {
    MixerHold hold;
    sndChannel* c = single(channel);
    return c != nullptr && (c->flags & SND_CHANNEL_MUTED) != 0;
}

bool sndChannelSetPaused(int channel, bool paused) {
    return forChannels(channel, true, [paused](sndChannel* c) { return setPaused(c, paused); });
}

bool sndChannelGetPaused(int channel) {
    MixerHold hold;
    sndChannel* c = single(channel);
    return c != nullptr && (c->flags & SND_CHANNEL_PAUSED) != 0;
}

bool sndChannelSetPriority(int channel, int priority) {
    return forChannels(channel, true, [priority](sndChannel* c) {
        // The value is not limited to 0 to 255, because 256 and above keep the channel from being
        // taken over in sndChannelAlloc. It lasts until the sound stops or another one is set up
        // on the record.
        c->priority = priority;
        return true;
    });
}

// A reserved channel is passed over when a free one is searched for, but a request that names it
// still gets it.
bool sndChannelSetReserved(int channel, bool reserved) {
    return forChannels(channel, true, [reserved](sndChannel* c) {
        if (reserved) {
            c->flags |= SND_CHANNEL_RESERVED;
        } else {
            c->flags &= ~SND_CHANNEL_RESERVED;
        }
        return true;
    });
}

bool sndChannelIsPlaying(int channel) {
    MixerHold hold;
    sndChannel* c = single(channel);
    // The answer comes from the driver's operation, which may report true for a paused sound or,
    // with the default one, for an idle record.
    return c != nullptr && c->ops.isPlaying(c);
}

int sndChannelGetPosition(int channel) {
    MixerHold hold;
    sndChannel* c = single(channel);
    return c != nullptr ? c->ops.getPosition(c) : 0;
}

bool sndChannelSetPosition(int channel, int offset) {
    return forChannels(channel, true, [offset](sndChannel* c) {
        // Valid offsets run from 0 to length - 1, so 999 is the last for a sample of 1000. The
        // sign is tested before the cast, which would turn a negative offset into a huge one. With
        // SND_ALL, channels without a sample make the result false while the others are still
        // moved.
        if (c->currentSample == nullptr || offset < 0 ||
            static_cast<uint32_t>(offset) >= c->currentSample->length) {
            sndSetError(SND_ERR_INVALID_PARAM);
            return false;
        }
        return c->ops.setPosition(c, offset);
    });
}

sndSample* sndChannelGetCurrentSample(int channel) {
    MixerHold hold;
    sndChannel* c = single(channel);
    // The lock ends with the return, so the channel may already have another sample by the time
    // the caller uses the pointer.
    return c != nullptr ? c->currentSample : nullptr;
}

bool sndChannelSet3DAttributes(int channel, const float* position, const float* velocity) {
    // Both vectors are read during the call, three floats each, and their values are copied into
    // the record, so the caller's arrays need not outlive it.
    return forChannels(channel, true, [position, velocity](sndChannel* c) {
        return set3D(c, position, velocity);
    });
}
