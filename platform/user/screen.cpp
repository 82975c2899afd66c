// The screen: its device context, metrics, work area, the non-client sizes behind
// AdjustWindowRectEx, and display modes. Full screen is a virtual mode: the desktop keeps its own
// mode, and a top-level window covering the virtual screen is shown scaled over the whole desktop.
#include "platform/user/Backend.h"
#include "platform/user/WindowTable.h"
#include "platform/user/user.h"

#include "platform/gdi/DeviceContext.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
// The desktop is a window of its own that nothing draws on; its handle only has to be stable.
struct DesktopTag {
    // Never read: GetDesktopWindow hands out the address of this object, which stays the same
    // while the program runs.
    int unused;
} desktopTag;

// Non-client sizes of the virtual window frame. Only their use on both sides matters:
// AdjustWindowRectEx adds them and SetWindowPos takes them off again.
const int captionHeight = 23;
const int fixedFrame = 3;
const int sizingFrame = 4;
const int borderWidth = 1;
const int menuHeight = 19;

// Guards currentMode and is held only to copy or assign it. Window procedures reached from
// announceDisplay may ask GetSystemMetrics, which takes this lock again through virtualMode; the
// mutex is not recursive, so no message may be sent while it is held.
std::mutex modeLock;
// A width above 0 means that a virtual mode is set; otherwise the desktop's own size counts.
winuser::VirtualMode currentMode;
// What the screen DC reports; tests script other depths through the null display.
std::atomic<int> scriptedDepth{32};

// The back-end's modes keep their places and the added ones follow, so EnumDisplaySettingsA can
// use an index into this list as the mode number.
std::vector<winuser::DisplayMode> allModes() {
    std::vector<winuser::DisplayMode> modes = winuser::backend().displayModes();
    // 800 x 600 is always offered: it is shown scaled, whatever the desktop can do.
    for (int bits : {16, 24, 32}) {
        // Checked for each depth on its own: if the back-end offers 800 x 600 at 32 bits only, the
        // 16 and 24 bit modes are appended, in that order.
        bool present = false;
        for (const auto& mode : modes)
            present =
                present || (mode.width == 800 && mode.height == 600 && mode.bitsPerPixel == bits);
        if (!present)
            modes.push_back(winuser::DisplayMode{800, 600, bits, 0});
    }
    return modes;
}

// Only the fields flagged in dmFields are compared and the first fit wins, so a request with none
// of the three flags takes the first mode of the list. Without a fit, match is left as it was.
bool listed(const DEVMODEA& wanted, winuser::DisplayMode* match) {
    for (const auto& mode : allModes()) {
        if ((wanted.dmFields & DM_PELSWIDTH) && static_cast<int>(wanted.dmPelsWidth) != mode.width)
            continue;
        if ((wanted.dmFields & DM_PELSHEIGHT) &&
            static_cast<int>(wanted.dmPelsHeight) != mode.height)
            continue;
        if ((wanted.dmFields & DM_BITSPERPEL) &&
            static_cast<int>(wanted.dmBitsPerPel) != mode.bitsPerPixel)
            continue;
        *match = mode;
        return true;
    }
    return false;
}

// Windows of the calling thread have handled the message when this returns; those of other threads
// get it posted, so the caller does not wait for them. The size is packed with the width in the
// low word: 800 x 600 gives 0x02580320.
void announceDisplay(int width, int height, int bits) {
    for (HWND top : winuser::WindowTable::instance().topLevels()) {
        winuser::WindowRecord record;
        // A handler run for an earlier window may have destroyed this one since the list was
        // taken.
        if (!winuser::WindowTable::instance().find(top, &record))
            continue;
        if (record.thread == std::this_thread::get_id())
            SendMessageA(top, WM_DISPLAYCHANGE, bits, MAKELONG(width, height));
        else
            PostMessageA(top, WM_DISPLAYCHANGE, bits, MAKELONG(width, height));
    }
}

} // namespace

