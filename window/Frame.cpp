// window::Frame: the main window, full-screen switching and the device restore.
#include "window/Frame.h"

#include "lang/ObjectLock.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/modules.h"
#include "window/ComponentGlobals.h"
#include "window/Direct3DGlobals.h"
#include "window/GraphicsWWinDX.h"
#include "window/SleepMode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace window {

namespace {

// Runs one top-level window and keeps its Direct3D device usable through creation, switches
// between windowed and full-screen display, and device loss. create comes first, since it sets
// mainThreadId and makes the window whose handle the other methods use. getGraphics builds the
// graphics and the device on demand and hands out a counted reference that the caller releases. A
// loss is recorded in the shared lostDeviceFlag; tryRestoreDevice reads it and lets RestoreDevice
// reset or replace the device. setFullScreen changes the display mode, forces such a restore, and
// then places the window.
const DWORD frameStyle = 0x82CB0000;     // popup, clip children, caption, system menu, boxes
const DWORD resizableStyle = 0x82CF0000; // the same with a sizing border
const DWORD fixedFullStyle = 0x92000000; // visible popup clipping its children
const DWORD placementStyle = 0x92CB0000; // the frame style, visible
const int consecutiveLossesBeforeRecreate = 10;
// Bounds the retry loop in RestoreDeviceIfMainThread, which does not sleep between tries.
const int immediateRestoreTries = 10000;

} // namespace

Frame::Frame()
    : graphics(nullptr), width(640), height(480), fullScreen(false), canChangeDisplayMode(true),
      resizable(false), fixedFullScreen(false), displayChanged(false) {}

Frame::~Frame() {
    releaseGraphics();
}

bool Frame::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Frame") == 0 || Component::isInstanceOf(className);
}

void Frame::sizeChanged() {
    repaint();
}

void Frame::eraseBackground(Graphics* g) {
    g->setColor(background);
    util::Rectangle& area = getBounds();
    g->fillRect(0, 0, area.width, area.height);
}

// False means the device is still unusable and the caller should try again later. tryRestoreDevice
// calls this with both locks already held, and both are taken again here, so ObjectLock has to let
// the same thread enter twice.
bool Frame::RestoreDevice() {
    debugLine("Entering Frame::RestoreDevice\n");
    if (SleepMode::isSet()) {
        debugLine("Frame::RestoreDevice(), computer is sleeping\n");
        return false;
    }
    if (isClosing()) {
        debugLine("Frame::RestoreDevice(), computer is exiting\n");
        return false;
    }
    ObjectLock guard(&frameLock());
    // getGraphics adds a reference, so each way out from here on has to release g.
    auto* g = static_cast<GraphicsWWinDX*>(getGraphics());
    IDirect3DDevice9* device = g->getDevice();
    // A missing device counts as lost, so it takes the same path as one that reports the loss.
    HRESULT level = device ? device->TestCooperativeLevel() : D3DERR_DEVICELOST;
    // While another window is in front, a lost device is left alone and the caller retries later.
    // A pending display change overrides this, because the reset is then needed whichever window
    // has the focus.
    if (level == D3DERR_DEVICELOST && GetForegroundWindow() != hwnd && !displayChanged) {
        g->release();
        return false;
    }
    debugLine("Frame::RestoreDevice(), fullScreen = %d\n", fullScreen ? 1 : 0);
    // The argument is true for windowed display. Callers therefore have to set fullScreen to its
    // new value before they start a restore.
    HRESULT result = g->RestoreDevice(!fullScreen);
    bool success = result >= 0;
    debugLine("Frame::RestoreDevice(), success = %d\n", success ? 1 : 0);
    // Still lost after ten or more tries in a row: a new device instead of a reset. (At or above
    // ten: an attempt missed at exactly ten must not stop re-creation for good.)
    if (result == D3DERR_DEVICELOST && g->getIntSetting() >= consecutiveLossesBeforeRecreate) {
        // The vertex buffers belong to the old device, so they are dropped before it is replaced.
        clearVertexBuffers();
        {
            // The flag's lock covers both the clearing and the new device, so a loss signalled by
            // another thread waits until the replacement is finished and is not wiped out by it.
            ObjectLock flagGuard(&lostDeviceFlag.get());
            lostDeviceFlag->lost = false;
            g->recreateDevice(true);
        }
        success = true;
        setDisplayChanged(false);
    } else if (success) {
        // The mark is cleared only once a restore has worked. After a failure it stays set, and
        // the next try still gets past the foreground test above.
        setDisplayChanged(false);
    }
    g->release();
    return success;
}

