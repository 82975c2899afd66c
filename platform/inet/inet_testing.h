// What tests inject into the internet stand-in: the answer of InternetGetConnectedState, so a
// test reaches its server on 127.0.0.1 on a machine whose only interface is loopback, and can
// take the offline path on a machine that is online.
#pragma once

namespace inet_testing {

// While alive, InternetGetConnectedState answers as told instead of looking at the interfaces.
class ForcedConnectedState {
public:
    explicit ForcedConnectedState(bool connected);
    ~ForcedConnectedState();
    ForcedConnectedState(const ForcedConnectedState&) = delete;
    ForcedConnectedState& operator=(const ForcedConnectedState&) = delete;

private:
    int m_previous;
};

} // namespace inet_testing
