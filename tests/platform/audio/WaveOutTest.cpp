/*
 * Checks the waveOut calls on ALSA, first the refusals without a device or a valid handle, then
 * real playback on the "null" PCM. A test hook picks the PCM by name, and the choice stays until
 * the injections are reset. A header is prepared, written, marked done and unprepared, in that
 * order, and the device can be closed once nothing is queued. Playback advances on its own, so the
 * tests poll the byte position or the callback counts, or wait for an event.
 */
#include "platform/audio/audio.h"
#include "platform/audio/audio_testing.h"
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A frame is 2 channels of 2 bytes, hence the 4. At 22050 Hz that makes 88200 bytes a second, the
// rate the position tests below reckon with.
WAVEFORMATEX stereo16(int rate) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nAvgBytesPerSec = format.nSamplesPerSec * 4;
    return format;
}

template <class Done> bool waitFor(Done done, int milliseconds = 3000) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < limit) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Tests once more after the limit, so a condition met during the last sleep is not missed.
    return done();
}

// A device may answer in another unit than the one asked for and say so in wType. The type is
// therefore checked along with the result, since u.cb holds bytes only for TIME_BYTES.
DWORD bytesPlayed(HWAVEOUT device) {
    MMTIME time{};
    time.wType = TIME_BYTES;
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR),
              waveOutGetPosition(device, &time, sizeof time));
    EXPECT_EQ(static_cast<UINT>(TIME_BYTES), time.wType);
    return time.u.cb;
}

// ALSA's "null" PCM plays nowhere; it exists in the stock configuration, but a machine without
// it skips the tests that need a device.
class WaveOutNullTest : public ::testing::Test {
protected:
    // The PCM is chosen first, because the device count depends on it. Skipping here keeps the
    // test body from running, while TearDown still puts the choice back.
    void SetUp() override {
        audio_testing::setWaveOutPcm("null");
        if (waveOutGetNumDevs() == 0) {
            GTEST_SKIP() << "ALSA has no null PCM here";
        }
    }
    void TearDown() override { audio_testing::resetInjections(); }
};

// The counters are atomic because the callback may run on a playback thread while the test reads
// them.
struct Notes {
    std::atomic<int> opens{0};
    std::atomic<int> dones{0};
    std::atomic<int> closes{0};
};

// `instance` is the pointer given to waveOutOpen, so the Notes object must live until the device
// is closed: WOM_CLOSE still writes to it.
void CALLBACK noteMessage(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    auto* notes = reinterpret_cast<Notes*>(instance);
    if (message == WOM_OPEN)
        ++notes->opens;
    if (message == WOM_DONE)
        ++notes->dones;
    if (message == WOM_CLOSE)
        ++notes->closes;
}

} // namespace

TEST(WaveOutTest, WithoutADeviceEverythingFailsCleanly) {
    audio_testing::setWaveOutPcm("fennimoor_no_such_pcm");
    EXPECT_EQ(0u, waveOutGetNumDevs());
    WAVEOUTCAPSA caps{};
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_BADDEVICEID),
              waveOutGetDevCapsA(0, &caps, sizeof caps));
    HWAVEOUT device = nullptr;
    const WAVEFORMATEX format = stereo16(22050);
    const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, 0);
    // Either code tells the caller that there is no device. The handle must also stay null.
    EXPECT_TRUE(opened == MMSYSERR_BADDEVICEID || opened == MMSYSERR_NODRIVER) << opened;
    EXPECT_EQ(nullptr, device);
    // This test has no fixture to clean up after it, so it puts the PCM choice back itself.
    audio_testing::resetInjections();
}

