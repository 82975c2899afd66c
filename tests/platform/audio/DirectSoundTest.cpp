#include "platform/audio/audio.h"
#include "platform/audio/audio_testing.h"
#include "platform/kernel/kernel.h"
#include "platform/modules/modules.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The two derived fields depend on the order here: nBlockAlign must be set before nAvgBytesPerSec
// uses it. For 2 channels, 16 bits and 22050 Hz a frame is 2 * 16 / 8 = 4 bytes and a second is
// 88200 bytes. No value is checked, so tests can also build formats that are meant to be refused,
// such as 3 channels or 50 Hz.
WAVEFORMATEX pcmFormat(int channels, int bits, int rate) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.wBitsPerSample = static_cast<WORD>(bits);
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

using test_support::ScopedEnv;

class DirectSoundTest : public ::testing::Test {
protected:
    // Injections are cleared before the device is created, because a leftover one could fail or
    // alter that very call. A failed assertion here keeps the test body from running, so the
    // bodies can use m_sound without a null check.
    void SetUp() override {
        audio_testing::resetInjections();
        ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &m_sound, nullptr));
        ASSERT_EQ(DS_OK, m_sound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY));
    }
    // Runs even when SetUp failed, which is why m_sound may still be null here. The second reset
    // keeps a test that stopped early from leaving its injections to the next one.
    void TearDown() override {
        if (m_sound)
            m_sound->Release();
        audio_testing::resetInjections();
    }

    // Returns null when creation fails, and stores the result code if the caller passed a place
    // for it. The caller owns the returned reference and must release it before TearDown lets go
    // of the device. The format is copied because the description takes a pointer to a non-const
    // one.
    IDirectSoundBuffer* createBuffer(DWORD flags, const WAVEFORMATEX& format, DWORD bytes,
                                     HRESULT* result = nullptr) {
        WAVEFORMATEX copy = format;
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &copy;
        IDirectSoundBuffer* buffer = nullptr;
        const HRESULT hr = m_sound->CreateSoundBuffer(&desc, &buffer, nullptr);
        if (result)
            *result = hr;
        return buffer;
    }

    // The fixture owns one reference. A test may put another device here, as the hardware voice
    // test does, as long as it releases the one it replaced.
    IDirectSound8* m_sound = nullptr;
};

// How a count of frames of output reaches a play cursor: waits until `done` says so.
template <class Done> bool waitFor(Done done, int milliseconds = 3000) {
    // The limit is taken from the steady clock, so a change of the system time neither shortens
    // nor stretches the wait.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < limit) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the limit: a condition that came true during the final 5 ms sleep still
    // counts, and a limit of zero still tests once.
    return done();
}

} // namespace

TEST(DirectSoundModuleTest, LoadsThroughTheModuleTableWithItsEntryPoints) {
    HMODULE module = LoadLibraryA("dsound.dll");
    ASSERT_NE(nullptr, module);
    // The module table must hand out the same function the program links to directly, not a second
    // copy. The cast goes through void (*)(), which GCC accepts as a generic function pointer
    // without a cast warning.
    EXPECT_EQ(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundCreate8)),
              GetProcAddress(module, "DirectSoundCreate8"));
    EXPECT_NE(nullptr, GetProcAddress(module, "DirectSoundCreate"));
    EXPECT_NE(nullptr, GetProcAddress(module, "DirectSoundEnumerateA"));
    EXPECT_TRUE(FreeLibrary(module));
    // Nothing stands in for the older graphics library, so the version probe's step 7 fails.
    EXPECT_EQ(nullptr, LoadLibraryA("ddraw.dll"));
    EXPECT_EQ(nullptr, LoadLibraryA("dsound3d.dll"));
}

TEST(DirectSoundEnumerationTest, ListsThePrimaryDriverFirstWithANullGuid) {
    struct Seen {
        std::vector<std::string> names;
        std::vector<bool> nullGuid;
    } seen;
    // The lambda captures nothing, because it has to convert to a plain callback pointer, so the
    // results travel through the context argument. It pushes once to both vectors on each call,
    // which keeps their indexes in step. Returning TRUE asks for the next device.
    ASSERT_EQ(DS_OK, DirectSoundEnumerateA(
                         [](LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) -> BOOL {
                             auto* s = static_cast<Seen*>(context);
                             s->names.push_back(description);
                             s->nullGuid.push_back(guid == nullptr);
                             return TRUE;
                         },
                         &seen));
    // At least one, not exactly one, because the number of devices may vary by machine. The
    // assertion also guards the reads of element 0 below.
    ASSERT_GE(seen.names.size(), 1u);
    EXPECT_EQ("Primary Sound Driver", seen.names[0]);
    EXPECT_TRUE(seen.nullGuid[0]);
    // Stopping after the first device lists no more.
    int calls = 0;
    DirectSoundEnumerateA(
        [](LPGUID, LPCSTR, LPCSTR, LPVOID context) -> BOOL {
            ++*static_cast<int*>(context);
            return FALSE;
        },
        &calls);
    EXPECT_EQ(1, calls);
}

