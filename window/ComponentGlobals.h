// The start-up globals of the components: the double-click time (window units 4, read once, no
// exit function), the frame-and-paint monitor (5) and the registration of the window class "TWWND"
// with the arrow cursor (6, unregistered at exit), placed by placeComponentGlobals.
#pragma once

#include "lang/Object.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"

namespace window {

// Registers "TWWND" when built, unregisters it when destroyed.
class WindowClassRegistration {
public:
    WindowClassRegistration();
    ~WindowClassRegistration();
};

extern lang::StartupGlobal<lang::Object> frameAndPaintLock;
extern lang::StartupGlobal<WindowClassRegistration> windowClass;

void placeComponentGlobals(lang::StartupTable& table);

} // namespace window
