// What SDL does not tell of an X11 display: whether a window manager takes windows full screen
// when asked, and the monitors' sizes as they are now. SDL asks the window manager for full
// screen and from then on reports the window as screen-sized; where nobody answers, the window
// would stay where it was, so the platform places it itself over the monitor, and follows the
// monitor when its size changes (SDL keeps the sizes it saw when it started).
#pragma once

union SDL_Event;
struct SDL_Rect;
struct SDL_Window;

namespace winuser {

// False only for a window of an X11 display whose window manager (if any) does not announce
// full-screen windows (_NET_WM_STATE_FULLSCREEN); other video drivers take care of it.
bool windowManagerTakesFullScreen(SDL_Window* window);
// The monitor the window's centre lies on, as large as it is now; false when the window is no
// X11 window (SDL's own display bounds are right there).
bool currentMonitorBounds(SDL_Window* window, SDL_Rect* bounds);
// While on, changes of the screen's size arrive as SDL's window-manager events.
void watchScreenSize(SDL_Window* window, bool on);
// Whether an event says that the screen changed its size.
bool screenSizeChanged(const SDL_Event& event);

} // namespace winuser
