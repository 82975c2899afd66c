// The forced connected state of the internet stand-in.
#include "platform/inet/Injection.h"
#include "platform/inet/inet_testing.h"

#include <atomic>

namespace {

std::atomic<int> forcedState{-1};

} // namespace

namespace inet_injection {

int forcedConnectedState() {
    return forcedState.load();
}

} // namespace inet_injection

namespace inet_testing {

ForcedConnectedState::ForcedConnectedState(bool connected)
    : m_previous(forcedState.exchange(connected ? 1 : 0)) {}

ForcedConnectedState::~ForcedConnectedState() {
    forcedState.store(m_previous);
}

} // namespace inet_testing