// True means there is nothing left to do now, not that a device was restored: a minimized window
// also returns true, and its flag stays set for a later call. The flag is cleared only after
// RestoreDevice succeeds, so a failed try is repeated by the next call.
bool Frame::tryRestoreDevice() {
    if (IsIconic(hwnd))
        return true;
    // The frame-and-paint monitor is taken before the flag's, the order every other path that
    // holds both takes; the loss signal from other threads takes only the flag's.
    ObjectLock guard(&frameLock());
    ObjectLock flagGuard(&lostDeviceFlag.get());
    if (lostDeviceFlag->lost) {
        if (!RestoreDevice())
            return false;
        lostDeviceFlag->lost = false;
        debugLine("Lost Device has been successfully restored!!\n");
    }
    return true;
}

// Forces a restore even when no loss was signalled, by setting the flag itself; without that,
// tryRestoreDevice would find nothing to do. mainThreadId comes from create, so calls from threads
// other than the one that made the window have no effect.
void Frame::RestoreDeviceIfMainThread() {
    if (GetCurrentThreadId() != mainThreadId || isClosing())
        return;
    {
        // The inner scope gives these locks back before the loop, where each try takes them for
        // itself. setFullScreen still holds the frame lock around the whole call.
        ObjectLock guard(&frameLock());
        ObjectLock flagGuard(&lostDeviceFlag.get());
        lostDeviceFlag->lost = true;
        debugLine("Forcing Restored Device in RestoreDeviceIfMainThread()\n");
    }
    int count = 0;
    bool restored = tryRestoreDevice();
    // One try has been made before the loop, so at most 10001 are made in all.
    while (!restored && count < immediateRestoreTries) {
        ++count;
        restored = tryRestoreDevice();
    }
    debugLine("RestoreDeviceIfMainThread(): nCount = %d\n", count);
    // After that many retries the work is handed to the message queue, so that this thread can get
    // back to its messages.
    if (count >= immediateRestoreTries) {
        debugLine("RestoreDeviceIfMainThread(): forced to post message\n");
        PostMessageA(hwnd, WMP_LOST_DEVICE, 0, 0);
    }
}

void Frame::clearVertexBuffers() {
    Graphics* g = getGraphics();
    g->clearVertexBuffers(false);
    g->release();
}

bool Frame::isDisplayChanged() {
    return displayChanged;
}

void Frame::setDisplayChanged(bool changed) {
    displayChanged = changed;
}

// Each call adds a reference for the caller, on top of the one the frame keeps until
// releaseGraphics. The device is checked on every call, so one that has gone missing is created
// again here.
Graphics* Frame::getGraphics() {
    if (!graphics) {
        graphics = new GraphicsWWinDX(hwnd);
        graphics->setLostFlag(&lostDeviceFlag.get());
    }
    // Failing creation shows the "IDS_DXERR_NODLL" box and ends the program with a failure code.
    if (!graphics->getDevice())
        graphics->createDXDevice(!fullScreen, false);
    graphics->selectSwapChain(hwnd);
    graphics->addRef();
    return graphics;
}

// Clearing the pointer makes a second call harmless, as when the destructor follows an explicit
// release, and makes the next getGraphics start with a new object.
void Frame::releaseGraphics() {
    if (graphics)
        graphics->release();
    graphics = nullptr;
}

