// The wave-out device over ALSA: one playback device, headers queued and played in order (with
// loops over one or more headers), a writer thread per open device that feeds ALSA a period at a
// time, and the position of what has been played.
#include "platform/audio/Injection.h"
#include "platform/audio/audio.h"
#include "platform/kernel/kernel.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Opens the configured PCM without blocking; answers the ALSA result.
int openPcm(snd_pcm_t** pcm) {
    // The non-blocking open makes a PCM held by someone else fail at once with -EBUSY instead of
    // waiting for it. The mode stays in force for writes, which is why writeFrames has to deal
    // with -EAGAIN.
    const std::string name = waveout::pcmName();
    return snd_pcm_open(pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
}

// An open playback device. It derives from HWAVEOUT__, so its own address is the handle given to
// the caller. Once the writer thread runs, that thread alone touches `pcm`, until waveOutClose has
// joined it.
struct Device : HWAVEOUT__ {
    snd_pcm_t* pcm = nullptr;
    WAVEFORMATEX format{};
    DWORD callbackType = CALLBACK_NULL;
    DWORD_PTR callback = 0;
    DWORD_PTR instance = 0;
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;

    // Guards the queue, the playback state below and the flags of queued headers. It is let go
    // around ALSA calls and callbacks, so a slow write does not hold up the wave-out calls.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<WAVEHDR*> queue; // written, not yet done
    // Outside a loop this is 0, because finished headers leave the front of the queue. Inside one
    // it moves ahead, as the loop's headers stay queued for the next pass.
    size_t current = 0;         // header being played
    DWORD offset = 0;           // bytes of it already handed to ALSA
    bool inLoop = false;
    size_t loopStart = 0;
    DWORD loopsLeft = 0;
    bool paused = false;
    bool closing = false;
    bool dropRequested = false;
    uint64_t generation = 0; // changes at every reset
    // Frames handed to ALSA since open or reset, and the estimate of those played.
    uint64_t written = 0;
    uint64_t played = 0;
    Clock::time_point playedAt;
    Clock::time_point streamStart;
    uint64_t streamBase = 0; // frames written before the stream (re)started
    bool streaming = false;
    bool restartPacing = true;
    std::thread writer;

    // Called without `lock`, since a callback function may call back into functions that take it.
    // With an event, each message only signals it, opening and closing included, so the waiter has
    // to look at the header flags.
    void notify(UINT message, WAVEHDR* header) {
        if (callbackType == CALLBACK_FUNCTION && callback != 0) {
            reinterpret_cast<LPWAVECALLBACK>(callback)(this, message, instance,
                                                       reinterpret_cast<DWORD_PTR>(header), 0);
        } else if (callbackType == CALLBACK_EVENT && callback != 0) {
            SetEvent(reinterpret_cast<HANDLE>(callback));
        }
    }

    // Played frames now: the last estimate moved on by the clock, never past what was written.
    uint64_t playedNow() const {
        if (!streaming) {
            return played;
        }
        // For example, 10000 microseconds after an estimate of 1000 frames at 44100 Hz, 441 frames
        // are added and the answer is 1441, or `written` if that is less.
        const uint64_t elapsed = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - playedAt).count());
        return std::min(written, played + elapsed * format.nSamplesPerSec / 1000000u);
    }

    // Under `lock`: the header at `current` has been handed over completely.
    void finishHeader(std::vector<WAVEHDR*>* done) {
        WAVEHDR* header = queue[current];
        offset = 0;
        // With dwLoops 2 on A (begin) and B (end), the order is A B A B: the first end takes
        // loopsLeft from 2 to 1 and jumps back, the second takes it to 0 and leaves the loop. A
        // count of 0xFFFFFFFF is not decremented, so such a loop runs until a reset.
        if ((header->dwFlags & WHDR_ENDLOOP) && inLoop) {
            if (loopsLeft == 0xFFFFFFFFu || --loopsLeft > 0) {
                current = loopStart;
                return;
            }
            inLoop = false;
        }
        // In the middle of a loop the header is not given back, because the next pass reads it
        // again.
        if (inLoop) {
            ++current;
            return;
        }
        // Gives back everything up to `current`: one header normally, all the headers of a loop
        // when it has ended. They are only collected here, as the callbacks must wait until `lock`
        // is released.
        for (size_t i = 0; i <= current; ++i) {
            WAVEHDR* finished = queue.front();
            queue.pop_front();
            finished->dwFlags = (finished->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            done->push_back(finished);
        }
        current = 0;
    }

    // Writes frames to ALSA on the writer thread; false when the device failed for good.
    bool writeFrames(const uint8_t* data, snd_pcm_uframes_t frames) {
        while (frames > 0) {
            const snd_pcm_sframes_t count = snd_pcm_writei(pcm, data, frames);
            // ALSA's buffer is full. The wait ends when there is room, or after 50 ms, and the
            // same data is tried again.
            if (count == -EAGAIN) {
                snd_pcm_wait(pcm, 50);
                continue;
            }
            if (count < 0) {
                // Recovers from an underrun or a suspend, after which the loop writes the same
                // frames again. Only an error that ALSA cannot recover from ends the write.
                if (snd_pcm_recover(pcm, static_cast<int>(count), 1) < 0) {
                    return false;
                }
                continue;
            }
            // A write may accept fewer frames than offered, so the rest goes round again.
            data += static_cast<size_t>(count) * format.nBlockAlign;
            frames -= static_cast<snd_pcm_uframes_t>(count);
        }
        return true;
    }

    // The writer thread's loop. Each turn waits for work, handles a reset or a close first, then
    // hands over at most one period and reports the headers this finished. Pause and reset
    // therefore take effect between periods.
    void run() {
        std::vector<uint8_t> chunk(periodFrames * format.nBlockAlign);
        std::vector<WAVEHDR*> done;
        std::unique_lock<std::mutex> guard(lock);
        while (true) {
            auto busy = [&] {
                return closing || dropRequested || (!paused && current < queue.size());
            };
            if (!busy()) {
                restartPacing = true; // the device runs dry while nothing is queued
                wake.wait(guard, busy);
            }
            // The drop is done here rather than in waveOutReset, so that it cannot run alongside a
            // write on the same PCM. The flag is cleared before the lock is released, so another
            // reset arriving meanwhile is still seen.
            if (dropRequested) {
                dropRequested = false;
                guard.unlock();
                snd_pcm_drop(pcm);
                snd_pcm_prepare(pcm);
                guard.lock();
                continue;
            }
            if (closing) {
                break;
            }
            WAVEHDR* header = queue[current];
            // The test of inLoop keeps later passes over the first header from loading the count
            // again. A count of 0 plays the loop once, like 1.
            if (offset == 0 && (header->dwFlags & WHDR_BEGINLOOP) && !inLoop) {
                inLoop = true;
                loopStart = current;
                loopsLeft = header->dwLoops ? header->dwLoops : 1;
            }
            // With a chunk of 3528 bytes, a header of 10000 bytes goes out as 3528, 3528 and 2944.
            DWORD take =
                std::min<DWORD>(static_cast<DWORD>(chunk.size()), header->dwBufferLength - offset);
            // Only whole frames are handed over. With 4-byte frames, a header of 10002 bytes stops
            // at 10000; the next turn finds 2 bytes, takes 0 and finishes it. An empty header
            // finishes the same way, without any write.
            take -= take % format.nBlockAlign;
            if (take == 0) {
                finishHeader(&done);
            } else {
                // Copied under the lock, because a reset during the write gives the header back
                // and its owner may then reuse or free the data.
                std::memcpy(chunk.data(), header->lpData + offset, take);
                const uint64_t startedIn = generation;
                // The first data since open or reset starts the played estimate at this moment.
                if (!streaming) {
                    streaming = true;
                    playedAt = Clock::now();
                    played = written;
                }
                // Pacing is counted afresh after each idle spell. Otherwise the idle time would
                // count as time played, and a device that does not block could take that much data
                // in one burst.
                if (restartPacing) {
                    restartPacing = false;
                    streamStart = Clock::now();
                    streamBase = written;
                }
                const uint64_t streamWritten = written - streamBase;
                const Clock::time_point start = streamStart;
                guard.unlock();
                // After a failed write the frames are still counted and paced below, so headers
                // keep finishing at about the playing rate.
                const bool ok = writeFrames(chunk.data(), take / format.nBlockAlign);
                snd_pcm_sframes_t delay = 0;
                const bool knowDelay = ok && snd_pcm_delay(pcm, &delay) == 0 && delay >= 0;
                // A device that takes data faster than it plays (the "null" PCM) is held to the
                // rate: never more than a buffer ahead of the clock.
                const uint64_t frames = take / format.nBlockAlign;
                const uint64_t ahead = streamWritten + frames;
                const uint64_t allowed =
                    static_cast<uint64_t>(
                        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start)
                            .count()) *
                        format.nSamplesPerSec / 1000000u +
                    bufferFrames;
                // For example, at 44100 Hz with a buffer of 4410 frames, 5292 frames written at
                // time zero are 882 too many, so the thread sleeps 20 ms.
                if (ahead > allowed) {
                    std::this_thread::sleep_for(std::chrono::microseconds(
                        (ahead - allowed) * 1000000u / format.nSamplesPerSec));
                }
                guard.lock();
                // The reset has already cleared the counters and given the header back, so neither
                // may be touched here.
                if (startedIn != generation) {
                    continue; // reset while writing: that data no longer counts
                }
                written += frames;
                // What ALSA still holds has not been heard: 5000 frames written with a delay of
                // 1200 means 3800 played. Without a usable delay the clock's estimate stands in.
                const uint64_t estimate = knowDelay && static_cast<uint64_t>(delay) < written
                                              ? written - delay
                                              : playedNow();
                // The larger value wins, so the position does not step back when ALSA reports less
                // than the clock did. playedNow still needs the old playedAt, hence the order of
                // these two lines.
                played = std::max(playedNow(), std::min(written, estimate));
                playedAt = Clock::now();
                offset += take;
                if (offset >= header->dwBufferLength) {
                    finishHeader(&done);
                }
            }
            // The callbacks run unlocked, so that a WOM_DONE handler can queue the next header
            // with waveOutWrite. Swapping leaves `done` empty for the next turn.
            if (!done.empty()) {
                std::vector<WAVEHDR*> finished;
                finished.swap(done);
                guard.unlock();
                for (WAVEHDR* header : finished) {
                    notify(WOM_DONE, header);
                }
                guard.lock();
            }
        }
    }
};