TEST(DirectSoundCreateTest, RefusesAggregationUnknownDevicesAndInjectedFailures) {
    IDirectSound8* sound = nullptr;
    // Just a non-null pointer with no real object behind it: the call has to refuse on seeing an
    // outer object, before using it.
    IUnknown* outer = reinterpret_cast<IUnknown*>(&sound);
    EXPECT_EQ(DSERR_NOAGGREGATION, DirectSoundCreate8(nullptr, &sound, outer));
    const GUID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DSERR_NODRIVER, DirectSoundCreate8(&unknown, &sound, nullptr));
    EXPECT_EQ(DS_OK, DirectSoundCreate8(&DSDEVID_DefaultPlayback, &sound, nullptr));
    sound->Release();
    // The injection is armed for one call. The next create fails with the given code and the one
    // after it succeeds again.
    audio_testing::failCalls(audio_testing::DsCall::Create, DSERR_NODRIVER, 1);
    EXPECT_EQ(DSERR_NODRIVER, DirectSoundCreate8(nullptr, &sound, nullptr));
    // The variable still held the pointer released above, so null here shows that the failing call
    // itself cleared the output.
    EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(DS_OK, DirectSoundCreate8(nullptr, &sound, nullptr));
    sound->Release();
    audio_testing::resetInjections();
}

TEST_F(DirectSoundTest, CapsReportAnEmulatedDeviceWithoutHardwareVoices) {
    DSCAPS caps{};
    // dwSize is still 0 at this point. The caller has to state the size of the structure before
    // the call will fill it.
    EXPECT_EQ(DSERR_INVALIDPARAM, m_sound->GetCaps(&caps));
    caps.dwSize = sizeof caps;
    ASSERT_EQ(DS_OK, m_sound->GetCaps(&caps));
    EXPECT_TRUE(caps.dwFlags & DSCAPS_EMULDRIVER);
    // An emulated device offers no hardware voices, so a program that sizes its voice pool from
    // these counts gets zero.
    EXPECT_EQ(0u, caps.dwMaxHw3DAllBuffers);
    EXPECT_EQ(0u, caps.dwFreeHw3DStreamingBuffers);
    EXPECT_EQ(0u, caps.dwMaxHwMixingAllBuffers);
    EXPECT_EQ(100u, caps.dwMinSecondarySampleRate);
    EXPECT_EQ(200000u, caps.dwMaxSecondarySampleRate);
}

TEST_F(DirectSoundTest, InjectedHardwareVoicesAreTakenAndGivenBack) {
    DSCAPS caps = audio_testing::defaultCaps();
    // Turns the default emulated device into one with hardware: the emulation flag is cleared, and
    // both the total and the free counts are set to 2 so that the voices start unused.
    caps.dwFlags &= ~DSCAPS_EMULDRIVER;
    caps.dwMaxHw3DAllBuffers = caps.dwFreeHw3DAllBuffers = 2;
    caps.dwMaxHw3DStreamingBuffers = caps.dwFreeHw3DStreamingBuffers = 2;
    audio_testing::setCaps(caps);
    IDirectSound8* hardware = nullptr;
    ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &hardware, nullptr));
    // The injected capabilities are wanted on a device created after setCaps, so the fixture's
    // device is exchanged for the new one. After the swap `hardware` holds the old device, which
    // is released here, and TearDown releases the new one.
    std::swap(hardware, m_sound);
    hardware->Release();

    DSCAPS seen{};
    seen.dwSize = sizeof seen;
    const WAVEFORMATEX mono = pcmFormat(1, 16, 22050);
    // No location flag is given, so the buffer takes a hardware voice as soon as it is created and
    // the free count goes from 2 to 1.
    IDirectSoundBuffer* first = createBuffer(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, mono, 4096);
    ASSERT_NE(nullptr, first);
    m_sound->GetCaps(&seen);
    EXPECT_EQ(1u, seen.dwFreeHw3DAllBuffers);
    DSBCAPS bufferCaps{};
    bufferCaps.dwSize = sizeof bufferCaps;
    first->GetCaps(&bufferCaps);
    EXPECT_TRUE(bufferCaps.dwFlags & DSBCAPS_LOCHARDWARE);

    // A software buffer and a deferred one take nothing at creation.
    IDirectSoundBuffer* software = createBuffer(DSBCAPS_CTRL3D | DSBCAPS_LOCSOFTWARE, mono, 4096);
    // With DSBCAPS_LOCDEFER the location is chosen at Play instead of at creation, so the count
    // stays at 1 until then.
    IDirectSoundBuffer* deferred = createBuffer(DSBCAPS_CTRL3D | DSBCAPS_LOCDEFER, mono, 4096);
    m_sound->GetCaps(&seen);
    EXPECT_EQ(1u, seen.dwFreeHw3DAllBuffers);
    // The deferred one takes the last voice when it plays in hardware, and gives it back on stop.
    EXPECT_EQ(DS_OK, deferred->Play(0, 0, DSBPLAY_LOOPING | DSBPLAY_LOCHARDWARE));
    m_sound->GetCaps(&seen);
    EXPECT_EQ(0u, seen.dwFreeHw3DAllBuffers);
    HRESULT result;
    // With no voice free, a buffer that insists on hardware is refused and not quietly made in
    // software.
    EXPECT_EQ(nullptr, createBuffer(DSBCAPS_CTRL3D | DSBCAPS_LOCHARDWARE, mono, 4096, &result));
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, result);
    IDirectSoundBuffer* duplicate = nullptr;
    // A duplicate of a hardware buffer needs a voice of its own, and both are taken: one by
    // `first` since its creation, one by `deferred` while it plays.
    EXPECT_EQ(DSERR_ALLOCATED, m_sound->DuplicateSoundBuffer(first, &duplicate));
    deferred->Stop();
    m_sound->GetCaps(&seen);
    EXPECT_EQ(1u, seen.dwFreeHw3DAllBuffers);
    // A voice taken at creation is held until release, unlike the deferred one that came back on
    // Stop. The free count therefore goes 0, 1, 2 over these steps.
    first->Release();
    m_sound->GetCaps(&seen);
    EXPECT_EQ(2u, seen.dwFreeHw3DAllBuffers);
    software->Release();
    deferred->Release();
}