// A negative width in r asks for the window to be fitted into the work area; the size itself is
// the absolute value. For example, -800 by 600 means 800 by 600, reduced if the work area is
// smaller.
bool Frame::create(Component* parentComponent, const util::Rectangle& r) {
    windowClass.get();
    bool fitWorkArea = r.width < 0;
    int w = std::abs(r.width);
    int h = std::abs(r.height);
    // Set before the window exists, because messages already arrive while CreateWindowExA runs.
    mainThreadId = GetCurrentThreadId();
    DWORD style = frameStyle;
    RECT work = {0, 0, 0, 0};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int workWidth = work.right - work.left;
    int workHeight = work.bottom - work.top;
    RECT rect;
    if (fixedFullScreen) {
        style = fixedFullStyle;
        rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    } else {
        if (fitWorkArea) {
            // Leaves a margin of 4 pixels when the work area is larger than the frame's own size.
            // With a work area 1024 wide and width 640, the limit is 1020, so a requested 1100
            // becomes 1020.
            int availableWidth = workWidth > width ? workWidth - 4 : workWidth;
            int availableHeight = workHeight > height ? workHeight - 4 : workHeight;
            availableHeight -=
                2 * (GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYBORDER));
            availableHeight -= GetSystemMetrics(SM_CYMENU);
            w = std::min(w, availableWidth);
            h = std::min(h, availableHeight);
        }
        if (resizable)
            style = resizableStyle;
        int x = 0, y = 0;
        if (!fullScreen) {
            // Centres the client area: a work area starting at 0 and 1024 wide with w = 640 gives
            // x = 512 - 320 = 192. In full-screen mode the client area stays at the screen's
            // origin.
            x = work.left + workWidth / 2 - w / 2;
            y = work.top + workHeight / 2 - h / 2;
        }
        if (fitWorkArea)
            y += GetSystemMetrics(SM_CYMENU) - GetSystemMetrics(SM_CYSIZEFRAME);
        rect = RECT{x, y, x + w, y + h};
    }
    // rect has been the client area so far; this grows it outwards by the border and caption. The
    // position has to be worked out before this step.
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    HDC screen = GetDC(nullptr);
    int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    // At another depth, such as 8 bits, setFullScreen leaves full-screen display only when force
    // is set.
    if (depth != 16 && depth != 24 && depth != 32)
        canChangeDisplayMode = false;
    // The returned handle is not stored here: hwnd is filled in during the call, from the pointer
    // passed last. That pointer travels as void*, so the cast to Component* fixes the type the
    // receiver has to convert it back to.
    CreateWindowExA((fullScreen || fixedFullScreen) ? WS_EX_TOPMOST : 0, "TWWND", "", style,
                    rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    parentComponent ? parentComponent->hwnd : nullptr, nullptr,
                    GetModuleHandleA(nullptr), static_cast<Component*>(this));
    if (hwnd) {
        // The Direct3D device exists as soon as the window does.
        Graphics* g = getGraphics();
        g->release();
    }
    return hwnd != nullptr;
}

// Caps the reported client size at the frame's nominal size. With width 640, a client area of 800
// is recorded as 640 and one of 600 as 600.
void Frame::sizeMessage(WPARAM wParam, LPARAM lParam) {
    debugLine("WM_SIZE, original values.  HWND = %p\n", static_cast<void*>(hwnd));
    debugLine("WM_SIZE, m_width = %d\n", width);
    debugLine("WM_SIZE, m_height = %d\n", height);
    debugLine("WM_SIZE, wParam = %d\n", static_cast<int>(wParam));
    size.width = bounds.width = std::min(width, static_cast<int>(LOWORD(lParam)));
    size.height = bounds.height = std::min(height, static_cast<int>(HIWORD(lParam)));
    debugLine("WM_SIZE, new values:\n");
    debugLine("%d\n", size.width);
    debugLine("%d\n", size.height);
}

HWND Frame::getFrameHandle() {
    return hwnd;
}

