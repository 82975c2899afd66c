// The stream thread, which runs the service pass, and the load thread with its queue, which
// streams and songs share.
#include "sound/rorozu_stream.h"

#include "sound/rorozu_dsp.h"
#include "sound/rorozu_stream_parts.h"
#include "sound/sound_software.h"
#include "sound/system_thread.h"

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace sndStreamParts;

// ---- The stream thread -------------------------------------------------------------------------

namespace {

// Set when a stream starts to play or the thread is to stop.
std::atomic<HANDLE> wakeEvent{nullptr};

bool anyStreamPlaying() {
    ListHold hold;
    for (sndStream* s = listHead.next; s != &listHead; s = s->next) {
        if (hasFlag(s, SND_STREAM_PLAYING)) {
            return true;
        }
    }
    return false;
}

DWORD WINAPI streamThread(void*) {
    streamThreadId = GetCurrentThreadId();
    uint32_t last = sndClockMillis();
    while (loadState(&sndState->streamThreadState) == 0) {
        uint32_t now = sndClockMillis();
        if (sndState->softwareChannels <= 0) {
            // Without a software mixer this thread's own period sets the mixing block length.
            uint32_t interval = now - last;
            if (interval >= 1 && interval <= 19) {
                streamPeriod = int(interval);
                __atomic_store_n(&sndState->blockLength, int(interval) * 48, __ATOMIC_RELAXED);
            }
        }
        last = now;
        sndSleep(0);
        sndLockEnter(serviceLock);
        inService = true;
        sndStreamService(10);
        inService = false;
        sndLockLeave(serviceLock);
        if (loadState(&sndState->streamThreadState) != 0) {
            break;
        }
        if (sndState->softwareChannels > 0 && wakeEvent != nullptr && !anyStreamPlaying()) {
            // Nothing to serve: an idle program should not pay for 100 empty passes a second.
            // Without a software mixer the passes go on, since their period sets the block.
            sndEventWait(wakeEvent);
            continue;
        }
        sndSleep(10);
    }
    streamCpu = 0.0f;
    storeState(&sndState->streamThreadState, 2);
    return 0;
}

} // namespace

bool sndStreamThreadStart() {
    ensureList();
    storeState(&sndState->streamThreadState, 0);
    // Set before the thread starts, since its sync pass reads them.
    if (sndState->softwareChannels <= 0) {
        streamPeriod = 10;
        sndState->blockLength = 256; // a 10 ms period of 48 frames, lowered to whole 256s
    }
    if (!nonRealTime() && sndState->streamThread == nullptr) {
        serviceLock = sndLockCreate();
        listLock = sndLockCreate();
        if (serviceLock == nullptr || listLock == nullptr) {
            sndLockFree(serviceLock);
            sndLockFree(listLock);
            serviceLock = listLock = nullptr;
            sndSetError(SND_ERR_INIT);
            return false;
        }
        wakeEvent = sndEventCreate();
        sndState->streamThread = sndThreadCreate(streamThread, nullptr, 2);
        if (sndState->streamThread == nullptr) {
            sndHandleClose(wakeEvent.exchange(nullptr));
            sndSetError(SND_ERR_INIT);
            return false;
        }
    }
    if (sndState->softwareChannels > 0) {
        if (syncUnit == nullptr) {
            syncUnit = sndDspCreate(sndStreamSyncCallback, 0, nullptr);
            if (syncUnit == nullptr) {
                return false;
            }
            sndDspSetActive(syncUnit, true);
        }
    }
    return true;
}

void sndStreamThreadStop() {
    storeState(&sndState->streamThreadState, 1);
    if (sndState->streamThread != nullptr) {
        // The thread leaves at its next check (within one 10 ms period, or at once when it
        // waits for a stream to play) and is joined.
        wakeStreamThread();
        sndThreadKill(sndState->streamThread);
        sndState->streamThread = nullptr;
    }
    sndHandleClose(wakeEvent.exchange(nullptr));
    storeState(&sndState->streamThreadState, 2);
    streamThreadId = 0;
    if (syncUnit != nullptr) {
        sndDspFree(syncUnit);
        syncUnit = nullptr;
    }
    if (sndState->streams != nullptr) {
        for (sndStream* stream = listHead.next; stream != &listHead; stream = stream->next) {
            if (hasFlag(stream, SND_STREAM_READY) && hasFlag(stream, SND_STREAM_PLAYING)) {
                sndStreamStopEx(stream, false);
            }
        }
    }
    sndLockFree(serviceLock);
    sndLockFree(listLock);
    serviceLock = listLock = nullptr;
}

