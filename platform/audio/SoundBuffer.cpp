// DirectSound buffers: cursors, locks, volume, pan, frequency, status and loss, and how each
// playing buffer is mixed into the output.
#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dsound {

namespace {

// Implements DirectSound buffers in software, with the 3D buffer and listener objects that
// QueryInterface hands out. A caller fills a secondary buffer through Lock and Unlock, Play puts
// it on the mixer's playing list, and mixInto resamples it and adds it to the output with volume,
// pan and 3D gains. The primary buffer carries no samples; it stands for the output format and the
// listener. Buffer and listener state is guarded by the mixer's lock, which is not recursive, so
// methods that take it must not be called with it held, while stopLocked, markLost and mixInto
// need it held already.
bool sameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// How far ahead of the play cursor the write cursor runs: about 15 ms of data.
DWORD writeAheadBytes(const WAVEFORMATEX& format) {
    // At 22050 Hz in 16-bit stereo this is 22050 * 15 / 1000 = 330 frames of 4 bytes, or 1320
    // bytes. The minimum of one frame keeps the write cursor ahead at very low rates.
    const DWORD frames = std::max<DWORD>(1, format.nSamplesPerSec * 15 / 1000);
    return frames * format.nBlockAlign;
}

} // namespace

// Makes the primary buffer: it gets no sample memory and does not join the mixer's buffer list, so
// code that walks that list meets secondary buffers alone.
SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags)
    : m_mixer(std::move(mixer)), m_flags(flags) {
    m_3d.applied = default3DBuffer();
    m_3d.pending = m_3d.applied;
}

// Makes a secondary buffer filled with silence, which is 0x80 for unsigned 8-bit samples and 0 for
// 16-bit ones. There are two copies of the samples: m_data is what gets mixed, m_lockable is what
// callers write into. m_lockable is built from m_data, so the class has to declare m_data first.
SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags, const WAVEFORMATEX& format,
                         DWORD bytes, const GUID& algorithm)
    : m_mixer(std::move(mixer)), m_flags(flags), m_format(format),
      m_data(std::make_shared<std::vector<uint8_t>>(bytes, format.wBitsPerSample == 8 ? 0x80 : 0)),
      m_lockable(std::make_shared<std::vector<uint8_t>>(*m_data)), m_algorithm(algorithm) {
    m_format.cbSize = 0;
    m_3d.applied = default3DBuffer();
    m_3d.pending = m_3d.applied;
    // Joins the list last, once the fields are set, because other code can reach the buffer
    // through the mixer from then on.
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_mixer->buffers.push_back(this);
}

// A duplicate shares both sample blocks with the original, so data unlocked through one is heard
// in the other. Volume, pan, frequency and 3D settings are copied and can then differ. Cursor,
// playing, lost and hardware voice state are not copied, so a duplicate must obtain a voice of its
// own.
SoundBuffer::SoundBuffer(const SoundBuffer& original)
    : IDirectSoundBuffer(), m_mixer(original.m_mixer), m_flags(original.m_flags),
      m_format(original.m_format), m_data(original.m_data), m_lockable(original.m_lockable),
      m_algorithm(original.m_algorithm), m_volume(original.m_volume), m_pan(original.m_pan),
      m_frequency(original.m_frequency), m_3d(original.m_3d) {
    // Called under the mixer's lock by DuplicateSoundBuffer.
    m_mixer->buffers.push_back(this);
}