TEST(WaveOutTest, CallsOnHandlesThatAreNotOpenAreRefused) {
    // A value that waveOutOpen did not return. The calls have to recognise it as unknown without
    // treating it as a pointer.
    HWAVEOUT bogus = reinterpret_cast<HWAVEOUT>(0x10);
    WAVEHDR header{};
    MMTIME time{};
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_INVALHANDLE), waveOutClose(bogus));
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_INVALHANDLE), waveOutReset(bogus));
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_INVALHANDLE),
              waveOutWrite(bogus, &header, sizeof header));
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_INVALHANDLE),
              waveOutGetPosition(bogus, &time, sizeof time));
    // No PCM is chosen in this test, so device 3 has to be refused whatever the machine offers.
    HWAVEOUT device;
    const WAVEFORMATEX format = stereo16(22050);
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_BADDEVICEID),
              waveOutOpen(&device, 3, &format, 0, 0, 0));
}

TEST_F(WaveOutNullTest, RefusesFormatsItCannotPlay) {
    HWAVEOUT device = nullptr;
    WAVEFORMATEX format = stereo16(22050);
    format.wBitsPerSample = 24;
    format.nBlockAlign = 6;
    EXPECT_EQ(static_cast<MMRESULT>(WAVERR_BADFORMAT), waveOutOpen(&device, 0, &format, 0, 0, 0));
    // The format is built anew before each change, so the bit depth refused above cannot cause the
    // next refusal.
    format = stereo16(22050);
    format.wFormatTag = 2;
    EXPECT_EQ(static_cast<MMRESULT>(WAVERR_BADFORMAT), waveOutOpen(&device, 0, &format, 0, 0, 0));
    format = stereo16(22050);
    // A query only asks whether the format would play. It opens nothing, so it needs no place for
    // a handle.
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR),
              waveOutOpen(nullptr, 0, &format, 0, 0, WAVE_FORMAT_QUERY));
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_NOTSUPPORTED),
              waveOutOpen(&device, 0, &format, 0, 0, CALLBACK_WINDOW));
}

TEST_F(WaveOutNullTest, CapsNameTheDevice) {
    WAVEOUTCAPSA caps{};
    ASSERT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR), waveOutGetDevCapsA(0, &caps, 52));
    // The name carries the PCM picked in SetUp. The format flag checked below stands for 22.05
    // kHz, 16-bit stereo, the format these tests play.
    EXPECT_STREQ("ALSA null", caps.szPname);
    EXPECT_EQ(2, caps.wChannels);
    EXPECT_TRUE(caps.dwFormats & WAVE_FORMAT_2S16);
}

// The way the engine uses it: one prepared header looping until reset, its position read in bytes.
TEST_F(WaveOutNullTest, OneLoopingHeaderPlaysUntilReset) {
    HWAVEOUT device = nullptr;
    const WAVEFORMATEX format = stereo16(22050);
    ASSERT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR),
              waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, 0));
    // 2048 frames, about 93 ms of sound. The queue works on the caller's header and data, so both
    // must stay alive until the reset.
    std::vector<char> data(2048 * 4, 0);
    WAVEHDR header{};
    header.lpData = data.data();
    header.dwBufferLength = static_cast<DWORD>(data.size());
    // With both loop flags on one header the loop consists of that header alone, and the largest
    // count keeps it going until the reset.
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 0xFFFFFFFFu;
    EXPECT_EQ(static_cast<MMRESULT>(WAVERR_UNPREPARED),
              waveOutWrite(device, &header, sizeof header));
    ASSERT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR),
              waveOutPrepareHeader(device, &header, sizeof header));
    EXPECT_TRUE(header.dwFlags & WHDR_PREPARED);
    ASSERT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR),
              waveOutWrite(device, &header, sizeof header));
    EXPECT_TRUE(header.dwFlags & WHDR_INQUEUE);
    // Past the header's length: it loops rather than ends.
    EXPECT_TRUE(waitFor([&] { return bytesPlayed(device) > data.size() * 3 / 2; }));
    EXPECT_EQ(0u, bytesPlayed(device) % 4);
    EXPECT_TRUE(header.dwFlags & WHDR_INQUEUE);
    EXPECT_FALSE(header.dwFlags & WHDR_DONE);
    // The position moves at the playing rate, not faster: well under 2 s of data in 0.5 s.
    const DWORD before = bytesPlayed(device);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const DWORD after = bytesPlayed(device);
    EXPECT_GT(after, before);
    // Half a second is about 44100 bytes at this rate. The limit of 176400 leaves room for a slow
    // machine but catches a device that swallows data without pacing.
    EXPECT_LT(after - before, 22050u * 4 * 2);
    // While the header is queued neither it nor the device may be let go. The refused calls leave
    // playback as it was, and the reset has to come first.
    EXPECT_EQ(static_cast<MMRESULT>(WAVERR_STILLPLAYING),
              waveOutUnprepareHeader(device, &header, sizeof header));
    EXPECT_EQ(static_cast<MMRESULT>(WAVERR_STILLPLAYING), waveOutClose(device));
    ASSERT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR), waveOutReset(device));
    // Read without waiting: the reset hands back the header and returns the position to 0 before
    // it returns.
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
    EXPECT_EQ(0u, bytesPlayed(device));
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR),
              waveOutUnprepareHeader(device, &header, sizeof header));
    EXPECT_FALSE(header.dwFlags & WHDR_PREPARED);
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR), waveOutClose(device));
}

