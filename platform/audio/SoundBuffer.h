// The DirectSound buffer objects: the primary buffer (format of the output, home of the 3D
// listener), secondary buffers with their play cursor, and their duplicates, which share the
// sample data but play on their own; plus the 3D buffer and listener interfaces.
#pragma once

#include "platform/audio/SoundMixer.h"

#include <atomic>
#include <memory>
#include <vector>

namespace dsound {

class SoundBuffer : public IDirectSoundBuffer {
public:
    // A primary buffer of the mixer.
    SoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags);
    // A secondary buffer with its own zero-filled data.
    SoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags, const WAVEFORMATEX& format,
                DWORD bytes, const GUID& algorithm);
    // A duplicate of `original` (sharing its data).
    SoundBuffer(const SoundBuffer& original);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCaps(LPDSBCAPS caps) override;
    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT GetPan(LPLONG pan) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Initialize(LPDIRECTSOUND sound, LPCDSBUFFERDESC desc) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1,
                 LPVOID* audioPtr2, LPDWORD audioBytes2, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD newPosition) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                   DWORD audioBytes2) override;
    HRESULT Restore() override;

    bool isPrimary() const { return (m_flags & DSBCAPS_PRIMARYBUFFER) != 0; }
    SoundMixer* mixer() const { return m_mixer.get(); }
    const std::shared_ptr<SoundMixer>& sharedMixer() const { return m_mixer; }
    DWORD flags() const { return m_flags; }

    // Takes a hardware voice of the kind this buffer needs; false when none is free (under the
    // mixer's lock). Software buffers take none.
    bool takeHardwareVoice();
    void releaseHardwareVoice();
    bool inHardware() const { return m_inHardware; }

    // Under the mixer's lock: adds this buffer's next `count` output frames into the stereo
    // accumulator and moves its cursor; a one-shot buffer that reaches its end stops.
    void mixInto(float* accumulator, size_t count, int outputRate);
    void markLost();

    Buffer3D& threeD() { return m_3d; }

private:
    ~SoundBuffer();
    void stopLocked();
    float frameValue(uint64_t frame, int channel) const;

    std::atomic<ULONG> m_references{1};
    std::shared_ptr<SoundMixer> m_mixer;
    DWORD m_flags;
    WAVEFORMATEX m_format{};
    std::shared_ptr<std::vector<uint8_t>> m_data;
    // What Lock hands out: a copy of the data that callers write in, taken into m_data at Unlock
    // under the mixer's lock. The output thread reads m_data only under that lock, so it never
    // meets a caller's writes half done. Shared by duplicates, as the data is.
    std::shared_ptr<std::vector<uint8_t>> m_lockable;
    GUID m_algorithm{};
    LONG m_volume = 0;
    LONG m_pan = 0;
    DWORD m_frequency = 0; // 0: the format's own rate
    bool m_playing = false;
    bool m_looping = false;
    bool m_lost = false;
    bool m_inHardware = false;
    bool m_voiceHeld = false;
    uint64_t m_frame = 0;    // play cursor in frames
    uint32_t m_fraction = 0; // between m_frame and the next, of 2^32
    Buffer3D m_3d;
};

class Sound3DBuffer : public IDirectSound3DBuffer {
public:
    explicit Sound3DBuffer(SoundBuffer* buffer);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetAllParameters(LPDS3DBUFFER parameters) override;
    HRESULT GetConeAngles(LPDWORD inside, LPDWORD outside) override;
    HRESULT GetConeOrientation(LPD3DVECTOR orientation) override;
    HRESULT GetConeOutsideVolume(LPLONG volume) override;
    HRESULT GetMaxDistance(D3DVALUE* distance) override;
    HRESULT GetMinDistance(D3DVALUE* distance) override;
    HRESULT GetMode(LPDWORD mode) override;
    HRESULT GetPosition(LPD3DVECTOR position) override;
    HRESULT GetVelocity(LPD3DVECTOR velocity) override;
    HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) override;
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
    HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

private:
    ~Sound3DBuffer();
    template <class Change> HRESULT change(DWORD apply, Change&& edit);
    DS3DBUFFER current();

    std::atomic<ULONG> m_references{1};
    SoundBuffer* m_buffer;
};

class SoundListener : public IDirectSound3DListener {
public:
    explicit SoundListener(SoundBuffer* primary);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetAllParameters(LPDS3DLISTENER parameters) override;
    HRESULT GetDistanceFactor(D3DVALUE* factor) override;
    HRESULT GetDopplerFactor(D3DVALUE* factor) override;
    HRESULT GetOrientation(LPD3DVECTOR front, LPD3DVECTOR top) override;
    HRESULT GetPosition(LPD3DVECTOR position) override;
    HRESULT GetRolloffFactor(D3DVALUE* factor) override;
    HRESULT GetVelocity(LPD3DVECTOR velocity) override;
    HRESULT SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) override;
    HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop,
                           D3DVALUE yTop, D3DVALUE zTop, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

private:
    ~SoundListener();
    template <class Change> HRESULT change(DWORD apply, Change&& edit);
    DS3DLISTENER current();

    std::atomic<ULONG> m_references{1};
    SoundBuffer* m_primary;
};

DS3DBUFFER default3DBuffer();
DS3DLISTENER defaultListener();
// Gains of a 3D buffer for the listener: overall attenuation and left/right balance.
void gains3D(const DS3DBUFFER& source, const DS3DLISTENER& listener, DWORD bufferFlags, float* left,
             float* right);

} // namespace dsound
