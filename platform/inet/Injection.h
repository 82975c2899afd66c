// The injection state the internet stand-in reads (tests set it through inet_testing.h).
#pragma once

namespace inet_injection {

// 1 or 0 when a test forces the connected state, -1 when the interfaces decide.
int forcedConnectedState();

} // namespace inet_injection
