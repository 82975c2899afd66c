// Brings the engine up for tests on the non-real-time output (type 12): the no-sound driver with
// real buffers and a capture of every mixed block, the software output, the channel table and the
// primary mix buffer playing on channel -1000. Everything runs on the test's thread.
#pragma once

#include "sound/output_winmm.h"
#include "sound/rorozu.h"
#include "sound/rorozu_dsp.h"
#include "sound/rorozu_sample.h"
#include "sound/rorozu_testing.h"
#include "sound/sound_software.h"

#include <cstring>
#include <optional>
#include <vector>

// Builds a small working engine directly in the global state and takes it down again, so only one
// instance may exist at a time. The constructor runs the driver, the software output, the tables
// and then the primary buffer, each relying on what came before. Failures do not throw but are
// gathered for ok(). After that, sound moves only when mix() is called, which steps the engine
// block by block and returns what was captured. The destructor stops playback before it frees what
// was playing.
class SoundEngineFixture {
public:
    SoundEngineFixture(int mixRate = 22050, int softwareChannels = 32, int flags = 0,
                       int bufferMs = 100, bool capture = true) {
        if (capture) {
            m_capture.emplace();
        }
        sndStateDefaults();
        sndEngineState* s = sndState;
        s->outputType = 12;
        s->driver = &sndNoSoundDriver;
        s->creatorThread = GetCurrentThreadId();
        s->mixRate = mixRate;
        s->initFlags = flags;
        s->softwareChannels = softwareChannels;
        s->sampleSlots = 256;
        s->extraChannels = SND_EXTRA_CHANNELS;
        s->effectsVolume = 255;
        s->driver->useHardware2D = 1;
        s->driver->useHardware3D = 1;
        m_ok = s->driver->init(mixRate);
        s->driver->useHardware2D = 0;
        s->driver->useHardware3D = 0;
        // The request is stored halved and the length in full: 100 ms gives 50 and 100.
        s->requestedBuffer = bufferMs / 2;
        s->bufferLength = bufferMs;
        m_ok = m_ok && sndSoftwareInit();
        int total = softwareChannels;
        s->totalChannels = total;
        // The count must match sampleSlots above, which bounds every walk over this table.
        s->samples =
            static_cast<sndSample**>(sndMemCalloc(nullptr, 256 * sizeof(sndSample*), "test", 0));
        s->channels = static_cast<sndChannel*>(sndMemCalloc(
            nullptr, (total + SND_EXTRA_CHANNELS) * static_cast<int>(sizeof(sndChannel)), "test",
            0));
        s->software = {0, total - 1, 0};
        // The hardware ranges are empty, with the upper bound below the lower: 32 software
        // channels give 32 and 31.
        s->hardware2D = {total, total - 1, total};
        s->hardware3D = {total, total - 1, total};
        for (int i = 0; i < total + SND_EXTRA_CHANNELS; ++i) {
            sndChannel* c = &s->channels[i];
            sndChannelReset(c, i);
            // Only the software channels get a mixing voice and starting values. Their operations
            // must be installed first, because the calls below go through them.
            if (i < total) {
                sndSoftwareSetChannelOps(c);
                c->ops.allocVoice(c);
                c->ops.setVolume(c, 255);
                c->ops.setFrequency(c, 44100);
                c->ops.setPan(c, 128);
            } else {
                sndSetDefaultChannelOps(c);
            }
        }
        if (softwareChannels > 0 && m_ok) {
            // The output channel is allocated on its own, outside the channel table, so the
            // destructor has to free it separately.
            s->mixBufferChannel =
                static_cast<sndChannel*>(sndMemCalloc(nullptr, sizeof(sndChannel), "test", 0));
            sndChannelReset(s->mixBufferChannel, SND_MIXBUFFER_CHANNEL);
            s->mixBufferChannel->handle = SND_MIXBUFFER_CHANNEL;
            s->driver->setChannelOps(s->mixBufferChannel);
            // The software output must be up by now, since it works out mixBufferSamples. Index -2
            // keeps the buffer out of the sample table.
            s->mixBuffer =
                sndSampleAlloc(-2, s->mixBufferSamples, 0x80084052u, mixRate, 255, -1, 255);
            m_ok = m_ok && s->mixBuffer != nullptr;
            if (s->mixBuffer != nullptr) {
                std::strcpy(s->mixBuffer->name, "ROROZU Primary MixBuffer");
            }
            s->initialised = m_ok;
            if (m_ok) {
                sndPlaySample(SND_MIXBUFFER_CHANNEL, s->mixBuffer);
                sndChannelSetReserved(SND_MIXBUFFER_CHANNEL, true);
            }
        }
        // Repeated here for an engine without software channels, which skips the block above.
        s->initialised = m_ok;
        sndClearError();
    }

    ~SoundEngineFixture() {
        sndEngineState* s = sndState;
        // After a failed start nothing is playing, and the channel table may not be usable, so the
        // stops are skipped.
        if (s->initialised) {
            sndChannelStop(SND_ALL);
            sndChannelStop(SND_MIXBUFFER_CHANNEL);
        }
        sndSoftwareClose();
        s->initialised = false;
        sndSampleFree(s->mixBuffer);
        // The bound is read from the state because the table may have grown past its first 256
        // slots during the test.
        for (int i = 0; i < s->sampleSlots; ++i) {
            if (s->samples != nullptr && s->samples[i] != nullptr) {
                sndSampleFree(s->samples[i]);
            }
        }
        // The extra channels past totalChannels were never given a voice, so they are left out.
        for (int i = 0; s->channels != nullptr && i < s->totalChannels; ++i) {
            s->channels[i].ops.freeVoice(&s->channels[i]);
        }
        // The tables go last, as the loops above still read samples and channel operations from
        // them.
        sndMemFree(nullptr, s->samples);
        sndMemFree(nullptr, s->channels);
        sndMemFree(nullptr, s->mixBufferChannel);
        sndStateDefaults();
    }

    bool ok() const { return m_ok; }

    // Mixes `blocks` blocks and answers the capture of them (interleaved left, right).
    std::vector<int16_t> mix(int blocks) {
        // Dropping earlier blocks makes frame 0 of the answer the first frame mixed by this call.
        if (m_capture) {
            m_capture->clear();
        }
        for (int i = 0; i < blocks; ++i) {
            sndNonRealTimeUpdate();
        }
        // Without a capture the answer is empty, so callers must not index into it.
        return m_capture ? m_capture->samples() : std::vector<int16_t>();
    }

    // A 2D sample (no 3D processing) of 16-bit mono values, played once unless a loop is set.
    static sndSample* sample16(const std::vector<int16_t>& values, uint32_t extraMode = 0) {
        // Taking the engine's own mix rate means one value per output frame at normal speed. An
        // empty vector gives a length of zero, which is refused, so the result is null.
        sndSample* s = sndSampleAlloc(-1, static_cast<int>(values.size()),
                                      SND_16BITS | SND_MONO | SND_2D | extraMode, sndState->mixRate,
                                      255, -1, 255);
        if (s != nullptr) {
            sndSampleUploadAll(s, values.data(), SND_16BITS | SND_MONO);
        }
        return s;
    }

private:
    bool m_ok = false;
    std::optional<rorozu_testing::BlockCapture> m_capture;
};
