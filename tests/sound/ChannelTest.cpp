// Channels on the capture output: handles and their reuse serials, allocation and stealing by
// priority, setters, 3D at the listener, and the DSP unit list with its order.
#include "SoundEngineFixture.h"

#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

sndSample* tone(int priority = 255, uint32_t mode = SND_2D | SND_LOOP_NORMAL) {
    sndSample* s = SoundEngineFixture::sample16(std::vector<int16_t>(100, 1000), mode);
    if (s != nullptr) {
        s->defaultPriority = priority;
    }
    return s;
}

TEST(Channels, HandlesCarryReuseSerials) {
    SoundEngineFixture engine(22050, 4);
    sndSample* s = tone();
    int h = sndPlaySample(1, s);
    EXPECT_EQ(h, 4097); // index 1, serial 1
    EXPECT_TRUE(sndChannelSetVolume(4097, 100));
    EXPECT_TRUE(sndChannelSetVolume(1, 100)); // a bare index always works
    EXPECT_TRUE(sndChannelStop(4097));
    sndClearError();
    EXPECT_FALSE(sndChannelSetVolume(4097, 100));
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    EXPECT_TRUE(sndChannelSetVolume(8193, 100));
    EXPECT_EQ(sndChannelGetVolume(8193), 100);

    sndChannel* record = sndChannelGet(1);
    record->serial = SND_MAX_SERIAL;
    EXPECT_EQ(sndChannelNewHandle(record), (SND_MAX_SERIAL << 12) | 1);
    EXPECT_EQ(record->serial, 1);

    for (int bad : {-2, 4 + 16, 0x7FFFF000 | 2}) {
        sndClearError();
        EXPECT_EQ(sndChannelGet(bad), nullptr) << bad;
        EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    }
    EXPECT_EQ(sndChannelGet(SND_MIXBUFFER_CHANNEL), sndState->mixBufferChannel);
}

TEST(Channels, OperationsBeforeStartUpAnswerErrorTwo) {
    sndClearError();
    EXPECT_EQ(sndPlaySample(SND_FREE, nullptr), -1);
    EXPECT_EQ(sndGetError(), SND_ERR_UNINITIALISED);
    sndClearError();
    EXPECT_FALSE(sndChannelSetPan(0, 10));
    EXPECT_EQ(sndGetError(), SND_ERR_UNINITIALISED);
}

// With every channel busy at priority 200, a sound of lower priority is refused, and one of the
// same priority takes the quietest channel.
TEST(Channels, AllocationStealsTheQuietestOfTheLeastImportant) {
    SoundEngineFixture engine(22050, 4);
    sndSample* busy = tone(200);
    int handles[4];
    const int volumes[4] = {200, 150, 40, 90};
    for (int i = 0; i < 4; ++i) {
        handles[i] = sndPlaySample(SND_FREE, busy);
        ASSERT_GE(handles[i], 0);
        sndChannelSetVolume(handles[i], volumes[i]);
    }
    sndSample* minor = tone(128);
    sndClearError();
    EXPECT_EQ(sndPlaySample(SND_FREE, minor), -1);
    EXPECT_EQ(sndGetError(), SND_ERR_CHANNEL_ALLOC);

    sndSample* equal = tone(200);
    int h = sndPlaySample(SND_FREE, equal);
    ASSERT_GE(h, 0);
    EXPECT_EQ(h & 0xFFF, handles[2] & 0xFFF);
    EXPECT_EQ(sndChannelGetCurrentSample(h), equal);
    sndClearError();
    EXPECT_FALSE(sndChannelIsPlaying(handles[2])); // the stolen sound's handle is stale

    // Priorities of 256 and more are never stolen; reserved channels are never taken.
    for (int i = 0; i < 4; ++i) {
        sndChannelSetPriority(i, 256);
    }
    EXPECT_EQ(sndPlaySample(SND_FREE, tone(255)), -1);
    sndChannelStop(SND_ALL);
    sndChannelSetReserved(SND_ALL, true);
    EXPECT_EQ(sndPlaySample(SND_FREE, tone(255)), -1);
    sndChannelSetReserved(2, false);
    EXPECT_EQ(sndPlaySample(SND_FREE, tone(255)) & 0xFFF, 2);
}

