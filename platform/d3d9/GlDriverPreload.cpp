// The GL driver's libraries loaded on a thread of their own while the program starts. Mesa ships
// its drivers as one shared file under many names (one per graphics chip, the software rasteriser
// among them), so loading it under any name loads the driver the GLX library picks later: only
// then is it loaded early. The handles are kept: the driver stays for the life of the process.
#include "platform/d3d9/GlDriverPreload.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace d3d9gl {

namespace {

// The folder of Mesa's drivers: the first of LIBGL_DRIVERS_PATH, else "dri" beside Mesa's GLX
// library; empty when Mesa's GLX library is not there.
std::string driverFolder() {
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
        std::string folders(path);
        return folders.substr(0, folders.find(':'));
    }
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!glx)
        return std::string();
    char origin[4096] = {0};
    if (dlinfo(glx, RTLD_DI_ORIGIN, origin) != 0)
        return std::string();
    return std::string(origin) + "/dri";
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The driver file to load early, or empty: the software rasteriser's name when it is the file of
// every Mesa driver (or the software rasteriser is asked for), and no other vendor's GLX library
// may take the display instead.
std::string sharedDriver(const std::string& folder) {
    if (folder.empty())
        return std::string();
    const std::string software = folder + "/swrast_dri.so";
    if (access(software.c_str(), R_OK) != 0)
        return std::string();
    const std::string libraries = folder.substr(0, folder.rfind('/'));
    if (access((libraries + "/libGLX_nvidia.so.0").c_str(), F_OK) == 0)
        return std::string();
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::string(forced) != "0")
        return software;
    for (const char* other : {"kms_swrast_dri.so", "iris_dri.so", "radeonsi_dri.so",
                              "nouveau_dri.so", "i915_dri.so", "virtio_gpu_dri.so"})
        if (sameFile(software, folder + "/" + other))
            return software;
    return std::string();
}

void load() {
    dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    const std::string driver = sharedDriver(driverFolder());
    // Bound now, so that the relocation of the driver and its compiler library happens here.
    if (!driver.empty())
        dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

void setGlDriverDefaults() {
    setenv("LP_NUM_THREADS", "0", 0);
}

void preloadGlDriver() {
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    // Without an X display there will be no GLX window to make: a program about to say so and
    // end should not wait at its exit for a driver being loaded.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    try {
        std::thread(load).detach();
    } catch (...) {
        // Without a thread the driver loads when the window's context is made, as it would.
    }
}

} // namespace d3d9gl
