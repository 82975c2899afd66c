// Tries SDL's display drivers one by one, so that the line written when none starts says what
// each one answered.
#include "platform/user/SdlVideoStart.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace winuser {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != 0;
}

// Drivers that show nothing to anyone: used only when asked for by name.
bool showsNothing(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// Why a driver need not be tried at all, or empty. Asking them anyway only adds the libraries'
// own complaints to standard error.
std::string reasonToSkip(const char* driver) {
    if (std::strcmp(driver, "x11") == 0 && !isSet("DISPLAY"))
        return "DISPLAY is not set";
    if (std::strcmp(driver, "wayland") == 0 && !isSet("XDG_RUNTIME_DIR") &&
        !(isSet("WAYLAND_DISPLAY") && std::getenv("WAYLAND_DISPLAY")[0] == '/'))
        return "XDG_RUNTIME_DIR is not set";
    return std::string();
}

bool startOn(const char* driver, std::string& why) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!started)
        why = SDL_GetError();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    return started;
}

} // namespace

bool startSdlVideo() {
    if (const char* named = std::getenv("SDL_VIDEODRIVER"); named != nullptr && *named != 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        std::fprintf(stderr,
                     "No display: the video driver SDL_VIDEODRIVER=%s names did not start (%s)\n",
                     named, SDL_GetError());
        return false;
    }
    std::string tried;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (driver == nullptr || showsNothing(driver))
            continue;
        std::string why = reasonToSkip(driver);
        if (why.empty() && startOn(driver, why))
            return true;
        tried += std::string(tried.empty() ? "" : ", ") + driver + " (" + why + ")";
    }
    std::fprintf(stderr, "No display: tried %s\n", tried.empty() ? "no driver" : tried.c_str());
    return false;
}

} // namespace winuser
