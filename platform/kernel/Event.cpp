// Events: a flag under the handle object's mutex. A manual-reset event stays set and wakes every
// waiter; an auto-reset event lets exactly one waiter through and clears itself.
#include "platform/kernel/KernelObject.h"

namespace {

class Event : public kernel_detail::KernelObject {
public:
    Event(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

    void set() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_signalled = true;
        if (m_manualReset) {
            m_signal.notify_all();
        } else {
            m_signal.notify_one();
        }
    }

    void reset() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_signalled = false;
    }

protected:
    bool takeSignal() override {
        if (!m_signalled) {
            return false;
        }
        if (!m_manualReset) {
            m_signalled = false;
        }
        return true;
    }

private:
    bool m_manualReset;
    bool m_signalled;
};

} // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    return (new Event(manualReset != FALSE, initialState != FALSE))->open();
}

BOOL SetEvent(HANDLE event) {
    return kernel_detail::withObject<Event>(event, [](Event& e) { e.set(); });
}

BOOL ResetEvent(HANDLE event) {
    return kernel_detail::withObject<Event>(event, [](Event& e) { e.reset(); });
}
