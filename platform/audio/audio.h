// The sound output names the program calls: the wave format record, the DirectSound interfaces
// (device object, buffers, 3D buffers and the listener) and the wave-out device, with their
// documented values. DirectSound plays through an SDL audio device and mixes every buffer in
// software; wave-out writes through ALSA. When no device opens, DirectSound plays to a silent
// output paced by the clock, so play cursors still move.
#pragma once

#include "platform/kernel/wintypes.h"

// ---- Wave formats
// ---------------------------------------------------------------------------------

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
// Packing keeps the record at 18 bytes; natural alignment would pad it to 20. Format data that
// follows is found by byte offset from the start of the record, so the size and order of these
// fields must not change.
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    // For PCM this is the sample rate times nBlockAlign.
    DWORD nAvgBytesPerSec;
    // Bytes of one frame across all channels for PCM, or of one whole compressed block for ADPCM.
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Number of bytes that follow this record, 0 for plain PCM. A reader must check it before
    // touching the extra data.
    WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
#pragma pack(pop)
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// ---- DirectSound: results and constants
// -------------------------------------------------------------

#define DS_OK S_OK
// A success code with a message: its top bit is clear, so SUCCEEDED accepts it, and only a direct
// comparison tells it from DS_OK. It differs from DSERR_ALLOCATED in that one bit.
#define DS_NO_VIRTUALIZATION ((HRESULT)0x0878000AL)
#define DSERR_ALLOCATED ((HRESULT)0x8878000AL)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001EL)
// An alias of a general COM code, like several others in this list, so a switch can't have a case
// for both names.
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL ((HRESULT)0x88780032L)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046L)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT ((HRESULT)0x88780064L)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER ((HRESULT)0x88780078L)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082L)
// This is COM's own aggregation error, hence the different upper half.
#define DSERR_NOAGGREGATION ((HRESULT)0x80040110L)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096L)
#define DSERR_OTHERAPPHASPRIO ((HRESULT)0x887800A0L)
#define DSERR_UNINITIALIZED ((HRESULT)0x887800AAL)
#define DSERR_NOINTERFACE E_NOINTERFACE

// The first three are levels, not bits: exclusive (3) equals normal and priority combined, so they
// must be compared for equality.
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// Values for dwFlags in DSCAPS. The secondary buffer bits are the primary ones moved up by eight:
// 0x0008 for 16-bit becomes 0x0800.
#define DSCAPS_PRIMARYMONO 0x00000001
#define DSCAPS_PRIMARYSTEREO 0x00000002
#define DSCAPS_PRIMARY8BIT 0x00000004
#define DSCAPS_PRIMARY16BIT 0x00000008
#define DSCAPS_CONTINUOUSRATE 0x00000010
#define DSCAPS_EMULDRIVER 0x00000020
#define DSCAPS_CERTIFIED 0x00000040
#define DSCAPS_SECONDARYMONO 0x00000100
#define DSCAPS_SECONDARYSTEREO 0x00000200
#define DSCAPS_SECONDARY8BIT 0x00000400
#define DSCAPS_SECONDARY16BIT 0x00000800

// Used both when describing a new buffer and when reading its capabilities. In DirectSound the
// CTRL bits have to be requested at creation; a control that was not requested is answered with
// DSERR_CONTROLUNAVAIL.
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_CTRLFX 0x00000200
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000
#define DSBCAPS_LOCDEFER 0x00040000

// Flags for Play only. GetStatus has its own numbering, in which looping is 4 and not 1, so the
// two sets must not be mixed.
#define DSBPLAY_LOOPING 0x00000001
#define DSBPLAY_LOCHARDWARE 0x00000002
#define DSBPLAY_LOCSOFTWARE 0x00000004

#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004
#define DSBSTATUS_LOCHARDWARE 0x00000008
#define DSBSTATUS_LOCSOFTWARE 0x00000010
#define DSBSTATUS_TERMINATED 0x00000020

// With this flag Lock ignores the offset argument; with the next one it ignores the byte count.
#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

// Lies outside the range below on purpose: it asks for the rate in the buffer's format again.
#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000
// Pan is in hundredths of a decibel and lowers the opposite side: -10000 takes the right channel
// down by 100 dB.
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
// Volume is also in hundredths of a decibel and can only attenuate. 0 is the unchanged level, and
// -600 is about half the amplitude.
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

