// window::LostDeviceFlag: the one process-wide flag saying that the Direct3D device is lost and
// must be restored before the next paint. Its monitor guards the restore; the loss signal may
// come from any thread and takes only this monitor.
#pragma once

#include "lang/Object.h"

namespace window {

class LostDeviceFlag : public lang::Object {
public:
    LostDeviceFlag() : lost(false) {}

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "LostDeviceFlag"; }

    // Read and written under this object's monitor.
    volatile bool lost;
};

} // namespace window
