// The sound engine's one process-wide state and its last-error word, with the records every module
// shares: samples, channels, DSP units and the output driver's descriptor. The engine is a flat
// procedural interface; each operation works on `sndState` and reports failure by its answer plus
// the last error.
#pragma once

#include "platform/kernel/wintypes.h"
#include "sound/system_file.h"
#include "sound/system_memory.h"
#include "sound/system_thread.h"

#include <cstdint>

struct sndSample;
struct sndChannel;
struct sndDspUnit;
struct sndOutputDriver;
struct sndMixer;
struct sndStream;
struct sndSong;
struct sndLoadRequest;

// ---- Last-error codes
// ----------------------------------------------------------------------------
enum {
    SND_ERR_NONE = 0,
    SND_ERR_INITIALISED = 1,    // refused: the engine is already initialised
    SND_ERR_UNINITIALISED = 2,  // the engine is not initialised
    SND_ERR_INIT = 3,           // output device or stream thread cannot be started
    SND_ERR_ALLOCATED = 4,      // the wave-out device is already in use
    SND_ERR_PLAY = 5,           // the device failed while creating or filling a buffer
    SND_ERR_OUTPUT_FORMAT = 6,  // the device refused the primary buffer's format
    SND_ERR_COOPERATIVE = 7,    // the device refused the cooperative level
    SND_ERR_NO_HARDWARE = 8,    // a hardware feature the driver asked for is missing
    SND_ERR_FILE_NOT_FOUND = 9, // file cannot be opened
    SND_ERR_FILE_FORMAT = 10,   // unrecognised or damaged file format
    SND_ERR_FILE_DECODING = 11, // compressed data cannot be decoded
    SND_ERR_MEMORY = 12,        // out of memory
    SND_ERR_INVALID_PARAM = 14, // bad handle, index or range
    SND_ERR_CHANNEL_ALLOC = 16, // no channel could be allocated
};

int sndGetError();
void sndSetError(int code);
// Clears the last error only on the thread that started the engine (operations callable from any
// thread use this at their entry).
void sndResetError();
// Clears it whatever the thread (start-up, shut-down and the settings before start-up).
void sndClearError();

// ---- Sample mode bits
// -----------------------------------------------------------------------------
enum : uint32_t {
    SND_LOOP_OFF = 0x1,
    SND_LOOP_NORMAL = 0x2,
    SND_LOOP_BIDI = 0x4,
    SND_8BITS = 0x8,
    SND_16BITS = 0x10,
    SND_MONO = 0x20,
    SND_STEREO = 0x40,
    SND_UNSIGNED = 0x80,
    SND_SIGNED = 0x100,
    SND_DELTA = 0x200,
    SND_HW2D = 0x1000,
    SND_2D = 0x2000,
    SND_STOP_PREVIOUS = 0x4000,
    SND_LOAD_MEMORY = 0x8000,
    SND_LOAD_RAW = 0x10000,
    SND_FORCE_MONO = 0x40000,
    SND_HW3D = 0x80000,
    SND_HW3D_SELECT = 0x100000,
    SND_ADPCM_36 = 0x400000,
    SND_ADPCM_16 = 0x800000,
    SND_ADPCM_8 = 0x2000000,
    SND_MULTICHANNEL = 0x4000000,
    SND_MODE_PRIVATE = 0x80000000u, // bit 31: keeps the hardware 3D selection of an internal sample
};

// Channel handles: serial << 12 | index.
enum {
    SND_FREE = -1,
    SND_ALL = -3,
    SND_MIXBUFFER_CHANNEL = -1000,
    SND_MAX_SERIAL = 0x7FFFF,
    SND_EXTRA_CHANNELS = 16,
};

