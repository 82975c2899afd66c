// What sound tests inject into the output stand-ins: the capabilities DirectSound reports (so the
// hardware-voice paths a software-mixed device never opens can be driven), failing calls, lost
// buffers, and the ALSA device wave-out opens; and what they read back.
#pragma once

#include "platform/audio/audio.h"

namespace audio_testing {

// Back to the stand-ins' own behaviour: the emulated device's caps, no failures, ALSA "default".
void resetInjections();

// The caps every DirectSound object created from now on starts from (dwSize is ignored). Free
// hardware counts go down as hardware buffers are created and up again as they are released, so a
// caller can see a buffer land in hardware; all buffers are still mixed in software.
DSCAPS defaultCaps();
void setCaps(const DSCAPS& caps);

// DirectSound calls that can be made to fail with a chosen result.
enum class DsCall {
    Create,              // DirectSoundCreate and DirectSoundCreate8
    SetCooperativeLevel, //
    GetCaps,             //
    CreatePrimaryBuffer, // CreateSoundBuffer with DSBCAPS_PRIMARYBUFFER
    CreateBuffer,        // CreateSoundBuffer of a secondary buffer
    SetFormat,           // SetFormat of the primary buffer
    Duplicate,           // DuplicateSoundBuffer
    QueryInterface3D,    // QueryInterface for the 3D buffer or listener
    Play,                //
    SetSpeakerConfig,    //
};
// The next `count` calls of that kind answer `result` (count -1: every call until reset).
void failCalls(DsCall call, HRESULT result, int count = -1);

// Every existing DirectSound buffer becomes lost (as when another program takes the device):
// playing stops, Lock and Play answer DSERR_BUFFERLOST until Restore.
void loseAllBuffers();

// Whether a DirectSound object's output is the silent one (no audio device opened); false before
// anything has played.
bool playsSilently(LPDIRECTSOUND sound);

// Whether a DirectSound object's output is paused (no buffer played since the last Stop ended
// the last one), or closed after such a rest.
bool outputPaused(LPDIRECTSOUND sound);
// Whether a DirectSound object's output is open (an audio device, or the silent output).
bool outputOpen(LPDIRECTSOUND sound);
// How long an audio device rests paused before it is closed (-1: the usual while).
void setOutputRestMs(int ms);

// The window a DirectSound object's cooperative level was set for.
HWND cooperativeWindow(LPDIRECTSOUND sound);

// The ALSA PCM that wave-out opens ("default" normally; "null" plays nowhere at real-time pace).
void setWaveOutPcm(const char* pcmName);

// Makes wave-out report this many devices (all of them the one ALSA PCM); -1 goes back to the
// device count the PCM gives (1 when it opens, else 0).
void setWaveOutDeviceCount(int count);

// The device number and format of the last waveOutOpen that opened a device.
bool lastWaveOutOpen(UINT* deviceId, WAVEFORMATEX* format);

// Registers "dsound.dll" again with its full exports (after a test replaced them).
void registerDsoundModule();

} // namespace audio_testing