TEST_F(DirectSoundTest, BufferDescriptionsAreChecked) {
    const WAVEFORMATEX stereo = pcmFormat(2, 16, 22050);
    // The rows that fail break these rules in turn: 2 bytes is less than one 4-byte frame, 3D
    // control needs a mono source, 3D control excludes pan, the two locations exclude each other,
    // and 24 bits, 3 channels and 50 Hz are outside the playable formats. The last row is valid,
    // to show that the flags and the stereo format pass by themselves.
    const struct {
        DWORD flags;
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT expected;
    } cases[] = {
        {DSBCAPS_CTRLVOLUME, stereo, 2, DSERR_INVALIDPARAM},
        {DSBCAPS_CTRL3D, stereo, 4096, DSERR_INVALIDPARAM},
        {DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, pcmFormat(1, 16, 22050), 4096, DSERR_INVALIDPARAM},
        {DSBCAPS_LOCSOFTWARE | DSBCAPS_LOCHARDWARE, stereo, 4096, DSERR_INVALIDPARAM},
        {0, pcmFormat(2, 24, 22050), 4096, DSERR_BADFORMAT},
        {0, pcmFormat(3, 16, 22050), 4096, DSERR_BADFORMAT},
        {0, pcmFormat(2, 16, 50), 4096, DSERR_BADFORMAT},
        {DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE, stereo, 4096, DS_OK},
    };
    // createBuffer writes `result` on each call, so it needs no starting value. A buffer comes
    // back for the accepted row and has to be released inside the loop.
    for (const auto& c : cases) {
        HRESULT result;
        IDirectSoundBuffer* buffer = createBuffer(c.flags, c.format, c.bytes, &result);
        EXPECT_EQ(c.expected, result) << std::hex << c.flags;
        if (buffer)
            buffer->Release();
    }
    DSBUFFERDESC desc{};
    // The description states a size smaller than the structure, so it must be refused before its
    // other fields matter.
    desc.dwSize = 12;
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(DSERR_INVALIDPARAM, m_sound->CreateSoundBuffer(&desc, &buffer, nullptr));
}

TEST_F(DirectSoundTest, LockSplitsAtTheEndAndUnlockChecksTheRegions) {
    IDirectSoundBuffer* buffer = createBuffer(0, pcmFormat(2, 16, 22050), 1000);
    ASSERT_NE(nullptr, buffer);
    void *p1, *p2;
    DWORD l1, l2;
    // The range 960 to 1060 runs past the 1000-byte end, so it comes back in two parts: 40 bytes
    // up to the end and the remaining 60 from the start.
    ASSERT_EQ(DS_OK, buffer->Lock(960, 100, &p1, &l1, &p2, &l2, 0));
    EXPECT_EQ(40u, l1);
    EXPECT_EQ(60u, l2);
    // Going back 960 bytes from the first part gives the start of the buffer, which is where the
    // second part must begin.
    EXPECT_EQ(static_cast<uint8_t*>(p1) - 960, static_cast<uint8_t*>(p2));
    EXPECT_EQ(DS_OK, buffer->Unlock(p1, l1, p2, l2));
    // One byte more would reach from 960 to 1001, beyond the end of the buffer.
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Unlock(p1, l1 + 1, p2, l2));
    // Offsets run from 0 to 999, so 1000 is already outside, and a length may be at most the whole
    // 1000 bytes.
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Lock(1000, 4, &p1, &l1, &p2, &l2, 0));
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->Lock(0, 1001, &p1, &l1, &p2, &l2, 0));
    // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored and one unsplit region of 1000
    // bytes is returned. Its bytes are compared with zero because silence in 16-bit PCM is 0,
    // whereas 8-bit PCM is silent at 0x80.
    ASSERT_EQ(DS_OK, buffer->Lock(0, 0, &p1, &l1, &p2, &l2, DSBLOCK_ENTIREBUFFER));
    EXPECT_EQ(1000u, l1);
    EXPECT_EQ(0u, l2);
    // Secondary buffers start silent.
    EXPECT_EQ(std::vector<uint8_t>(1000, 0),
              std::vector<uint8_t>(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + 1000));
    buffer->Unlock(p1, l1, nullptr, 0);
    buffer->Release();
}

