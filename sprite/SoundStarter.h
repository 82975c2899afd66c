// sprite::SoundStarter, how the loading frame starts the sound engine before the description
// files load: with the mix buffer and output the settings ask for, once more after a pause (a
// device still held by a program that just closed is often free by then), and at last on wave-out.
// When all three tries fail the game runs without sound: its clips stay silent.
#pragma once

#include "platform/kernel/wintypes.h"

namespace sprite {

class User;

class SoundStarter {
public:
    SoundStarter() = default;
    virtual ~SoundStarter() = default;
    SoundStarter(const SoundStarter&) = delete;
    SoundStarter& operator=(const SoundStarter&) = delete;

    // Reads "MIXBUFFER" (default -1) and "USEWINMM" (default 0) from settings (null: the
    // defaults) and starts the engine for window; true when it runs.
    bool initSound(User* settings, HWND window);

    // How long the second try waits after the first fails.
    static const int RETRY_DELAY_MS = 3000;

protected:
    // Sleeps; a test overrides it to note the wait instead.
    virtual void pause(int milliseconds);
};

} // namespace sprite
