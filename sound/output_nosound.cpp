// The operations every driver starts from, the no-sound driver, and the non-real-time update that
// mixes one block per call on the caller's thread.
#include "sound/output_winmm.h"

#include "sound/rorozu_testing.h"
#include "sound/sound_software.h"

#include <cstring>

namespace {

// ---- Default voice operations ----
bool voiceTrue(sndChannel*) {
    return true;
}
// The one default operation that changes the channel record: sndChannelAlloc binds a sample
// through it, and stopRecord passes null to unbind it, which is what makes a record count as idle
// again.
bool defaultSetCurrentSample(sndChannel* channel, sndSample* sample) {
    channel->currentSample = sample;
    return true;
}
bool defaultStart(sndChannelRing*, sndChannel*, sndSample*) {
    return true;
}
bool defaultSetFrequency(sndChannel*, int) {
    return true;
}
bool defaultSetFrequencyF(sndChannel*, float) {
    return true;
}
bool defaultSetInt(sndChannel*, int) {
    return true;
}
bool defaultSetPaused(sndChannel*, bool) {
    return true;
}
// Reports silence on both sides. Either pointer may be null when the caller wants only one level.
bool defaultGetLevels(sndChannel*, float* left, float* right) {
    if (left != nullptr) {
        *left = 0.0f;
    }
    if (right != nullptr) {
        *right = 0.0f;
    }
    return true;
}
int defaultGetHardwareVoice(sndChannel*) {
    return -1;
}
bool defaultCheckArgument(const void*) {
    return true;
}

// ---- The reverb block: stored and handed back, never applied ----
sndReverbProperties makeReverbOff() {
    sndReverbProperties block;
    // The flag picks which view of a word is written, because a number stored through the wrong
    // view would leave a different bit pattern. Word 1 goes in as the float 7.5 and word 9 as the
    // integer -2602; a double holds both kinds exactly until the cast.
    const struct {
        bool isFloat;
        double value;
    } words[30] = {{false, 0},    {true, 7.5},  {true, 1.0}, {false, -10000}, {false, -10000},
                   {false, 0},    {true, 1.0},  {true, 1.0}, {true, 1.0},     {false, -2602},
                   {true, 0.007}, {true, 0.0},  {true, 0.0}, {true, 0.0},     {false, 200},
                   {true, 0.011}, {true, 0.0},  {true, 0.0}, {true, 0.0},     {true, 0.25},
                   {true, 0.0},   {true, 0.25}, {true, 0.0}, {true, -5.0},    {true, 5000.0},
                   {true, 250.0}, {true, 0.0},  {true, 0.0}, {true, 0.0},     {false, 0x33F}};
    for (int i = 0; i < 30; ++i) {
        if (words[i].isFloat) {
            block.word[i].f = static_cast<float>(words[i].value);
        } else {
            block.word[i].i = static_cast<int32_t>(words[i].value);
        }
    }
    return block;
}
sndReverbProperties reverbBlock = makeReverbOff();

// ---- The capture of mixed blocks (output type 12) ----
bool captureActive = false;
// A static inside the function is built on first use, so the vector exists even if another file's
// start-up code reaches it early.
std::vector<int16_t>& captured() {
    static std::vector<int16_t> samples;
    return samples;
}

// Turns a length in frames into bytes: 1000 frames of 16-bit stereo give 4000. The doubling runs
// in 64 bits, so a length of 0x40000000 reaches 0x100000000 without overflow and is then capped at
// the largest int.
int bufferBytes(const sndSample* sample) {
    int64_t bytes = sample->length;
    if (sample->mode & SND_16BITS) {
        bytes *= 2;
    }
    if (sample->mode & SND_STEREO) {
        bytes *= 2;
    }
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
}

// The old block is released first, so creating a buffer twice on one sample does not leak it.
// After a failed allocation data is null, which memoryLock answers with false.
bool memoryCreateBuffer(sndSample* sample) {
    sndMemFree(nullptr, sample->data);
    sample->data =
        static_cast<uint8_t*>(sndMemCalloc(nullptr, bufferBytes(sample), "src\\output_nosound", 0));
    if (sample->data == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    return true;
}

void memoryFreeBuffer(sndSample* sample) {
    sndMemFree(nullptr, sample->data);
    sample->data = nullptr;
}

// A looping buffer: the offset wraps, and a range that passes the end continues at the start.
bool memoryLock(sndSample* sample, int offset, int length, void** ptr1, void** ptr2, int* len1,
                int* len2) {
    int total = bufferBytes(sample);
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    // The outputs are already cleared at this point, so a caller that ignores the false result
    // finds null pointers and zero lengths instead of stale ones.
    if (sample->data == nullptr || total <= 0 || length < 0) {
        return false;
    }
    // The remainder of a negative offset is negative in C++, hence the added total and the second
    // modulo. With 4000 bytes, -100 becomes 3900, while 4100 becomes 100.
    offset = ((offset % total) + total) % total;
    // Without this cap the second part could run past the start of the first one and hand out the
    // same bytes twice.
    if (length > total) {
        length = total;
    }
    *ptr1 = sample->data + offset;
    // For 4000 bytes, offset 3900 and length 300, the first part is the last 100 bytes and the
    // second the first 200. A range that ends exactly at the end stays in one part.
    if (offset + length <= total) {
        *len1 = length;
    } else {
        *len1 = total - offset;
        *ptr2 = sample->data;
        *len2 = offset + length - total;
    }
    return true;
}

// The lock hands out pointers into the buffer itself, so nothing has to be copied back here. While
// a capture is active the two parts are appended in playing order, with the byte lengths halved
// because the capture holds 16-bit values.
bool memoryUnlock(sndSample*, void* ptr1, void* ptr2, int len1, int len2) {
    if (captureActive) {
        std::vector<int16_t>& out = captured();
        const int16_t* a = static_cast<const int16_t*>(ptr1);
        const int16_t* b = static_cast<const int16_t*>(ptr2);
        if (a != nullptr) {
            out.insert(out.end(), a, a + len1 / 2);
        }
        if (b != nullptr) {
            out.insert(out.end(), b, b + len2 / 2);
        }
    }
    return true;
}

bool trueBuffer(sndSample*) {
    return true;
}
void noFreeBuffer(sndSample*) {}
// Succeeds but hands out no memory, so a caller has to look at the pointers or lengths before
// writing, not just at the result.
bool emptyLock(sndSample*, int, int, void** ptr1, void** ptr2, int* len1, int* len2) {
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    return true;
}
bool trueUnlock(sndSample*, void*, void*, int, int) {
    return true;
}

void noClose() {}
void noQueryDevice(uint32_t*, int) {}
void* noOutputHandle() {
    return nullptr;
}
void noSpeakerMode(int) {}

} // namespace

// A driver calls this first and then replaces the slots it implements, as winmmSetChannelOps does.
// Called afterwards, it would put the defaults back over them.
void sndSetDefaultChannelOps(sndChannel* channel) {
    sndVoiceOps& ops = channel->ops;
    ops.allocVoice = voiceTrue;
    ops.freeVoice = voiceTrue;
    ops.setCurrentSample = defaultSetCurrentSample;
    ops.start = defaultStart;
    ops.stop = voiceTrue;
    ops.setFrequency = defaultSetFrequency;
    ops.setFrequencyF = defaultSetFrequencyF;
    ops.setVolume = defaultSetInt;
    ops.setPan = defaultSetInt;
    ops.slot9 = voiceTrue;
    ops.setPaused = defaultSetPaused;
    ops.setPosition = defaultSetInt;
    ops.getPosition = defaultGetPosition;
    ops.getLevels = defaultGetLevels;
    ops.isPlaying = voiceTrue;
    ops.slot15 = voiceTrue;
    ops.set3DAttributes = voiceTrue;
    ops.slot17 = voiceTrue;
    ops.slot18 = voiceTrue;
    ops.slot19 = voiceTrue;
    ops.getHardwareVoice = defaultGetHardwareVoice;
    ops.slot21 = voiceTrue;
    ops.checkArgument = defaultCheckArgument;
}

int defaultGetPosition(sndChannel* channel) {
    // Frames since the clock's start, in 64 bits: a 32-bit product of milliseconds and the rate
    // would turn negative after a minute and a half and stall the mixer's catching up.
    uint64_t frames = sndClockMicros64() * static_cast<uint64_t>(sndState->mixRate) / 1000000u;
    // Without a usable sample length the count wraps at 2 to the power 31, which keeps the
    // returned int from turning negative.
    uint64_t wrap = 0x80000000u;
    if (channel != nullptr && channel->currentSample != nullptr &&
        channel->currentSample->length > 0) {
        wrap = channel->currentSample->length;
    }
    // Two seconds at 44100 Hz are 88200 frames; in a sample of 50000 frames that is position
    // 38200.
    return static_cast<int>(frames % wrap);
}

bool sndProbeHardware() {
    return true;
}

bool sndSetReverbProperties(const sndReverbProperties* block) {
    if (block == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    reverbBlock = *block;
    return true;
}

bool sndGetReverbProperties(sndReverbProperties* block) {
    if (block == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    *block = reverbBlock;
    return true;
}

// The list is reused only when the last enumeration found something. After an empty result the
// next call asks the driver again, so a device that appears later can still be picked up.
bool sndEnumerateDrivers() {
    if (sndState->driver == nullptr) {
        return false;
    }
    if (sndState->driversEnumerated && sndState->driverCount > 0) {
        return true;
    }
    sndState->driverCount = 0;
    sndState->driver->enumerate();
    sndState->driversEnumerated = true;
    return true;
}

void nosoundEnumerate() {
    sndState->driverCount = 1;
    // Zeroing the whole name and copying at most one byte less than its size leaves a terminator
    // at the end.
    std::memset(sndState->deviceNames[0], 0, SND_DEVICE_NAME);
    sndStrNCpy(sndState->deviceNames[0], "No Sound Driver", SND_DEVICE_NAME - 1);
}

bool nosoundInit(int) {
    sndEnumerateDrivers();
    sndState->hardware2DChannels = 0;
    sndState->hardware3DChannels = 0;
    // Output type 12 is the one type for which sndNonRealTimeUpdate does any mixing, so the flag
    // follows the type chosen before init.
    sndNoSoundDriver.realTime = sndState->outputType == 12 ? 0 : 1;
    return true;
}

// The choice is made when the operations are assigned, so the output type has to be settled before
// a sample gets them. Type 12 needs real memory for its mixed blocks; the other types accept every
// call and store nothing.
void nosoundSetSampleOps(sndSample* sample) {
    if (sndState->outputType == 12) {
        sample->ops.createBuffer = memoryCreateBuffer;
        sample->ops.freeBuffer = memoryFreeBuffer;
        sample->ops.write = nullptr;
        sample->ops.lock = memoryLock;
        sample->ops.unlock = memoryUnlock;
        return;
    }
    sample->ops.createBuffer = trueBuffer;
    sample->ops.freeBuffer = noFreeBuffer;
    sample->ops.write = nullptr;
    sample->ops.lock = emptyLock;
    sample->ops.unlock = trueUnlock;
}

sndOutputDriver sndNoSoundDriver = {
    0,
    0,
    1,
    nosoundEnumerate,
    nosoundInit,
    noClose,
    nosoundSetSampleOps,
    sndSetDefaultChannelOps,
    noQueryDevice,
    noOutputHandle,
    noSpeakerMode,
    sndNonRealTimeUpdate,
    sndProbeHardware,
    sndSetReverbProperties,
    sndGetReverbProperties,
};

void sndNonRealTimeUpdate() {
    if (sndState->outputType != 12) {
        return;
    }
    if (sndState->mixer != nullptr && sndState->blockLength > 0) {
        // The mix buffer is walked as a ring of whole blocks. With 4096 frames and blocks of 1024,
        // successive calls mix at 0, 1024, 2048 and 3072, then at 0 again.
        int blocks = sndState->mixBufferSamples / sndState->blockLength;
        sndCpuTimerStart(&sndState->cpuTimer);
        sndMixBlock(sndState->nonRealTimeBlock * sndState->blockLength, sndState->blockLength);
        if (++sndState->nonRealTimeBlock >= blocks) {
            sndState->nonRealTimeBlock = 0;
        }
    }
    sndState->cpuUse = static_cast<float>(sndCpuTimerEnd(&sndState->cpuTimer, 90));
}

namespace rorozu_testing {

// The capture is shared, so just one object should live at a time: building a second would empty
// the first one's samples, and destroying either would stop the capturing.
BlockCapture::BlockCapture() {
    captured().clear();
    captureActive = true;
}

BlockCapture::~BlockCapture() {
    captureActive = false;
    captured().clear();
}

// The reference is to the live vector. It grows with later unlocks, which can invalidate iterators
// into it, and it is emptied when the capture object is destroyed.
const std::vector<int16_t>& BlockCapture::samples() const {
    return captured();
}

void BlockCapture::clear() {
    captured().clear();
}

} // namespace rorozu_testing