SoundBuffer::~SoundBuffer() {
    if (!isPrimary()) {
        // The buffer leaves both mixer lists under the lock, before its memory goes, so a holder
        // of the lock cannot find a dead pointer there. The final Release must therefore be made
        // without holding the lock.
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        stopLocked();
        // stopLocked gives back the voice of a playing deferred buffer; this covers a voice held
        // since creation. With no voice held it returns at once, so running both never counts one
        // voice twice.
        releaseHardwareVoice();
        auto& all = m_mixer->buffers;
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

// The 3D buffer interface exists on secondary buffers and the listener on the primary, both just
// when the buffer was made with DSBCAPS_CTRL3D. Each query creates a new small object, but the
// settings live in the buffer or the mixer, so separately obtained objects see the same values.
HRESULT SoundBuffer::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *object = nullptr;
    if (sameGuid(riid, IID_IUnknown) || sameGuid(riid, IID_IDirectSoundBuffer)) {
        AddRef();
        *object = static_cast<IDirectSoundBuffer*>(this);
        return S_OK;
    }
    HRESULT failure;
    if (sameGuid(riid, IID_IDirectSound3DBuffer) && !isPrimary() && (m_flags & DSBCAPS_CTRL3D)) {
        if (injectedFailure(audio_testing::DsCall::QueryInterface3D, &failure)) {
            return failure;
        }
        *object = static_cast<IDirectSound3DBuffer*>(new Sound3DBuffer(this));
        return S_OK;
    }
    if (sameGuid(riid, IID_IDirectSound3DListener) && isPrimary() && (m_flags & DSBCAPS_CTRL3D)) {
        if (injectedFailure(audio_testing::DsCall::QueryInterface3D, &failure)) {
            return failure;
        }
        *object = static_cast<IDirectSound3DListener*>(new SoundListener(this));
        return S_OK;
    }
    return DSERR_NOINTERFACE;
}

ULONG SoundBuffer::AddRef() {
    return ++m_references;
}

ULONG SoundBuffer::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT SoundBuffer::GetCaps(LPDSBCAPS caps) {
    if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS)) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    // The location flags given at creation are requests. They are removed and replaced by the one
    // place the buffer occupies now, so a deferred buffer can report hardware while playing and
    // software once stopped.
    DWORD flags = m_flags & ~(DSBCAPS_LOCDEFER | DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE);
    if (!isPrimary()) {
        flags |= m_inHardware ? DSBCAPS_LOCHARDWARE : DSBCAPS_LOCSOFTWARE;
    }
    caps->dwFlags = flags;
    caps->dwBufferBytes = m_data ? static_cast<DWORD>(m_data->size()) : 0;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    if (isPrimary()) {
        if (playCursor)
            *playCursor = 0;
        if (writeCursor)
            *writeCursor = 0;
        return DS_OK;
    }
    // Both cursors are byte offsets derived from the frame position. In an 8000-byte buffer of
    // 22050 Hz 16-bit stereo, frame 1750 puts the play cursor at 7000, and while playing the write
    // cursor is (7000 + 1320) % 8000 = 320. When stopped the two are equal.
    const DWORD size = static_cast<DWORD>(m_data->size());
    const DWORD play = static_cast<DWORD>(m_frame * m_format.nBlockAlign) % size;
    if (playCursor)
        *playCursor = play;
    if (writeCursor)
        *writeCursor = m_playing ? (play + writeAheadBytes(m_format)) % size : play;
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) {
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    // The primary's format is kept in the mixer, where SetFormat stores it.
    const WAVEFORMATEX& own = isPrimary() ? m_mixer->primaryFormat : m_format;
    // A null format with a size pointer asks how much room is needed. With a format pointer, a
    // smaller allocation gets a truncated copy and sizeWritten tells how much was filled.
    if (format == nullptr) {
        if (sizeWritten == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    const DWORD size = std::min<DWORD>(sizeAllocated, sizeof(WAVEFORMATEX));
    std::memcpy(format, &own, size);
    if (sizeWritten)
        *sizeWritten = size;
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LPLONG volume) {
    if (volume == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    *volume = m_volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LPLONG pan) {
    if (pan == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (!(m_flags & DSBCAPS_CTRLPAN)) {
        return DSERR_CONTROLUNAVAIL;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    *pan = m_pan;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(LPDWORD frequency) {
    if (frequency == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // The primary refuses frequency control whatever its flags say. For a secondary buffer a
    // stored frequency of 0 means the format's own rate, and that real rate is what the caller
    // receives.
    if (isPrimary() || !(m_flags & DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    *frequency = m_frequency ? m_frequency : m_format.nSamplesPerSec;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status) {
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    // Looping and location are reported only while the buffer plays; loss is reported
    // independently, since markLost stops the buffer as well.
    DWORD value = 0;
    if (m_playing) {
        value |= DSBSTATUS_PLAYING;
        if (m_looping)
            value |= DSBSTATUS_LOOPING;
        if (!isPrimary())
            value |= m_inHardware ? DSBSTATUS_LOCHARDWARE : DSBSTATUS_LOCSOFTWARE;
    }
    if (m_lost)
        value |= DSBSTATUS_BUFFERLOST;
    *status = value;
    return DS_OK;
}

HRESULT SoundBuffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) {
    return DSERR_ALREADYINITIALIZED;
}

// Hands out pointers into m_lockable, not the samples being mixed, so a half-written block is not
// heard before Unlock copies it over. A range that runs past the end comes back in two parts: with
// 1000 bytes, offset 900 and length 300, the first part is 100 bytes at 900 and the second 200
// bytes at 0.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1,
                          LPVOID* audioPtr2, LPDWORD audioBytes2, DWORD flags) {
    if (audioPtr1 == nullptr || audioBytes1 == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *audioPtr1 = nullptr;
    *audioBytes1 = 0;
    if (audioPtr2)
        *audioPtr2 = nullptr;
    if (audioBytes2)
        *audioBytes2 = 0;
    // The outputs are cleared before this and the later checks, so a failed call leaves no stale
    // pointer or length behind.
    if (isPrimary()) {
        return DSERR_PRIOLEVELNEEDED;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    if (m_lost) {
        return DSERR_BUFFERLOST;
    }
    const DWORD size = static_cast<DWORD>(m_data->size());
    // The caller's offset is ignored here and replaced by the same write cursor that
    // GetCurrentPosition reports.
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        const DWORD play = static_cast<DWORD>(m_frame * m_format.nBlockAlign) % size;
        offset = m_playing ? (play + writeAheadBytes(m_format)) % size : play;
    }
    // Replaces the length but not the offset, so an entire-buffer lock from the middle still wraps
    // into two parts.
    if (flags & DSBLOCK_ENTIREBUFFER) {
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) {
        return DSERR_INVALIDPARAM;
    }
    uint8_t* data = m_lockable->data();
    const DWORD first = std::min(bytes, size - offset);
    // Refreshes the caller's copy from the live samples, so that bytes the caller leaves alone are
    // written back unchanged by Unlock.
    std::memcpy(data + offset, m_data->data() + offset, first);
    *audioPtr1 = data + offset;
    *audioBytes1 = first;
    // A caller that passes no second pointer pair gets the part up to the buffer's end, and
    // audioBytes1 tells how long it is.
    if (first < bytes && audioPtr2 && audioBytes2) {
        std::memcpy(data, m_data->data(), bytes - first);
        *audioPtr2 = data;
        *audioBytes2 = bytes - first;
    }
    return DS_OK;
}

// Copies the parts the caller names from m_lockable to the same offsets in m_data. The byte counts
// are those actually written and may be smaller than the locked ones; bytes beyond them are not
// published.
HRESULT SoundBuffer::Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                            DWORD audioBytes2) {
    if (isPrimary()) {
        return DSERR_PRIOLEVELNEEDED;
    }
    // Taking the lock publishes what the caller wrote to the output's thread.
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    const uint8_t* begin = m_lockable->data();
    const uint8_t* end = begin + m_lockable->size();
    // Accepts a null pointer only with zero bytes. Comparing the length with the space left, end -
    // p, avoids forming a pointer beyond the block.
    auto inside = [&](LPVOID pointer, DWORD bytes) {
        if (pointer == nullptr) {
            return bytes == 0;
        }
        const auto* p = static_cast<const uint8_t*>(pointer);
        return p >= begin && p <= end && bytes <= static_cast<DWORD>(end - p);
    };
    // Both parts are checked before either is copied, so a bad second part leaves the samples
    // untouched.
    if (audioPtr1 == nullptr || !inside(audioPtr1, audioBytes1) ||
        !inside(audioPtr2, audioBytes2)) {
        return DSERR_INVALIDPARAM;
    }
    for (const auto& [pointer, bytes] :
         {std::make_pair(audioPtr1, audioBytes1), std::make_pair(audioPtr2, audioBytes2)}) {
        if (pointer != nullptr && bytes > 0) {
            const size_t offset = static_cast<const uint8_t*>(pointer) - begin;
            std::memcpy(m_data->data() + offset, pointer, bytes);
        }
    }
    return DS_OK;
}

// Starts a secondary buffer, or updates its looping flag if it already plays; the cursor is not
// moved, so a stopped buffer resumes where it was. On the primary it just makes sure the output
// runs. A priority is accepted only for buffers whose voice is chosen at play time.
HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    if (reserved != 0 || (priority != 0 && !(m_flags & DSBCAPS_LOCDEFER))) {
        return DSERR_INVALIDPARAM;
    }
    if ((flags & DSBPLAY_LOCHARDWARE) && (flags & DSBPLAY_LOCSOFTWARE)) {
        return DSERR_INVALIDPARAM;
    }
    HRESULT failure;
    if (injectedFailure(audio_testing::DsCall::Play, &failure)) {
        return failure;
    }
    if (!isPrimary()) {
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        if (m_lost) {
            return DSERR_BUFFERLOST;
        }
        // A deferred buffer takes its place when it starts; the others were placed at creation
        // and ignore the location flags.
        if ((m_flags & DSBCAPS_LOCDEFER) && !m_playing) {
            // The order of the tests decides the fallback. A software request never asks for a
            // voice; with no location flag a failed attempt falls back to software; only an
            // explicit hardware request turns the failure into an error. That return comes before
            // looping or playing state changes.
            if (!(flags & DSBPLAY_LOCSOFTWARE) && !takeHardwareVoice() &&
                (flags & DSBPLAY_LOCHARDWARE)) {
                return DSERR_CONTROLUNAVAIL;
            }
        }
        m_looping = (flags & DSBPLAY_LOOPING) != 0;
        // Adding the buffer once matters, since a second entry in the playing list would mix it
        // twice per pass and advance its cursor twice.
        if (!m_playing) {
            m_playing = true;
            m_mixer->playing.push_back(this);
        }
    }
    // Runs after the guarded block has ended, with the mixer's lock free again.
    m_mixer->ensureOutput();
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD newPosition) {
    if (isPrimary()) {
        return DSERR_INVALIDCALL;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    if (newPosition >= m_data->size()) {
        return DSERR_INVALIDPARAM;
    }
    // Rounds down to a whole frame: with 4-byte frames, byte 10 becomes frame 2, which reads back
    // as byte 8. The fraction is cleared so playback starts exactly on that frame.
    m_frame = newPosition / m_format.nBlockAlign;
    m_fraction = 0;
    return DS_OK;
}

// Sets the format of the output, so it applies to the primary alone and needs at least priority
// cooperative level. The format must be 8-bit or 16-bit PCM, mono or stereo, with a matching block
// size, such as 2 * 16 / 8 = 4 bytes for 16-bit stereo.
HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX format) {
    if (!isPrimary()) {
        return DSERR_INVALIDCALL;
    }
    HRESULT failure;
    if (injectedFailure(audio_testing::DsCall::SetFormat, &failure)) {
        return failure;
    }
    if (format == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 || format->nChannels > 2 ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
        format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8 ||
        format->nSamplesPerSec < DSBFREQUENCY_MIN || format->nSamplesPerSec > DSBFREQUENCY_MAX) {
        return DSERR_BADFORMAT;
    }
    bool changedRate;
    {
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        if (m_mixer->cooperativeLevel < DSSCL_PRIORITY) {
            return DSERR_PRIOLEVELNEEDED;
        }
        // Compared before the old format is overwritten. A change in channels or sample width
        // alone does not reopen the output.
        changedRate = m_mixer->primaryFormat.nSamplesPerSec != format->nSamplesPerSec;
        m_mixer->primaryFormat = *format;
        // Recomputed from the checked fields, so the caller's own byte rate is not relied on.
        m_mixer->primaryFormat.nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
        m_mixer->primaryFormat.cbSize = 0;
    }
    if (changedRate) {
        m_mixer->reopenOutput();
    }
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    // Volume is in hundredths of a decibel and can only attenuate: 0 is full level. mixInto reads
    // it at the start of each pass, so a change is heard from the next one.
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_volume = volume;
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
    if (!(m_flags & DSBCAPS_CTRLPAN)) {
        return DSERR_CONTROLUNAVAIL;
    }
    // Negative values favour the left and positive ones the right; mixInto lowers the opposite
    // side and leaves the favoured one at full level.
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_pan = pan;
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
    if (isPrimary() || !(m_flags & DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    // DSBFREQUENCY_ORIGINAL is zero and lies outside the range, so it is let through separately.
    // Stored as zero, it makes mixInto and GetFrequency fall back to the format's rate.
    if (frequency != DSBFREQUENCY_ORIGINAL &&
        (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_frequency = frequency;
    return DS_OK;
}

// Leaves the cursor where it is, so a later Play continues from there. The idle check follows once
// the lock is free and the buffer is off the playing list.
HRESULT SoundBuffer::Stop() {
    if (isPrimary()) {
        return DS_OK;
    }
    {
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        stopLocked();
    }
    m_mixer->pauseOutputIfIdle();
    return DS_OK;
}

// Clears the lost mark and nothing else. The samples were kept, but markLost stopped the buffer,
// so the caller must call Play again to hear it.
HRESULT SoundBuffer::Restore() {
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_lost = false;
    return DS_OK;
}

// The caller holds the mixer's lock. mixInto calls this when a buffer ends, so a loop over
// mixer->playing that mixes must allow for the list shrinking under it. A deferred buffer gives
// its voice back here; one placed at creation keeps it across stops.
void SoundBuffer::stopLocked() {
    if (m_playing) {
        m_playing = false;
        auto& list = m_mixer->playing;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (m_flags & DSBCAPS_LOCDEFER) {
            releaseHardwareVoice();
        }
    }
}

// The caller holds the mixer's lock. Stopping first keeps a lost buffer off the playing list; Lock
// and Play then fail until Restore.
void SoundBuffer::markLost() {
    if (!isPrimary()) {
        stopLocked();
        m_lost = true;
    }
}

// Reserves a hardware voice by counting down the free counts in the mixer's caps; call it with the
// mixer's lock held. Both the overall count and the count for the buffer's kind must be above
// zero: with 8 voices free overall but 0 static ones, a static buffer is refused while a streaming
// one may still succeed. Nothing is changed on refusal, and a buffer that already holds a voice
// succeeds without counting again.
bool SoundBuffer::takeHardwareVoice() {
    if (m_voiceHeld) {
        return true;
    }
    DSCAPS& caps = m_mixer->caps;
    const bool isStatic = (m_flags & DSBCAPS_STATIC) != 0;
    if (m_flags & DSBCAPS_CTRL3D) {
        DWORD& kind = isStatic ? caps.dwFreeHw3DStaticBuffers : caps.dwFreeHw3DStreamingBuffers;
        if (caps.dwFreeHw3DAllBuffers == 0 || kind == 0) {
            return false;
        }
        --caps.dwFreeHw3DAllBuffers;
        --kind;
    } else {
        DWORD& kind =
            isStatic ? caps.dwFreeHwMixingStaticBuffers : caps.dwFreeHwMixingStreamingBuffers;
        if (caps.dwFreeHwMixingAllBuffers == 0 || kind == 0) {
            return false;
        }
        --caps.dwFreeHwMixingAllBuffers;
        --kind;
    }
    m_voiceHeld = true;
    m_inHardware = true;
    return true;
}

// Mirrors takeHardwareVoice and picks the counters by the same two flags, so each voice returns to
// the pools it came from. A change to the choice in one method must be made in the other.
void SoundBuffer::releaseHardwareVoice() {
    if (!m_voiceHeld) {
        return;
    }
    DSCAPS& caps = m_mixer->caps;
    const bool isStatic = (m_flags & DSBCAPS_STATIC) != 0;
    if (m_flags & DSBCAPS_CTRL3D) {
        ++caps.dwFreeHw3DAllBuffers;
        ++(isStatic ? caps.dwFreeHw3DStaticBuffers : caps.dwFreeHw3DStreamingBuffers);
    } else {
        ++caps.dwFreeHwMixingAllBuffers;
        ++(isStatic ? caps.dwFreeHwMixingStaticBuffers : caps.dwFreeHwMixingStreamingBuffers);
    }
    m_voiceHeld = false;
    m_inHardware = false;
}

// Returns one sample on the 16-bit scale. The frame must lie inside the buffer, as no check is
// made here. A mono buffer gives its single channel for both sides.
float SoundBuffer::frameValue(uint64_t frame, int channel) const {
    const uint8_t* data = m_data->data() + frame * m_format.nBlockAlign;
    const int source = m_format.nChannels == 2 ? channel : 0;
    if (m_format.wBitsPerSample == 16) {
        int16_t value;
        // Copied bytewise, since the byte array promises no alignment for a 16-bit read.
        std::memcpy(&value, data + 2 * source, 2);
        return static_cast<float>(value);
    }
    // Unsigned 8-bit samples are centred on 128: 128 becomes 0, 255 becomes 127 * 256 = 32512 and
    // 0 becomes -32768.
    return static_cast<float>((static_cast<int>(data[source]) - 128) * 256);
}

// Adds this buffer to an interleaved stereo accumulator of 2 * count floats, without clearing it,
// so several buffers can be summed. It also advances the cursor, so each stretch of output must be
// mixed just once. The caller holds the mixer's lock.
void SoundBuffer::mixInto(float* accumulator, size_t count, int outputRate) {
    if (m_lost || !m_playing || outputRate <= 0) {
        return;
    }
    const uint64_t frames = m_data->size() / m_format.nBlockAlign;
    // Without a whole frame the reads below would pass the end and the looping remainder would
    // divide by zero.
    if (frames == 0) {
        return;
    }
    float left = gainOfAttenuation(m_volume);
    float right = left;
    // gainOfAttenuation is given values of zero or below, hence the negated pan on this branch. A
    // pan of 600 lowers the left side by 600 hundredths of a decibel and leaves the right as it
    // is.
    if (m_pan > 0) {
        left *= gainOfAttenuation(-m_pan);
    } else if (m_pan < 0) {
        right *= gainOfAttenuation(m_pan);
    }
    // The 3D gains multiply the volume and pan gains. They are computed once per call, so a moved
    // source or listener takes effect at the next call.
    if ((m_flags & DSBCAPS_CTRL3D) && m_3d.applied.dwMode != DS3DMODE_DISABLE) {
        float left3D, right3D;
        gains3D(m_3d.applied, m_mixer->listener, m_flags, &left3D, &right3D);
        left *= left3D;
        right *= right3D;
    }
    const uint64_t rate = m_frequency ? m_frequency : m_format.nSamplesPerSec;
    // Step per output frame in 32.32 fixed point.
    const uint64_t step = (rate << 32) / static_cast<uint64_t>(outputRate);
    for (size_t i = 0; i < count; ++i) {
        float l = frameValue(m_frame, 0);
        float r = frameValue(m_frame, 1);
        // Between two source frames the value is interpolated linearly; exactly on a frame the
        // sample is used as it is.
        if (m_fraction != 0) {
            uint64_t next = m_frame + 1;
            // After the last frame a looping buffer blends into its first frame, which avoids a
            // jump at the seam. A one-shot buffer repeats its last frame instead of reading past
            // the end.
            if (next >= frames) {
                next = m_looping ? 0 : m_frame;
            }
            const float t = static_cast<float>(m_fraction) * (1.0f / 4294967296.0f);
            l += (frameValue(next, 0) - l) * t;
            r += (frameValue(next, 1) - r) * t;
        }
        accumulator[2 * i] += l * left;
        accumulator[2 * i + 1] += r * right;
        // The fraction is added in 64 bits so that its carry survives above bit 31. With a
        // fraction and step of 0x80000000 each, the sum is 0x100000000: the fraction becomes 0 and
        // the frame moves on by one.
        const uint64_t position = (static_cast<uint64_t>(m_fraction) + (step & 0xFFFFFFFFu));
        m_fraction = static_cast<uint32_t>(position);
        m_frame += (step >> 32) + (position >> 32);
        if (m_frame >= frames) {
            if (m_looping) {
                // A remainder and not a single subtraction, because a large step can pass a short
                // loop more than once: in 3 frames, moving from 2 by 8 gives 10 % 3 = 1.
                m_frame %= frames;
            } else {
                // A one-shot buffer that reaches its end rewinds, so the next Play starts from the
                // beginning, unlike after Stop. The rest of the accumulator is left as it was,
                // which is silence from this buffer.
                m_frame = 0;
                m_fraction = 0;
                stopLocked();
                return;
            }
        }
    }
}

// ---- 3D ----------------------------------------------------------------------------------------

DS3DBUFFER default3DBuffer() {
    DS3DBUFFER parameters;
    // Zeroing places the source at the origin with no velocity; the fields set below are those
    // whose default is not zero.
    std::memset(&parameters, 0, sizeof parameters);
    parameters.dwSize = sizeof(DS3DBUFFER);
    // The default cone is a full 360 degrees, so gains3D skips the cone until narrower angles are
    // set.
    parameters.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    parameters.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    parameters.vConeOrientation = {0.0f, 0.0f, 1.0f};
    parameters.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    parameters.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    parameters.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    parameters.dwMode = DS3DMODE_NORMAL;
    return parameters;
}

DS3DLISTENER defaultListener() {
    DS3DLISTENER parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.dwSize = sizeof(DS3DLISTENER);
    // Facing along +z with +y up makes +x the listener's right, as the cross product in gains3D
    // confirms: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    parameters.vOrientFront = {0.0f, 0.0f, 1.0f};
    parameters.vOrientTop = {0.0f, 1.0f, 0.0f};
    parameters.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    parameters.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    parameters.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    return parameters;
}

namespace {

float dot(const D3DVECTOR& a, const D3DVECTOR& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands matters: swapping them reverses the result, which would exchange left
// and right in gains3D.
D3DVECTOR cross(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const D3DVECTOR& v) {
    return std::sqrt(dot(v, v));
}

} // namespace

// Distance attenuation by the rolloff law (full level inside the minimum distance, no further
// fall beyond the maximum), the sound cone, and a balance from the source's side of the listener
// (a centred source keeps both sides at full level, as the 2D pan does).
void gains3D(const DS3DBUFFER& source, const DS3DLISTENER& listener, DWORD bufferFlags, float* left,
             float* right) {
    D3DVECTOR relative = source.vPosition;
    // A head-relative position is already measured from the listener, so nothing is subtracted.
    if (source.dwMode != DS3DMODE_HEADRELATIVE) {
        relative = {relative.x - listener.vPosition.x, relative.y - listener.vPosition.y,
                    relative.z - listener.vPosition.z};
    }
    float distance = length(relative);
    float gain = 1.0f;
    if (distance > source.flMaxDistance && (bufferFlags & DSBCAPS_MUTE3DATMAXDISTANCE)) {
        gain = 0.0f;
    }
    // Clamping to the maximum distance stops the fall there. With a minimum distance of 1, a
    // rolloff factor of 1 and a distance of 4, the gain is 1 / (1 + 1 * 3) = 0.25; a rolloff
    // factor of 0 leaves it at 1.
    const float limited = std::min(distance, source.flMaxDistance);
    if (limited > source.flMinDistance && source.flMinDistance > 0.0f) {
        gain *=
            source.flMinDistance /
            (source.flMinDistance + listener.flRolloffFactor * (limited - source.flMinDistance));
    }
    // The cone: full level inside the inner angle, the outside volume beyond the outer one.
    if (distance > 0.0f && source.dwOutsideConeAngle < 360) {
        const float orientation = length(source.vConeOrientation);
        if (orientation > 0.0f) {
            const D3DVECTOR toListener = {-relative.x, -relative.y, -relative.z};
            const float cosine =
                dot(source.vConeOrientation, toListener) / (orientation * distance);
            // Multiplying by 360 and not 180 doubles the angle off the axis, because cone angles
            // are full widths: a listener 45 degrees off the axis compares as 90. The clamp keeps
            // rounding from pushing the cosine outside the range acos accepts.
            const float angle =
                std::acos(std::max(-1.0f, std::min(1.0f, cosine))) * 360.0f / 3.14159265f;
            const float inside = static_cast<float>(source.dwInsideConeAngle);
            const float outside = static_cast<float>(source.dwOutsideConeAngle);
            LONG attenuation = 0;
            if (angle >= outside) {
                attenuation = source.lConeOutsideVolume;
            } else if (angle > inside && outside > inside) {
                attenuation = static_cast<LONG>(source.lConeOutsideVolume * (angle - inside) /
                                                (outside - inside));
            }
            gain *= gainOfAttenuation(attenuation);
        }
    }
    // Runs from -1 at the far left to 1 at the far right, and only the side away from the source
    // is lowered. At 45 degrees to the right it is about 0.71, so the left keeps about 0.29 of the
    // gain and the right all of it.
    float balance = 0.0f;
    if (distance > 0.0f) {
        D3DVECTOR side = relative;
        if (source.dwMode != DS3DMODE_HEADRELATIVE) {
            // The listener's right-hand direction, scaled to unit length so that the listener's
            // vectors need not be normalised. If front and top are parallel or zero there is no
            // such direction, and +x is used instead.
            const D3DVECTOR rightward = cross(listener.vOrientTop, listener.vOrientFront);
            const float rightLength = length(rightward);
            side = rightLength > 0.0f
                       ? D3DVECTOR{rightward.x / rightLength, rightward.y / rightLength,
                                   rightward.z / rightLength}
                       : D3DVECTOR{1.0f, 0.0f, 0.0f};
            balance = dot(relative, side) / distance;
        } else {
            balance = relative.x / distance;
        }
    }
    *left = gain * (balance > 0.0f ? 1.0f - balance : 1.0f);
    *right = gain * (balance < 0.0f ? 1.0f + balance : 1.0f);
}

// ---- 3D buffer interface ------------------------------------------------------------------------

Sound3DBuffer::Sound3DBuffer(SoundBuffer* buffer) : m_buffer(buffer) {
    m_buffer->AddRef();
}
Sound3DBuffer::~Sound3DBuffer() {
    m_buffer->Release();
}

HRESULT Sound3DBuffer::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (sameGuid(riid, IID_IDirectSound3DBuffer) || sameGuid(riid, IID_IUnknown)) {
        AddRef();
        *object = static_cast<IDirectSound3DBuffer*>(this);
        return S_OK;
    }
    // Other interfaces are answered by the buffer, so a caller can get back to IDirectSoundBuffer
    // from here.
    return m_buffer->QueryInterface(riid, object);
}
ULONG Sound3DBuffer::AddRef() {
    return ++m_references;
}
ULONG Sound3DBuffer::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Returns a copy made under the lock, so its fields belong together. It reads the applied
// settings: a deferred change does not show in the getters until it is applied.
DS3DBUFFER Sound3DBuffer::current() {
    std::lock_guard<std::mutex> guard(m_buffer->mixer()->lock);
    return m_buffer->threeD().applied;
}

// The common path of the setters: runs edit on a copy of the settings and stores the copy only if
// edit succeeds, so a refused value changes nothing. edit runs under the mixer's lock and must not
// call current or another method that takes it.
template <class Change> HRESULT Sound3DBuffer::change(DWORD apply, Change&& edit) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> guard(m_buffer->mixer()->lock);
    Buffer3D& state = m_buffer->threeD();
    // Starting from the pending settings lets several deferred changes add up instead of replacing
    // each other.
    DS3DBUFFER next = state.hasPending ? state.pending : state.applied;
    const HRESULT result = edit(next);
    if (FAILED(result)) {
        return result;
    }
    if (apply == DS3D_DEFERRED) {
        state.pending = next;
        state.hasPending = true;
    } else {
        // An immediate change also brings in earlier deferred ones, as the copy began from them.
        // After a deferred move to (5, 0, 0), an immediate change of minimum distance applies both
        // and leaves nothing pending.
        state.applied = next;
        state.pending = next;
        state.hasPending = false;
    }
    return DS_OK;
}

HRESULT Sound3DBuffer::GetAllParameters(LPDS3DBUFFER parameters) {
    // The caller must set dwSize beforehand; a different size is refused, since the whole
    // structure is written.
    if (parameters == nullptr || parameters->dwSize != sizeof(DS3DBUFFER)) {
        return DSERR_INVALIDPARAM;
    }
    *parameters = current();
    return DS_OK;
}
HRESULT Sound3DBuffer::GetConeAngles(LPDWORD inside, LPDWORD outside) {
    if (inside == nullptr || outside == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // One snapshot serves both angles, so they cannot come from two different settings.
    const DS3DBUFFER p = current();
    *inside = p.dwInsideConeAngle;
    *outside = p.dwOutsideConeAngle;
    return DS_OK;
}
HRESULT Sound3DBuffer::GetConeOrientation(LPD3DVECTOR orientation) {
    if (orientation == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *orientation = current().vConeOrientation;
    return DS_OK;
}
HRESULT Sound3DBuffer::GetConeOutsideVolume(LPLONG volume) {
    if (volume == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *volume = current().lConeOutsideVolume;
    return DS_OK;
}
HRESULT Sound3DBuffer::GetMaxDistance(D3DVALUE* distance) {
    if (distance == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *distance = current().flMaxDistance;
    return DS_OK;
}
HRESULT Sound3DBuffer::GetMinDistance(D3DVALUE* distance) {
    if (distance == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *distance = current().flMinDistance;
    return DS_OK;
}
HRESULT Sound3DBuffer::GetMode(LPDWORD mode) {
    if (mode == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *mode = current().dwMode;
    return DS_OK;
}
HRESULT Sound3DBuffer::GetPosition(LPD3DVECTOR position) {
    if (position == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *position = current().vPosition;
    return DS_OK;
}
HRESULT Sound3DBuffer::GetVelocity(LPD3DVECTOR velocity) {
    if (velocity == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *velocity = current().vVelocity;
    return DS_OK;
}

namespace {

// Checks the rules that hold across the whole structure, including an inner angle no wider than
// the outer. The distances are tested as !(x > 0) so that NaN is refused along with zero and
// negative values.
HRESULT checkBufferParameters(const DS3DBUFFER& p) {
    if (p.dwInsideConeAngle > DS3D_MAXCONEANGLE || p.dwOutsideConeAngle > DS3D_MAXCONEANGLE ||
        p.dwInsideConeAngle > p.dwOutsideConeAngle || p.lConeOutsideVolume < DSBVOLUME_MIN ||
        p.lConeOutsideVolume > DSBVOLUME_MAX || !(p.flMinDistance > 0.0f) ||
        !(p.flMaxDistance > 0.0f) || p.dwMode > DS3DMODE_DISABLE) {
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

} // namespace

HRESULT Sound3DBuffer::SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) {
    if (parameters == nullptr || parameters->dwSize != sizeof(DS3DBUFFER)) {
        return DSERR_INVALIDPARAM;
    }
    // The apply flag is checked first, inside change, and then the values. Once accepted, the
    // caller's structure replaces all the settings, including earlier deferred ones.
    return change(apply, [&](DS3DBUFFER& p) {
        if (FAILED(checkBufferParameters(*parameters))) {
            return DSERR_INVALIDPARAM;
        }
        p = *parameters;
        return DS_OK;
    });
}
HRESULT Sound3DBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
    return change(apply, [&](DS3DBUFFER& p) {
        // The two angles are valid only as a pair, so both are set on a trial copy before the
        // check. Setting them one at a time could fail on a passing state where the inner angle
        // exceeds the outer.
        DS3DBUFFER next = p;
        next.dwInsideConeAngle = inside;
        next.dwOutsideConeAngle = outside;
        if (FAILED(checkBufferParameters(next))) {
            return DSERR_INVALIDPARAM;
        }
        p = next;
        return DS_OK;
    });
}
// Any length is accepted, as gains3D divides by it. A zero vector switches the cone off there.
HRESULT Sound3DBuffer::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    return change(apply, [&](DS3DBUFFER& p) {
        p.vConeOrientation = {x, y, z};
        return DS_OK;
    });
}
HRESULT Sound3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
    return change(apply, [&](DS3DBUFFER& p) {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
            return DSERR_INVALIDPARAM;
        }
        p.lConeOutsideVolume = volume;
        return DS_OK;
    });
}
HRESULT Sound3DBuffer::SetMaxDistance(D3DVALUE distance, DWORD apply) {
    return change(apply, [&](DS3DBUFFER& p) {
        // Written this way round so that NaN is refused as well as zero and negative distances.
        if (!(distance > 0.0f)) {
            return DSERR_INVALIDPARAM;
        }
        p.flMaxDistance = distance;
        return DS_OK;
    });
}
HRESULT Sound3DBuffer::SetMinDistance(D3DVALUE distance, DWORD apply) {
    return change(apply, [&](DS3DBUFFER& p) {
        if (!(distance > 0.0f)) {
            return DSERR_INVALIDPARAM;
        }
        // Inside this distance the source stays at full level. gains3D also divides by sums built
        // on it, which is one reason zero is refused.
        p.flMinDistance = distance;
        return DS_OK;
    });
}
HRESULT Sound3DBuffer::SetMode(DWORD mode, DWORD apply) {
    return change(apply, [&](DS3DBUFFER& p) {
        // The modes are numbered from 0 for normal to 2 for disabled, so one upper bound covers
        // them. Disabled makes mixInto skip the 3D gains.
        if (mode > DS3DMODE_DISABLE) {
            return DSERR_INVALIDPARAM;
        }
        p.dwMode = mode;
        return DS_OK;
    });
}
HRESULT Sound3DBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    return change(apply, [&](DS3DBUFFER& p) {
        // Measured in world space, or from the listener in head-relative mode; a later change of
        // mode reinterprets the same numbers.
        p.vPosition = {x, y, z};
        return DS_OK;
    });
}
HRESULT Sound3DBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    return change(apply, [&](DS3DBUFFER& p) {
        p.vVelocity = {x, y, z};
        return DS_OK;
    });
}

// ---- Listener interface -------------------------------------------------------------------------

SoundListener::SoundListener(SoundBuffer* primary) : m_primary(primary) {
    m_primary->AddRef();
}
SoundListener::~SoundListener() {
    m_primary->Release();
}

HRESULT SoundListener::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (sameGuid(riid, IID_IDirectSound3DListener) || sameGuid(riid, IID_IUnknown)) {
        AddRef();
        *object = static_cast<IDirectSound3DListener*>(this);
        return S_OK;
    }
    // Requests for other interfaces go to the primary buffer.
    return m_primary->QueryInterface(riid, object);
}
ULONG SoundListener::AddRef() {
    return ++m_references;
}
ULONG SoundListener::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Gives the settings in effect, taken as one copy under the lock; pending ones are not shown.
DS3DLISTENER SoundListener::current() {
    std::lock_guard<std::mutex> guard(m_primary->mixer()->lock);
    return m_primary->mixer()->listener;
}

// Follows the same rules as the buffers' change, but on the mixer's listener: edits are made on a
// copy, deferred ones add up, an immediate one applies those waiting too, and a failed edit leaves
// both sets as they were.
template <class Change> HRESULT SoundListener::change(DWORD apply, Change&& edit) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) {
        return DSERR_INVALIDPARAM;
    }
    SoundMixer* mixer = m_primary->mixer();
    std::lock_guard<std::mutex> guard(mixer->lock);
    DS3DLISTENER next = mixer->listenerPending ? mixer->pendingListener : mixer->listener;
    const HRESULT result = edit(next);
    if (FAILED(result)) {
        return result;
    }
    if (apply == DS3D_DEFERRED) {
        mixer->pendingListener = next;
        mixer->listenerPending = true;
    } else {
        mixer->listener = next;
        mixer->pendingListener = next;
        mixer->listenerPending = false;
    }
    return DS_OK;
}

HRESULT SoundListener::GetAllParameters(LPDS3DLISTENER parameters) {
    if (parameters == nullptr || parameters->dwSize != sizeof(DS3DLISTENER)) {
        return DSERR_INVALIDPARAM;
    }
    *parameters = current();
    return DS_OK;
}
HRESULT SoundListener::GetDistanceFactor(D3DVALUE* factor) {
    if (factor == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *factor = current().flDistanceFactor;
    return DS_OK;
}
HRESULT SoundListener::GetDopplerFactor(D3DVALUE* factor) {
    if (factor == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *factor = current().flDopplerFactor;
    return DS_OK;
}
HRESULT SoundListener::GetOrientation(LPD3DVECTOR front, LPD3DVECTOR top) {
    if (front == nullptr || top == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // Front and top are read from one snapshot, so a change from another thread cannot pair an old
    // front with a new top.
    const DS3DLISTENER p = current();
    *front = p.vOrientFront;
    *top = p.vOrientTop;
    return DS_OK;
}
HRESULT SoundListener::GetPosition(LPD3DVECTOR position) {
    if (position == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *position = current().vPosition;
    return DS_OK;
}
HRESULT SoundListener::GetRolloffFactor(D3DVALUE* factor) {
    if (factor == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *factor = current().flRolloffFactor;
    return DS_OK;
}
HRESULT SoundListener::GetVelocity(LPD3DVECTOR velocity) {
    if (velocity == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *velocity = current().vVelocity;
    return DS_OK;
}

namespace {

// The distance factor must be above zero, with NaN refused too, while rolloff and Doppler factors
// may equal either of their limits.
HRESULT checkListener(const DS3DLISTENER& p) {
    if (!(p.flDistanceFactor > 0.0f) || p.flRolloffFactor < DS3D_MINROLLOFFFACTOR ||
        p.flRolloffFactor > DS3D_MAXROLLOFFFACTOR || p.flDopplerFactor < DS3D_MINDOPPLERFACTOR ||
        p.flDopplerFactor > DS3D_MAXDOPPLERFACTOR) {
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

} // namespace

HRESULT SoundListener::SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) {
    if (parameters == nullptr || parameters->dwSize != sizeof(DS3DLISTENER)) {
        return DSERR_INVALIDPARAM;
    }
    // Replaces the whole set at once, so fields the caller does not want changed should first be
    // read with GetAllParameters.
    return change(apply, [&](DS3DLISTENER& p) {
        if (FAILED(checkListener(*parameters))) {
            return DSERR_INVALIDPARAM;
        }
        p = *parameters;
        return DS_OK;
    });
}
HRESULT SoundListener::SetDistanceFactor(D3DVALUE factor, DWORD apply) {
    return change(apply, [&](DS3DLISTENER& p) {
        // The new value is tried on a copy and judged by checkListener, which keeps the limits in
        // one place for the single setters and SetAllParameters.
        DS3DLISTENER next = p;
        next.flDistanceFactor = factor;
        if (FAILED(checkListener(next))) {
            return DSERR_INVALIDPARAM;
        }
        p = next;
        return DS_OK;
    });
}
HRESULT SoundListener::SetDopplerFactor(D3DVALUE factor, DWORD apply) {
    return change(apply, [&](DS3DLISTENER& p) {
        DS3DLISTENER next = p;
        next.flDopplerFactor = factor;
        if (FAILED(checkListener(next))) {
            return DSERR_INVALIDPARAM;
        }
        p = next;
        return DS_OK;
    });
}
HRESULT SoundListener::SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront,
                                      D3DVALUE xTop, D3DVALUE yTop, D3DVALUE zTop, DWORD apply) {
    return change(apply, [&](DS3DLISTENER& p) {
        // The vectors are stored as given, without a check for length or right angles. gains3D
        // needs only their cross product and has a fallback for when that is zero.
        p.vOrientFront = {xFront, yFront, zFront};
        p.vOrientTop = {xTop, yTop, zTop};
        return DS_OK;
    });
}
HRESULT SoundListener::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    return change(apply, [&](DS3DLISTENER& p) {
        p.vPosition = {x, y, z};
        return DS_OK;
    });
}
HRESULT SoundListener::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
    return change(apply, [&](DS3DLISTENER& p) {
        DS3DLISTENER next = p;
        // Affects all sources beyond their minimum distance, since gains3D reads it from the
        // shared listener. At 0 distance no longer lowers the level.
        next.flRolloffFactor = factor;
        if (FAILED(checkListener(next))) {
            return DSERR_INVALIDPARAM;
        }
        p = next;
        return DS_OK;
    });
}
HRESULT SoundListener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    return change(apply, [&](DS3DLISTENER& p) {
        p.vVelocity = {x, y, z};
        return DS_OK;
    });
}
// The whole commit happens under a single hold of the mixer's lock, so code that takes the lock to
// read or mix sees the settings from before or after it, not a mixture.
HRESULT SoundListener::CommitDeferredSettings() {
    std::lock_guard<std::mutex> guard(m_primary->mixer()->lock);
    m_primary->mixer()->commitDeferred();
    return DS_OK;
}

} // namespace dsound