// Guards the set of open devices. It is not held together with a device's own lock, so the two
// have no order to keep.
std::mutex& devicesLock() {
    static std::mutex lock;
    return lock;
}

std::set<Device*>& devices() {
    static std::set<Device*> open;
    return open;
}

// Looks the handle up by address without reading through it, so a null, closed or made-up handle
// gives null.
Device* deviceOf(HWAVEOUT handle) {
    std::lock_guard<std::mutex> guard(devicesLock());
    auto* device = static_cast<Device*>(handle);
    return devices().count(device) ? device : nullptr;
}

// The later arithmetic relies on these limits: the block size and the rate are divisors and must
// not be 0. 16-bit stereo, for example, needs a block of 2 * 16 / 8 = 4 bytes.
bool validFormat(const WAVEFORMATEX* format) {
    return format->wFormatTag == WAVE_FORMAT_PCM && format->nChannels >= 1 &&
           format->nChannels <= 2 &&
           (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) &&
           format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8 &&
           format->nSamplesPerSec >= 1000 && format->nSamplesPerSec <= 192000;
}

MMRESULT openError(int alsaResult) {
    return alsaResult == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_NODRIVER;
}

// Whether a device number names a device: 0 (or, with injected devices, any below their count).
bool knownDevice(UINT_PTR deviceId) {
    const int injected = waveout::injectedDeviceCount();
    return deviceId == 0 || (injected > 0 && deviceId < static_cast<UINT_PTR>(injected));
}

} // namespace

