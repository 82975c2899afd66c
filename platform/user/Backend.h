// What the window stand-in asks of the system that shows its windows: SDL2 for real runs, or the
// null back-end of the tests (no display: windows are records, input is injected). Everything
// here runs on the thread that owns the native windows, except wake().
#pragma once

#include "platform/user/WindowTable.h"
#include "platform/user/user.h"

#include <string>
#include <thread>
#include <vector>

namespace winuser {

struct DisplayMode {
    int width;
    int height;
    int bitsPerPixel;
    DWORD flags; // DM_GRAYSCALE, DM_INTERLACED
};

struct Desktop {
    int width = 1024;
    int height = 768;
    RECT workArea = {0, 0, 1024, 768};
};

// Input and window events as the back-end sees them, in the client pixels of a top-level window
// (already mapped back into the virtual screen while it is shown full screen).
struct RawEvent {
    enum Kind {
        MouseMove,
        MouseButton,
        // The pointer went out of the top-level window.
        MouseLeave,
        Key,
        Activate,
        Close,
        Expose,
        Moved,
        Resized,
        Minimized,
        Restored,
        Maximized,
        DisplayChanged
    };
    Kind kind = MouseMove;
    HWND window = nullptr; // top-level
    int x = 0, y = 0;      // pointer, or new position / size
    int button = 0;        // 0 left, 1 right, 2 middle
    bool down = false;     // button or key pressed; Activate: gained
    UINT virtualKey = 0;
    UINT scanCode = 0;
    bool extended = false;
    bool repeat = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    // The native window of a new top-level record (null when this back-end shows none).
    virtual void* createWindow(HWND window, const WindowRecord& record) = 0;
    virtual void destroyWindow(void* native) = 0;
    virtual void showWindow(void* native, bool visible) = 0;
    // Client rectangle on the screen, or the whole desktop (scaled) when fullScreen.
    virtual void placeWindow(void* native, const RECT& client, bool fullScreen) = 0;
    // Full screen ends: the window takes this client size where the window manager puts it
    // back; whoever places it next moves it in one step, never through the full-screen place.
    virtual void leaveFullScreen(void* native, int width, int height) = 0;
    virtual void setTitle(void* native, const std::string& utf8) = 0;
    virtual void setIcon(void* native, HICON icon) = 0;
    virtual void setTopmost(void* native, bool topmost) = 0;
    virtual void minimize(void* native, bool minimized) = 0;
    virtual void maximize(void* native) = 0;

    // Hands every event that arrived to deliverRawEvent; waits for one at most timeout ms (-1:
    // without limit, 0: not at all).
    virtual void pump(int timeoutMilliseconds) = 0;
    // Whether pump() is where the given thread sleeps (only the native windows' thread).
    virtual bool waitsOnThread(std::thread::id thread) const = 0;
    // Any thread: ends a pump() that is waiting.
    virtual void wake() = 0;

    virtual void setCursor(HCURSOR cursor) = 0;
    virtual void captureMouse(bool captured) = 0;
    virtual void warpMouse(HWND topLevel, int x, int y) = 0;

    // Input given to the native system as a person would give it (the null back-end delivers it
    // as its own injected input); false when it cannot be given.
    virtual bool pushInput(const RawEvent& event) = 0;
    // The size of a top-level window as the native system shows it.
    virtual bool nativeSize(HWND topLevel, int* width, int* height) = 0;

    virtual Desktop desktop() = 0;
    // Whether a window can be shown over the whole screen; full screen is refused when not.
    virtual bool canCoverScreen() = 0;
    virtual std::vector<DisplayMode> displayModes() = 0;
    // False when no box could be shown (the text then goes to the error output).
    virtual bool messageBox(const std::string& text, const std::string& caption, UINT type) = 0;
};

// The back-end in use: the tests' null back-end while one is installed, else SDL when it starts
// (on first use), else a null back-end without input.
Backend& backend();
void installBackend(Backend* replacement); // null: back to the default
// False when SDL found no display and the null back-end without input stands in (a test's
// installed null back-end is a display).
bool hasDisplay();
void wakeBackendThread(std::thread::id thread);

// Turns one back-end event into messages (runs on the thread that owns the window).
void deliverRawEvent(const RawEvent& event);
// Gives a pointer message read from the queue its window and client position.
void resolvePointer(MSG* message);
// The full-screen state of every top-level window after a display-mode or placement change.
void refreshFullScreen();

// Virtual display mode (0 x 0 when none is set).
struct VirtualMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};
VirtualMode virtualMode();
// Bits per pixel of the screen DC: 32, or what the null display scripts.
int screenDepth();
void setScreenDepth(int bitsPerPixel);

// The rest of CreateWindowExA once the record exists: WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE
// and showing; false (window gone) when the procedure refused the creation.
bool createdWindow(HWND window, LPVOID param, LPCSTR name, LPCSTR className, DWORD style);
void killTimersOf(HWND window);
// A top-level window was minimised or restored: WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, as
// Windows sends them (the default handling of the second gives WM_SIZE and WM_MOVE).
void notifySizeChange(HWND window);
// Activation of a top-level window by the back-end or by showing it; null deactivates.
void activate(HWND topLevel);

Backend* createSdlBackend(); // null when SDL's video cannot start
Backend* createNullBackend();

} // namespace winuser