namespace winuser {

int screenDepth() {
    return scriptedDepth.load();
}

// Screen DCs already handed out keep their depth; GetDC reads the new one.
void setScreenDepth(int bitsPerPixel) {
    scriptedDepth = bitsPerPixel;
}

VirtualMode virtualMode() {
    std::lock_guard<std::mutex> guard(modeLock);
    return currentMode;
}

// Brings each top-level window's fullScreen flag in line with the current mode.
// ChangeDisplaySettingsA calls it after storing the mode, since the mode is read once at the
// start.
void refreshFullScreen() {
    VirtualMode mode = virtualMode();
    auto& table = WindowTable::instance();
    for (HWND top : table.topLevels()) {
        bool changed = false;
        WindowRecord record;
        table.modify(top, [&](WindowRecord& r) {
            // Only an exact fit counts: at 800 x 600 a window at 0, 0, 800, 600 covers the screen,
            // one a pixel larger or smaller does not. With no mode set nothing covers, which takes
            // every full-screen window back out.
            bool covers = mode.width > 0 && r.bounds.left == 0 && r.bounds.top == 0 &&
                          r.bounds.right == mode.width && r.bounds.bottom == mode.height;
            changed = covers != r.fullScreen;
            r.fullScreen = covers;
            record = r;
        });
        if (!changed)
            continue;
        // A window without a native one has only its flag changed and its contents invalidated.
        if (record.nativeWindow && record.fullScreen)
            backend().placeWindow(record.nativeWindow, record.bounds, true);
        else if (record.nativeWindow)
            backend().leaveFullScreen(record.nativeWindow, record.bounds.right - record.bounds.left,
                                      record.bounds.bottom - record.bounds.top);
        // Shown another way: everything in it is painted again.
        for (HWND each : table.subtree(top))
            InvalidateRect(each, nullptr, TRUE);
    }
}

} // namespace winuser

HWND GetDesktopWindow() {
    return reinterpret_cast<HWND>(&desktopTag);
}

// Makes a new DC on each call, whatever the window; the caller owns it until ReleaseDC deletes it.
HDC GetDC(HWND) {
    gdi::DeviceContext* screen = gdi::DeviceContext::createScreen();
    screen->setBitsPerPixel(winuser::screenDepth());
    return screen->handle();
}

int ReleaseDC(HWND, HDC hdc) {
    gdi::DeviceContext* dc = gdi::DeviceContext::from(hdc);
    if (!dc || !dc->isScreen())
        return 0;
    // Unregistered first, while the pointer still refers to a live object.
    gdiRemoveObject(dc);
    delete dc;
    return 1;
}