// Channel flag bits. The software mixer reads the same word: 0x4 surround, 0x10 paused,
// 0x20 also marks a channel that a song links into its own mixing list.
enum : uint32_t {
    SND_CHANNEL_ABSOLUTE_VOLUME = 0x1,
    SND_CHANNEL_MUTED = 0x2,
    SND_CHANNEL_SURROUND = 0x4,
    SND_CHANNEL_RESERVED = 0x8,
    SND_CHANNEL_PAUSED = 0x10,
    SND_CHANNEL_NO3D = 0x20,
    SND_CHANNEL_LINKED_ELSEWHERE = 0x20,
    SND_CHANNEL_STARTING = 0x200,
    SND_CHANNEL_STOPPING = 0x2000,
};

// ---- Buffer and voice operations ----------------------------------------------------------------
// Buffer operations of a sample record, in slot order.
struct sndBufferOps {
    bool (*createBuffer)(sndSample* sample);
    void (*freeBuffer)(sndSample* sample);
    bool (*write)(sndSample* sample, const void* data, int offset, int bytes, uint32_t sourceMode);
    bool (*lock)(sndSample* sample, int offset, int length, void** ptr1, void** ptr2, int* len1,
                 int* len2);
    bool (*unlock)(sndSample* sample, void* ptr1, void* ptr2, int len1, int len2);
};

// A ring of channels with a sentinel head: the mixing lists of DSP units and songs, and the idle
// list of the software output.
struct sndChannelRing {
    sndChannelRing* next;
    sndChannelRing* prev;
};

// Voice operations of a channel record: 23 slots in this order.
struct sndVoiceOps {
    bool (*allocVoice)(sndChannel* channel);
    bool (*freeVoice)(sndChannel* channel);
    bool (*setCurrentSample)(sndChannel* channel, sndSample* sample);
    bool (*start)(sndChannelRing* list, sndChannel* channel, sndSample* sample);
    bool (*stop)(sndChannel* channel);
    bool (*setFrequency)(sndChannel* channel, int hz);
    bool (*setFrequencyF)(sndChannel* channel, float hz);
    bool (*setVolume)(sndChannel* channel, int volume);
    bool (*setPan)(sndChannel* channel, int pan);
    bool (*slot9)(sndChannel* channel);
    bool (*setPaused)(sndChannel* channel, bool paused);
    bool (*setPosition)(sndChannel* channel, int samples);
    int (*getPosition)(sndChannel* channel);
    bool (*getLevels)(sndChannel* channel, float* left, float* right);
    bool (*isPlaying)(sndChannel* channel);
    bool (*slot15)(sndChannel* channel);
    bool (*set3DAttributes)(sndChannel* channel);
    bool (*slot17)(sndChannel* channel);
    bool (*slot18)(sndChannel* channel);
    bool (*slot19)(sndChannel* channel);
    int (*getHardwareVoice)(sndChannel* channel);
    bool (*slot21)(sndChannel* channel);
    bool (*checkArgument)(const void* pointer);
};

// ---- Sample record
// --------------------------------------------------------------------------------
struct sndSample {
    char name[256];
    int index;       // slot in the table; -2 = outside it
    uint8_t* data;   // software data: one block per sound channel, each followed by 8 guard bytes
    uint32_t length; // frames
    uint32_t loopStart;  // frame
    uint32_t loopLength; // frames
    int guardPosition;   // frame whose earlier value sits in the guard space; -1 = none
    int maxPlays;        // -1 = unlimited
    int channelCount;
    uint32_t mode;
    int defaultFrequency;
    int defaultVolume;
    int defaultPan;
    int defaultPriority;
    int frequencyVariation;
    int volumeVariation;
    int panVariation;
    bool songOwned;
    int baseNoteRate;
    float minDistance;
    float maxDistance;
    bool hardware;
    sndBufferOps ops;

    // Held by the software output (and the looping buffers of the drivers).
    uint8_t* allocation; // the data block's allocation; data = allocation + 16
    uint8_t* interleave; // interleave buffer of a multichannel sample
    bool interleaveOutstanding;
    int lockOffset;
    void* driverData; // a driver's own buffer object
};