TEST(Channels, SampleWithStopPreviousNeverPlaysTwice) {
    SoundEngineFixture engine(22050, 4);
    sndSample* s = tone(255, SND_2D | SND_LOOP_NORMAL | SND_STOP_PREVIOUS);
    int first = sndPlaySample(SND_FREE, s);
    int second = sndPlaySample(SND_FREE, s);
    ASSERT_GE(second, 0);
    EXPECT_FALSE(sndChannelIsPlaying(first));
    int playing = 0;
    for (int i = 0; i < 4; ++i) {
        playing += sndState->channels[i].currentSample == s ? 1 : 0;
    }
    EXPECT_EQ(playing, 1);
    s->maxPlays = 1;
    s->mode &= ~SND_STOP_PREVIOUS;
    EXPECT_EQ(sndPlaySample(SND_FREE, s), -1);
}

TEST(Channels, VolumesPansAndFrequencies) {
    SoundEngineFixture engine(22050, 4);
    int h = sndPlaySample(SND_FREE, tone());
    sndChannel* c = sndChannelGet(h);
    // Setters clamp to 0..255 before anything reaches the voice.
    EXPECT_TRUE(sndChannelSetVolume(h, -1));
    EXPECT_EQ(sndChannelGetVolume(h), 0);
    EXPECT_TRUE(sndChannelSetVolume(h, 508));
    EXPECT_EQ(c->swVolume, 255);
    // Absolute volumes ignore the effects volume; scaled ones follow it.
    sndState->effectsVolume = 128;
    sndChannelSetVolume(h, 255);
    EXPECT_EQ(c->swVolume, 255);
    sndChannelSetVolumeScaled(h, 255);
    EXPECT_EQ(c->swVolume, 128);
    EXPECT_EQ(sndChannelGetVolume(h), 255);
    sndState->effectsVolume = 255;

    EXPECT_TRUE(sndChannelSetPan(h, -1));
    EXPECT_EQ(c->pan, -1);
    EXPECT_EQ(c->swPan, -1);
    sndChannelSetPan(h, 300);
    EXPECT_EQ(c->pan, 255);
    sndState->panSeparation = 0.5f;
    sndChannelSetPan(h, 0);
    EXPECT_EQ(c->swPan, 64);
    sndChannelSetPanRaw(h, 0);
    EXPECT_EQ(c->swPan, 0);
    sndState->panSeparation = 1.0f;

    // The voice steps from 100 Hz to 16 x 44100 Hz; slower magnitudes round up to 100 Hz.
    struct Case {
        int hz;
        int direction;
        uint64_t step; // 32.32
    };
    const Case cases[] = {{22050, 1, uint64_t(1) << 32},
                          {50, 1, (uint64_t(100) << 32) / 22050},
                          {-50, 2, (uint64_t(100) << 32) / 22050},
                          {1000000, 1, (uint64_t(705600) << 32) / 22050},
                          {-1000000, 2, (uint64_t(705600) << 32) / 22050}};
    for (const Case& k : cases) {
        EXPECT_TRUE(sndChannelSetFrequency(h, k.hz));
        EXPECT_EQ(sndChannelGetFrequency(h), k.hz);
        EXPECT_EQ(c->direction, k.direction) << k.hz;
        EXPECT_EQ((uint64_t(c->stepInteger) << 32) | c->stepFraction, k.step) << k.hz;
    }
    swSetFrequencyF(c, 33075.0f);
    EXPECT_EQ(c->stepInteger, 1u);
    EXPECT_EQ(c->stepFraction, 0x80000000u);

    sndClearError();
    EXPECT_FALSE(sndChannelSetPosition(h, 100)); // the sample has 100 frames
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);
    EXPECT_TRUE(sndChannelSetPosition(h, 99));
    EXPECT_EQ(sndChannelGetPosition(h), 99);
    EXPECT_FALSE(swSetPosition(c, 100));

    EXPECT_TRUE(sndChannelSetPaused(h, true));
    EXPECT_TRUE(sndChannelGetPaused(h));
    EXPECT_FALSE(sndChannelGetMute(h));
}

