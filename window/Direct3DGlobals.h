// The start-up globals of the Direct3D layer: the image layer's lock (window units 3) and the
// lost-device flag (window units 7), placed at their positions by placeDirect3DGlobals.
#pragma once

#include "lang/Startup.h"
#include "lang/StartupGlobal.h"
#include "window/LostDeviceFlag.h"

namespace window {

// The monitor of the Direct3D image layer (textures deferred to the drawing thread).
extern lang::StartupGlobal<lang::Object> imageLock;
// The one flag saying that the device is lost; the frame hands it to its graphics.
extern lang::StartupGlobal<LostDeviceFlag> lostDeviceFlag;

void placeDirect3DGlobals(lang::StartupTable& table);

} // namespace window