namespace sndStreamParts {

void wakeStreamThread() {
    sndEventSet(wakeEvent);
}

} // namespace sndStreamParts

float sndStreamGetCpuUse() {
    return streamCpu.load();
}

int sndStreamGetBufferLength() {
    return streamBufferMs;
}

void sndStreamSetBufferLength(int ms) {
    streamBufferMs = std::clamp(ms, 10, 10000);
}

// ---- The load queue
// ------------------------------------------------------------------------------

namespace sndStreamParts {

bool queueServeStream(sndStream* stream) {
    stream->serving = true;
    bool ok = false;
    if (stream->flags.fetch_and(~uint32_t(SND_STREAM_PENDING)) & SND_STREAM_PENDING) {
        const void* source =
            stream->queuedData != nullptr ? stream->queuedData : stream->queuedName;
        ok = sndStreamOpenEx(stream, source, stream->queuedMode, stream->queuedOffset,
                             stream->queuedLength) != nullptr;
    }
    sndStreamCallback callback;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        stream->flags.fetch_or(ok ? SND_STREAM_READY : SND_STREAM_OPEN_FAILED);
        callback = stream->openCallback.exchange(nullptr);
    }
    if (callback != nullptr) {
        callback(stream, nullptr, 0, nullptr);
    }
    stream->serving = false; // the last touch: a close may free the record from here on
    return ok;
}

} // namespace sndStreamParts

namespace {

sndLoadRequest* takeRequest() {
    std::lock_guard<std::mutex> guard(queueMutex);
    sndLoadRequest* request = sndState->loadQueue;
    if (request != nullptr) {
        sndState->loadQueue = request->next;
        request->next = nullptr;
    }
    return request;
}

DWORD WINAPI loadThread(void*) {
    while (loadState(&sndState->loadThreadState) == 0) {
        while (sndLoadRequest* request = takeRequest()) {
            if (request->serve != nullptr) {
                request->serve(request->object);
            } else {
                sndSleep(25); // an empty request: a pause in the queue
            }
            if (loadState(&sndState->loadThreadState) != 0) {
                break;
            }
        }
        sndSleep(50);
    }
    storeState(&sndState->loadThreadState, 2);
    return 0;
}

} // namespace

bool sndLoadThreadStart() {
    if (sndState->loadThread != nullptr) {
        return true;
    }
    storeState(&sndState->loadThreadState, 0);
    sndState->loadThread = sndThreadCreate(loadThread, nullptr, 1);
    if (sndState->loadThread == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    return true;
}

void sndLoadThreadStop() {
    if (sndState->loadThread == nullptr) {
        return;
    }
    storeState(&sndState->loadThreadState, 1);
    sndThreadKill(sndState->loadThread); // joins: the thread sees the request within 75 ms
    sndState->loadThread = nullptr;
    storeState(&sndState->loadThreadState, 2);
    // Streams and songs still queued will never load: they count as failed, so that closing or
    // freeing them goes ahead.
    std::lock_guard<std::mutex> guard(queueMutex);
    for (sndLoadRequest* request = sndState->loadQueue; request != nullptr;) {
        sndLoadRequest* next = request->next;
        if (request->abandon != nullptr) {
            request->abandon(request->object);
        }
        request->next = nullptr;
        request = next;
    }
    sndState->loadQueue = nullptr;
}

void sndLoadQueueAppend(sndLoadRequest* request) {
    std::lock_guard<std::mutex> guard(queueMutex);
    request->next = nullptr;
    sndLoadRequest** tail = &sndState->loadQueue;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = request;
}