#define DSSPEAKER_DIRECTOUT 0x00000000
#define DSSPEAKER_HEADPHONE 0x00000001
#define DSSPEAKER_MONO 0x00000002
#define DSSPEAKER_QUAD 0x00000003
#define DSSPEAKER_STEREO 0x00000004
#define DSSPEAKER_SURROUND 0x00000005
#define DSSPEAKER_5POINT1 0x00000006
#define DSSPEAKER_7POINT1 0x00000007
// Angle between stereo speakers in degrees, from 5 to 180.
#define DSSPEAKER_GEOMETRY_MIN 0x00000005
#define DSSPEAKER_GEOMETRY_NARROW 0x0000000A
#define DSSPEAKER_GEOMETRY_WIDE 0x00000014
#define DSSPEAKER_GEOMETRY_MAX 0x000000B4
// Puts the configuration in the lowest byte and the geometry in bits 16 to 23. Stereo with the
// wide angle gives 0x00140004, from which the next two macros take back 4 and 20.
#define DSSPEAKER_COMBINED(c, g) ((DWORD)(((BYTE)(c)) | ((DWORD)((BYTE)(g))) << 16))
#define DSSPEAKER_CONFIG(a) ((BYTE)(a))
#define DSSPEAKER_GEOMETRY(a) ((BYTE)(((DWORD)(a) >> 16) & 0x00FF))

// The modes exclude one another and are compared as values, not tested as bits.
#define DS3DMODE_NORMAL 0x00000000
#define DS3DMODE_HEADRELATIVE 0x00000001
#define DS3DMODE_DISABLE 0x00000002
// Values for the apply argument of the 3D setters. Deferred changes wait for
// CommitDeferredSettings on the listener.
#define DS3D_IMMEDIATE 0x00000000
#define DS3D_DEFERRED 0x00000001
// The smallest normal float, which puts zero and negative factors outside the range.
#define DS3D_MINDISTANCEFACTOR 1.175494351e-38f
#define DS3D_MAXDISTANCEFACTOR 3.402823466e+38f
#define DS3D_DEFAULTDISTANCEFACTOR 1.0f
#define DS3D_MINROLLOFFFACTOR 0.0f
#define DS3D_MAXROLLOFFFACTOR 10.0f
#define DS3D_DEFAULTROLLOFFFACTOR 1.0f
#define DS3D_MINDOPPLERFACTOR 0.0f
#define DS3D_MAXDOPPLERFACTOR 10.0f
#define DS3D_DEFAULTDOPPLERFACTOR 1.0f
#define DS3D_DEFAULTMINDISTANCE 1.0f
#define DS3D_DEFAULTMAXDISTANCE 1000000000.0f
#define DS3D_MINCONEANGLE 0
#define DS3D_MAXCONEANGLE 360
// With both cones at the full circle there is no outside region, so orientation has no effect
// until the angles are narrowed.
#define DS3D_DEFAULTCONEANGLE 360
#define DS3D_DEFAULTCONEOUTSIDEVOLUME DSBVOLUME_MAX

// ---- DirectSound: records -----------------------------------------------------------------------

typedef float D3DVALUE;
#ifndef FENNIMOOR_D3DVECTOR_DEFINED
#define FENNIMOOR_D3DVECTOR_DEFINED
// The guard lets another header supply the same record. Whichever is included first wins, so both
// definitions must have the same layout.
typedef struct _D3DVECTOR {
    float x;
    float y;
    float z;
} D3DVECTOR;
#endif
typedef D3DVECTOR* LPD3DVECTOR;
typedef const D3DVECTOR* LPCD3DVECTOR;
typedef const GUID* LPCGUID;
typedef GUID* LPGUID;

