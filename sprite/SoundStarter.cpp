/*
 * Starts the sound engine in up to three tries, reading the settings once and waiting only between
 * the first two.
 */
#include "sprite/SoundStarter.h"

#include "lang/String.h"
#include "platform/kernel/kernel.h"
#include "sound/AudioClip.h"
#include "sprite/User.h"

namespace sprite {

bool SoundStarter::initSound(User* settings, HWND window) {
    int mixBuffer = -1;
    bool useWinMM = false;
    if (settings) {
        mixBuffer = settings->getInt(lang::String("MIXBUFFER"), -1);
        useWinMM = settings->getInt(lang::String("USEWINMM"), 0) != 0;
    }
    if (window::AudioClip::initSound(window, mixBuffer, useWinMM))
        return true;
    pause(RETRY_DELAY_MS);
    if (window::AudioClip::initSound(window, mixBuffer, useWinMM))
        return true;
    // Here useWinMM is forced on while mixBuffer stays; with USEWINMM already set this repeats the
    // earlier call without another pause.
    return window::AudioClip::initSound(window, mixBuffer, true);
}

void SoundStarter::pause(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}

} // namespace sprite
