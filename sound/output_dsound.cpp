// The DirectSound driver: the library is loaded at run time (so the program starts without it),
// the primary mix buffer plays as one looping secondary buffer on channel -1000, and hardware
// samples get buffers of their own, duplicated per channel, with 3D buffers and the listener when
// the device has hardware voices.
#include "sound/output_drivers.h"
#include "sound/output_winmm.h"
#include "sound/rorozu_dsp.h"
#include "sound/sound_software.h"

#include "platform/audio/audio.h"
#include "platform/kernel/kernel.h"
#include "platform/modules/modules.h"
#include "platform/user/user.h"

#include <cstring>

namespace {

// The exports are looked up by name at run time, so these types must match the library's own
// signatures exactly; the compiler cannot check them.
typedef HRESULT(WINAPI* CreateFunction)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);
typedef HRESULT(WINAPI* Create8Function)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);
typedef HRESULT(WINAPI* EnumerateFunction)(LPDSENUMCALLBACKA, LPVOID);

// Process-wide driver state.
HMODULE library = nullptr;
// Loaded only when the init flags have 0x1000 or 0x2000. While it is null, dsCreateBuffer stays
// with the default 3D algorithm whatever the flags ask for.
HMODULE library3D = nullptr;
// At most one of create8 and create is set, since loadLibrary looks for the older function only
// when the newer is missing. Both null means no device can be opened.
Create8Function create8 = nullptr;
CreateFunction create = nullptr;
EnumerateFunction enumerate = nullptr;
// One of 3, 7, 8 or 9. It decides which structure sizes, placement flags and controls are passed
// to the device.
int directXVersion = 3;
IDirectSound* object = nullptr;
IDirectSound3DListener* listener = nullptr;
// Exists from dsInit to dsClose. Methods holding it call others that take it again, as
// dsSetCurrentSample does with dsStop, so it has to be re-entrant for the same thread.
sndLock* driverLock = nullptr;
// Not cleared by dsClose, so later calls of dsInit do not initialise COM again.
bool comInitialised = false;
// Set by dsInit when the device reports no free hardware 3D streaming buffers. Buffers are then
// made with pan control instead of 3D control, and no listener is fetched.
bool softwareOnly = false;
// The range dsSetFrequency keeps hardware samples in. dsInit takes it from the device, or puts
// these wide defaults back when everything plays in software.
int minRate = 100;
int maxRate = 705600;

// A sample's buffers.
struct SampleBuffers {
    // The sample holds the reference; dsFreeBuffer gives it back. Duplicates made for channels are
    // counted separately.
    IDirectSoundBuffer* buffer;
    // Filled only for hardware samples that play once at a time. For the others each duplicate
    // supplies its own 3D interface, so this stays null.
    IDirectSound3DBuffer* buffer3D;
};

// A channel's voice: its own buffer (a duplicate, or the sample's own for samples that play once
// at a time), its 3D buffer, and the pause bookkeeping.
struct Voice {
    IDirectSoundBuffer* buffer;
    IDirectSound3DBuffer* buffer3D;
    // True for a duplicate, which the voice must release; false for the sample's own buffer, which
    // is only borrowed and must not be released here.
    bool ownsBuffer;
    bool owns3D;
    // Set when a pause found the buffer running. It tells the unpause to play again and lets
    // dsIsPlaying report a paused channel as playing.
    bool pausedWhilePlaying;
    // Set when dsStart is called on a paused channel: the start is owed and carried out by the
    // unpause.
    bool startPending;
    // The last pan sent to the device, to skip repeated calls. The value -2 lies outside 0..255,
    // so the first pan after it always goes through.
    int lastPan;
};