// By DirectSound convention the caller sets dwSize before GetCaps so that the callee knows how
// much it may fill. The 24 DWORD fields make 96 bytes.
typedef struct _DSCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwMaxHwMixingStaticBuffers;
    DWORD dwMaxHwMixingStreamingBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwFreeHwMixingStaticBuffers;
    DWORD dwFreeHwMixingStreamingBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwMaxHw3DStaticBuffers;
    DWORD dwMaxHw3DStreamingBuffers;
    DWORD dwFreeHw3DAllBuffers;
    DWORD dwFreeHw3DStaticBuffers;
    DWORD dwFreeHw3DStreamingBuffers;
    DWORD dwTotalHwMemBytes;
    DWORD dwFreeHwMemBytes;
    DWORD dwMaxContigFreeHwMemBytes;
    DWORD dwUnlockTransferRateHwBuffers;
    DWORD dwPlayCpuOverheadSwBuffers;
    DWORD dwReserved1;
    DWORD dwReserved2;
} DSCAPS, *LPDSCAPS;
typedef const DSCAPS* LPCDSCAPS;

// As with DSCAPS, dwSize is set by the caller before IDirectSoundBuffer::GetCaps. dwFlags uses the
// DSBCAPS_ values.
typedef struct _DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
} DSBCAPS, *LPDSBCAPS;

// The description without the 3D algorithm (the older, shorter form) and the full one; dwSize
// tells which one the caller filled.
typedef struct _DSBUFFERDESC1 {
    // Must be read first. With 8-byte pointers the short form is 24 bytes and the full one 40.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
} DSBUFFERDESC1;
typedef struct _DSBUFFERDESC {
    // These fields repeat the short form in the same order, so either one can be read through the
    // full type as far as lpwfxFormat.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    // DirectSound expects null here for a primary buffer, whose format is set with SetFormat
    // instead.
    LPWAVEFORMATEX lpwfxFormat;
    // Present only when dwSize covers it. Reading it from a caller that filled the short form
    // would go past the end of that record.
    GUID guid3DAlgorithm;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

// The complete 3D state of one buffer, exchanged in one call by GetAllParameters and
// SetAllParameters. Setting it whole keeps position, velocity and cone consistent with each other.
typedef struct _DS3DBUFFER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    // Applied outside the outer cone, in hundredths of a decibel like the buffer volume. Between
    // the two cones the level changes gradually.
    LONG lConeOutsideVolume;
    // Closer than this the sound gets no louder. Beyond it, with a rolloff factor of 1, doubling
    // the distance halves the level, until flMaxDistance ends the fading.
    D3DVALUE flMinDistance;
    D3DVALUE flMaxDistance;
    DWORD dwMode;
} DS3DBUFFER, *LPDS3DBUFFER;
typedef const DS3DBUFFER* LPCDS3DBUFFER;

// One listener serves all the 3D buffers of a device, so a change here alters how every one of
// them is heard.
typedef struct _DS3DLISTENER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    // The front and top vectors are meant to be at right angles; together they fix which way is
    // right.
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    // Metres in one unit of the program's coordinates: 0.3048 when it measures in feet. It scales
    // the velocities used for the Doppler effect.
    D3DVALUE flDistanceFactor;
    D3DVALUE flRolloffFactor;
    D3DVALUE flDopplerFactor;
} DS3DLISTENER, *LPDS3DLISTENER;
typedef const DS3DLISTENER* LPCDS3DLISTENER;

// ---- DirectSound: identifiers
// ---------------------------------------------------------------------

extern const GUID IID_IDirectSound;
// These are declarations only, and one source file must define each identifier that is used.
// QueryInterface compares them by value, not by address.
extern const GUID IID_IDirectSound8;
extern const GUID IID_IDirectSoundBuffer;
extern const GUID IID_IDirectSound3DBuffer;
extern const GUID IID_IDirectSound3DListener;
extern const GUID IID_IUnknown;
extern const GUID GUID_NULL;
extern const GUID DSDEVID_DefaultPlayback;
extern const GUID DS3DALG_DEFAULT;
// Values for guid3DAlgorithm in the full buffer description.
extern const GUID DS3DALG_NO_VIRTUALIZATION;
extern const GUID DS3DALG_HRTF_FULL;
extern const GUID DS3DALG_HRTF_LIGHT;

// ---- DirectSound: interfaces
// ----------------------------------------------------------------------

struct IDirectSound;
// Declared ahead because the two interfaces name each other: the device creates buffers, and a
// buffer's Initialize takes the device.
struct IDirectSoundBuffer;
typedef IDirectSound* LPDIRECTSOUND;
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