// ---- Channel record
// -------------------------------------------------------------------------------
struct sndChannel {
    sndChannelRing ring; // first: links in a mixing list or the idle list

    int index; // -1000 for the mix-buffer channel
    int handle;
    int serial;
    int volume; // the channel's own volume, 0..255
    int frequency;
    int pan;
    int priority;
    uint32_t flags;
    uint32_t mode;
    float position3D[3];
    float velocity3D[3];
    sndSample* currentSample;
    sndChannel* nextLinked;
    bool linked;
    int audibleLevel;
    int volume3D;
    float doppler;
    float minDistance;
    float maxDistance;
    sndVoiceOps ops;

    // The software voice (mixer side).
    int swVolume; // as last sent, 0 when muted
    int swPan;    // 0..255, or -1
    uint32_t startOffset;
    sndChannelRing* owner; // the mixing list it is linked into
    int leftVolume;
    int rightVolume;
    int midVolume;
    uint32_t samplePosition;
    uint32_t positionFraction;
    uint32_t stepFraction;
    uint32_t stepInteger;
    int direction; // 1 forward, 2 backward
    uint8_t* sampleData;
    // Ramp state: current volumes in 8.8, their targets, per-frame increments, frames left.
    int rampLeft;
    int rampRight;
    int rampTargetLeft;
    int rampTargetRight;
    float rampIncrementLeft;
    float rampIncrementRight;
    int rampSamplesLeft;
    int32_t* levelHistory; // one pair of peaks per block
    void* driverVoice;     // a driver's own voice object
};

// ---- DSP units
// ------------------------------------------------------------------------------------
typedef void* (*sndDspCallback)(void* firstBuffer, void* currentBuffer, int samples,
                                void* parameter);

struct sndDspUnit {
    sndDspUnit* next;
    sndDspUnit* prev;
    sndDspCallback callback;
    int priority;
    bool active;
    void* userValue;
    sndChannelRing channels; // the mixing list of attached channels
};

// ---- Output driver descriptor
// --------------------------------------------------------------------- The 120-byte reverb
// property block: 30 four-byte words, integers and floats by position.
union sndReverbWord {
    int32_t i;
    float f;
};
struct sndReverbProperties {
    sndReverbWord word[30];
};

struct sndOutputDriver {
    uint32_t useHardware2D;
    uint32_t useHardware3D;
    uint32_t realTime;
    void (*enumerate)();
    bool (*init)(int mixRate);
    void (*close)();
    void (*setSampleOps)(sndSample* sample);
    void (*setChannelOps)(sndChannel* channel);
    void (*queryDevice)(uint32_t* flags, int device);
    void* (*getOutputHandle)();
    void (*setSpeakerMode)(int mode);
    void (*update)();
    bool (*probeHardware)();
    bool (*setReverbProperties)(const sndReverbProperties* block);
    bool (*getReverbProperties)(sndReverbProperties* block);
};

// ---- CPU flags of the software output
// -------------------------------------------------------------
enum : uint32_t {
    SND_CPU_CPUID = 0x1,
    SND_CPU_MMX = 0x2,
    SND_CPU_FAMILY6 = 0x4,
};

// A channel range: first, last and next-free index.
struct sndChannelRange {
    int first;
    int last;
    int nextFree;
};

enum { SND_MAX_DEVICES = 64, SND_DEVICE_NAME = 80 };

