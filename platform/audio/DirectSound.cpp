// The DirectSound device object and the entry points of "dsound.dll": enumeration of the SDL
// output devices, creation, cooperative level, caps (an emulated device without hardware voices
// unless a test injects others), buffers and their duplicates, speaker configuration.
#include "platform/audio/SoundBuffer.h"
#include "platform/modules/modules.h"
#include "platform/user/user.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

// Implements a DirectSound device on top of a SoundMixer that the device shares with the buffers
// it creates. Creation turns a device GUID back into an output name, builds the mixer for it, and
// hands out an object counted by references. The methods check their arguments, then read or
// change mixer state under the mixer's lock. Many entry points first ask injectedFailure, which
// lets a test force an error code. The exported functions at the end wrap this for callers that
// look them up by name in the module table.
const GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID IID_IDirectSound = {
    0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound8 = {
    0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};
const GUID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID DSDEVID_DefaultPlayback = {
    0xDEF00000, 0x9C6D, 0x47ED, {0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};
const GUID DS3DALG_DEFAULT = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID DS3DALG_NO_VIRTUALIZATION = {
    0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID DS3DALG_HRTF_FULL = {
    0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID DS3DALG_HRTF_LIGHT = {
    0xC2413342, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};

namespace dsound {

namespace {

// A GUID is 16 bytes without padding (4 + 2 + 2 + 8), so comparing raw memory is exact.
bool sameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The GUID of the i-th output device the audio back-end lists.
GUID deviceGuid(int index) {
    // The index is split over two bytes: its low 8 bits go into the first field, the rest into the
    // last byte. Index 258 (0x102) gives 0x46454E02 and a last byte of 1, so it differs from index
    // 2, whose last byte is 0.
    GUID guid = {0x46454E00u | static_cast<DWORD>(index & 0xFF),
                 0x4E49,
                 0x4D4F,
                 {'S', 'D', 'L', 'O', 'U', 'T', 0, static_cast<BYTE>(index >> 8)}};
    return guid;
}

// The back-end's output devices, by name (empty when it lists none or cannot start).
std::vector<std::string> backendDevices() {
    std::vector<std::string> names;
    // SDL counts subsystem starts, so the matching quit below does not shut down audio that a
    // running mixer started.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return names;
    }
    const int count = SDL_GetNumAudioDevices(0);
    // SDL may answer -1 when it cannot list devices, which gives an empty list. The upper limit
    // keeps the index within the two bytes deviceGuid has for it.
    for (int i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        // A nameless device still takes its place, since the position in this list is what its
        // GUID encodes.
        names.push_back(name ? name : "");
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

// The object starts with one reference, which belongs to whoever created it, and is deleted by its
// last Release. The mixer is held by shared pointer and passed to each new buffer.
class DirectSound : public IDirectSound8 {
public:
    explicit DirectSound(const std::string& deviceName)
        : m_mixer(std::make_shared<SoundMixer>(deviceName, currentCaps())) {}

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        *object = nullptr;
        if (sameGuid(riid, IID_IUnknown) || sameGuid(riid, IID_IDirectSound) ||
            sameGuid(riid, IID_IDirectSound8)) {
            // The returned pointer carries a reference of its own, which the caller must release.
            AddRef();
            *object = static_cast<IDirectSound8*>(this);
            return S_OK;
        }
        return DSERR_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        // Kept in a local because the member no longer exists after the delete.
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // Creates the primary buffer or a secondary one. The result pointer is cleared before the
    // other checks, so a caller finds null after any later failure. A secondary buffer passes
    // checks on size, format, placement and 3D flags before anything is allocated.
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                              LPUNKNOWN outer) override {
        if (buffer == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        *buffer = nullptr;
        if (outer != nullptr) {
            return DSERR_NOAGGREGATION;
        }
        // Two structure sizes are accepted; the shorter one ends before the 3D algorithm field.
        if (desc == nullptr ||
            (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != sizeof(DSBUFFERDESC1))) {
            return DSERR_INVALIDPARAM;
        }
        const DWORD flags = desc->dwFlags;
        HRESULT failure;
        if (flags & DSBCAPS_PRIMARYBUFFER) {
            if (injectedFailure(audio_testing::DsCall::CreatePrimaryBuffer, &failure)) {
                return failure;
            }
            // A primary buffer is described by flags alone: a size, a format or one of these three
            // flags is refused.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr ||
                (flags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLFX | DSBCAPS_LOCDEFER))) {
                return DSERR_INVALIDPARAM;
            }
            *buffer = new SoundBuffer(m_mixer, flags);
            return DS_OK;
        }
        if (injectedFailure(audio_testing::DsCall::CreateBuffer, &failure)) {
            return failure;
        }
        const WAVEFORMATEX* format = desc->lpwfxFormat;
        if (format == nullptr || desc->dwBufferBytes < DSBSIZE_MIN ||
            desc->dwBufferBytes > DSBSIZE_MAX) {
            return DSERR_INVALIDPARAM;
        }
        // Accepts uncompressed mono or stereo at 8 or 16 bits. The block size must agree with the
        // other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4 bytes.
        if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 ||
            format->nChannels > 2 ||
            (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
            format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8 ||
            format->nSamplesPerSec < DSBFREQUENCY_MIN ||
            format->nSamplesPerSec > DSBFREQUENCY_MAX) {
            return DSERR_BADFORMAT;
        }
        const DWORD locations =
            flags & (DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE | DSBCAPS_LOCDEFER);
        // Taking 1 from a number and masking clears its lowest set bit, so a remainder means two
        // placements were asked for at once. For example, 12 & 11 = 8 is refused, while 8 & 7 = 0
        // passes.
        if (locations != 0 && (locations & (locations - 1)) != 0) {
            return DSERR_INVALIDPARAM;
        }
        // A 3D buffer must be mono, as its place in space decides the balance, and so it cannot
        // have a pan control as well.
        if ((flags & DSBCAPS_CTRL3D) && (format->nChannels != 1 || (flags & DSBCAPS_CTRLPAN))) {
            return DSERR_INVALIDPARAM;
        }
        GUID algorithm = DS3DALG_DEFAULT;
        // Read only at the full structure size; with the shorter one the field would lie beyond
        // the caller's memory.
        if (desc->dwSize == sizeof(DSBUFFERDESC)) {
            algorithm = desc->guid3DAlgorithm;
            if (!sameGuid(algorithm, DS3DALG_DEFAULT) &&
                !sameGuid(algorithm, DS3DALG_NO_VIRTUALIZATION) &&
                !sameGuid(algorithm, DS3DALG_HRTF_FULL) &&
                !sameGuid(algorithm, DS3DALG_HRTF_LIGHT)) {
                return DSERR_INVALIDPARAM;
            }
        }
        // Rounds down to whole sample blocks: 1003 bytes with 4-byte blocks become 1003 / 4 * 4 =
        // 1000.
        const DWORD bytes = desc->dwBufferBytes / format->nBlockAlign * format->nBlockAlign;
        auto* created = new SoundBuffer(m_mixer, flags, *format, bytes, algorithm);
        // Placement: a hardware voice when asked for (failing without one), or when free and
        // neither software nor deferred placement was asked for.
        if (!(flags & (DSBCAPS_LOCSOFTWARE | DSBCAPS_LOCDEFER))) {
            bool placed;
            {
                // The voice is claimed under the mixer's lock, as in DuplicateSoundBuffer, so two
                // threads cannot compete for the same one.
                std::lock_guard<std::mutex> guard(m_mixer->lock);
                placed = created->takeHardwareVoice();
            }
            if (!placed && (flags & DSBCAPS_LOCHARDWARE)) {
                // Drops the first and sole reference, after the guard above has left its scope.
                // The caller's pointer is still null here.
                created->Release();
                return DSERR_CONTROLUNAVAIL;
            }
        }
        *buffer = created;
        return DS_OK;
    }

    HRESULT GetCaps(LPDSCAPS caps) override {
        if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) {
            return DSERR_INVALIDPARAM;
        }
        HRESULT failure;
        if (injectedFailure(audio_testing::DsCall::GetCaps, &failure)) {
            return failure;
        }
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        *caps = m_mixer->caps;
        // Copying the whole structure has overwritten the size the caller filled in, so it is set
        // again.
        caps->dwSize = sizeof(DSCAPS);
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                 LPDIRECTSOUNDBUFFER* duplicate) override {
        if (duplicate == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        *duplicate = nullptr;
        // The cast gives null for a null pointer and for a buffer of another implementation.
        // Comparing mixers then refuses buffers that belong to a different device.
        auto* source = dynamic_cast<SoundBuffer*>(original);
        if (source == nullptr || source->isPrimary() || source->mixer() != m_mixer.get()) {
            return DSERR_INVALIDPARAM;
        }
        if (source->flags() & DSBCAPS_CTRLFX) {
            return DSERR_INVALIDCALL;
        }
        HRESULT failure;
        if (injectedFailure(audio_testing::DsCall::Duplicate, &failure)) {
            return failure;
        }
        SoundBuffer* copy;
        // Stays true for a source outside hardware, so such a duplicate cannot fail for want of a
        // voice.
        bool placed = true;
        {
            // One hold of the lock covers both copying the source and claiming the voice.
            std::lock_guard<std::mutex> guard(m_mixer->lock);
            copy = new SoundBuffer(*source);
            // The duplicate of a hardware buffer needs a hardware voice of its own.
            if (source->inHardware() && !(source->flags() & DSBCAPS_LOCDEFER)) {
                placed = copy->takeHardwareVoice();
            }
        }
        if (!placed) {
            copy->Release();
            return DSERR_ALLOCATED;
        }
        *duplicate = copy;
        return DS_OK;
    }

    // Stores the level and window in the mixer, where Compact and windowOf read them. The range
    // test relies on the level constants being consecutive, from normal to write-primary.
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        HRESULT failure;
        if (injectedFailure(audio_testing::DsCall::SetCooperativeLevel, &failure)) {
            return failure;
        }
        // A null window stands for the desktop (a program without a window of its own yet).
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY ||
            (window != nullptr && !IsWindow(window))) {
            return DSERR_INVALIDPARAM;
        }
        if (level == DSSCL_WRITEPRIMARY) {
            // Writing the primary buffer directly is not offered by a software mixer.
            return DSERR_UNSUPPORTED;
        }
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        m_mixer->cooperativeLevel = level;
        m_mixer->window = window;
        return DS_OK;
    }

    HRESULT Compact() override {
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        // There is no memory to move, so what remains of the call is its rule that the level must
        // be priority or higher.
        return m_mixer->cooperativeLevel >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED;
    }

    HRESULT GetSpeakerConfig(LPDWORD config) override {
        if (config == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        *config = m_mixer->speakerConfig;
        return DS_OK;
    }

    HRESULT SetSpeakerConfig(DWORD config) override {
        HRESULT failure;
        if (injectedFailure(audio_testing::DsCall::SetSpeakerConfig, &failure)) {
            return failure;
        }
        const DWORD speakers = DSSPEAKER_CONFIG(config);
        // Allows the speaker layout in the low byte and the geometry in bits 16 to 23, and refuses
        // any other set bit. 0x00140004 passes the mask, while 0x00000104 leaves 0x100 and fails.
        if (speakers > DSSPEAKER_7POINT1 || (config & 0xFF00FF00u) != 0) {
            return DSERR_INVALIDPARAM;
        }
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        m_mixer->speakerConfig = config;
        return DS_OK;
    }

    // The constructor has already set the device up, so a second initialization is refused
    // whatever the GUID.
    HRESULT Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }

    HRESULT VerifyCertification(LPDWORD certified) override {
        if (certified == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        *certified = 1; // DS_UNCERTIFIED: an emulated device carries no certification
        return DS_OK;
    }

    SoundMixer* mixer() const { return m_mixer.get(); }

private:
    // Private, so the object cannot be deleted from outside or placed on the stack; Release is the
    // way to end it.
    ~DirectSound() {
        // Nothing plays once the device object is gone; buffers still held stay valid and silent.
        m_mixer->closeOutput();
    }

    std::atomic<ULONG> m_references{1};
    std::shared_ptr<SoundMixer> m_mixer;
};

// Shared by both creation functions. A null, zero or default-playback GUID skips the lookup and
// leaves the name unset; any other must match a listed device.
HRESULT createDevice(LPCGUID device, IDirectSound8** sound, LPUNKNOWN outer) {
    if (sound == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *sound = nullptr;
    if (outer != nullptr) {
        return DSERR_NOAGGREGATION;
    }
    HRESULT failure;
    if (injectedFailure(audio_testing::DsCall::Create, &failure)) {
        return failure;
    }
    std::string name;
    if (device != nullptr && !sameGuid(*device, GUID_NULL) &&
        !sameGuid(*device, DSDEVID_DefaultPlayback)) {
        // A GUID holds a list position rather than a name, so the devices are listed again and
        // each position's GUID is rebuilt for the comparison.
        const std::vector<std::string> names = backendDevices();
        bool found = false;
        for (size_t i = 0; i < names.size(); ++i) {
            if (sameGuid(*device, deviceGuid(static_cast<int>(i)))) {
                name = names[i];
                found = true;
                break;
            }
        }
        if (!found) {
            return DSERR_NODRIVER;
        }
    }
    *sound = new DirectSound(name);
    return DS_OK;
}

} // namespace

// Like its neighbours, answers false for a null pointer or for a device object that is not of this
// class.
bool outputOfSilent(LPDIRECTSOUND sound) {
    auto* object = dynamic_cast<DirectSound*>(sound);
    return object != nullptr && object->mixer()->outputSilent();
}

bool outputOfPaused(LPDIRECTSOUND sound) {
    auto* object = dynamic_cast<DirectSound*>(sound);
    return object != nullptr && object->mixer()->outputPaused();
}

bool outputOfOpen(LPDIRECTSOUND sound) {
    auto* object = dynamic_cast<DirectSound*>(sound);
    return object != nullptr && object->mixer()->outputOpen();
}

HWND windowOf(LPDIRECTSOUND sound) {
    auto* object = dynamic_cast<DirectSound*>(sound);
    if (object == nullptr) {
        return nullptr;
    }
    // SetCooperativeLevel writes the window under the same lock.
    std::lock_guard<std::mutex> guard(object->mixer()->lock);
    return object->mixer()->window;
}

} // namespace dsound

HRESULT WINAPI DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context) {
    if (callback == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // The default device comes first, with a null GUID, and is reported even when the back-end
    // lists nothing. A callback that returns false ends the listing, which still counts as
    // success.
    if (!callback(nullptr, "Primary Sound Driver", "", context)) {
        return DS_OK;
    }
    const std::vector<std::string> names = dsound::backendDevices();
    for (size_t i = 0; i < names.size(); ++i) {
        // Lives for one pass of the loop, so a callback that wants the GUID later must copy it,
        // and the name as well.
        GUID guid = dsound::deviceGuid(static_cast<int>(i));
        if (!callback(&guid, names[i].c_str(), "sdl-audio", context)) {
            break;
        }
    }
    return DS_OK;
}

HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* sound, LPUNKNOWN outer) {
    if (sound == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // A separate variable is needed because a pointer to the older interface pointer cannot
    // receive the newer type. After a failure it is still null, and that is what the caller gets.
    IDirectSound8* created = nullptr;
    const HRESULT result = dsound::createDevice(device, &created, outer);
    *sound = created;
    return result;
}

HRESULT WINAPI DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* sound, LPUNKNOWN outer) {
    return dsound::createDevice(device, sound, outer);
}

void registerDsoundModule() {
    // The differing signatures are stored as one generic pointer type, so whoever fetches an entry
    // must cast it back to the function's real type before calling. Being static, the table stays
    // valid after this function returns.
    static const BuiltinExport exports[] = {
        {"DirectSoundCreate",
         reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundCreate))},
        {"DirectSoundCreate8",
         reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundCreate8))},
        {"DirectSoundEnumerateA",
         reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundEnumerateA))},
    };
    registerBuiltinModule("dsound.dll", exports, sizeof exports / sizeof exports[0]);
}