TEST(Channels, VariationsSpreadAroundTheDefaults) {
    SoundEngineFixture engine(22050, 4);
    sndSample* s = tone();
    s->defaultFrequency = 200;
    s->frequencyVariation = 200;
    s->volumeVariation = 100;
    s->defaultVolume = 250;
    crtSrand(7);
    int lowest = 100000;
    bool varied = false;
    for (int i = 0; i < 200; ++i) {
        int h = sndPlaySample(SND_FREE, s);
        lowest = std::min(lowest, sndChannelGetFrequency(h));
        varied = varied || sndChannelGetFrequency(h) != 200;
        EXPECT_LE(sndChannelGetVolume(h), 255);
    }
    EXPECT_GE(lowest, 101);
    EXPECT_TRUE(varied);
}

// A mono sample without the 2D bit is placed at the listener: full volume, centre, no Doppler.
TEST(Channels, ThreeDAtTheListenerIsNeutral) {
    SoundEngineFixture engine(22050, 4);
    sndSample* s = SoundEngineFixture::sample16(std::vector<int16_t>(100, 1000), SND_LOOP_NORMAL);
    sndSampleSetMode(s, SND_LOOP_NORMAL); // clears the 2D bit
    EXPECT_EQ(s->mode & SND_2D, 0u);
    s->defaultPan = 30;
    int h = sndPlaySample(SND_FREE, s);
    sndChannel* c = sndChannelGet(h);
    EXPECT_EQ(c->volume3D, 255);
    EXPECT_EQ(c->doppler, 1.0f);
    EXPECT_EQ(c->swPan, 128);
    EXPECT_EQ(snd3DNearestListenerDistance(c), 0.0f);

    // Ten units to the right, minimum distance 1: gain 1/10, panned fully right.
    const float right[3] = {10.0f, 0.0f, 0.0f};
    sndChannelSet3DAttributes(h, right, nullptr);
    snd3DUpdateChannel(c, true);
    EXPECT_EQ(c->volume3D, 25);
    EXPECT_EQ(c->swPan, 255);
    EXPECT_EQ(snd3DNearestListenerDistance(c), 10.0f);

    // Moving away at one unit per update: Doppler (340 - 1) / 340, applied to the voice's step.
    const float away[3] = {1.0f, 0.0f, 0.0f};
    sndChannelSetFrequency(h, 22050);
    sndChannelSet3DAttributes(h, nullptr, away);
    snd3DUpdateChannel(c, true);
    EXPECT_FLOAT_EQ(c->doppler, 339.0f / 340.0f);
    uint64_t step = (uint64_t(c->stepInteger) << 32) | c->stepFraction;
    uint64_t speed = static_cast<uint64_t>(22050.0 * static_cast<double>(c->doppler));
    EXPECT_EQ(step, ((speed / 22050) << 32) + ((speed % 22050) << 32) / 22050);
}

std::string dspOrder;

void* recordUnit(void*, void* current, int, void* parameter) {
    dspOrder += static_cast<const char*>(parameter);
    return current;
}

TEST(Dsp, UnitsRunInPriorityOrderAndInsertionOrderAmongEquals) {
    SoundEngineFixture engine(22050, 4);
    sndDspUnit* a = sndDspCreate(recordUnit, 500, const_cast<char*>("A"));
    sndDspUnit* b = sndDspCreate(recordUnit, 100, const_cast<char*>("B"));
    sndDspUnit* c = sndDspCreate(recordUnit, 100, const_cast<char*>("C"));
    sndDspUnit* d = sndDspCreate(recordUnit, -7, const_cast<char*>("D"));
    sndDspUnit* e = sndDspCreate(recordUnit, 50, const_cast<char*>("E"));
    EXPECT_EQ(d->priority, 0);
    for (sndDspUnit* u : {a, b, c, d}) {
        sndDspSetActive(u, true);
    }
    dspOrder.clear();
    engine.mix(1);
    EXPECT_EQ(dspOrder, "DBCA"); // E is inactive
    // The engine's own units sit around them: clear first, clip-copy last.
    std::vector<sndDspUnit*> order;
    for (sndDspUnit* u = sndState->dspUnits; u != nullptr; u = u->next) {
        order.push_back(u);
    }
    EXPECT_EQ(order.front(), sndState->clearUnit);
    EXPECT_EQ(order.back(), sndState->clipCopyUnit);

    sndDspSetPriority(a, 0);
    dspOrder.clear();
    engine.mix(1);
    EXPECT_EQ(dspOrder, "DABC");

    EXPECT_TRUE(sndDspIsValid(b));
    EXPECT_TRUE(sndDspIsValid(nullptr));
    sndDspFree(b);
    EXPECT_FALSE(sndDspIsValid(b));
    dspOrder.clear();
    engine.mix(1);
    EXPECT_EQ(dspOrder, "DAC");
    sndDspFree(e);
}