TEST_F(DirectSoundTest, ControlsNeedTheirFlagsAndStayInRange) {
    IDirectSoundBuffer* plain = createBuffer(0, pcmFormat(2, 16, 22050), 4096);
    // A control must be asked for when the buffer is created. Without its flag even a harmless
    // value, such as full volume or the buffer's own rate, is refused.
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->SetVolume(0));
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->SetPan(0));
    EXPECT_EQ(DSERR_CONTROLUNAVAIL, plain->SetFrequency(22050));
    plain->Release();
    IDirectSoundBuffer* buffer =
        createBuffer(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                     pcmFormat(2, 16, 22050), 4096);
    // These values lie one step outside the ranges: volume runs from -10000 to 0, pan from -10000
    // to 10000 and frequency from 100 to 200000. Volume only attenuates, hence the upper limit of
    // 0.
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->SetVolume(1));
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->SetVolume(-10001));
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->SetPan(10001));
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->SetFrequency(99));
    EXPECT_EQ(DSERR_INVALIDPARAM, buffer->SetFrequency(200001));
    EXPECT_EQ(DS_OK, buffer->SetVolume(-997));
    // The end of the range itself is allowed.
    EXPECT_EQ(DS_OK, buffer->SetPan(-10000));
    EXPECT_EQ(DS_OK, buffer->SetFrequency(44100));
    LONG volume, pan;
    DWORD frequency;
    buffer->GetVolume(&volume);
    buffer->GetPan(&pan);
    buffer->GetFrequency(&frequency);
    EXPECT_EQ(-997, volume);
    EXPECT_EQ(-10000, pan);
    EXPECT_EQ(44100u, frequency);
    // DSBFREQUENCY_ORIGINAL is a request and not a rate. It is accepted although its value of 0 is
    // below 100, and the buffer goes back to the 22050 Hz it was created with.
    EXPECT_EQ(DS_OK, buffer->SetFrequency(DSBFREQUENCY_ORIGINAL));
    buffer->GetFrequency(&frequency);
    EXPECT_EQ(22050u, frequency);
    buffer->Release();
}

TEST_F(DirectSoundTest, PrimaryFormatNeedsPriorityLevel) {
    // A primary buffer is described without a size or a format, which stay zero. Its format is set
    // afterwards through SetFormat.
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(DS_OK, m_sound->CreateSoundBuffer(&desc, &primary, nullptr));
    const WAVEFORMATEX format = pcmFormat(2, 16, 44100);
    // The fixture already raised the level to priority, so it has to be lowered first to see the
    // refusal.
    m_sound->SetCooperativeLevel(nullptr, DSSCL_NORMAL);
    EXPECT_EQ(DSERR_PRIOLEVELNEEDED, primary->SetFormat(&format));
    m_sound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    EXPECT_EQ(DS_OK, primary->SetFormat(&format));
    WAVEFORMATEX seen{};
    // The last argument may be null when the caller does not need the number of bytes written.
    primary->GetFormat(&seen, sizeof seen, nullptr);
    EXPECT_EQ(44100u, seen.nSamplesPerSec);
    EXPECT_EQ(16, seen.wBitsPerSample);
    // The listener lives on a primary buffer made with 3D control only.
    void* listener = nullptr;
    EXPECT_EQ(DSERR_NOINTERFACE, primary->QueryInterface(IID_IDirectSound3DListener, &listener));
    primary->Release();
    // A refused level and a handle that names no window. The null window used elsewhere in these
    // tests is accepted.
    EXPECT_EQ(DSERR_INVALIDPARAM, m_sound->SetCooperativeLevel(nullptr, 9));
    EXPECT_EQ(DSERR_INVALIDPARAM,
              m_sound->SetCooperativeLevel(reinterpret_cast<HWND>(0x1234), DSSCL_PRIORITY));
}

