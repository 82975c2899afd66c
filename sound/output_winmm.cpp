// The wave-out driver: the primary mix buffer is one prepared header that the device plays in an
// endless loop, and the mixer follows the device's byte position.
#include "sound/output_winmm.h"
#include "sound/output_drivers.h"

#include "platform/audio/audio.h"
#include "platform/kernel/kernel.h"

#include <cstring>

namespace {

HWAVEOUT waveOut = nullptr;
// The device reads this header while it plays, and its lpData is the same memory as the sample's
// data. Neither may be moved or freed before the header has been unprepared.
WAVEHDR header;
bool comInitialised = false;
bool playing = false;
// The device counts bytes in 32 bits; the position keeps counting past its wrap.
DWORD lastBytes = 0;
// Grows by 4294967296 at each wrap; the full position is this value plus the device's current
// count.
uint64_t bytesHigh = 0;

void noQuery(uint32_t*, int) {}
void noSpeakerMode(int) {}
bool unlockTrue(sndSample*, void*, void*, int, int) {
    return true;
}

int bufferBytes(const sndSample* sample) {
    int64_t bytes = sample->length;
    if (sample->mode & SND_16BITS)
        bytes *= 2;
    if (sample->mode & SND_STEREO)
        bytes *= 2;
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
}

} // namespace

sndOutputDriver sndWinmmDriver = {
    0,
    0,
    1,
    winmmEnumerate,
    winmmInit,
    winmmClose,
    winmmSetSampleOps,
    winmmSetChannelOps,
    noQuery,
    winmmGetHandle,
    noSpeakerMode,
    sndNonRealTimeUpdate,
    sndProbeHardware,
    sndSetReverbProperties,
    sndGetReverbProperties,
};

void winmmEnumerate() {
    UINT count = waveOutGetNumDevs();
    if (count > SND_MAX_DEVICES)
        count = SND_MAX_DEVICES;
    for (UINT i = 0; i < count; ++i) {
        WAVEOUTCAPSA caps;
        // If the query for a device fails, the zeroed record yields an empty name and the device
        // keeps its place in the list, so list indexes still match device numbers.
        std::memset(&caps, 0, sizeof caps);
        waveOutGetDevCapsA(i, &caps, 52);
        std::strncpy(sndState->deviceNames[i], caps.szPname, SND_DEVICE_NAME - 1);
        // strncpy writes no terminator when the source fills the space it is given.
        sndState->deviceNames[i][SND_DEVICE_NAME - 1] = '\0';
    }
    sndState->driverCount = static_cast<int>(count);
}