// Does nothing if the state already matches or the frame is fixed to the full screen. If the
// switch fails, fullScreen keeps its old value, and the placement at the end follows that value
// rather than the request.
void Frame::setFullScreen(bool on, bool force) {
    if (on == fullScreen || fixedFullScreen)
        return;
    debugLine("Entering setFullScreen(), hwnd = %p\n", static_cast<void*>(hwnd));
    debugLine("setFullScreen, Width = %d\n", size.width);
    debugLine("setFullScreen, Height = %d\n", size.height);
    if (on) {
        DEVMODEA choice = {};
        bool chosen = false;
        DEVMODEA mode = {};
        mode.dmSize = sizeof mode;
        for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i) {
            // A candidate needs exactly the frame's size and at least 15 bits per pixel, and has
            // to pass the driver's test, which does not change the display.
            if (static_cast<int>(mode.dmPelsWidth) != width ||
                static_cast<int>(mode.dmPelsHeight) != height || mode.dmBitsPerPel < 15 ||
                ChangeDisplaySettingsA(&mode, CDS_TEST) != DISP_CHANGE_SUCCESSFUL)
                continue;
            if (!chosen) {
                choice = mode;
                chosen = true;
                continue;
            }
            // A grayscale or interlaced mode cannot replace a choice that is free of that
            // property.
            bool grayscale = (mode.dmDisplayFlags & DM_GRAYSCALE) != 0;
            bool interlaced = (mode.dmDisplayFlags & DM_INTERLACED) != 0;
            if (grayscale && !(choice.dmDisplayFlags & DM_GRAYSCALE))
                continue;
            if (interlaced && !(choice.dmDisplayFlags & DM_INTERLACED))
                continue;
            // Prefers 32 bits and avoids 24 where it can. If the modes come as 24, 16, 32, the
            // choice moves from 24 to 16 and then to 32, where it stays.
            if ((choice.dmBitsPerPel == 24 && mode.dmBitsPerPel != 24) ||
                (choice.dmBitsPerPel != 32 && mode.dmBitsPerPel == 32))
                choice = mode;
        }
        if (!chosen) {
            MessageBoxA(nullptr, "Unable to switch to Fullscreen mode.", "Tallowick Error", MB_OK);
        } else {
            debugLine("About to set fullscreen to true...\n");
            // Only depth and size are marked as valid, so the refresh rate of the enumerated mode
            // is not requested.
            choice.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
            ObjectLock guard(&frameLock());
            if (ChangeDisplaySettingsA(&choice, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) {
                // Set after the mode change has succeeded but before the restore, which reads it
                // to choose between a windowed and a full-screen device.
                fullScreen = true;
                debugLine("setFullScreen() to %d\n", 1);
                RestoreDeviceIfMainThread();
            }
        }
    } else if (canChangeDisplayMode || force) {
        ObjectLock guard(&frameLock());
        ObjectLock own(this);
        debugLine("About to leave Full Screen mode, hwnd = %p\n", static_cast<void*>(hwnd));
        fullScreen = false;
        // Null with no flags brings back the display mode stored in the registry.
        ChangeDisplaySettingsA(nullptr, 0);
        RestoreDeviceIfMainThread();
    }
    if (hwnd) {
        if (fullScreen) {
            placeWindow();
        } else {
            RECT work = {0, 0, 0, 0};
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            debugLine("SystemParametersInfo: (%d, %d, %d, %d)\n", static_cast<int>(work.left),
                      static_cast<int>(work.top), static_cast<int>(work.right),
                      static_cast<int>(work.bottom));
            int workWidth = work.right - work.left;
            int workHeight = work.bottom - work.top;
            debugLine("Width = %d\n", workWidth);
            debugLine("Height = %d\n", workHeight);
            debugLine("m_size.width = %d\n", size.width);
            debugLine("m_size.height = %d\n", size.height);
            RECT rect;
            // Centres the recorded client size, which sizeMessage may have made smaller than width
            // by height, and then adds the border.
            rect.left = work.left + workWidth / 2 - size.width / 2;
            rect.top = work.top + workHeight / 2 - size.height / 2;
            rect.right = rect.left + size.width;
            rect.bottom = rect.top + size.height;
            AdjustWindowRectEx(&rect, placementStyle, FALSE, 0);
            debugLine("AdjustWindowRectEx: (%d, %d, %d, %d)\n", static_cast<int>(rect.left),
                      static_cast<int>(rect.top), static_cast<int>(rect.right),
                      static_cast<int>(rect.bottom));
            // A window larger than the work area would start off-screen. It is shifted without
            // resizing, so a top of -20 becomes 0 and the caption stays within reach.
            if (rect.left < 0)
                OffsetRect(&rect, -rect.left, 0);
            if (rect.top < 0)
                OffsetRect(&rect, 0, -rect.top);
            debugLine("SetWindowPos: (%d, %d, %d, %d)\n", static_cast<int>(rect.left),
                      static_cast<int>(rect.top), static_cast<int>(rect.right),
                      static_cast<int>(rect.bottom));
            SetWindowPos(hwnd, HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, 0);
            debugLine("SetWindowPos() done\n");
        }
    }
    debugLine("Leaving setFullScreen()\n");
}