// The order of the methods fixes their slots in the virtual table, so moving or inserting one
// breaks code already built against the interface. The same holds for the interfaces below.
struct IDirectSound : IUnknown {
    // The buffer comes back with a reference owned by the caller, who gives it up with Release.
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                      LPUNKNOWN outer) = 0;
    virtual HRESULT GetCaps(LPDSCAPS caps) = 0;
    // In DirectSound a duplicate shares the sample memory of the original but has its own cursors,
    // volume and pan, so new data written through one is heard in both.
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                         LPDIRECTSOUNDBUFFER* duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT Compact() = 0;
    virtual HRESULT GetSpeakerConfig(LPDWORD config) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
    virtual HRESULT Initialize(LPCGUID device) = 0;
};

// Derives from the older interface, so an LPDIRECTSOUND8 can be passed wherever an LPDIRECTSOUND
// is expected.
struct IDirectSound8 : IDirectSound {
    virtual HRESULT VerifyCertification(LPDWORD certified) = 0;
};
typedef IDirectSound8* LPDIRECTSOUND8;

// A circular block of samples with its own play position. Data is written between Lock and Unlock,
// also while the buffer plays.
struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
    // Both are byte offsets from the start of the buffer. The stretch from the play cursor to the
    // write cursor is already committed to output and should not be rewritten.
    virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
    // With a null format DirectSound only reports the size needed, which lets the caller allocate
    // for formats with extra data.
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) = 0;
    virtual HRESULT GetVolume(LPLONG volume) = 0;
    virtual HRESULT GetPan(LPLONG pan) = 0;
    virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
    virtual HRESULT GetStatus(LPDWORD status) = 0;
    virtual HRESULT Initialize(LPDIRECTSOUND sound, LPCDSBUFFERDESC desc) = 0;
    // A region that runs past the end is returned in two parts. In a buffer of 1000 bytes, locking
    // 300 at offset 900 gives 100 bytes at the first pointer and 200 at the start through the
    // second. Without wrapping the second pointer is null.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1,
                         LPVOID* audioPtr2, LPDWORD audioBytes2, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD newPosition) = 0;
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    // Changes the playback rate of the same samples, so pitch and duration change with it.
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    // Takes the pointers Lock gave out, with the number of bytes actually written to each part,
    // which may be less than was locked.
    virtual HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                           DWORD audioBytes2) = 0;
    // Called after DSERR_BUFFERLOST. It recovers the memory and not the samples, so the caller has
    // to write them again.
    virtual HRESULT Restore() = 0;
};

// Obtained with QueryInterface from a buffer created with DSBCAPS_CTRL3D. It is another view of
// that buffer, not a second sound.
struct IDirectSound3DBuffer : IUnknown {
    virtual HRESULT GetAllParameters(LPDS3DBUFFER parameters) = 0;
    virtual HRESULT GetConeAngles(LPDWORD inside, LPDWORD outside) = 0;
    virtual HRESULT GetConeOrientation(LPD3DVECTOR orientation) = 0;
    virtual HRESULT GetConeOutsideVolume(LPLONG volume) = 0;
    virtual HRESULT GetMaxDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMinDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMode(LPDWORD mode) = 0;
    virtual HRESULT GetPosition(LPD3DVECTOR position) = 0;
    virtual HRESULT GetVelocity(LPD3DVECTOR velocity) = 0;
    virtual HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) = 0;
    virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
    virtual HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};
typedef IDirectSound3DBuffer* LPDIRECTSOUND3DBUFFER;

// Obtained with QueryInterface from the primary buffer.
struct IDirectSound3DListener : IUnknown {
    virtual HRESULT GetAllParameters(LPDS3DLISTENER parameters) = 0;
    virtual HRESULT GetDistanceFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetDopplerFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetOrientation(LPD3DVECTOR front, LPD3DVECTOR top) = 0;
    virtual HRESULT GetPosition(LPD3DVECTOR position) = 0;
    virtual HRESULT GetRolloffFactor(D3DVALUE* factor) = 0;
    virtual HRESULT GetVelocity(LPD3DVECTOR velocity) = 0;
    virtual HRESULT SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) = 0;
    // Both vectors are set in one call because changing them separately would pass through an
    // orientation where they are not at right angles.
    virtual HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop,
                                   D3DVALUE yTop, D3DVALUE zTop, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    // Applies the waiting changes of the listener and the 3D buffers together, so that a moved
    // scene is heard at once and not piece by piece.
    virtual HRESULT CommitDeferredSettings() = 0;
};
typedef IDirectSound3DListener* LPDIRECTSOUND3DLISTENER;

