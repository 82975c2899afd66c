// A process started by this program as a handle object: signalled when it has ended, with the
// code it ended with; whoever reaps the process finishes it.
#pragma once

#include "platform/kernel/KernelObject.h"

namespace kernel_detail {

class ProcessObject : public KernelObject {
public:
    // The process has ended with this code (a process ended by a signal counts as failed).
    void finish(DWORD exitCode);
    // STILL_ACTIVE until finish.
    DWORD exitCode();

protected:
    bool takeSignal() override { return m_finished; }

private:
    DWORD m_exitCode = STILL_ACTIVE;
    bool m_finished = false;
};

} // namespace kernel_detail