TEST_F(DirectSoundTest, DuplicatesShareDataButPlayOnTheirOwn) {
    IDirectSoundBuffer* original = createBuffer(DSBCAPS_CTRLVOLUME, pcmFormat(1, 8, 22050), 64);
    void *p1, *p2;
    DWORD l1, l2;
    original->Lock(0, 64, &p1, &l1, &p2, &l2, 0);
    // The samples are 8-bit, so 0x42 differs from the silence a new buffer of its own would hold.
    // Finding it through the duplicate proves that the data is shared.
    std::memset(p1, 0x42, l1);
    original->Unlock(p1, l1, p2, l2);
    // Set before duplicating, because the duplicate starts with the volume its original has at
    // that moment.
    original->SetVolume(-500);
    IDirectSoundBuffer* duplicate = nullptr;
    ASSERT_EQ(DS_OK, m_sound->DuplicateSoundBuffer(original, &duplicate));
    duplicate->Lock(0, 64, &p1, &l1, &p2, &l2, 0);
    EXPECT_EQ(0x42, static_cast<uint8_t*>(p1)[63]);
    duplicate->Unlock(p1, l1, p2, l2);
    LONG volume;
    duplicate->GetVolume(&volume);
    EXPECT_EQ(-500, volume);
    // A frame is one byte in this format, so 10 is a frame boundary. Moving the duplicate's cursor
    // must leave the original's at 0.
    duplicate->SetCurrentPosition(10);
    DWORD play, write;
    original->GetCurrentPosition(&play, &write);
    EXPECT_EQ(0u, play);
    duplicate->GetCurrentPosition(&play, &write);
    EXPECT_EQ(10u, play);
    original->Release(); // the duplicate keeps the data
    duplicate->Lock(0, 64, &p1, &l1, &p2, &l2, 0);
    EXPECT_EQ(0x42, static_cast<uint8_t*>(p1)[0]);
    duplicate->Unlock(p1, l1, p2, l2);
    duplicate->Release();
}

TEST_F(DirectSoundTest, LostBuffersRefuseLockAndPlayUntilRestored) {
    IDirectSoundBuffer* buffer = createBuffer(0, pcmFormat(2, 16, 22050), 4096);
    ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING));
    // The loss comes while the buffer is playing, and the status below must then hold the lost bit
    // alone, with the playing and looping bits gone.
    audio_testing::loseAllBuffers();
    DWORD status;
    buffer->GetStatus(&status);
    EXPECT_EQ(static_cast<DWORD>(DSBSTATUS_BUFFERLOST), status);
    void *p1, *p2;
    DWORD l1, l2;
    EXPECT_EQ(DSERR_BUFFERLOST, buffer->Lock(0, 16, &p1, &l1, &p2, &l2, 0));
    EXPECT_EQ(DSERR_BUFFERLOST, buffer->Play(0, 0, DSBPLAY_LOOPING));
    // Restore makes Lock and Play work again but does not resume the sound: the test starts it
    // with another Play.
    EXPECT_EQ(DS_OK, buffer->Restore());
    EXPECT_EQ(DS_OK, buffer->Lock(0, 16, &p1, &l1, &p2, &l2, 0));
    buffer->Unlock(p1, l1, p2, l2);
    EXPECT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING));
    buffer->GetStatus(&status);
    EXPECT_EQ(static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING | DSBSTATUS_LOCSOFTWARE),
              status);
    buffer->Release();
}

TEST_F(DirectSoundTest, SpeakerConfigurationIsKept) {
    DWORD config;
    m_sound->GetSpeakerConfig(&config);
    // DSSPEAKER_CONFIG keeps the configuration and drops the geometry bits, which a default value
    // may carry.
    EXPECT_EQ(static_cast<DWORD>(DSSPEAKER_STEREO), DSSPEAKER_CONFIG(config));
    // The constants from headphones to 5.1 are consecutive, so counting up visits each of them.
    // The whole value is compared this time, because it was set without geometry bits.
    for (DWORD speakers = DSSPEAKER_HEADPHONE; speakers <= DSSPEAKER_5POINT1; ++speakers) {
        EXPECT_EQ(DS_OK, m_sound->SetSpeakerConfig(speakers));
        m_sound->GetSpeakerConfig(&config);
        EXPECT_EQ(speakers, config);
    }
    EXPECT_EQ(DSERR_INVALIDPARAM, m_sound->SetSpeakerConfig(9));
}

