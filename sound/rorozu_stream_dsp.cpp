// A stream's own DSP chain, time seeks and the stream period.
#include "sound/rorozu_stream.h"

#include "sound/rorozu_dsp.h"
#include "sound/rorozu_stream_parts.h"

#include <algorithm>

using namespace sndStreamParts;

// ---- The stream's own DSP chain and time seeks
// ----------------------------------------------------

sndDspUnit* sndStreamCreateDsp(sndStream* stream, sndDspCallback callback, int priority,
                               void* userValue) {
    if (stream == nullptr || !hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return nullptr;
    }
    // Zero-filled memory leaves the unit inactive: it is linked in below but waits for
    // sndStreamSetDspActive to turn it on.
    auto* unit = static_cast<sndDspUnit*>(sndMemCalloc(nullptr, sizeof(sndDspUnit), moduleName, 0));
    if (unit == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    unit->callback = callback;
    unit->priority = std::max(priority, 0);
    unit->userValue = userValue;
    ServiceHold service;
    // After the units of the same or a lower priority.
    sndDspUnit** link = &stream->dspUnits;
    sndDspUnit* previous = nullptr;
    // link points at the list head or at a next field, so an insertion at the front needs no case
    // of its own. With units of priority 0 and 100, a new 50 lands between them and a new 100 goes
    // last.
    while (*link != nullptr && (*link)->priority <= unit->priority) {
        previous = *link;
        link = &(*link)->next;
    }
    unit->next = *link;
    unit->prev = previous;
    if (*link != nullptr) {
        (*link)->prev = unit;
    }
    *link = unit;
    return unit;
}

namespace {

// Compares addresses without reading through unit, so a pointer that is not on this stream's list
// is refused unread. Callers hold the service lock, which keeps the list still during the walk.
bool ownsUnit(const sndStream* stream, const sndDspUnit* unit) {
    for (const sndDspUnit* u = stream->dspUnits; u != nullptr; u = u->next) {
        if (u == unit) {
            return true;
        }
    }
    return false;
}

} // namespace

bool sndStreamSetDspActive(sndStream* stream, sndDspUnit* unit, bool active) {
    if (stream == nullptr || unit == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    ServiceHold service;
    if (!ownsUnit(stream, unit)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    unit->active = active;
    return true;
}

bool sndStreamFreeDsp(sndStream* stream, sndDspUnit* unit) {
    if (stream == nullptr || unit == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    {
        // The unit leaves the list under the lock and is freed after the lock's release, once a
        // walk can no longer reach it.
        ServiceHold service;
        if (!ownsUnit(stream, unit)) {
            sndSetError(SND_ERR_INVALID_PARAM);
            return false;
        }
        if (unit->prev != nullptr) {
            unit->prev->next = unit->next;
        } else {
            stream->dspUnits = unit->next;
        }
        if (unit->next != nullptr) {
            unit->next->prev = unit->prev;
        }
    }
    sndMemFree(nullptr, unit);
    return true;
}

bool sndStreamSetTime(sndStream* stream, int ms) {
    if (stream == nullptr || ms < 0) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    if (!hasFlag(stream, SND_STREAM_READY)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    // Rounds up to a whole frame: 1 ms at 44100 Hz gives (44100 + 999) / 1000 = 45. The product
    // needs 64 bits, since 100000 ms at that rate already passes 32.
    int64_t frames = (int64_t(ms) * stream->frequency + 999) / 1000;
    // The last frame that can be sought is lengthFrames - 1, so a stream of length zero refuses
    // even time 0.
    if (frames >= int64_t(stream->lengthFrames)) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    return sndStreamSeek(stream, uint32_t(frames), true, false);
}

int sndStreamGetPeriod() {
    return streamPeriod.load();
}