// Enumeration comes first because the driver count it leaves decides whether opening is tried at
// all. Type 12 aside, playback needs this open handle before winmmCreateBuffer can prepare a
// header on it.
bool winmmInit(int mixRate) {
    sndEnumerateDrivers();
    if (sndState->driverCount <= 0) {
        sndSetError(SND_ERR_INIT);
        return false;
    }
    if (!comInitialised) {
        CoInitialize(nullptr);
        comInitialised = true;
    }
    const int channels = sndState->mixerType == 8 || sndState->mixerType == 9 ? 1 : 2;
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(mixRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    // For 44100 Hz stereo the block is 4 bytes and the rate 176400 bytes a second; mono halves
    // both.
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    format.cbSize = 0;
    // A negative index, which is what sndStateDefaults sets, leaves the choice of device to the
    // system.
    const UINT device =
        sndState->deviceIndex < 0 ? WAVE_MAPPER : static_cast<UINT>(sndState->deviceIndex);
    const MMRESULT result = waveOutOpen(&waveOut, device, &format, 0, 0, 0);
    if (result != MMSYSERR_NOERROR) {
        // A null handle after a failed open keeps winmmClose from closing something that was never
        // opened.
        waveOut = nullptr;
        sndSetError(result == MMSYSERR_ALLOCATED ? SND_ERR_ALLOCATED : SND_ERR_INIT);
        return false;
    }
    sndOutputDriver* driver = sndState->driver ? sndState->driver : &sndWinmmDriver;
    driver->useHardware2D = 0;
    driver->useHardware3D = 0;
    sndState->hardware2DChannels = 0;
    sndState->hardware3DChannels = 0;
    sndState->extraChannels = SND_EXTRA_CHANNELS;
    lastBytes = 0;
    bytesHigh = 0;
    return true;
}

// waveOutClose refuses while a block is still queued, so the endless loop has to be ended with
// winmmStop beforehand.
void winmmClose() {
    if (waveOut != nullptr) {
        waveOutClose(waveOut);
        waveOut = nullptr;
    }
    comInitialised = false;
}

// The lock points straight into the memory the device is playing, so unlocking has nothing to
// write back.
void winmmSetSampleOps(sndSample* sample) {
    sample->ops.createBuffer = winmmCreateBuffer;
    sample->ops.freeBuffer = winmmFreeBuffer;
    sample->ops.lock = winmmLock;
    sample->ops.unlock = unlockTrue;
}

void winmmSetChannelOps(sndChannel* channel) {
    // The defaults go in first, as they fill the slots replaced below too.
    sndSetDefaultChannelOps(channel);
    channel->ops.start = winmmStart;
    channel->ops.stop = winmmStop;
    channel->ops.getPosition = winmmGetPosition;
}

bool winmmCreateBuffer(sndSample* sample) {
    const int bytes = bufferBytes(sample);
    // An empty sample still gets one byte, so a null result always means that memory ran out.
    auto* data =
        static_cast<uint8_t*>(sndMemCalloc(nullptr, bytes > 0 ? bytes : 1, "src\\output_winmm", 0));
    if (data == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    sample->data = data;
    std::memset(&header, 0, sizeof header);
    header.lpData = reinterpret_cast<LPSTR>(data);
    header.dwBufferLength = static_cast<DWORD>(bytes);
    header.dwBytesRecorded = 0;
    header.dwUser = 0;
    // Both loop flags on the same header make this one block repeat by itself, so a single
    // waveOutWrite keeps the sound going without queueing more blocks.
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 0xFFFFFFFFu;
    if (waveOutPrepareHeader(waveOut, &header, sizeof header) != MMSYSERR_NOERROR) {
        sndSetError(SND_ERR_PLAY);
        playing = false;
        return false;
    }
    return true;
}

void winmmFreeBuffer(sndSample* sample) {
    playing = false;
    if (sndState->blockLength != 0) {
        // Unprepare comes before the free below, because a prepared block must stay valid until
        // the system lets go of it.
        waveOutUnprepareHeader(waveOut, &header, sizeof header);
        header.dwFlags &= ~WHDR_PREPARED;
        header.lpData = nullptr;
    }
    if (sample->data != nullptr) {
        sndMemFree(nullptr, sample->data);
        sample->data = nullptr;
    }
}

bool winmmLock(sndSample* sample, int offset, int length, void** ptr1, void** ptr2, int* len1,
               int* len2) {
    const int bytes = bufferBytes(sample);
    // Unlike memoryLock, a missing or empty buffer is answered with success and null pointers, so
    // callers must test the pointers.
    if (bytes <= 0 || sample->data == nullptr) {
        *ptr1 = *ptr2 = nullptr;
        *len1 = *len2 = 0;
        return true;
    }
    // The remainder keeps the sign of the offset: in 4000 bytes, -500 stays -500 and is lifted to
    // 3500 by the next step.
    offset %= bytes;
    if (offset < 0)
        offset += bytes;
    // A request longer than the buffer would run over it on the second turn.
    if (length > bytes)
        length = bytes;
    if (length < 0)
        length = 0;
    // In 4000 bytes, offset 3000 with length 2000 gives 1000 bytes at the end and 1000 from the
    // start.
    if (offset + length <= bytes) {
        *ptr1 = sample->data + offset;
        *len1 = length;
        *ptr2 = nullptr;
        *len2 = 0;
    } else {
        *ptr1 = sample->data + offset;
        *len1 = bytes - offset;
        *ptr2 = sample->data;
        *len2 = offset + length - bytes;
    }
    return true;
}

// Plays the header prepared by winmmCreateBuffer; the channel and sample arguments play no part,
// since this driver has one buffer.
bool winmmStart(sndChannelRing*, sndChannel*, sndSample*) {
    playing = true;
    if (waveOutWrite(waveOut, &header, sizeof header) != MMSYSERR_NOERROR) {
        playing = false;
        sndSetError(SND_ERR_PLAY);
        return false;
    }
    return true;
}

bool winmmStop(sndChannel*) {
    playing = false;
    waveOutReset(waveOut);
    // waveOutReset takes the device's count back to zero. If lastBytes kept its old value, the
    // next position query would mistake the restart for a 32-bit wrap and add 4 GB.
    lastBytes = 0;
    bytesHigh = 0;
    return true;
}

int winmmGetPosition(sndChannel* channel) {
    const sndSample* sample = channel->currentSample;
    if (sample == nullptr) {
        return 0;
    }
    MMTIME time;
    std::memset(&time, 0, sizeof time);
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(waveOut, &time, sizeof time) != MMSYSERR_NOERROR) {
        return 0;
    }
    // A count lower than the previous one means that the 32 bits wrapped. This holds as long as
    // the position is read at least once per wrap, about 6.7 hours at 176400 bytes a second.
    if (time.u.cb < lastBytes) {
        bytesHigh += uint64_t(1) << 32;
    }
    lastBytes = time.u.cb;
    // Bytes become frames below: 400000 bytes of 16-bit stereo are 100000 frames, which in a
    // buffer of 44100 frames is position 11800.
    uint64_t samples = bytesHigh + time.u.cb;
    if (sample->mode & SND_16BITS)
        samples /= 2;
    if (sample->mode & SND_STEREO)
        samples /= 2;
    return sample->length > 0 ? static_cast<int>(samples % sample->length)
                              : static_cast<int>(samples & 0x7FFFFFFF);
}

void* winmmGetHandle() {
    return waveOut;
}