// A sound played through a unit of its own goes on through the default unit when that unit is
// freed; an unknown unit fails the play outright.
TEST(Dsp, PlayingThroughAUnitAndFreeingIt) {
    SoundEngineFixture engine(22050, 4);
    sndSample* s = tone();
    s->defaultFrequency = 22050;
    s->defaultPan = -1;
    sndDspUnit stranger = {};
    int requests[16] = {SND_FREE};
    sndClearError();
    EXPECT_EQ(sndPlaySampleEx(requests, 1, s, &stranger, false), -1);
    EXPECT_EQ(sndGetError(), SND_ERR_INVALID_PARAM);

    sndDspUnit* own = sndDspCreate(nullptr, 300, nullptr);
    sndDspSetActive(own, true);
    int h = sndPlaySampleEx(requests, 1, s, own, false);
    ASSERT_GE(h, 0);
    EXPECT_EQ(own->callback, swChannelMixUnit);
    std::vector<int16_t> out = engine.mix(1);
    EXPECT_EQ(out[2 * 200], 1000);
    sndDspFree(own);
    EXPECT_EQ(sndChannelGet(h)->owner, &sndState->channelMixUnit->channels);
    out = engine.mix(1);
    EXPECT_EQ(out[2 * 200], 1000);
}

// The mixer thread on the real-time no-sound output, while another thread keeps inserting and
// freeing DSP units and playing sounds: each block's chain runs under the mixer lock, and the
// thread stops cooperatively.
std::atomic<int> blocksMixed{0};

void* countBlock(void*, void* current, int, void*) {
    ++blocksMixed;
    return current;
}

TEST(Dsp, UnitChangesOnAnotherThreadWhileTheMixerRuns) {
    SoundEngineFixture engine(22050, 8);
    sndState->outputType = 0; // no sound, real time: a mixer thread follows the clock
    sndNoSoundDriver.realTime = 1;
    sndState->mixer->lock = sndLockCreate(); // the non-real-time start made none
    ASSERT_NE(sndState->mixer->lock, nullptr);
    sndDspUnit* counter = sndDspCreate(countBlock, 5, nullptr);
    sndDspSetActive(counter, true);
    blocksMixed = 0;
    sndSample* s = tone();
    ASSERT_TRUE(sndMixerThreadStart());
    ASSERT_NE(sndState->mixerThread, nullptr);
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](void* sample) -> DWORD {
            // Until the mixer has gone round its four blocks twice (at most 3 s).
            for (int i = 0; i < 3000 && blocksMixed.load() < 8; ++i) {
                sndDspUnit* u = sndDspCreate(recordUnit, i % 300, const_cast<char*>(""));
                sndDspSetActive(u, true);
                int h = sndPlaySample(SND_FREE, static_cast<sndSample*>(sample));
                sndChannelSetVolume(h, i % 256);
                sndChannelSetFrequency(h, 11025 + i);
                Sleep(1);
                sndDspFree(u);
            }
            return 0;
        },
        s, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    EXPECT_GE(blocksMixed.load(), 8);
    sndSoftwareClose();
    EXPECT_EQ(sndState->mixerThread, nullptr);
    EXPECT_EQ(__atomic_load_n(&sndState->threadEnded, __ATOMIC_ACQUIRE), 1);
    sndState->outputType = 12;
}

} // namespace
