// Processes the program started (the shell's opener) as handles: a wait is a wait for the end,
// and the exit code is STILL_ACTIVE until then.
#include "platform/kernel/ProcessObject.h"

namespace kernel_detail {

void ProcessObject::finish(DWORD exitCode) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_exitCode = exitCode;
    m_finished = true;
    m_signal.notify_all();
}

DWORD ProcessObject::exitCode() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_finished ? m_exitCode : STILL_ACTIVE;
}

} // namespace kernel_detail

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    if (exitCode == nullptr) {
        return FALSE;
    }
    return kernel_detail::withObject<kernel_detail::ProcessObject>(
        process, [exitCode](kernel_detail::ProcessObject& p) { *exitCode = p.exitCode(); });
}