UINT WINAPI waveOutGetNumDevs() {
    const int injected = waveout::injectedDeviceCount();
    // A count of 0 or more replaces the probe, so 0 reports a machine without devices. A negative
    // count means nothing is injected.
    if (injected >= 0) {
        return static_cast<UINT>(injected);
    }
    snd_pcm_t* pcm = nullptr;
    const int result = openPcm(&pcm);
    if (result == 0) {
        snd_pcm_close(pcm);
        return 1;
    }
    // A busy device exists all the same, so it is counted.
    return result == -EBUSY ? 1 : 0;
}

MMRESULT WINAPI waveOutGetDevCapsA(UINT_PTR deviceId, LPWAVEOUTCAPSA caps, UINT size) {
    if (caps == nullptr || size == 0) {
        return MMSYSERR_INVALPARAM;
    }
    // knownDevice accepts 0 even when 0 devices are injected, so the count is checked as well. The
    // mapper is accepted both as WAVE_MAPPER and as 32 bits of ones widened to the pointer size.
    if ((!knownDevice(deviceId) && deviceId != static_cast<UINT_PTR>(WAVE_MAPPER) &&
         deviceId != static_cast<UINT_PTR>(0xFFFFFFFFu)) ||
        waveOutGetNumDevs() == 0) {
        return MMSYSERR_BADDEVICEID;
    }
    WAVEOUTCAPSA full{};
    full.wMid = 0xFFFF; // unregistered maker and product
    full.wPid = 0xFFFF;
    full.vDriverVersion = 0x0100;
    std::string name = "ALSA " + waveout::pcmName();
    if (deviceId != 0 && knownDevice(deviceId)) {
        name += " #" + std::to_string(deviceId);
    }
    // `full` starts zeroed and its last character is left alone, so a name cut short is still
    // terminated.
    std::strncpy(full.szPname, name.c_str(), MAXPNAMELEN - 1);
    full.dwFormats = 0x0FFF;
    full.wChannels = 2;
    full.dwSupport = WAVECAPS_SAMPLEACCURATE;
    // A caller with a smaller structure gets only the leading bytes that fit.
    std::memcpy(caps, &full, std::min<size_t>(size, sizeof full));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format,
                            DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    if (format == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (!knownDevice(deviceId) && deviceId != WAVE_MAPPER) {
        return MMSYSERR_BADDEVICEID;
    }
    const DWORD callbackType = flags & CALLBACK_TYPEMASK;
    // Callbacks to a window or a thread are refused.
    if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_FUNCTION &&
        callbackType != CALLBACK_EVENT) {
        return MMSYSERR_NOTSUPPORTED;
    }
    if (!validFormat(format)) {
        return WAVERR_BADFORMAT;
    }
    snd_pcm_t* pcm = nullptr;
    const int opened = openPcm(&pcm);
    if (opened < 0) {
        return opened == -ENOENT || opened == -ENODEV ? MMSYSERR_BADDEVICEID : openError(opened);
    }
    const snd_pcm_format_t sampleFormat =
        format->wBitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    // Lets ALSA resample when the hardware lacks the rate, and asks for 100 ms of latency, which
    // is 4410 frames at 44100 Hz.
    if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format->nChannels,
                           format->nSamplesPerSec, 1, 100000) < 0) {
        snd_pcm_close(pcm);
        return WAVERR_BADFORMAT;
    }
    // A query really opens and configures the PCM to get its answer. It comes before the check of
    // `device`, which may be null for a query.
    if (flags & WAVE_FORMAT_QUERY) {
        snd_pcm_close(pcm);
        return MMSYSERR_NOERROR;
    }
    if (device == nullptr) {
        snd_pcm_close(pcm);
        return MMSYSERR_INVALPARAM;
    }
    auto* created = new Device();
    created->pcm = pcm;
    created->format = *format;
    // Only the plain WAVEFORMATEX is copied, so no extra bytes follow it.
    created->format.cbSize = 0;
    created->callbackType = callbackType;
    created->callback = callback;
    created->instance = instance;
    // A period of 0 would leave the writer an empty chunk, and headers would finish unplayed. The
    // fallback is 20 ms periods, 882 frames at 44100 Hz, and a buffer of four.
    if (snd_pcm_get_params(pcm, &created->bufferFrames, &created->periodFrames) < 0 ||
        created->periodFrames == 0) {
        created->periodFrames = format->nSamplesPerSec / 50;
        created->bufferFrames = created->periodFrames * 4;
    }
    created->playedAt = Clock::now();
    {
        std::lock_guard<std::mutex> guard(devicesLock());
        devices().insert(created);
    }
    waveout::noteOpen(deviceId, format, sizeof(WAVEFORMATEX));
    // Started once the fields that run() reads are filled in. With nothing queued, the thread goes
    // straight to waiting.
    created->writer = std::thread([created] { created->run(); });
    *device = created;
    created->notify(WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutClose(HWAVEOUT handle) {
    Device* device = deviceOf(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        std::lock_guard<std::mutex> guard(device->lock);
        // Headers still queued refuse the close, paused ones too; the caller has to let them
        // finish or call waveOutReset first.
        if (!device->queue.empty()) {
            return WAVERR_STILLPLAYING;
        }
        device->closing = true;
    }
    {
        std::lock_guard<std::mutex> guard(devicesLock());
        // From here on the handle is unknown to deviceOf, so later calls with it get
        // MMSYSERR_INVALHANDLE.
        devices().erase(device);
    }
    device->wake.notify_all();
    // The writer must have ended before the PCM is closed and the device deleted, as it uses both.
    device->writer.join();
    snd_pcm_drop(device->pcm);
    snd_pcm_close(device->pcm);
    device->notify(WOM_CLOSE, nullptr);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    Device* device = deviceOf(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard<std::mutex> guard(device->lock);
    // The flags are read under the lock because the writer thread changes them when it finishes a
    // header.
    if (header->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    Device* device = deviceOf(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || size < sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard<std::mutex> guard(device->lock);
    if (header->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    Device* device = deviceOf(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || size < sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    {
        std::lock_guard<std::mutex> guard(device->lock);
        if (!(header->dwFlags & WHDR_PREPARED)) {
            return WAVERR_UNPREPARED;
        }
        if (header->dwFlags & WHDR_INQUEUE) {
            return WAVERR_STILLPLAYING;
        }
        // The header itself is queued, not a copy, so it and its data must stay in place until
        // WHDR_DONE is set.
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        device->queue.push_back(header);
    }
    device->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPause(HWAVEOUT handle) {
    Device* device = deviceOf(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    std::lock_guard<std::mutex> guard(device->lock);
    // Stops the writer from handing over more. What ALSA already holds plays on, and the position
    // moves up to the frames written.
    device->paused = true;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutRestart(HWAVEOUT handle) {
    Device* device = deviceOf(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        std::lock_guard<std::mutex> guard(device->lock);
        device->paused = false;
    }
    device->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutReset(HWAVEOUT handle) {
    Device* device = deviceOf(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    std::vector<WAVEHDR*> done;
    {
        std::lock_guard<std::mutex> guard(device->lock);
        // Headers of a running loop come back here too, each once, marked done although they may
        // not have been played.
        for (WAVEHDR* header : device->queue) {
            header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            done.push_back(header);
        }
        device->queue.clear();
        device->current = 0;
        device->offset = 0;
        device->inLoop = false;
        device->paused = false;
        device->written = 0;
        device->played = 0;
        device->streaming = false;
        device->restartPacing = true;
        // Tells a writer in the middle of a write that its data belongs to the time before the
        // reset.
        ++device->generation;
        device->dropRequested = true;
    }
    device->wake.notify_all();
    // Runs on the caller's thread after the lock is released, so a callback may already queue new
    // headers.
    for (WAVEHDR* header : done) {
        device->notify(WOM_DONE, header);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutGetPosition(HWAVEOUT handle, LPMMTIME time, UINT size) {
    Device* device = deviceOf(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (time == nullptr || size < sizeof(MMTIME)) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard<std::mutex> guard(device->lock);
    // At 44100 Hz in 16-bit stereo, 22050 frames read as 500 ms or 88200 bytes. The results are
    // cut to 32 bits, so that byte count wraps after about 6.7 hours.
    const uint64_t frames = device->playedNow();
    switch (time->wType) {
    case TIME_SAMPLES:
        time->u.sample = static_cast<DWORD>(frames);
        break;
    case TIME_MS:
        time->u.ms = static_cast<DWORD>(frames * 1000u / device->format.nSamplesPerSec);
        break;
    default:
        // Any other unit is answered in bytes, and wType is rewritten so the caller can tell.
        time->wType = TIME_BYTES;
        time->u.cb = static_cast<DWORD>(frames * device->format.nBlockAlign);
        break;
    }
    return MMSYSERR_NOERROR;
}