BOOL SystemParametersInfoA(UINT action, UINT, PVOID value, UINT) {
    if (action == SPI_GETFONTSMOOTHING && value) {
        *static_cast<BOOL*>(value) = TRUE;
        return TRUE;
    }
    if (action == SPI_GETWORKAREA && value) {
        // A virtual screen has no task bar, so all of it is work area.
        winuser::VirtualMode mode = winuser::virtualMode();
        *static_cast<RECT*>(value) = mode.width > 0 ? RECT{0, 0, mode.width, mode.height}
                                                    : winuser::backend().desktop().workArea;
        return TRUE;
    }
    return FALSE;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        winuser::VirtualMode mode = winuser::virtualMode();
        if (mode.width > 0)
            return index == SM_CXSCREEN ? mode.width : mode.height;
        winuser::Desktop desktop = winuser::backend().desktop();
        return index == SM_CXSCREEN ? desktop.width : desktop.height;
    }
    case SM_CXBORDER:
    case SM_CYBORDER:
        return borderWidth;
    case SM_CYCAPTION:
        return captionHeight;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return fixedFrame;
    case SM_CYMENU:
        return menuHeight;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
        return sizingFrame;
    case SM_CMONITORS:
        return winuser::hasDisplay() ? 1 : 0;
    default:
        return 0;
    }
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD) {
    if (!rect)
        return FALSE;
    // The thickest frame asked for wins; they are not added up. For WS_OVERLAPPEDWINDOW with a
    // menu, a client area of 0, 0, 640, 480 becomes -4, -46, 644, 484: the top loses 4 + 23 + 19.
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = sizingFrame;
    else if ((style & WS_DLGFRAME) || (style & WS_CAPTION) == WS_CAPTION)
        frame = fixedFrame;
    else if (style & WS_BORDER)
        frame = borderWidth;
    rect->left -= frame;
    rect->right += frame;
    rect->top -= frame;
    rect->bottom += frame;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be there; a plain border
    // would pass a simple non-zero test.
    if ((style & WS_CAPTION) == WS_CAPTION)
        rect->top -= captionHeight;
    if (menu)
        rect->top -= menuHeight;
    return TRUE;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, LPDEVMODEA mode) {
    if (!mode)
        return FALSE;
    winuser::DisplayMode found = {};
    if (modeNumber == ENUM_CURRENT_SETTINGS || modeNumber == ENUM_REGISTRY_SETTINGS) {
        winuser::VirtualMode current = winuser::virtualMode();
        winuser::Desktop desktop = winuser::backend().desktop();
        // The registry settings describe the desktop even while a virtual mode is set.
        found = modeNumber == ENUM_CURRENT_SETTINGS && current.width > 0
                    ? winuser::DisplayMode{current.width, current.height, current.bitsPerPixel, 0}
                    : winuser::DisplayMode{desktop.width, desktop.height, 32, 0};
    } else {
        std::vector<winuser::DisplayMode> modes = allModes();
        if (modeNumber >= modes.size())
            return FALSE;
        found = modes[modeNumber];
    }
    // Saved before the structure is cleared. The whole DEVMODEA is overwritten, so the caller must
    // provide all of it whatever dmSize says.
    WORD size = mode->dmSize;
    std::memset(mode, 0, sizeof(DEVMODEA));
    mode->dmSize = size ? size : static_cast<WORD>(sizeof(DEVMODEA));
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS;
    mode->dmPelsWidth = static_cast<DWORD>(found.width);
    mode->dmPelsHeight = static_cast<DWORD>(found.height);
    mode->dmBitsPerPel = static_cast<DWORD>(found.bitsPerPixel);
    mode->dmDisplayFlags = found.flags;
    mode->dmDisplayFrequency = 60;
    return TRUE;
}

LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags) {
    if (!mode) {
        // Going back when no mode was set succeeds without refreshing or announcing anything.
        bool wasSet;
        {
            std::lock_guard<std::mutex> guard(modeLock);
            wasSet = currentMode.width > 0;
            currentMode = winuser::VirtualMode();
        }
        if (wasSet) {
            winuser::refreshFullScreen();
            winuser::Desktop desktop = winuser::backend().desktop();
            announceDisplay(desktop.width, desktop.height, 32);
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    winuser::DisplayMode match;
    if (!listed(*mode, &match))
        return DISP_CHANGE_BADMODE;
    if (flags & CDS_TEST)
        return DISP_CHANGE_SUCCESSFUL;
    if (!winuser::backend().canCoverScreen()) {
        // Said once per attempt: the caller stays in its window.
        std::fprintf(stderr, "Full screen cannot be shown on this display: the window stays as "
                             "it is\n");
        return DISP_CHANGE_FAILED;
    }
    {
        std::lock_guard<std::mutex> guard(modeLock);
        currentMode = winuser::VirtualMode{match.width, match.height, match.bitsPerPixel};
    }
    // Done before the announcement, so that handlers of WM_DISPLAYCHANGE already find the new mode
    // and the windows' new state.
    winuser::refreshFullScreen();
    announceDisplay(match.width, match.height, match.bitsPerPixel);
    return DISP_CHANGE_SUCCESSFUL;
}