// Holds the driver lock for a scope. The destructor reads driverLock afresh, so the pointer must
// not change while a Guard lives; dsClose, which clears it, works with its own copy instead.
class Guard {
public:
    Guard() { sndLockEnter(driverLock); }
    ~Guard() { sndLockLeave(driverLock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

// A null sample gives null just like a sample without buffers, so callers need a single test for
// both.
SampleBuffers* buffersOf(const sndSample* sample) {
    return sample ? static_cast<SampleBuffers*>(sample->driverData) : nullptr;
}

// Makes the voice on first use and keeps it in the channel until dsFreeVoice. When memory runs out
// the result is null and driverVoice stays null, so the next call tries again; callers must test
// the result.
Voice* voiceOf(sndChannel* channel) {
    if (channel->driverVoice == nullptr) {
        auto* voice =
            static_cast<Voice*>(sndMemCalloc(nullptr, sizeof(Voice), "src\\output_dsound", 0));
        if (voice != nullptr) {
            voice->lastPan = -2;
        }
        channel->driverVoice = voice;
    }
    return static_cast<Voice*>(channel->driverVoice);
}

// Bytes of one sample frame: 16-bit stereo gives 2 x 2 = 4, 8-bit mono 1 x 1 = 1. Without SND_MONO
// the data counts as stereo, and without SND_16BITS as 8-bit.
int frameBytes(uint32_t mode) {
    return ((mode & SND_16BITS) ? 2 : 1) * ((mode & SND_MONO) ? 1 : 2);
}

// The SND_HW2D bit is also what gives a sample a 3D buffer: dsCreateBuffer and dsSetCurrentSample
// both go by this test, and must agree, or the 3D interface would be asked of a buffer made
// without it.
bool hardwareSample(const sndSample* sample) {
    return (sample->mode & SND_HW2D) != 0;
}

// Play flags of a start: looping for a looping channel, and from DirectX 7 the placement (software
// for 0x80000 samples or without hardware voices, else hardware), except for samples that are
// both played once at a time and placed in software.
DWORD playFlags(const sndChannel* channel, const sndSample* sample) {
    // A channel mode of 0 means the channel has none of its own, and the sample's counts. Only
    // looping follows the channel; the placement below reads the sample's mode, as dsCreateBuffer
    // did when it made the buffer.
    const uint32_t mode = channel->mode ? channel->mode : sample->mode;
    DWORD flags = (mode & (SND_LOOP_NORMAL | SND_LOOP_BIDI)) ? DSBPLAY_LOOPING : 0;
    if (directXVersion >= 7 && !((sample->mode & SND_STOP_PREVIOUS) && (sample->mode & SND_HW3D))) {
        flags |=
            ((sample->mode & SND_HW3D) || softwareOnly) ? DSBPLAY_LOCSOFTWARE : DSBPLAY_LOCHARDWARE;
    }
    return flags;
}

// The detour through a plain function pointer keeps compilers from warning about a cast between
// unlike function types. A missing export gives null, which the callers test for.
template <class Function> Function entry(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Creates a device object with whichever creation function the library has.
HRESULT createObject(const GUID* device, IDirectSound** created) {
    *created = nullptr;
    // IDirectSound8 extends IDirectSound, so the rest of the driver can work through the older
    // interface whichever function made the object. On failure the result stays null.
    if (create8 != nullptr) {
        IDirectSound8* sound = nullptr;
        const HRESULT result = create8(device, &sound, nullptr);
        *created = sound;
        return result;
    }
    if (create != nullptr) {
        return create(device, created, nullptr);
    }
    return DSERR_NODRIVER;
}

// Does nothing once the library is loaded, so enumeration, init and device queries can each call
// it first. The version is found by probing: the creation function tells 8 or later from older,
// and a second library settles the rest.
void loadLibrary() {
    if (library != nullptr) {
        return;
    }
    // dsClose unloads the library but leaves the version, so a new load starts again from the
    // default.
    directXVersion = 3;
    library = LoadLibraryA("dsound.dll");
    if (sndState->initFlags & 0x3000) {
        library3D = LoadLibraryA("dsound3d.dll");
    }
    if (library == nullptr) {
        return;
    }
    create8 = entry<Create8Function>(library, "DirectSoundCreate8");
    if (create8 == nullptr) {
        create = entry<CreateFunction>(library, "DirectSoundCreate");
    }
    enumerate = entry<EnumerateFunction>(library, "DirectSoundEnumerateA");
    if (create8 != nullptr) {
        char path[MAX_PATH + 16];
        // The 16 bytes beyond MAX_PATH leave room for the file name: at most 259 characters, 9
        // more and the terminator make 269 of 276 bytes.
        const UINT length = GetSystemDirectoryA(path, MAX_PATH);
        directXVersion = 8;
        // GetSystemDirectoryA returns 0 on failure and the size it needs when the buffer is too
        // small. In both cases the path cannot be used and the version stays 8.
        if (length > 0 && length < MAX_PATH) {
            std::strcat(path, "\\d3d9.dll");
            // The file is opened only to learn that it exists, and closed at once.
            sndFile* file = sndFileOpen(path, 0, 0);
            if (file != nullptr) {
                sndFileClose(file);
                directXVersion = 9;
            }
        }
    } else {
        // DirectDrawCreateEx arrived with DirectX 7, so finding it raises the version to 7;
        // otherwise the default 3 stands. The library is let go straight away, as nothing is
        // called in it.
        HMODULE ddraw = LoadLibraryA("ddraw.dll");
        if (ddraw != nullptr) {
            if (GetProcAddress(ddraw, "DirectDrawCreateEx") != nullptr) {
                directXVersion = 7;
            }
            FreeLibrary(ddraw);
        }
    }
}

// Called by the library once per device. Returning FALSE ends the enumeration, which happens when
// the engine's table of SND_MAX_DEVICES entries is full.
BOOL CALLBACK listDevice(LPGUID guid, LPCSTR description, LPCSTR, LPVOID) {
    const int index = sndState->driverCount;
    if (index >= SND_MAX_DEVICES) {
        return FALSE;
    }
    // strncpy leaves no terminator when the description fills the space, so the last byte is set
    // by hand. A null description becomes an empty name.
    std::strncpy(sndState->deviceNames[index], description ? description : "", SND_DEVICE_NAME - 1);
    sndState->deviceNames[index][SND_DEVICE_NAME - 1] = '\0';
    // The primary device is reported without a GUID, so the pointer has to be tested before it is
    // copied.
    if (guid != nullptr) {
        std::memcpy(&sndState->deviceGuids[index], guid, sizeof(GUID));
    } else {
        std::memset(&sndState->deviceGuids[index], 0, sizeof(GUID));
    }
    // Raised last, so the count never covers an entry that is only half filled.
    sndState->driverCount = index + 1;
    return TRUE;
}

// SetCooperativeLevel needs a window handle; without one given to the engine, whatever window is
// in front stands in.
HWND cooperativeWindow() {
    return sndState->window ? sndState->window : GetForegroundWindow();
}

// Frees the lock dsInit made and clears the pointer, so no later call enters a freed lock. The
// library stays loaded, and the next loadLibrary returns at once.
void failInit(int code) {
    sndSetError(code);
    sndLockFree(driverLock);
    driverLock = nullptr;
}

// Decides hardware use below DirectX 8: a hardware test sample is created through the driver, and
// hardware use stays on only when that took one of the device's free hardware 3D buffers.
bool hardwareProbe() {
    // Compares the free hardware 3D buffers before and after making the test sample: 32 then 31
    // means it went to hardware, 32 and 32 that it did not. The device object and the driver lock
    // must already exist, since dsCreateBuffer uses both.
    DSCAPS before;
    std::memset(&before, 0, sizeof before);
    // DirectSound reads dwSize to learn which structure it was given and refuses one where it is
    // not set.
    before.dwSize = sizeof before;
    object->GetCaps(&before);
    sndSample probe;
    std::memset(&probe, 0, sizeof probe);
    probe.index = -2;
    probe.length = 4096;
    probe.mode = 0x1032;
    probe.defaultFrequency = 44100;
    probe.defaultVolume = 255;
    probe.defaultPan = 128;
    probe.defaultPriority = 255;
    probe.maxPlays = -1;
    probe.guardPosition = -1;
    bool changed = false;
    if (dsCreateBuffer(&probe)) {
        DSCAPS after;
        std::memset(&after, 0, sizeof after);
        after.dwSize = sizeof after;
        object->GetCaps(&after);
        changed = after.dwFreeHw3DAllBuffers != before.dwFreeHw3DAllBuffers;
    }
    // Called even when the creation failed: driverData is then still null from the memset, and
    // nothing happens.
    dsFreeBuffer(&probe);
    return changed;
}

// Fills operation slots for which this driver has nothing to do but report success.
bool trueForChannel(sndChannel*) {
    return true;
}
int noHardwareVoice(sndChannel*) {
    return -1;
}
bool checkPointer(const void* pointer) {
    if (pointer == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    return true;
}

// Releases only what the voice owns; borrowed pointers are just forgotten. Everything is cleared
// afterwards, so a second call does nothing.
void releaseVoiceBuffers(Voice* voice) {
    if (voice->buffer3D != nullptr && voice->owns3D) {
        voice->buffer3D->Release();
    }
    voice->buffer3D = nullptr;
    voice->owns3D = false;
    if (voice->buffer != nullptr && voice->ownsBuffer) {
        voice->buffer->Release();
    }
    voice->buffer = nullptr;
    voice->ownsBuffer = false;
}

} // namespace

// Entry 128 is -997, close to 10 dB down, so half volume sounds clearly quieter than full.
// dsSetPan uses the same curve with doubled indices.
const int32_t dsVolumeTable[256] = {
    -10000, -7678, -6830, -6299, -5912, -5607, -5355, -5141, -4954, -4789, -4641, -4507, -4384,
    -4270,  -4165, -4068, -3977, -3890, -3808, -3731, -3658, -3589, -3522, -3459, -3398, -3340,
    -3284,  -3230, -3178, -3127, -3079, -3032, -2988, -2942, -2900, -2858, -2818, -2778, -2740,
    -2703,  -2667, -2631, -2597, -2563, -2530, -2498, -2466, -2435, -2405, -2375, -2346, -2318,
    -2290,  -2263, -2236, -2209, -2184, -2158, -2133, -2109, -2084, -2061, -2037, -2014, -1994,
    -1969,  -1947, -1926, -1904, -1883, -1863, -1842, -1822, -1802, -1783, -1764, -1744, -1726,
    -1707,  -1689, -1671, -1653, -1635, -1618, -1600, -1583, -1567, -1550, -1534, -1517, -1501,
    -1485,  -1470, -1454, -1439, -1423, -1408, -1393, -1379, -1364, -1349, -1335, -1321, -1307,
    -1293,  -1279, -1266, -1252, -1239, -1225, -1212, -1199, -1186, -1173, -1161, -1148, -1136,
    -1123,  -1111, -1099, -1087, -1075, -1063, -1051, -1040, -1028, -1017, -1005, -997,  -983,
    -972,   -961,  -950,  -939,  -928,  -917,  -907,  -896,  -886,  -875,  -865,  -855,  -844,
    -834,   -824,  -814,  -804,  -795,  -785,  -775,  -765,  -756,  -746,  -737,  -728,  -718,
    -709,   -700,  -691,  -681,  -672,  -663,  -655,  -646,  -637,  -628,  -619,  -611,  -602,
    -594,   -585,  -577,  -568,  -560,  -552,  -543,  -535,  -527,  -519,  -511,  -503,  -495,
    -487,   -479,  -471,  -463,  -455,  -448,  -440,  -432,  -425,  -417,  -413,  -402,  -395,
    -387,   -380,  -373,  -365,  -358,  -351,  -344,  -336,  -329,  -322,  -315,  -308,  -301,
    -294,   -287,  -280,  -274,  -267,  -260,  -253,  -247,  -240,  -233,  -227,  -220,  -213,
    -207,   -200,  -194,  -187,  -181,  -175,  -168,  -162,  -156,  -149,  -143,  -137,  -131,
    -124,   -118,  -112,  -106,  -100,  -94,   -88,   -82,   -76,   -70,   -64,   -58,   -52,
    -46,    -41,   -35,   -29,   -23,   -18,   -12,   -5,    0,
};

// The entries go by position and must keep the order of the structure's members. The record is not
// constant: dsInit and dsClose change its hardware switches when the engine has no driver chosen.
sndOutputDriver sndDirectSoundDriver = {
    0,
    0,
    1,
    dsEnumerate,
    dsInit,
    dsClose,
    dsSetSampleOps,
    dsSetChannelOps,
    dsQueryDevice,
    dsGetObject,
    dsSetSpeakerMode,
    dsUpdate,
    sndProbeHardware,
    sndSetReverbProperties,
    sndGetReverbProperties,
};

int dsDirectXVersion() {
    return directXVersion;
}

// The library has to be loaded before the enumerator can be looked up. Without either, the device
// list is left as it was.
void dsEnumerate() {
    loadLibrary();
    if (enumerate == nullptr) {
        return;
    }
    enumerate(listDevice, nullptr);
}

// Opens the chosen device, reads what it can do to decide between hardware and software voices,
// then sets the primary buffer's format and fetches the listener. The order matters: the hardware
// probe creates a real sample, which needs the lock, the object and the cooperative level in
// place.
bool dsInit(int mixRate) {
    sndOutputDriver* driver = sndState->driver ? sndState->driver : &sndDirectSoundDriver;
    loadLibrary();
    // Cleared before the probe further down, because dsCreateBuffer reads it and would otherwise
    // act on the last session's answer.
    softwareOnly = false;
    driverLock = sndLockCreate();
    // Fills the GUID table that the device index is looked up in below.
    sndEnumerateDrivers();
    if (sndState->driverCount <= 0) {
        failInit(SND_ERR_INIT);
        return false;
    }
    if (!comInitialised) {
        CoInitialize(nullptr);
        comInitialised = true;
    }
    if (create8 == nullptr && create == nullptr) {
        failInit(SND_ERR_INIT);
        return false;
    }
    // An index outside the table leaves this null, which DirectSound takes as the default device.
    const GUID* device = nullptr;
    if (sndState->deviceIndex >= 0 && sndState->deviceIndex < SND_MAX_DEVICES) {
        device = &sndState->deviceGuids[sndState->deviceIndex];
    }
    if (FAILED(createObject(device, &object)) || object == nullptr) {
        object = nullptr;
        failInit(SND_ERR_INIT);
        return false;
    }
    // Priority level is what permits SetFormat on the primary buffer later on.
    if (FAILED(object->SetCooperativeLevel(cooperativeWindow(), DSSCL_PRIORITY))) {
        failInit(SND_ERR_COOPERATIVE);
        return false;
    }
    DSCAPS caps;
    std::memset(&caps, 0, sizeof caps);
    caps.dwSize = sizeof caps;
    if (FAILED(object->GetCaps(&caps))) {
        // Zeroed capabilities count as a device without hardware: hardware use goes off and
        // softwareOnly comes out true.
        std::memset(&caps, 0, sizeof caps);
    }
    if (caps.dwMaxHw3DAllBuffers == 0 || caps.dwMaxHw3DAllBuffers > 200 ||
        (caps.dwFlags & DSCAPS_EMULDRIVER)) {
        driver->useHardware2D = 0;
    }
    if (caps.dwFlags & DSCAPS_EMULDRIVER) {
        sndState->emulatedDevice = true;
    }
    minRate = static_cast<int>(caps.dwMinSecondarySampleRate);
    maxRate = static_cast<int>(caps.dwMaxSecondarySampleRate);
    if (driver->useHardware2D && directXVersion < 8) {
        driver->useHardware2D = hardwareProbe() ? 1 : 0;
    }
    sndState->hardware3DChannels = 32;
    // The count of hardware 2D channels comes from the free 3D streaming buffers, in keeping with
    // SND_HW2D samples getting 3D buffers.
    sndState->hardware2DChannels = static_cast<int>(caps.dwFreeHw3DStreamingBuffers);
    sndState->extraChannels = SND_EXTRA_CHANNELS;
    // Must be taken before the switch below can zero the count; otherwise turning hardware use off
    // would look like a device without hardware voices.
    softwareOnly = sndState->hardware2DChannels == 0;
    if (!driver->useHardware2D) {
        sndState->hardware2DChannels = 0;
    }
    if (!driver->useHardware3D) {
        sndState->hardware3DChannels = 0;
    }
    // This overrides the zero set above. With 0 free buffers the count ends at 32 even when
    // useHardware2D is off; with 16 free and the switch off it ends at 0 and softwareOnly stays
    // false.
    if (softwareOnly) {
        minRate = 100;
        maxRate = 705600;
        sndState->hardware2DChannels = 32;
    }
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    // The shorter DSBUFFERDESC1 lacks the 3D algorithm member, which older libraries do not know;
    // they reject a size they do not expect.
    desc.dwSize = directXVersion >= 8 ? sizeof(DSBUFFERDESC) : sizeof(DSBUFFERDESC1);
    // A primary buffer must have 3D control for the listener to be obtained from it. Its
    // description may not carry a format, which is why SetFormat follows as a separate step.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | (softwareOnly ? 0 : DSBCAPS_CTRL3D);
    IDirectSoundBuffer* primary = nullptr;
    if (FAILED(object->CreateSoundBuffer(&desc, &primary, nullptr)) || primary == nullptr) {
        failInit(SND_ERR_NO_HARDWARE);
        return false;
    }
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(mixRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    // Two channels of 16 bits make 4 bytes a frame, so a mix rate of 44100 gives 176400 bytes a
    // second.
    format.nAvgBytesPerSec = static_cast<DWORD>(mixRate) * 4;
    format.cbSize = 0;
    if (FAILED(primary->SetFormat(&format))) {
        primary->Release();
        failInit(SND_ERR_OUTPUT_FORMAT);
        return false;
    }
    // Without hardware voices the listener stays null, and dsUpdate takes that as having nothing
    // to do.
    if (!softwareOnly) {
        primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener));
    }
    // The listener interface holds a reference of its own, so the primary buffer can be let go
    // here.
    primary->Release();
    return true;
}

void dsClose() {
    sndOutputDriver* driver = sndState->driver ? sndState->driver : &sndDirectSoundDriver;
    // Copied because the global is cleared while the lock is still held; leaving and freeing need
    // the pointer afterwards.
    sndLock* lock = driverLock;
    sndLockEnter(lock);
    if (listener != nullptr) {
        listener->Release();
        listener = nullptr;
    }
    // The interfaces go before the library: Release runs code inside it, so unloading first would
    // call into memory that is gone.
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
    if (library3D != nullptr) {
        FreeLibrary(library3D);
        library3D = nullptr;
    }
    if (library != nullptr) {
        FreeLibrary(library);
        library = nullptr;
    }
    // These pointed into the unloaded library. Cleared, they make createObject fail cleanly until
    // loadLibrary runs again.
    create8 = nullptr;
    create = nullptr;
    enumerate = nullptr;
    driverLock = nullptr;
    sndLockLeave(lock);
    sndLockFree(lock);
    driver->useHardware2D = 0;
    driver->useHardware3D = 0;
}

void dsSetSampleOps(sndSample* sample) {
    sample->ops.createBuffer = dsCreateBuffer;
    sample->ops.freeBuffer = dsFreeBuffer;
    sample->ops.lock = dsLock;
    sample->ops.unlock = dsUnlock;
}

void dsSetChannelOps(sndChannel* channel) {
    // The defaults come first, so the assignments below replace them; the other way round they
    // would wipe out the driver's own operations.
    sndSetDefaultChannelOps(channel);
    channel->ops.freeVoice = dsFreeVoice;
    channel->ops.setCurrentSample = dsSetCurrentSample;
    channel->ops.start = dsStart;
    channel->ops.stop = dsStop;
    channel->ops.setFrequency = dsSetFrequency;
    channel->ops.setFrequencyF = dsSetFrequencyF;
    channel->ops.setVolume = dsSetVolume;
    channel->ops.setPan = dsSetPan;
    channel->ops.setPaused = dsSetPaused;
    channel->ops.setPosition = dsSetPosition;
    channel->ops.getPosition = dsGetPosition;
    channel->ops.isPlaying = dsIsPlaying;
    channel->ops.set3DAttributes = dsSet3DAttributes;
    channel->ops.slot17 = trueForChannel;
    channel->ops.getHardwareVoice = noHardwareVoice;
    channel->ops.slot21 = trueForChannel;
    channel->ops.checkArgument = checkPointer;
}

// Opens a device just long enough to read its capabilities, then closes the driver again. It uses
// the same object and library as a running driver, so it must not be called between dsInit and
// dsClose. The flags only ever gain bit 0, and may be null.
void dsQueryDevice(uint32_t* flags, int device) {
    sndOutputDriver* driver = sndState->driver ? sndState->driver : &sndDirectSoundDriver;
    loadLibrary();
    if (create8 == nullptr && create == nullptr) {
        return;
    }
    const GUID* guid =
        device >= 0 && device < SND_MAX_DEVICES ? &sndState->deviceGuids[device] : nullptr;
    if (SUCCEEDED(createObject(guid, &object)) && object != nullptr) {
        object->SetCooperativeLevel(cooperativeWindow(), DSSCL_PRIORITY);
        DSCAPS caps;
        std::memset(&caps, 0, sizeof caps);
        caps.dwSize = sizeof caps;
        if (SUCCEEDED(object->GetCaps(&caps))) {
            sndState->hardware2DChannels = static_cast<int>(caps.dwFreeHw3DStreamingBuffers);
            if (caps.dwMaxHw3DAllBuffers >= 1 && caps.dwMaxHw3DAllBuffers <= 128 &&
                !(caps.dwFlags & DSCAPS_EMULDRIVER) && caps.dwFreeHw3DAllBuffers > 0) {
                driver->useHardware2D = 1;
                if (flags != nullptr) {
                    *flags |= 1;
                }
            }
        }
    }
    dsClose();
}

void* dsGetObject() {
    return object;
}

void dsSetSpeakerMode(int mode) {
    if (object == nullptr) {
        return;
    }
    // Mode 0 is sent as 6. The range test below also drops negative modes, because -1 turns into
    // 4294967295 here.
    const DWORD speakers = mode == 0 ? 6 : static_cast<DWORD>(mode);
    if (speakers >= 1 && speakers <= 6) {
        object->SetSpeakerConfig(speakers);
    }
}

// Turns the sample's mode bits into a wave format and buffer controls, creates the buffer, zeroes
// it and hangs it on the sample. A sample that already has buffers must be freed first, as
// driverData is simply overwritten. Multichannel samples are refused without setting an error.
bool dsCreateBuffer(sndSample* sample) {
    Guard guard;
    if (object == nullptr || (sample->mode & SND_MULTICHANNEL)) {
        return false;
    }
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (sample->mode & SND_MONO) ? 1 : 2;
    format.wBitsPerSample = (sample->mode & SND_16BITS) ? 16 : 8;
    format.nSamplesPerSec = static_cast<DWORD>(sample->defaultFrequency);
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    // Worked out in 64 bits and cut to the largest buffer DirectSound takes: 100,000,000 frames of
    // 16-bit stereo are 400,000,000 bytes and get 268,435,455.
    const uint64_t bytes = static_cast<uint64_t>(sample->length) * frameBytes(sample->mode);

    // Volume and frequency can be set later only on a buffer created with these controls, and the
    // position flag makes the play cursor read by dsGetPosition more exact.
    DWORD flags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
    // A buffer without global focus goes silent when its window loses the focus. With no window of
    // the engine's own, focus would depend on some other window.
    if ((sndState->initFlags & 2) || sndState->window == nullptr) {
        flags |= DSBCAPS_GLOBALFOCUS;
    }
    // DirectSound does not accept 3D control and pan control on one buffer, so a sample gets the
    // one or the other here. dsSetPan refuses channels with a 3D buffer for the same reason.
    const bool hardware = hardwareSample(sample) && !softwareOnly;
    if (hardware) {
        flags |= DSBCAPS_CTRL3D;
        if (directXVersion >= 7)
            flags |= DSBCAPS_LOCDEFER;
    } else {
        flags |= DSBCAPS_CTRLPAN;
        if (sample->mode & SND_STOP_PREVIOUS)
            flags |= DSBCAPS_LOCSOFTWARE;
        else if (directXVersion >= 7)
            flags |= DSBCAPS_LOCDEFER;
    }
    // Below version 9 an effects buffer gives up frequency control; dsSetFrequency turns such
    // samples away to match.
    if (directXVersion >= 8 && (sample->mode & SND_HW3D_SELECT)) {
        flags |= DSBCAPS_CTRLFX;
        if (directXVersion < 9)
            flags &= ~DSBCAPS_CTRLFREQUENCY;
    }
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = directXVersion >= 7 ? sizeof(DSBUFFERDESC) : sizeof(DSBUFFERDESC1);
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes > 0x0FFFFFFF ? 0x0FFFFFFF : static_cast<DWORD>(bytes);
    desc.lpwfxFormat = &format;
    desc.guid3DAlgorithm = DS3DALG_DEFAULT;
    // When both flags are set, 0x2000 wins.
    if (library3D != nullptr) {
        if (sndState->initFlags & 0x2000)
            desc.guid3DAlgorithm = DS3DALG_HRTF_FULL;
        else if (sndState->initFlags & 0x1000)
            desc.guid3DAlgorithm = DS3DALG_HRTF_LIGHT;
    }
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(object->CreateSoundBuffer(&desc, &buffer, nullptr)) || buffer == nullptr) {
        sndSetError(SND_ERR_NO_HARDWARE);
        return false;
    }
    IDirectSound3DBuffer* buffer3D = nullptr;
    // Only a sample whose own buffer is played needs its 3D interface now; for the rest
    // dsSetCurrentSample asks each duplicate.
    if (hardware && (sample->mode & SND_STOP_PREVIOUS) &&
        FAILED(buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                      reinterpret_cast<void**>(&buffer3D)))) {
        buffer->Release();
        sndSetError(SND_ERR_NO_HARDWARE);
        return false;
    }
    auto* own = static_cast<SampleBuffers*>(
        sndMemCalloc(nullptr, sizeof(SampleBuffers), "src\\output_dsound", 0));
    if (own == nullptr) {
        if (buffer3D)
            buffer3D->Release();
        buffer->Release();
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    own->buffer = buffer;
    own->buffer3D = buffer3D;
    sample->driverData = own;
    void *part1, *part2;
    DWORD length1, length2;
    // New buffer memory has undefined content, so it is zeroed. A failed lock is not treated as an
    // error: the buffer is kept.
    if (SUCCEEDED(buffer->Lock(0, desc.dwBufferBytes, &part1, &length1, &part2, &length2, 0))) {
        std::memset(part1, 0, length1);
        if (part2 != nullptr)
            std::memset(part2, 0, length2);
        buffer->Unlock(part1, length1, part2, length2);
    }
    // From here on the engine supplies signed data for this sample, and dsUnlock turns 8-bit data
    // into the unsigned form the device expects.
    sample->mode = (sample->mode & ~SND_UNSIGNED) | SND_SIGNED;
    buffer->SetCurrentPosition(0);
    return true;
}

// Does nothing for a null sample or one without buffers. Voices of samples that play once at a
// time borrow these pointers without a reference, so they must be done with them first; duplicates
// hold their own.
void dsFreeBuffer(sndSample* sample) {
    Guard guard;
    SampleBuffers* own = buffersOf(sample);
    if (own == nullptr) {
        return;
    }
    if (own->buffer3D != nullptr)
        own->buffer3D->Release();
    if (own->buffer != nullptr)
        own->buffer->Release();
    sndMemFree(nullptr, own);
    sample->driverData = nullptr;
}

// Offset and length are in bytes. A range running past the end wraps: in a buffer of 1000 bytes,
// offset 900 and length 300 give 100 bytes at ptr1 and 200 from the start at ptr2. The results are
// cleared first, so a failure leaves null and 0. Each successful lock needs a dsUnlock with the
// same pointers and lengths.
bool dsLock(sndSample* sample, int offset, int length, void** ptr1, void** ptr2, int* len1,
            int* len2) {
    Guard guard;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    SampleBuffers* own = buffersOf(sample);
    if (own == nullptr || own->buffer == nullptr || offset < 0 || length < 0) {
        return false;
    }
    DWORD l1 = 0, l2 = 0;
    HRESULT result = own->buffer->Lock(static_cast<DWORD>(offset), static_cast<DWORD>(length), ptr1,
                                       &l1, ptr2, &l2, 0);
    if (result == DSERR_BUFFERLOST) {
        // Given back by the device: restore it, play it again, and take the lock once more.
        own->buffer->Restore();
        DWORD flags = DSBPLAY_LOOPING;
        if (directXVersion >= 7 &&
            !((sample->mode & SND_STOP_PREVIOUS) && (sample->mode & SND_HW3D))) {
            flags |= ((sample->mode & SND_HW3D) || softwareOnly) ? DSBPLAY_LOCSOFTWARE
                                                                 : DSBPLAY_LOCHARDWARE;
        }
        own->buffer->Play(0, 0, flags);
        result = own->buffer->Lock(static_cast<DWORD>(offset), static_cast<DWORD>(length), ptr1,
                                   &l1, ptr2, &l2, 0);
    }
    if (FAILED(result)) {
        *ptr1 = *ptr2 = nullptr;
        return false;
    }
    *len1 = static_cast<int>(l1);
    *len2 = static_cast<int>(l2);
    return true;
}

// For 8-bit samples the whole locked range is converted, while dsLock hands the device's bytes out
// unconverted. A caller must therefore write every byte it locked, or the untouched ones come out
// flipped.
bool dsUnlock(sndSample* sample, void* ptr1, void* ptr2, int len1, int len2) {
    Guard guard;
    SampleBuffers* own = buffersOf(sample);
    if (own == nullptr || own->buffer == nullptr) {
        sndSetError(SND_ERR_MEMORY);
        return false;
    }
    if (sample->mode & SND_8BITS) {
        // The engine's 8-bit data is signed; the device's is unsigned.
        auto flip = [](void* data, int length) {
            // Flipping the top bit adds 128: signed 0 becomes 128, the middle of the device's
            // range, and -128 becomes 0. A null second part, from a lock that did not wrap, is
            // passed over.
            auto* bytes = static_cast<uint8_t*>(data);
            for (int i = 0; bytes != nullptr && i < length; ++i)
                bytes[i] ^= 0x80;
        };
        flip(ptr1, len1);
        flip(ptr2, len2);
    }
    return SUCCEEDED(own->buffer->Unlock(ptr1, static_cast<DWORD>(len1 > 0 ? len1 : 0), ptr2,
                                         static_cast<DWORD>(len2 > 0 ? len2 : 0)));
}

bool dsSetCurrentSample(sndChannel* channel, sndSample* sample) {
    Guard guard;
    // Must run while currentSample still names the old sample, since dsStop reads its mode to
    // decide whether the voice's duplicate is released. After the assignment it could keep the old
    // duplicate, and the pointer would be overwritten.
    dsStop(channel);
    channel->currentSample = sample;
    Voice* voice = voiceOf(channel);
    SampleBuffers* own = buffersOf(sample);
    if (voice == nullptr || own == nullptr || own->buffer == nullptr) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    // A buffer new to the channel has not had its pan set yet.
    if (voice->buffer != own->buffer) {
        voice->lastPan = -2;
    }
    // A sample that plays once at a time lends its own buffer. Otherwise the channel gets a
    // duplicate, which shares the sample data but has its own position, volume and frequency, so
    // several channels can play the sample at once.
    if (sample->mode & SND_STOP_PREVIOUS) {
        voice->buffer = own->buffer;
        voice->ownsBuffer = false;
    } else {
        if (FAILED(object->DuplicateSoundBuffer(own->buffer, &voice->buffer))) {
            voice->buffer = nullptr;
            sndSetError(SND_ERR_PLAY);
            return false;
        }
        voice->ownsBuffer = true;
    }
    if (!softwareOnly && hardwareSample(sample)) {
        if (sample->mode & SND_STOP_PREVIOUS) {
            voice->buffer3D = own->buffer3D;
            voice->owns3D = false;
        } else {
            if (FAILED(voice->buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                                     reinterpret_cast<void**>(&voice->buffer3D)))) {
                // The duplicate stays with the voice although the call fails; as it is owned, a
                // later stop or dsFreeVoice releases it.
                voice->buffer3D = nullptr;
                sndSetError(SND_ERR_PLAY);
                return false;
            }
            voice->owns3D = true;
        }
    }
    return true;
}

// Expects dsSetCurrentSample to have given the voice a buffer, and fails without one. The channel
// list is not used.
bool dsStart(sndChannelRing*, sndChannel* channel, sndSample* sample) {
    Guard guard;
    Voice* voice = voiceOf(channel);
    if (voice == nullptr || voice->buffer == nullptr || sample == nullptr) {
        return false;
    }
    // A paused channel accepts the start without a sound; dsSetPaused plays the buffer when the
    // pause ends.
    if (channel->flags & SND_CHANNEL_PAUSED) {
        voice->startPending = true;
        return true;
    }
    return SUCCEEDED(voice->buffer->Play(0, 0, playFlags(channel, sample)));
}

// Stops and rewinds the buffer, so that the next start begins at the top. A duplicate is released,
// while a borrowed buffer stays in the voice; the 3D pointer is dropped in both cases.
bool dsStop(sndChannel* channel) {
    Guard guard;
    Voice* voice = voiceOf(channel);
    if (voice == nullptr) {
        return true;
    }
    if (voice->buffer != nullptr) {
        voice->buffer->Stop();
        voice->buffer->SetCurrentPosition(0);
    }
    if (voice->buffer3D != nullptr && voice->owns3D) {
        voice->buffer3D->Release();
    }
    voice->buffer3D = nullptr;
    voice->owns3D = false;
    const sndSample* sample = channel->currentSample;
    if (sample == nullptr || !(sample->mode & SND_STOP_PREVIOUS)) {
        releaseVoiceBuffers(voice);
    }
    // A start still waiting for the end of a pause is called off too.
    voice->startPending = false;
    return true;
}

bool dsSetFrequency(sndChannel* channel, int hz) {
    Guard guard;
    const sndSample* sample = channel->currentSample;
    if (sample != nullptr && (sample->mode & SND_HW3D_SELECT) && directXVersion < 9) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    Voice* voice = voiceOf(channel);
    // No buffer yet is not an error; there is simply nothing to set.
    if (voice == nullptr || voice->buffer == nullptr) {
        return true;
    }
    // Only hardware samples are held to the device's range: if that is 4000 to 48000, a rate of
    // 96000 is sent as 48000.
    if (sample != nullptr && hardwareSample(sample)) {
        if (hz < minRate)
            hz = minRate;
        if (hz > maxRate)
            hz = maxRate;
    }
    // A negative rate is sent as 0, which DirectSound reads as the buffer's original rate.
    if (FAILED(voice->buffer->SetFrequency(static_cast<DWORD>(hz < 0 ? 0 : hz)))) {
        sndSetError(SND_ERR_INVALID_PARAM);
        return false;
    }
    return true;
}

bool dsSetFrequencyF(sndChannel* channel, float hz) {
    Guard guard;
    const sndSample* sample = channel->currentSample;
    // Unlike dsSetFrequency, this passes effects samples over at every version and reports
    // success.
    if (sample != nullptr && (sample->mode & SND_HW3D_SELECT)) {
        return true;
    }
    Voice* voice = voiceOf(channel);
    if (voice == nullptr || voice->buffer == nullptr) {
        return true;
    }
    // Rounds to the nearest whole rate: 44099.6 becomes 44100. The test below is written negated
    // so that a NaN also lands on 100. The limits are fixed here, not the device's.
    float rounded = hz + 0.5f;
    if (!(rounded >= 100.0f))
        rounded = 100.0f;
    if (rounded > 705600.0f)
        rounded = 705600.0f;
    return SUCCEEDED(voice->buffer->SetFrequency(static_cast<DWORD>(rounded)));
}

// The inner block ends the lock before swSetVolume is called, so the driver lock is not held by
// this method while the software side runs. That side receives the muted and clamped volume, not
// the caller's.
bool dsSetVolume(sndChannel* channel, int volume) {
    {
        Guard guard;
        if (channel->flags & SND_CHANNEL_MUTED)
            volume = 0;
        // Volumes come clamped to the table from every caller, fades from a never-set volume too.
        if (volume < 0)
            volume = 0;
        if (volume > 255)
            volume = 255;
        Voice* voice = voiceOf(channel);
        if (voice != nullptr && voice->buffer != nullptr) {
            voice->buffer->SetVolume(dsVolumeTable[volume]);
        }
    }
    swSetVolume(channel, volume);
    return true;
}

// As in dsSetVolume, the lock ends before the software side is called. A pan of -1 stands for the
// centre, 128.
bool dsSetPan(sndChannel* channel, int pan) {
    {
        Guard guard;
        Voice* voice = voiceOf(channel);
        if (voice != nullptr && voice->buffer3D != nullptr) {
            sndSetError(SND_ERR_INVALID_PARAM);
            return false;
        }
        if (pan == -1)
            pan = 128;
        if (pan < 0)
            pan = 0;
        if (pan > 255)
            pan = 255;
        if (voice != nullptr && voice->buffer != nullptr && pan != voice->lastPan) {
            // DirectSound pans by attenuating one side: negative values quieten the right,
            // positive the left. Pan 0 gives -10000, 64 gives -997, 127 gives -5, 128 gives 5, 192
            // gives 1017 and 255 gives 10000.
            voice->buffer->SetPan(pan >= 128 ? -dsVolumeTable[2 * (255 - pan)]
                                             : dsVolumeTable[2 * pan]);
            voice->lastPan = pan;
        }
    }
    swSetPan(channel, pan);
    return true;
}

bool dsSetPaused(sndChannel* channel, bool paused) {
    Guard guard;
    Voice* voice = voiceOf(channel);
    if (voice == nullptr || voice->buffer == nullptr) {
        return true;
    }
    HRESULT result = DS_OK;
    if (paused) {
        DWORD status = 0;
        // Stop keeps the play position, so a later Play goes on from there. The flag is set only
        // when the buffer was running, and a second pause leaves it alone, so pausing twice still
        // resumes once.
        voice->buffer->GetStatus(&status);
        if (status & DSBSTATUS_PLAYING) {
            voice->pausedWhilePlaying = true;
        }
        result = voice->buffer->Stop();
    } else if (voice->pausedWhilePlaying || voice->startPending) {
        // Reached only when something was running or owed, so unpausing a channel that had already
        // finished does not start it again.
        voice->pausedWhilePlaying = false;
        voice->startPending = false;
        if (channel->currentSample != nullptr) {
            result = voice->buffer->Play(0, 0, playFlags(channel, channel->currentSample));
        }
    }
    if (FAILED(result)) {
        sndSetError(result == E_OUTOFMEMORY ? SND_ERR_MEMORY : SND_ERR_INVALID_PARAM);
        return false;
    }
    return true;
}

bool dsSetPosition(sndChannel* channel, int samples) {
    Guard guard;
    Voice* voice = voiceOf(channel);
    const sndSample* sample = channel->currentSample;
    if (voice == nullptr || voice->buffer == nullptr || sample == nullptr || samples < 0) {
        return false;
    }
    // Frames become bytes: 1000 frames of 16-bit stereo are byte 4000.
    const uint64_t bytes = static_cast<uint64_t>(samples) * frameBytes(sample->mode);
    return SUCCEEDED(voice->buffer->SetCurrentPosition(static_cast<DWORD>(bytes)));
}

int dsGetPosition(sndChannel* channel) {
    Guard guard;
    Voice* voice = voiceOf(channel);
    const sndSample* sample = channel->currentSample;
    if (voice == nullptr || voice->buffer == nullptr || sample == nullptr) {
        return 0;
    }
    DWORD play = 0;
    if (FAILED(voice->buffer->GetCurrentPosition(&play, nullptr))) {
        return 0;
    }
    // The reverse of dsSetPosition; the division drops an incomplete frame. A result of 0 means
    // either the start or that no position could be read.
    return static_cast<int>(play / static_cast<DWORD>(frameBytes(sample->mode)));
}

bool dsIsPlaying(sndChannel* channel) {
    Guard guard;
    Voice* voice = voiceOf(channel);
    if (voice == nullptr) {
        return false;
    }
    // The device's buffer is stopped in both cases, so its status alone would report a paused
    // channel as finished.
    if (voice->pausedWhilePlaying || voice->startPending) {
        return true;
    }
    DWORD status = 0;
    return voice->buffer != nullptr && SUCCEEDED(voice->buffer->GetStatus(&status)) &&
           (status & DSBSTATUS_PLAYING) != 0;
}

bool dsSet3DAttributes(sndChannel* channel) {
    Guard guard;
    Voice* voice = voiceOf(channel);
    if (voice == nullptr || voice->buffer3D == nullptr) {
        // A voice without a 3D buffer has nothing to update, which counts as success.
        return true;
    }
    DS3DBUFFER parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.dwSize = sizeof parameters;
    // Read first, so that settings not touched below, such as the sound cones, keep their values
    // when the whole set is written back.
    if (FAILED(voice->buffer3D->GetAllParameters(&parameters))) {
        return false;
    }
    // Channels kept out of 3D processing sit on the listener's head.
    if (channel->flags & SND_CHANNEL_NO3D) {
        parameters.vPosition = {0.0f, 0.0f, 0.0f};
        parameters.vVelocity = {0.0f, 0.0f, 0.0f};
        parameters.dwMode = DS3DMODE_HEADRELATIVE;
    } else {
        parameters.vPosition = {channel->position3D[0], channel->position3D[1],
                                channel->position3D[2]};
        parameters.vVelocity = {channel->velocity3D[0], channel->velocity3D[1],
                                channel->velocity3D[2]};
    }
    // Distances of 0 or less leave the buffer's present ones in force.
    if (channel->minDistance > 0.0f)
        parameters.flMinDistance = channel->minDistance;
    if (channel->maxDistance > 0.0f)
        parameters.flMaxDistance = channel->maxDistance;
    // With 0x800 the change waits for the commit at the end of dsUpdate and is not heard before
    // it.
    const DWORD apply = (sndState->initFlags & 0x800) ? DS3D_DEFERRED : DS3D_IMMEDIATE;
    return SUCCEEDED(voice->buffer3D->SetAllParameters(&parameters, apply));
}

// Adds no reference: the pointer is good only until dsFreeBuffer, and the caller must not release
// it.
IDirectSoundBuffer* dsSampleBuffer(const sndSample* sample) {
    const SampleBuffers* own = buffersOf(sample);
    return own != nullptr ? own->buffer : nullptr;
}

bool dsFreeVoice(sndChannel* channel) {
    Guard guard;
    // Read directly, because voiceOf would create a voice just to free it.
    auto* voice = static_cast<Voice*>(channel->driverVoice);
    if (voice != nullptr) {
        releaseVoiceBuffers(voice);
        sndMemFree(nullptr, voice);
        channel->driverVoice = nullptr;
    }
    return true;
}

// Only with a listener (hardware voices): the listener takes the engine's first listener (its
// right vector turned into front and top vectors) and the Doppler, distance and rolloff scales,
// every hardware 3D channel's buffer gets its channel's 3D attributes again, and deferred settings
// are committed.
void dsUpdate() {
    Guard guard;
    if (listener == nullptr) {
        return;
    }
    const DWORD apply = (sndState->initFlags & 0x800) ? DS3D_DEFERRED : DS3D_IMMEDIATE;
    const sndListener& engine = snd3D.listeners[0];
    DS3DLISTENER parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.dwSize = sizeof parameters;
    parameters.vPosition = {engine.position[0], engine.position[1], engine.position[2]};
    parameters.vVelocity = {engine.velocity[0], engine.velocity[1], engine.velocity[2]};
    // A right vector of (1, 0, 0) gives the front (0, 0, 1). Top is fixed to straight up, so a
    // tilted head is not passed on, and a right vector along the y axis would make the front zero.
    const D3DVECTOR right = {engine.right[0], engine.right[1], engine.right[2]};
    const D3DVECTOR top = {0.0f, 1.0f, 0.0f};
    // front = right x top, so that right = top x front as the device reckons.
    parameters.vOrientFront = {right.y * top.z - right.z * top.y, right.z * top.x - right.x * top.z,
                               right.x * top.y - right.y * top.x};
    parameters.vOrientTop = top;
    // Keeps the scales within the limits DirectSound accepts; a value outside them would make it
    // reject the whole set of parameters.
    auto within = [](float value, float low, float high) {
        return value < low ? low : (value > high ? high : value);
    };
    parameters.flDistanceFactor = snd3D.distanceFactor > 0.0f ? snd3D.distanceFactor : 1.0f;
    parameters.flRolloffFactor =
        within(snd3D.rolloffScale, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR);
    parameters.flDopplerFactor =
        within(snd3D.dopplerScale, DS3D_MINDOPPLERFACTOR, DS3D_MAXDOPPLERFACTOR);
    listener->SetAllParameters(&parameters, apply);
    if (sndState->channels != nullptr) {
        const sndChannelRange& range = sndState->hardware3D;
        // The range includes its last channel, and a negative first means there is none. The total
        // also bounds it: 0 to 31 with 16 channels visits 0 to 15.
        for (int i = range.first; i >= 0 && i <= range.last && i < sndState->totalChannels; ++i) {
            sndChannel* channel = &sndState->channels[i];
            // Read directly rather than through voiceOf, so channels that have never played are
            // not given a voice.
            auto* voice = static_cast<Voice*>(channel->driverVoice);
            if (voice != nullptr && voice->buffer3D != nullptr) {
                dsSet3DAttributes(channel);
            }
        }
    }
    // Comes after the listener and all the buffers are set, so their deferred changes take effect
    // together.
    if (apply == DS3D_DEFERRED) {
        listener->CommitDeferredSettings();
    }
}