TEST_F(WaveOutNullTest, HeadersFinishInOrderAndTellTheCallbackAndTheEvent) {
    Notes notes;
    HWAVEOUT device = nullptr;
    const WAVEFORMATEX format = stereo16(22050);
    ASSERT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR),
              waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(&noteMessage),
                          reinterpret_cast<DWORD_PTR>(&notes), CALLBACK_FUNCTION));
    // No wait is needed, because WOM_OPEN arrives before waveOutOpen returns.
    EXPECT_EQ(1, notes.opens.load());
    std::vector<char> data(1024 * 4, 0);
    WAVEHDR headers[3] = {};
    // The three headers share one block of data, which playback only reads.
    for (WAVEHDR& header : headers) {
        header.lpData = data.data();
        header.dwBufferLength = static_cast<DWORD>(data.size());
        waveOutPrepareHeader(device, &header, sizeof header);
    }
    // The first two headers make a loop played twice.
    headers[0].dwFlags |= WHDR_BEGINLOOP;
    // The count is the total number of passes, so the order is 0, 1, 0, 1, 2. The loop flags are
    // added with |= because assigning them would erase WHDR_PREPARED.
    headers[0].dwLoops = 2;
    headers[1].dwFlags |= WHDR_ENDLOOP;
    for (WAVEHDR& header : headers) {
        ASSERT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR),
                  waveOutWrite(device, &header, sizeof header));
    }
    // A looped header reports done once, after its last pass, so 3 messages come for 5 blocks
    // played.
    EXPECT_TRUE(waitFor([&] { return notes.dones.load() == 3; }));
    for (WAVEHDR& header : headers) {
        EXPECT_TRUE(header.dwFlags & WHDR_DONE);
        waveOutUnprepareHeader(device, &header, sizeof header);
    }
    // 2 x 2 + 1 headers of 4096 bytes were handed over.
    EXPECT_TRUE(waitFor([&] { return bytesPlayed(device) == 5u * 4096; }));
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR), waveOutClose(device));
    // WOM_CLOSE has arrived by the time waveOutClose returns.
    EXPECT_EQ(1, notes.closes.load());

    // An auto-reset event: each successful wait uses up one signal. The signal for the opening
    // must be waited for first, or the wait after the write would return on it at once.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(
        static_cast<MMRESULT>(MMSYSERR_NOERROR),
        waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 1000)); // WOM_OPEN
    WAVEHDR header{};
    header.lpData = data.data();
    header.dwBufferLength = static_cast<DWORD>(data.size());
    waveOutPrepareHeader(device, &header, sizeof header);
    waveOutWrite(device, &header, sizeof header);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 3000)); // WOM_DONE
    // The flag is set before the event is signalled, so a woken program can reuse the header right
    // away.
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    waveOutUnprepareHeader(device, &header, sizeof header);
    waveOutClose(device);
    // The event is closed after the device, which may signal it up to its own closing.
    CloseHandle(event);
}