TEST_F(DirectSoundTest, ThreeDSettingsWaitForCommitWhenDeferred) {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(DS_OK, m_sound->CreateSoundBuffer(&desc, &primary, nullptr));
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(DS_OK, primary->QueryInterface(IID_IDirectSound3DListener,
                                             reinterpret_cast<void**>(&listener)));
    IDirectSoundBuffer* buffer = createBuffer(DSBCAPS_CTRL3D, pcmFormat(1, 16, 22050), 4096);
    IDirectSound3DBuffer* source = nullptr;
    ASSERT_EQ(DS_OK,
              buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&source)));
    // dwSize has to be filled in before the call, as with the capability structures. The defaults
    // are a minimum distance of 1 and a cone of 360 degrees, meaning a source that sounds the same
    // in all directions.
    DS3DBUFFER parameters{};
    parameters.dwSize = sizeof parameters;
    source->GetAllParameters(&parameters);
    EXPECT_EQ(1.0f, parameters.flMinDistance);
    EXPECT_EQ(360u, parameters.dwOutsideConeAngle);

    // Deferred values are held apart from the current ones. The getters keep returning the old
    // position 0 and rolloff 1 until the commit.
    source->SetPosition(3.0f, 0.0f, 0.0f, DS3D_DEFERRED);
    listener->SetRolloffFactor(2.0f, DS3D_DEFERRED);
    D3DVECTOR position;
    source->GetPosition(&position);
    EXPECT_EQ(0.0f, position.x);
    D3DVALUE rolloff;
    listener->GetRolloffFactor(&rolloff);
    EXPECT_EQ(1.0f, rolloff);
    // A single commit on the listener applies its own pending settings and those of the device's
    // 3D buffers, so the source needs no call of its own.
    listener->CommitDeferredSettings();
    source->GetPosition(&position);
    EXPECT_EQ(3.0f, position.x);
    listener->GetRolloffFactor(&rolloff);
    EXPECT_EQ(2.0f, rolloff);

    // Each value breaks a limit: the inside cone of 200 degrees is wider than the outside one of
    // 100, the minimum distance must be above 0, the modes end at 2 and the rolloff factor at 10.
    EXPECT_EQ(DSERR_INVALIDPARAM, source->SetConeAngles(200, 100, DS3D_IMMEDIATE));
    EXPECT_EQ(DSERR_INVALIDPARAM, source->SetMinDistance(0.0f, DS3D_IMMEDIATE));
    EXPECT_EQ(DSERR_INVALIDPARAM, source->SetMode(3, DS3D_IMMEDIATE));
    EXPECT_EQ(DSERR_INVALIDPARAM, listener->SetRolloffFactor(11.0f, DS3D_IMMEDIATE));
    EXPECT_EQ(DS_OK, source->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE));
    DWORD mode;
    source->GetMode(&mode);
    EXPECT_EQ(static_cast<DWORD>(DS3DMODE_HEADRELATIVE), mode);

    // An injected failure of the 3D query.
    audio_testing::failCalls(audio_testing::DsCall::QueryInterface3D, E_NOINTERFACE, 1);
    IDirectSound3DBuffer* again = nullptr;
    // The same query succeeded on this buffer above, so the refusal comes from the injection
    // alone.
    EXPECT_EQ(E_NOINTERFACE,
              buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&again)));
    // QueryInterface adds a reference, so each 3D interface is released as well as the buffer it
    // came from.
    source->Release();
    buffer->Release();
    listener->Release();
    primary->Release();
}

TEST_F(DirectSoundTest, PlayCursorMovesAndAOneShotBufferStopsAtItsEnd) {
    // 0.1 s one-shot and a looping buffer, on SDL's dummy driver or the silent output.
    IDirectSoundBuffer* once = createBuffer(0, pcmFormat(2, 16, 22050), 2205 * 4);
    IDirectSoundBuffer* loop = createBuffer(0, pcmFormat(2, 16, 22050), 4096);
    ASSERT_EQ(DS_OK, once->Play(0, 0, 0));
    ASSERT_EQ(DS_OK, loop->Play(0, 0, DSBPLAY_LOOPING));
    DWORD status = 0;
    // Status 0 means the one-shot buffer has reached its end and cleared its playing bit by
    // itself, without a Stop.
    EXPECT_TRUE(waitFor([&] {
        once->GetStatus(&status);
        return status == 0;
    }));
    DWORD play, write;
    // After the end the cursor is back at the start, so another Play would begin with the first
    // sample.
    once->GetCurrentPosition(&play, &write);
    EXPECT_EQ(0u, play);
    loop->GetStatus(&status);
    EXPECT_EQ(static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING | DSBSTATUS_LOCSOFTWARE),
              status);
    // The looping buffer has been moving for a while, so its cursor is compared with a fresh
    // reading and not with 0. Its 4096 bytes are 1024 frames, a loop of about 46 ms, which the 5
    // ms polling follows closely.
    DWORD first;
    loop->GetCurrentPosition(&first, &write);
    EXPECT_TRUE(waitFor([&] {
        loop->GetCurrentPosition(&play, &write);
        return play != first;
    }));
    // The cursor moves by whole frames of 4 bytes. Code that writes at the cursor would swap
    // channels or split samples otherwise.
    EXPECT_EQ(0u, play % 4);
    EXPECT_EQ(DS_OK, loop->Stop());
    loop->GetStatus(&status);
    EXPECT_EQ(0u, status);
    once->Release();
    loop->Release();
}

