// Starting SDL's video on a real display. SDL would otherwise settle on its off-screen driver
// when no display answers, and the program would run with no window for anyone to see.
#pragma once

namespace winuser {

// Starts SDL's video subsystem on the driver SDL_VIDEODRIVER names, or else on the first display
// driver that answers; the off-screen and dummy drivers only when named. False, after one line
// on standard error saying what was tried, when none starts.
bool startSdlVideo();

} // namespace winuser
