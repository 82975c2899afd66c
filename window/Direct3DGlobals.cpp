// The Direct3D layer's start-up globals and their places in the window units' run.
#include "window/Direct3DGlobals.h"

namespace window {

lang::StartupGlobal<lang::Object> imageLock;
lang::StartupGlobal<LostDeviceFlag> lostDeviceFlag;

void placeDirect3DGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<imageLock>(lang::StartupRun::WindowUnits,
                                             lang::startup::ImageLayerLock, "imageLock"));
    table.place(lang::globalEntry<lostDeviceFlag>(lang::StartupRun::WindowUnits,
                                                  lang::startup::LostDeviceFlag, "lostDeviceFlag"));
}

} // namespace window