// ---- Engine state
// ---------------------------------------------------------------------------------
struct sndEngineState {
    sndOutputDriver* driver;
    int outputType; // -1 automatic, 1 wave-out, 2 DirectSound, 12 non-real-time, other: no sound
    int initFlags;
    uint32_t nonRealTime; // bit 0: output type 12 at start-up
    bool emulatedDevice;
    bool driversEnumerated;
    int effectsVolume;
    HWND window;
    DWORD creatorThread;
    bool initialised;
    int mixRate;
    int mixerType;
    int bufferLength;     // ms; -1 default; after start-up twice the request
    int mixBufferSamples; // set by the software output
    int requestedBuffer;  // ms
    int driverCount;
    sndChannel* channels; // total + reserved extra records
    sndChannel* mixBufferChannel;
    sndChannelRange software;
    sndChannelRange hardware2D;
    sndChannelRange hardware3D;
    int totalChannels;
    int softwareChannels;
    int hardware2DChannels;
    int hardware3DChannels;
    int minHardwareChannels;
    int maxHardwareChannels;
    int extraChannels;
    sndSample** samples; // the sample table
    int sampleSlots;
    sndSample* mixBuffer; // the primary mix buffer
    sndStream* streams;
    HANDLE streamThread;
    uint8_t streamThreadState;
    sndLoadRequest* loadQueue;
    HANDLE loadThread;
    uint8_t loadThreadState;
    sndSong* songs;
    sndDspUnit* dspUnits; // sorted by ascending priority
    sndMemPool memoryPool;

    float panSeparation; // read by the pan operations; stays 1.0
    int deviceIndex;     // negative: the system's default device
    char deviceNames[SND_MAX_DEVICES][SND_DEVICE_NAME];
    GUID deviceGuids[SND_MAX_DEVICES];

    // The software output.
    sndMixer* mixer;
    uint32_t cpuFlags;
    int blockLength; // samples
    float blockMs;
    int bufferMs;
    sndDspUnit* clearUnit;
    sndDspUnit* channelMixUnit;
    sndDspUnit* musicMixUnit;
    sndDspUnit* clipCopyUnit;
    sndDspUnit* levelUnit;
    volatile uint8_t stopRequest;
    volatile uint8_t mixing;
    volatile uint8_t threadEnded;
    HANDLE mixerThread;
    sndCpuTimer cpuTimer;
    float cpuUse;
    sndChannelRing idleChannels;
    int rampLength;       // mix rate x 128 / 44100
    int nonRealTimeBlock; // block index of the non-real-time update
    int nonRealTimeStep;  // ms handed to the stream service per update in non-real-time mode
};

// The one engine state, and its pointer.
extern sndEngineState* const sndState;

// Puts the state back to its values before the first start-up (called once at load time).
void sndStateDefaults();

// ---- Channels ---------------------------------------------------------------------------------
// Handles resolve to records; -3 reaches every channel, -1000 the mix-buffer channel.
sndChannel* sndChannelGet(int handle);
// Chooses a channel for a new sound in a range, stealing by priority and audible level.
sndChannel* sndChannelAlloc(int request, sndChannelRange* range, sndSample* sample, int priority,
                            int excludedIndex, bool stopSameSample);
// Gives the record a new handle and advances its serial.
int sndChannelNewHandle(sndChannel* channel);
// Resets a record to its start-up defaults, numbered `index`.
void sndChannelReset(sndChannel* channel, int index);

int sndPlaySample(int channel, sndSample* sample);
int sndPlaySampleEx(const int* channels, int count, sndSample* sample, sndDspUnit* unit,
                    bool startPaused);
bool sndChannelStop(int channel);
bool sndChannelSetFrequency(int channel, int hz);
int sndChannelGetFrequency(int channel);
bool sndChannelSetVolume(int channel, int volume);
bool sndChannelSetVolumeScaled(int channel, int volume);
int sndChannelGetVolume(int channel);
bool sndChannelSetPan(int channel, int pan);
bool sndChannelSetPanRaw(int channel, int pan);
bool sndChannelGetMute(int channel);
bool sndChannelSetPaused(int channel, bool paused);
bool sndChannelGetPaused(int channel);
bool sndChannelSetPriority(int channel, int priority);
bool sndChannelSetReserved(int channel, bool reserved);
bool sndChannelIsPlaying(int channel);
int sndChannelGetPosition(int channel);
bool sndChannelSetPosition(int channel, int offset);
sndSample* sndChannelGetCurrentSample(int channel);
bool sndChannelSet3DAttributes(int channel, const float* position, const float* velocity);
