// DSP units and 3D. The unit list is changed only under the mixer lock, which the mixer holds
// around each block's chain, so a unit is never inserted or freed while the chain is walked.
#include "sound/rorozu_dsp.h"

#include "sound/sound_software.h"

#include <cmath>

// Keeps the engine's list of DSP units in priority order and turns channel positions into volume,
// pan and Doppler values. Units are created inactive, looked up by address before they are
// changed, and hand their channels on when freed. The 3D half reads the listener settings held
// here, stores its results in the channel record and then sends volume and pan to the voice. The
// settings start with one listener at the origin whose right-hand axis is +x.
snd3DSettings snd3D = {1, {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}}, 1.0f, 1.0f, 1.0f};

namespace {

// With no predecessor, the list head moves only if this unit is the head, so a unit that was never
// linked leaves the list untouched.
void unlinkUnit(sndDspUnit* unit) {
    if (unit->prev != nullptr) {
        unit->prev->next = unit->next;
    } else if (sndState->dspUnits == unit) {
        sndState->dspUnits = unit->next;
    }
    if (unit->next != nullptr) {
        unit->next->prev = unit->prev;
    }
    unit->next = nullptr;
    unit->prev = nullptr;
}

// Before the first unit of greater priority: equal priorities keep their insertion order.
void insertUnit(sndDspUnit* unit) {
    // With priorities 100, 200, 300 in the list, a new 200 stops at 300 and goes between the old
    // 200 and 300.
    sndDspUnit* before = nullptr;
    sndDspUnit* after = nullptr;
    for (sndDspUnit* u = sndState->dspUnits; u != nullptr; u = u->next) {
        if (u->priority > unit->priority) {
            before = u;
            break;
        }
        after = u;
    }
    unit->prev = after;
    unit->next = before;
    if (after != nullptr) {
        after->next = unit;
    } else {
        sndState->dspUnits = unit;
    }
    if (before != nullptr) {
        before->prev = unit;
    }
}

float length3(const float* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

sndDspUnit* sndDspCreate(sndDspCallback callback, int priority, void* userValue) {
    sndResetError();
    sndDspUnit* unit =
        static_cast<sndDspUnit*>(sndMemCalloc(nullptr, sizeof(sndDspUnit), "src\\rorozu_dsp", 0));
    if (unit == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return nullptr;
    }
    unit->callback = callback;
    unit->priority = priority < 0 ? 0 : priority;
    unit->active = false;
    unit->userValue = userValue;
    // The ring has to be ready before the unit is inserted, because the mixer can reach the unit
    // from then on.
    sndRingInit(&unit->channels);
    sndMixerLock();
    insertUnit(unit);
    sndMixerUnlock();
    return unit;
}

void sndDspSetPriority(sndDspUnit* unit, int priority) {
    sndResetError();
    if (unit == nullptr || !sndDspIsValid(unit)) {
        return;
    }
    sndMixerLock();
    // Unlinking and reinserting under one lock hides the gap from the mixer. Setting an unchanged
    // priority still moves the unit behind its equals.
    unlinkUnit(unit);
    unit->priority = priority < 0 ? 0 : priority;
    insertUnit(unit);
    sndMixerUnlock();
}

void sndDspSetActive(sndDspUnit* unit, bool active) {
    sndResetError();
    if (unit != nullptr && sndDspIsValid(unit)) {
        sndMixerLock();
        unit->active = active;
        sndMixerUnlock();
    }
}

// Compares addresses without reading through `unit`, so a pointer to a unit already freed can be
// passed. Null answers true, which is why callers here test for null themselves.
bool sndDspIsValid(sndDspUnit* unit) {
    if (unit == nullptr) {
        return true;
    }
    sndMixerLock();
    bool found = false;
    for (sndDspUnit* u = sndState->dspUnits; u != nullptr; u = u->next) {
        if (u == unit) {
            found = true;
            break;
        }
    }
    sndMixerUnlock();
    return found;
}

void sndDspFree(sndDspUnit* unit) {
    sndResetError();
    if (unit == nullptr || !sndDspIsValid(unit)) {
        return;
    }
    sndMixerLock();
    // Its channels go on playing through the default unit (or rest, when that is the one freed).
    sndDspUnit* fallback = sndState->channelMixUnit;
    sndChannelRing* target =
        (fallback != nullptr && fallback != unit) ? &fallback->channels : &sndState->idleChannels;
    while (!sndRingEmpty(&unit->channels)) {
        sndChannelRing* link = unit->channels.next;
        sndRingUnlink(link);
        sndRingAppend(target, link);
        // The cast relies on `ring` being the first member of sndChannel. The owner must follow
        // the move, or it would point into the freed unit.
        reinterpret_cast<sndChannel*>(link)->owner = target;
    }
    unlinkUnit(unit);
    if (sndState->channelMixUnit == unit) {
        sndState->channelMixUnit = nullptr;
    }
    sndMixerUnlock();
    sndMemFree(nullptr, unit);
}

void snd3DUpdateChannel(sndChannel* channel, bool apply) {
    sndSample* sample = channel->currentSample;
    if (sample == nullptr) {
        return;
    }
    if (channel->mode & SND_2D) {
        channel->volume3D = 255;
        channel->doppler = 1.0f;
        return;
    }
    // Volume and Doppler keep their earlier values here, and nothing is sent to the voice.
    if ((channel->flags & SND_CHANNEL_NO3D) || (sample->mode & SND_STEREO)) {
        return;
    }
    int loudest = 0;
    float doppler = 1.0f;
    int pan = 128;
    for (int l = 0; l < snd3D.listenerCount; ++l) {
        const sndListener& listener = snd3D.listeners[l];
        float d[3];
        for (int i = 0; i < 3; ++i) {
            d[i] = channel->position3D[i] - listener.position[i];
        }
        float distance = length3(d);
        if (snd3D.listenerCount == 1 && snd3D.dopplerScale > 0.0f) {
            float c = 340.0f / snd3D.distanceFactor;
            // The earlier distance leaves out where the listener was (no caller moves one).
            float earlier[3];
            for (int i = 0; i < 3; ++i) {
                earlier[i] = channel->position3D[i] - channel->velocity3D[i] - listener.velocity[i];
            }
            // With scale and distance factor 1 and a still listener at the origin, a source at x =
            // 100 moving at +34 was at 66, giving (340 - 34) / 340 = 0.9.
            float factor = (c - (distance - length3(earlier)) * snd3D.dopplerScale) / c;
            doppler = factor < 0.00001f ? 0.00001f : factor;
        }
        float attenuated = distance;
        if (attenuated > channel->maxDistance) {
            attenuated = channel->maxDistance;
        }
        if (attenuated < channel->minDistance) {
            attenuated = channel->minDistance;
        }
        if (attenuated > channel->minDistance && snd3D.rolloffScale != 1.0f) {
            // Only the part beyond the minimum distance is scaled. With minimum 1, distance 4 and
            // rolloff 2 this gives 7, so the volume is 255 / 7 = 36 instead of 63.
            attenuated =
                (attenuated - channel->minDistance) * snd3D.rolloffScale + channel->minDistance;
        }
        // Prevents a division by zero when the distance and the minimum distance are both 0.
        if (attenuated < 0.00001f) {
            attenuated = 0.00001f;
        }
        float gain = channel->minDistance / attenuated;
        gain = gain < 0.0f ? 0.0f : (gain > 1.0f ? 1.0f : gain);
        int volume = static_cast<int>(gain * 255.0f);
        if (volume > loudest || l == 0) {
            loudest = volume > loudest ? volume : loudest;
        }
        if (snd3D.listenerCount == 1) {
            // A source exactly at the listener keeps a zero direction, which pans to the centre.
            float u[3] = {0.0f, 0.0f, 0.0f};
            if (distance > 0.0f) {
                for (int i = 0; i < 3; ++i) {
                    u[i] = d[i] / distance;
                }
            }
            float p =
                u[0] * listener.right[0] + u[1] * listener.right[1] + u[2] * listener.right[2];
            // Fully left gives 0, centre 128, and fully right 256, which the next line clamps to
            // 255.
            pan = 128 - static_cast<int>(p * -128.0f);
            pan = pan < 0 ? 0 : (pan > 255 ? 255 : pan);
            pan = static_cast<int>((pan - 128) * sndState->panSeparation + 128);
        }
    }
    // The distance volume is stored separately; the volume computed below does not include it.
    channel->volume3D = loudest;
    channel->doppler = doppler;
    int volume = channel->volume;
    if (!(channel->flags & SND_CHANNEL_ABSOLUTE_VOLUME)) {
        volume = sndState->effectsVolume * volume / 255;
    }
    if (apply) {
        channel->ops.setFrequency(channel, channel->frequency);
        channel->ops.setVolume(channel, volume);
        channel->ops.setPan(channel, pan);
    } else {
        // This path writes to the software voice directly, bypassing the channel's operations, and
        // sends no frequency.
        swSetVolume(channel, volume);
        swSetPan(channel, pan);
    }
}

void snd3DUpdateAll() {
    if (sndState->channels == nullptr) {
        return;
    }
    // Covers only the first `softwareChannels` records; later ones are not refreshed here.
    for (int i = 0; i < sndState->softwareChannels; ++i) {
        snd3DUpdateChannel(&sndState->channels[i], true);
    }
}

float snd3DNearestListenerDistance(sndChannel* channel) {
    if (snd3D.listenerCount <= 0) {
        return 10000.0f;
    }
    // A negative value marks that no listener has been measured yet, since a real distance cannot
    // be below 0.
    float nearest = -1.0f;
    for (int l = 0; l < snd3D.listenerCount; ++l) {
        float d[3];
        for (int i = 0; i < 3; ++i) {
            d[i] = channel->position3D[i] - snd3D.listeners[l].position[i];
        }
        float distance = length3(d);
        if (nearest < 0.0f || distance < nearest) {
            nearest = distance;
        }
    }
    return nearest;
}

bool swSet3DAttributes(sndChannel* channel) {
    // A channel that is not paused is left as it is, and its new position takes effect at a later
    // update such as snd3DUpdateAll.
    if (channel->flags & SND_CHANNEL_PAUSED) {
        snd3DUpdateChannel(channel, true);
    }
    return true;
}