// ---- DirectSound: entry points ("dsound.dll" in the built-in module table)
// --------------------------

typedef BOOL(CALLBACK* LPDSENUMCALLBACKA)(LPGUID guid, LPCSTR description, LPCSTR module,
                                          LPVOID context);

// The first device listed is "Primary Sound Driver" with a null GUID (the default device), then
// every output device of the audio back-end by name; at least one device is listed even when the
// back-end names none, since its default device (or the silent output) always opens.
HRESULT WINAPI DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context);
// A null device selects the default one. The outer argument is for COM aggregation, which
// DirectSound doesn't support, so callers pass null.
HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* sound, LPUNKNOWN outer);
HRESULT WINAPI DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* sound, LPUNKNOWN outer);

// ---- Wave-out: results and constants
// --------------------------------------------------------------

typedef UINT MMRESULT;
typedef UINT MMVERSION;
// Exists to give the handle a pointer type of its own, so that passing an HACMSTREAM by mistake
// does not compile.
struct HWAVEOUT__ {
    int unused;
};
typedef HWAVEOUT__* HWAVEOUT;
typedef HWAVEOUT* LPHWAVEOUT;

// Wave results are small positive numbers, not HRESULTs: SUCCEEDED would accept all of them, so
// compare with MMSYSERR_NOERROR. The audio compression calls return these too, with their own
// codes starting at 512.
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_BADERRNUM 9
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define MMSYSERR_HANDLEBUSY 12
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34
#define WAVERR_SYNC 35

// All ones in 32 bits. Where a device number is passed as a 64-bit UINT_PTR it arrives as
// 0x00000000FFFFFFFF, not as a 64-bit -1.
#define WAVE_MAPPER ((UINT)-1)
// These share the flags argument of waveOutOpen with the callback type, which lies in bits 16 to
// 18.
#define WAVE_FORMAT_QUERY 0x0001
#define WAVE_ALLOWSYNC 0x0002
#define WAVE_MAPPED 0x0004
#define WAVE_FORMAT_DIRECT 0x0008

// The types are values within this mask, not single bits: the function type equals window and task
// combined. Mask the flags first, then compare.
#define CALLBACK_TYPEMASK 0x00070000
#define CALLBACK_NULL 0x00000000
#define CALLBACK_WINDOW 0x00010000
#define CALLBACK_TASK 0x00020000
#define CALLBACK_THREAD CALLBACK_TASK
#define CALLBACK_FUNCTION 0x00030000
#define CALLBACK_EVENT 0x00050000

#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD
#define WOM_OPEN MM_WOM_OPEN
#define WOM_CLOSE MM_WOM_CLOSE
#define WOM_DONE MM_WOM_DONE

// The device reports on a header through dwFlags: prepared after waveOutPrepareHeader, queued
// while it waits or plays, done once it is returned. The two loop bits are set by the caller.
#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010

#define WAVECAPS_PITCH 0x0001
#define WAVECAPS_PLAYBACKRATE 0x0002
#define WAVECAPS_VOLUME 0x0004
#define WAVECAPS_LRVOLUME 0x0008
#define WAVECAPS_SYNC 0x0010
#define WAVECAPS_SAMPLEACCURATE 0x0020

// Bits for dwFormats. The first digit stands for 11.025, 22.05 or 44.1 kHz, the letter for mono or
// stereo and the end for the sample bits. Each rate takes four bits, so 44.1 kHz 16-bit stereo is
// bit 11.
#define WAVE_FORMAT_1M08 0x00000001
#define WAVE_FORMAT_1S08 0x00000002
#define WAVE_FORMAT_1M16 0x00000004
#define WAVE_FORMAT_1S16 0x00000008
#define WAVE_FORMAT_2M08 0x00000010
#define WAVE_FORMAT_2S08 0x00000020
#define WAVE_FORMAT_2M16 0x00000040
#define WAVE_FORMAT_2S16 0x00000080
#define WAVE_FORMAT_4M08 0x00000100
#define WAVE_FORMAT_4S08 0x00000200
#define WAVE_FORMAT_4M16 0x00000400
#define WAVE_FORMAT_4S16 0x00000800

