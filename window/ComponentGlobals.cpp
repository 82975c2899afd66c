// The components' start-up globals and their places in the window units' run.
#include "window/ComponentGlobals.h"

#include "window/Component.h"

namespace window {

// Supplies the window layer's process-wide start-up values, tying the class registration to one
// object's lifetime and sharing one monitor through frameLock.
lang::StartupGlobal<lang::Object> frameAndPaintLock;
lang::StartupGlobal<WindowClassRegistration> windowClass;

WindowClassRegistration::WindowClassRegistration() {
    // The null instance selects the system's predefined arrow, a shared cursor that is not
    // destroyed, so the destructor has only the class to unregister.
    Component::registerWindowClass(LoadCursorA(nullptr, IDC_ARROW));
}

WindowClassRegistration::~WindowClassRegistration() {
    Component::unregisterWindowClass();
}

lang::Object& frameLock() {
    return frameAndPaintLock.get();
}

void placeComponentGlobals(lang::StartupTable& table) {
    // A plain static rather than a StartupGlobal, so its entry is written out by hand.
    table.place({lang::StartupRun::WindowUnits, lang::startup::DoubleClickTime, "doubleClickTime",
                 [] { Component::doubleClickTime = GetDoubleClickTime(); }, nullptr});
    table.place(lang::globalEntry<frameAndPaintLock>(lang::StartupRun::WindowUnits,
                                                     lang::startup::FrameLock, "frameLock"));
    table.place(lang::globalEntry<windowClass>(
        lang::StartupRun::WindowUnits, lang::startup::WindowClassRegistration, "windowClass"));
}

} // namespace window
