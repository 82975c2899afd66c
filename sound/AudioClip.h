// window::AudioClip, the face of the sound engine that the rest of the program sees: one sound of
// the game, held whole (a sample), played while it is read (a stream) or a music module (a song).
// A clip loads lazily on its first play, from an item of the resource chain ("+name") or a file.
// Every call into the engine except the pitch setter runs under the one audio lock, and only
// while the engine is ready.
#pragma once

#include "lang/Object.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "platform/kernel/wintypes.h"

#include <atomic>
#include <cstdint>

namespace window {

class AudioClip : public lang::Object {
public:
    enum Kind { SAMPLE = 0, STREAM = 1, SONG = 2 };

    AudioClip();
    ~AudioClip() override;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

    // These only call the do forms through the table, so a subclass overrides those.
    virtual void pause();
    virtual void play();
    virtual void loop();
    virtual void stop();
    virtual void doLoop();
    virtual void doPause();
    virtual void doPlay();
    virtual void doStop();
    // Stored first (also while the engine is down), then sent to what plays.
    virtual void setVolume(int volume);
    // Takes no lock and does not test the ready flag.
    virtual void setPitch(float factor);
    // Ramps over `frames` calls of update; 0 or fewer applies the value at once.
    virtual void fadeVolumeTo(int volume, int frames, bool pauseAtEnd);
    virtual void slidePitchTo(float factor, int frames);
    // One tick of the running ramps; true while either has ticks left after this one.
    virtual bool update();

    // Starts the engine (22050 Hz, 32 software channels) unless it is ready; bufferMs -1 keeps
    // the engine's default length; forceWinMM asks for wave-out.
    static bool initSound(HWND window, int bufferMs, bool forceWinMM);
    static void closeSound();
    static void setEffectsVolume(int volume);

    // Name ("+item" or a file path) and kind; nothing is loaded until the next play.
    void setSource(const lang::String& name, int kind);
    const lang::String& getName() const { return m_name; }
    int getKind() const { return m_kind; }
    bool load(int kind, const lang::String& name);
    void unload();
    bool isPlaying();

    // The one audio lock (a monitor; recursive) and the ready flag, shared by every clip.
    static lang::StartupGlobal<lang::Object> audioLock;
    static std::atomic<bool> ready;

private:
    bool loadMemory(const char* data, int size);
    // A clip without its engine object loads it on its first play, unless its last load failed.
    bool loadOnDemand();
    void applyVolumeAndPitch();
    // A stream's channel: priority 255 and its own pan.
    void claimStreamChannel();
    // Forgets what went with an engine shut down since the clip last looked.
    void followEngine();

    void* m_object;
    uint8_t* m_dataCopy;
    int32_t m_channel;
    int32_t m_volume;
    int32_t m_volumeTarget;
    double m_volumeCarry;
    double m_volumeStep;
    int32_t m_volumeTicks;
    bool m_pauseAtEnd;
    int32_t m_kind;
    int32_t m_defaultFrequency;
    float m_pitch;
    float m_pitchTarget;
    float m_pitchStep;
    int32_t m_pitchTicks;
    lang::String m_name;
    bool m_loadFailed;
    // How many engine shut-downs the clip has seen.
    unsigned m_generation;
};

// Places the audio lock at window units 22.
void placeAudioGlobals(lang::StartupTable& table);

} // namespace window
