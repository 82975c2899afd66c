// The mixer thread: it refills every block of the mix buffer except the one being played, and
// rests while nothing can sound. Resting is safe once a whole mix buffer of silent blocks has been
// mixed behind the last sound: the buffer then holds silence alone, so the output can be paused
// at any position and resumed later without replaying anything. A sound that starts wakes the
// thread, which resumes the output where it stopped and mixes on as before: the sound lands in
// the block the mixer fills next, from its first sample, as it would have without the rest.
#include "sound/mixer_thread.h"

#include "sound/rorozu_init.h"
#include "sound/rorozu_music.h"
#include "sound/rorozu_stream.h"
#include "sound/sound_software.h"
#include "sound/system_thread.h"

#include <algorithm>
#include <atomic>

namespace {

// The event a resting mixer waits on (auto-reset), whether it rests, and the silent blocks
// mixed in a row (written by the mixer thread under the mixer lock).
std::atomic<HANDLE> wakeEvent{nullptr};
std::atomic<bool> resting{false};
std::atomic<int> silentBlocks{0};

uint8_t loadFlag(volatile uint8_t* flag) {
    return __atomic_load_n(flag, __ATOMIC_ACQUIRE);
}

void storeFlag(volatile uint8_t* flag, uint8_t value) {
    __atomic_store_n(flag, value, __ATOMIC_RELEASE);
}

bool hasUnpausedChannel(const sndChannelRing* list) {
    for (const sndChannelRing* link = list->next; link != list; link = link->next) {
        const sndChannel* channel = reinterpret_cast<const sndChannel*>(link);
        if (channel->currentSample != nullptr && !(channel->flags & SND_CHANNEL_PAUSED)) {
            return true;
        }
    }
    return false;
}

bool songSounds() {
    for (const sndSong* song = sndState->songs; song != nullptr; song = song->next) {
        if (song->playing && !song->paused && song->tickRoutine != nullptr &&
            song->speedFactor != 0.0f) {
            return true;
        }
    }
    return false;
}

// Under the mixer lock. The engine's own units make no sound of their own; a unit of the
// caller's may, so while one is active the mixer never rests.
bool somethingSoundsLocked() {
    for (const sndDspUnit* unit = sndState->dspUnits; unit != nullptr; unit = unit->next) {
        if (!unit->active || unit->callback == nullptr) {
            continue;
        }
        if (unit->callback == swChannelMixUnit) {
            if (hasUnpausedChannel(&unit->channels)) {
                return true;
            }
        } else if (unit->callback == swMusicMixUnit) {
            if (songSounds()) {
                return true;
            }
        } else if (unit->callback != swClearUnit && unit->callback != swClipCopyUnit &&
                   unit->callback != swLevelUnit && unit->callback != sndStreamSyncCallback) {
            return true;
        }
    }
    return false;
}

int blockCount() {
    return sndState->blockLength > 0 ? sndState->mixBufferSamples / sndState->blockLength : 0;
}

// How long the mixer thread sleeps after a look at the play position: until the position is due
// to enter its next block, since no block can be mixed before then (waking every 10 ms looks in
// vain more often than not when blocks last longer, and an idle program pays for each wake), but
// at most a quarter of the ring, so that a late wake still finds room ahead of the output. The
// wave-out device reads its own buffer's length ahead of the position it reports, so the block
// just played must be mixed again soon after: there the thread keeps its 10 ms period.
int mixerSleepMs(int position, int length) {
    if (sndState->outputType == SND_OUTPUT_WINMM) {
        return 10;
    }
    int64_t rate = sndState->mixRate > 0 ? sndState->mixRate : 22050;
    int block = sndState->blockLength;
    int left = block - ((position % length) + length) % length % block;
    int64_t untilNextBlock = (int64_t(left) * 1000 + rate - 1) / rate;
    int64_t quarterRing = int64_t(length) * 1000 / rate / 4;
    return int(std::max<int64_t>(1, std::min(untilNextBlock, quarterRing)));
}

// Pauses the output and waits until something may sound or the thread is to stop; then resumes
// the output where it stopped. The last look under the mixer lock comes after `resting` is set,
// so a sound started at any moment is either seen by it or wakes the wait.
void restWhileSilent(sndChannel* output) {
    HANDLE event = wakeEvent.load();
    if (event == nullptr) {
        return;
    }
    resting.store(true);
    sndLockEnter(sndState->mixer->lock);
    bool sounds = somethingSoundsLocked();
    sndLockLeave(sndState->mixer->lock);
    if (!sounds && !loadFlag(&sndState->stopRequest)) {
        bool paused = output->ops.setPaused(output, true);
        sndEventWait(event);
        if (paused) {
            output->ops.setPaused(output, false);
        }
    }
    resting.store(false);
    silentBlocks.store(0);
}

DWORD WINAPI mixerThread(void*) {
    storeFlag(&sndState->threadEnded, 0);
    sndChannel* output = sndState->mixBufferChannel;
    if (output == nullptr || output->currentSample == nullptr) {
        storeFlag(&sndState->threadEnded, 1);
        return 0;
    }
    int index = 0;
    int blocks = blockCount();
    int length = sndState->mixBufferSamples;
    silentBlocks.store(0);
    while (!loadFlag(&sndState->stopRequest)) {
        int position = output->ops.getPosition(output);
        int playBlock = ((position % length) + length) % length / sndState->blockLength;
        while (index != playBlock && !loadFlag(&sndState->stopRequest)) {
            sndCpuTimerStart(&sndState->cpuTimer);
            sndMixBlock(index * sndState->blockLength, sndState->blockLength);
            if (++index >= blocks) {
                index = 0;
            }
            sndState->cpuUse = static_cast<float>(sndCpuTimerEnd(&sndState->cpuTimer, 90));
        }
        if (blocks > 0 && silentBlocks.load() >= blocks) {
            restWhileSilent(output);
            continue;
        }
        sndSleep(mixerSleepMs(position, length));
    }
    storeFlag(&sndState->threadEnded, 1);
    return 0;
}

} // namespace

bool sndMixerThreadStart() {
    if (sndState->driver == nullptr || sndState->driver->realTime == 0) {
        return true;
    }
    storeFlag(&sndState->stopRequest, 0);
    storeFlag(&sndState->threadEnded, 0);
    // Without the event the thread never rests and sleeps in its period, as before.
    wakeEvent.store(sndEventCreate());
    sndState->mixerThread = sndThreadCreate(mixerThread, nullptr, 3);
    if (sndState->mixerThread == nullptr) {
        sndHandleClose(wakeEvent.exchange(nullptr));
        return false;
    }
    return true;
}

void sndMixerThreadStop() {
    storeFlag(&sndState->stopRequest, 1);
    if (sndState->mixerThread != nullptr) {
        // The thread sees the stop request within one sleep, or at once when it rests; it is
        // then joined, never cut off.
        sndEventSet(wakeEvent.load());
        sndThreadKill(sndState->mixerThread);
        sndState->mixerThread = nullptr;
    }
    sndHandleClose(wakeEvent.exchange(nullptr));
}

void sndMixerWake() {
    if (resting.load()) {
        sndEventSet(wakeEvent.load());
    }
}

void sndMixerNoteBlockLocked() {
    if (somethingSoundsLocked()) {
        silentBlocks.store(0, std::memory_order_relaxed);
    } else {
        silentBlocks.fetch_add(1, std::memory_order_relaxed);
    }
}

bool sndMixerResting() {
    return resting.load();
}
