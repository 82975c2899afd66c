// What tests inject into the window-manager stand-in: a catcher for message boxes, and the null
// back-end (no display) with its scripted desktop, display modes and input.
#pragma once

#include "platform/user/user.h"

#include <functional>
#include <vector>

namespace winuser {

// Receives every MessageBoxA (owner, text, caption, type) instead of showing it; its answer is
// the box's result. An empty hook shows boxes again.
using MessageBoxHook = std::function<int(HWND, const char*, const char*, UINT)>;
void setMessageBoxHook(MessageBoxHook hook);

struct ScriptedMode {
    int width;
    int height;
    int bitsPerPixel;
    DWORD flags; // DM_GRAYSCALE, DM_INTERLACED
};

// While alive, windows are records without a display: nothing is shown, input comes only from
// the calls below (delivered by the next GetMessageA/PeekMessageA of the thread owning the
// window), the desktop is the scripted one (1024 x 768 by default, work area without a 32-pixel
// bar at the bottom) and the display modes are the scripted list (empty by default; 800 x 600
// is always added), the screen's depth 32 bits unless scripted. Time is the kernel's clock: tests
// move it with kernel_testing::FakeClock and then call wake() so that waiting loops look at their
// timers again.
class NullDisplay {
public:
    NullDisplay();
    ~NullDisplay();
    NullDisplay(const NullDisplay&) = delete;
    NullDisplay& operator=(const NullDisplay&) = delete;

    void setDesktop(int width, int height, RECT workArea);
    void setDisplayModes(const std::vector<ScriptedMode>& modes);
    // The depth the screen DC reports (GetDeviceCaps BITSPIXEL; 32 until set and again after).
    void setScreenDepth(int bitsPerPixel);
    // A display that cannot show a window over the whole screen: full screen is refused.
    void refuseFullScreen(bool refused);
    // Message boxes answer as shown although nothing appears, as a desktop's dialog program may
    // when it finds no display.
    void claimBoxesShown(bool claimed);

    // Pointer positions are client pixels of the top-level window.
    void moveMouse(HWND topLevel, int x, int y);
    void pressButton(HWND topLevel, int button, bool down, int x, int y); // 0 left, 1 right
    // The pointer goes out of the window.
    void leaveWindow(HWND topLevel);
    void pressKey(HWND topLevel, UINT virtualKey, bool down, bool repeat = false);
    void activate(HWND topLevel, bool active);
    void requestClose(HWND topLevel);
    void expose(HWND topLevel);
    void minimize(HWND topLevel, bool minimized);

    // What the display would show: the last cursor set, whether the pointer is captured, the
    // icon given to a window, and whether a window is shown scaled over the whole desktop.
    HCURSOR shownCursor() const;
    bool pointerCaptured() const;
    HICON shownIcon(HWND topLevel) const;
    bool shownFullScreen(HWND topLevel) const;
    bool shownVisible(HWND topLevel) const;

    static void wake();
};

// Input for the back-end in use, as a person would give it: with SDL as SDL events in the native
// window's pixels (so the full-screen scaling is on the way), with the null back-end as injected
// input. Kind: 0 pointer move, 1 button (0 left, 1 right), 2 key (virtual-key code), 3 the window
// manager maps (down) or unmaps the window (with SDL its shown or hidden event; with the null
// back-end restored or minimised), 4 the pointer leaves the window.
struct NativeInput {
    int kind;
    HWND topLevel;
    int x;
    int y;
    int button;
    bool down;
    UINT virtualKey;
};
bool pushNativeInput(const NativeInput& input);
// The size of a top-level window as shown (the whole desktop while it is full screen).
bool nativeWindowSize(HWND topLevel, int* width, int* height);

} // namespace winuser