// A 16-bit stereo buffer of `bytes` playing looping on a new DirectSound object.
void playLooping(DWORD bytes, IDirectSound8** sound, IDirectSoundBuffer** buffer) {
    // A failed assertion leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. On success the caller owns both references and
    // releases the buffer before the device.
    ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, sound, nullptr));
    WAVEFORMATEX format = pcmFormat(2, 16, 22050);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    ASSERT_EQ(DS_OK, (*sound)->CreateSoundBuffer(&desc, buffer, nullptr));
    ASSERT_EQ(DS_OK, (*buffer)->Play(0, 0, DSBPLAY_LOOPING));
}

TEST(DirectSoundOutputTest, PlaysSilentlyWhenNoDeviceOpens) {
    // Set before the device is created, so that SDL is asked for a driver that does not exist and
    // cannot open an output.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    IDirectSound8* sound = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(playLooping(4096, &sound, &buffer));
    EXPECT_TRUE(audio_testing::playsSilently(sound));
    DWORD play = 0, write;
    // The cursor has to move even without a device, since a program that waits for it to advance
    // before writing more sound would otherwise hang.
    EXPECT_TRUE(waitFor([&] {
        buffer->GetCurrentPosition(&play, &write);
        return play != 0;
    }));
    buffer->Release();
    sound->Release();
}

// An output with nothing to play is paused (SDL's device, or the silent output's thread), and the
// next Play resumes it: the play cursor moves again from where it stopped. Even paused, SDL's
// device keeps its thread waking, so after a rest it is closed and the next Play opens it again;
// the silent output, whose thread blocks while paused, stays open.
TEST(DirectSoundOutputTest, PausesWhileNoBufferPlaysAndResumesOnPlay) {
    struct Case {
        const char* driver;
        int restMs; // before a paused device is closed (-1: the usual while)
        bool closes;
    } cases[] = {{"dummy", -1, false},
                 {"no-such-driver", -1, false},
                 {"dummy", 30, true},
                 {"no-such-driver", 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " resting " + std::to_string(c.restMs));
        // Applied before the device is created, so that its output uses this rest time from the
        // first pause on.
        audio_testing::setOutputRestMs(c.restMs);
        ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
        IDirectSound8* sound = nullptr;
        IDirectSoundBuffer* buffer = nullptr;
        ASSERT_NO_FATAL_FAILURE(playLooping(8192, &sound, &buffer));
        EXPECT_FALSE(audio_testing::outputPaused(sound));
        ASSERT_EQ(DS_OK, buffer->Stop());
        EXPECT_TRUE(audio_testing::outputPaused(sound));
        // A case that closes must do so within 200 ms, ample for its rest of 30 ms. For the others
        // the wait runs its full 200 ms and returns false, which shows that the output stayed
        // open.
        EXPECT_EQ(c.closes, waitFor([&] { return !audio_testing::outputOpen(sound); }, 200));
        // A closed output still counts as paused, so this holds whether or not the rest ended in
        // closing.
        EXPECT_TRUE(audio_testing::outputPaused(sound));
        DWORD stopped = 0, play = 0, write;
        buffer->GetCurrentPosition(&stopped, &write);
        ASSERT_EQ(DS_OK, buffer->Play(0, 0, DSBPLAY_LOOPING));
        // Checked straight after Play with no waiting: the call itself has to reopen a closed
        // device before it returns.
        EXPECT_TRUE(audio_testing::outputOpen(sound));
        EXPECT_FALSE(audio_testing::outputPaused(sound));
        EXPECT_TRUE(waitFor([&] {
            buffer->GetCurrentPosition(&play, &write);
            return play != stopped;
        }));
        buffer->Release();
        sound->Release();
    }
    // The rest time is set for the process, not for one device, so the usual value is put back for
    // later tests.
    audio_testing::setOutputRestMs(-1);
}