// Includes the terminating zero, which leaves 31 characters for the name.
#define MAXPNAMELEN 32

#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004
#define TIME_SMPTE 0x0008
#define TIME_MIDI 0x0010
#define TIME_TICKS 0x0020

// ---- Wave-out: records
// ----------------------------------------------------------------------------

typedef struct wavehdr_tag {
    // The device reads the samples from here while the header is queued, so both the data and the
    // header must stay in place until it is marked done.
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    // Counts only on a header marked WHDR_BEGINLOOP.
    DWORD dwLoops;
    struct wavehdr_tag* lpNext;
    DWORD_PTR reserved;
} WAVEHDR, *LPWAVEHDR;

typedef struct tagWAVEOUTCAPSA {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
} WAVEOUTCAPSA, *LPWAVEOUTCAPSA;

typedef struct mmtime_tag {
    // Set by the caller to the unit wanted and read again after waveOutGetPosition, because it
    // names the union member that was filled in.
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        // At 44.1 kHz in 16-bit stereo, 176400 bytes per second, a 32-bit count is exhausted after
        // about 6.7 hours.
        DWORD cb;
        DWORD ticks;
        struct {
            BYTE hour;
            BYTE min;
            BYTE sec;
            BYTE frame;
            BYTE fps;
            BYTE dummy;
            BYTE pad[2];
        } smpte;
        struct {
            DWORD songptrpos;
        } midi;
    } u;
} MMTIME, *LPMMTIME;

// Function callbacks get (device, WOM_OPEN / WOM_DONE / WOM_CLOSE, instance, header, 0) on the
// device's own thread; event callbacks set the event given as the callback (a kernel event).
typedef void(CALLBACK* LPWAVECALLBACK)(HWAVEOUT device, UINT message, DWORD_PTR instance,
                                       DWORD_PTR param1, DWORD_PTR param2);

// ---- Wave-out: functions
// ----------------------------------------------------------------------------

// One device (number 0, also reached as WAVE_MAPPER): the ALSA playback device "default", counted
// only when it can be opened (a busy device still counts). No device: 0.
UINT WINAPI waveOutGetNumDevs();
// The size argument is the caller's sizeof(WAVEOUTCAPSA), so that no more than that is written.
MMRESULT WINAPI waveOutGetDevCapsA(UINT_PTR deviceId, LPWAVEOUTCAPSA caps, UINT size);
// PCM only, 8 or 16 bits, one or two channels. Results: MMSYSERR_BADDEVICEID for a device that
// does not exist, MMSYSERR_ALLOCATED when ALSA reports the device busy, MMSYSERR_NODRIVER when it
// cannot be opened otherwise, WAVERR_BADFORMAT for a format it refuses. Callbacks:
// CALLBACK_NULL, CALLBACK_FUNCTION, CALLBACK_EVENT (others: MMSYSERR_NOTSUPPORTED).
MMRESULT WINAPI waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format,
                            DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// In the wave-out API a device with queued headers is not closed and answers WAVERR_STILLPLAYING;
// call waveOutReset first.
MMRESULT WINAPI waveOutClose(HWAVEOUT device);
// Has to come before waveOutWrite, with size as sizeof(WAVEHDR).
MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// To be called once the header is done and before its memory is freed.
MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Headers play in the order written; WHDR_BEGINLOOP on one header and WHDR_ENDLOOP on the same or
// a later one play that stretch dwLoops times (0xFFFFFFFF: until reset).
MMRESULT WINAPI waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Keeps the queue and the position, so that waveOutRestart goes on from the same point;
// waveOutReset drops both.
MMRESULT WINAPI waveOutPause(HWAVEOUT device);
MMRESULT WINAPI waveOutRestart(HWAVEOUT device);
// Stops at once, returns every queued header marked done and sets the position back to 0.
MMRESULT WINAPI waveOutReset(HWAVEOUT device);
// Bytes (or samples, or milliseconds) played since the device opened or was last reset; a type
// it does not keep is answered as TIME_BYTES, with wType changed, as the system does.
MMRESULT WINAPI waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size);