// Only posts, so it returns before the message is handled and may be called from another thread.
// DestroyWindow, by contrast, has to run on the thread that made the window.
void Frame::dispose() {
    PostMessageA(hwnd, WMP_DISPOSE, 0, 0);
}

void Frame::onDestroy() {}

void Frame::onClose() {
    DestroyWindow(hwnd);
}

// Hands the focus back to the remembered control, provided that it is still a child of this
// window.
void Frame::onActivate(bool active) {
    if (active && focusWindow && IsChild(hwnd, focusWindow))
        PostMessageA(focusWindow, WMP_REQUEST_FOCUS, 0, 0);
}

void Frame::setLocation(int x, int y) {
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void Frame::placeWindow() {
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, placementStyle, FALSE, 0);
    debugLine("SetWindowPos: (%d, %d, %d, %d)\n", static_cast<int>(rect.left),
              static_cast<int>(rect.top), static_cast<int>(rect.right),
              static_cast<int>(rect.bottom));
    SetWindowPos(hwnd, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, 0);
    debugLine("SetWindowPos() done\n");
}

// Works from the outer size that belongs to a client area of width by height, with the same style
// as placeWindow, so that the limits and the placement agree.
void Frame::minMaxInfo(MINMAXINFO* info) {
    debugLine("Entering GetMinMaxInfo\n");
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, placementStyle, FALSE, 0);
    if (fullScreen) {
        debugLine("GetMinMaxInfo FullScreen: (%d, %d)\n", static_cast<int>(rect.left),
                  static_cast<int>(rect.top));
        info->ptMaxPosition = POINT{rect.left, rect.top};
    }
    if (!resizable) {
        info->ptMaxSize = POINT{rect.right - rect.left, rect.bottom - rect.top};
        info->ptMinTrackSize = POINT{0, 0};
        info->ptMaxTrackSize = POINT{0, 0};
    } else {
        RECT work = {0, 0, 0, 0};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // A resizable frame cannot shrink below its nominal client size, and maximizing fills the
        // work area rather than the whole screen.
        info->ptMinTrackSize = POINT{rect.right - rect.left, rect.bottom - rect.top};
        info->ptMaxPosition = POINT{work.left, work.top};
        info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
        info->ptMaxTrackSize = info->ptMaxSize;
    }
}

// Refuses to shrink a fixed-size window below its nominal size: at width 640, a change to 600
// loses both its size and its move. Minimized windows are exempt because they are smaller by
// nature.
bool Frame::windowPosChanging(WINDOWPOS* position) {
    debugLine("WM_WINDOWPOSCHANGING flags: %u\n", position->flags);
    if (!resizable && !(position->flags & SWP_NOSIZE) && !IsIconic(hwnd) &&
        (position->cx < width || position->cy < height)) {
        position->flags |= SWP_NOSIZE | SWP_NOMOVE;
        return true;
    }
    // Topmost is reserved for full-screen display, so such a request is turned into its opposite
    // in windowed mode.
    if (position->hwndInsertAfter == HWND_TOPMOST && !fullScreen)
        position->hwndInsertAfter = HWND_NOTOPMOST;
    return false;
}

} // namespace window