// A 440 Hz tone of a quarter second written by SDL's disk driver: it must appear in the file at the
// level it was written and for its length.
TEST(DirectSoundOutputTest, ToneReachesTheDiskDriverAtItsLevelAndLength) {
    // An array and not a string literal, because mkstemp writes the unique name over the X
    // characters. Only that name is needed, so the descriptor is closed and SDL opens the file by
    // its path.
    char path[] = "/tmp/fennimoor-disk-audio-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // The inner block ends before the file is read, so the device is closed and the driver
        // settings have gone out of scope by then.
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", path);
        IDirectSound8* sound = nullptr;
        ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &sound, nullptr));
        sound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        DSBUFFERDESC primaryDesc{};
        primaryDesc.dwSize = sizeof primaryDesc;
        primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        IDirectSoundBuffer* primary = nullptr;
        ASSERT_EQ(DS_OK, sound->CreateSoundBuffer(&primaryDesc, &primary, nullptr));
        // The primary buffer and the tone use the same format, so no rate or channel conversion
        // comes between them and the samples can be compared exactly.
        WAVEFORMATEX format = pcmFormat(2, 16, 22050);
        ASSERT_EQ(DS_OK, primary->SetFormat(&format));

        // Whole frames: 22050 / 4 gives 5512, a buffer of 22048 bytes.
        const int frames = 22050 / 4;
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = frames * 4;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* tone = nullptr;
        ASSERT_EQ(DS_OK, sound->CreateSoundBuffer(&desc, &tone, nullptr));
        void *p1, *p2;
        DWORD l1, l2;
        ASSERT_EQ(DS_OK, tone->Lock(0, 0, &p1, &l1, &p2, &l2, DSBLOCK_ENTIREBUFFER));
        auto* samples = static_cast<int16_t*>(p1);
        for (int i = 0; i < frames; ++i) {
            const auto value =
                static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * i / 22050)));
            // Both channels get the same value, which lets the reading side check each frame for a
            // left and right mismatch.
            samples[2 * i] = value;
            samples[2 * i + 1] = value;
        }
        tone->Unlock(p1, l1, p2, l2);
        ASSERT_EQ(DS_OK, tone->Play(0, 0, 0));
        ASSERT_FALSE(audio_testing::playsSilently(sound));
        DWORD status = 0;
        EXPECT_TRUE(waitFor([&] {
            tone->GetStatus(&status);
            return status == 0;
        }));
        // Status 0 tells that the buffer has ended. The pause leaves time for the last mixed sound
        // to be written before the device closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        tone->Release();
        primary->Release();
        sound->Release(); // closes the device, flushing the file
    }
    FILE* file = std::fopen(path, "rb");
    ASSERT_NE(nullptr, file);
    std::vector<int16_t> written;
    int16_t pair[2];
    while (std::fread(pair, sizeof pair, 1, file) == 1) {
        written.push_back(pair[0]);
        EXPECT_EQ(pair[0], pair[1]);
    }
    std::fclose(file);
    std::remove(path);
    // The file may hold silence around the tone. Sample 0 of the sine is itself 0 and is skipped
    // with the leading silence, so written[first] should be sample 1, which is 1501.
    size_t first = 0;
    while (first < written.size() && written[first] == 0)
        ++first;
    // Trimming works from the ends inwards, so zeros inside the tone are kept. Of the 5512 frames
    // 5511 should remain, within the tolerance of 3.
    size_t last = written.size();
    while (last > first && written[last - 1] == 0)
        --last;
    // Fails here if the file holds nothing but silence, before written[first] is read and the
    // energy is divided by the length.
    ASSERT_LT(first, written.size());
    // The tone starts at a zero crossing, so allow its first and last quiet samples.
    EXPECT_NEAR(22050 / 4, static_cast<double>(last - first), 3.0);
    int peak = 0;
    double energy = 0;
    for (size_t i = first; i < last; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(written[i])));
        energy += static_cast<double>(written[i]) * written[i];
    }
    // An exact match: a gain applied on the way, or another sound mixed in, would move the peak.
    EXPECT_EQ(12000, peak);
    // The mean level of a sine is its peak divided by the square root of 2, here about 8485. The
    // tone spans nearly 110 full periods, so cut ends hardly matter, while gaps or repeated blocks
    // of silence would pull the level down.
    EXPECT_NEAR(12000 / std::sqrt(2.0), std::sqrt(energy / (last - first)), 60.0);
    // The first samples are those written, in order.
    EXPECT_EQ(static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 / 22050))),
              written[first]);
}

// The DirectX version probe opens the graphics library in the system folder: the libraries that
// stand in are found there (as empty files), others are not.
TEST(DirectSoundModuleTest, SystemFolderHoldsTheBuiltInLibraries) {
    char path[MAX_PATH + 16];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::string folder(path, length);
    FILE* file = crtFopen((folder + "\\d3d9.dll").c_str(), "rb");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(EOF, std::fgetc(file));
    std::fclose(file);
    // The name is found whatever its case, as on a Windows file system.
    file = crtFopen((folder + "\\DSOUND.DLL").c_str(), "rb");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    EXPECT_EQ(nullptr, crtFopen((folder + "\\ddraw.dll").c_str(), "rb"));
    // The built-in files can be read but not written, and the match covers the system folder
    // itself, not a folder below it.
    EXPECT_EQ(nullptr, crtFopen((folder + "\\d3d9.dll").c_str(), "wb"));
    EXPECT_EQ(nullptr, crtFopen((folder + "\\sub\\d3d9.dll").c_str(), "rb"));
}
