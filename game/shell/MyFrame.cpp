// MyFrame: the single-instance check, the window's set-up, the loading screen and the hand-over
// to the canvas.
#include "game/shell/MyFrame.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/shell/MessageLoop.h"
#include "lang/ObjectLock.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel.h"
#include "platform/modules/modules.h"
#include "window/ColorBase.h"
#include "window/Graphics.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWinDX.h"
#include "window/WindowGlobals.h"

#include <cstring>
#include <future>
#include <system_error>

HINSTANCE moduleInstance = nullptr;

namespace {

const int FRAME_WIDTH = 800;
const int FRAME_HEIGHT = 600;
const int ICON_RESOURCE = 102;

bool hasPixels(const window::ImageWinDX* image) {
    return image != nullptr && image->holdsPicture();
}

// The image, or null (released) when its pixels did not load.
window::ImageWinDX* loadedOrNull(window::ImageWinDX* image) {
    if (hasPixels(image))
        return image;
    image->release();
    return nullptr;
}

void setIcon(HWND window, WPARAM which, int size) {
    HANDLE icon =
        LoadImageA(moduleInstance, MAKEINTRESOURCEA(ICON_RESOURCE), IMAGE_ICON, size, size, 0);
    SendMessageA(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
}

} // namespace

MyFrame::MyFrame()
    : loaded(false), loadingImage(nullptr), logoImage(nullptr), loadBarImage(nullptr),
      paintedBarWidth(-1), barStrip(0, 0, 0, 0) {
    width = FRAME_WIDTH;
    height = FRAME_HEIGHT;
}

MyFrame::~MyFrame() {
    lang::safeRelease(loadingImage);
    lang::safeRelease(logoImage);
    lang::safeRelease(loadBarImage);
    if (hwnd)
        KillTimer(hwnd, FRAME_TIMER);
    if (loaded)
        setDispatchObserver(nullptr);
}

bool MyFrame::isInstanceOf(const char* className) const {
    return std::strcmp(className, "MyFrame") == 0 || LoaderFrame2::isInstanceOf(className);
}

bool MyFrame::create(window::Component* parentComponent, const util::Rectangle& r) {
    // Another game holds the name: this one ends without a window. The handle stays open for the
    // life of the process, so the name is held until it ends.
    HANDLE instanceMutex = CreateMutexA(nullptr, TRUE, "Fennimoor");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(instanceMutex);
        return false;
    }
    // The loading screen's pictures are decoded meanwhile, on a thread of their own: making the
    // window and its device takes longer, and the pictures are wanted from its first paint on.
    // A future of std::async waits for its thread when it goes, and hands a failure over to
    // whoever takes its result.
    std::future<void> pictures;
    try {
        pictures = std::async(std::launch::async, [this] { loadLoadingPictures(); });
    } catch (const std::system_error&) {
        loadLoadingPictures();
    }
    if (!Frame::create(parentComponent, r))
        return false;
    setBackground(ColorBase(80, 80, 76, 255));
    SetWindowTextA(hwnd, loadText("IDS_GAMETITLE").getBytes());
    setIcon(hwnd, ICON_BIG, 32);
    setIcon(hwnd, ICON_SMALL, 16);

    FennimoorCanvas* made = new FennimoorCanvas();
    ::setCanvas(made);
    made->create(this, util::Rectangle(0, 0, width, height));
    // Before anything may paint (full screen is entered by the start), and before the loader
    // thread starts: while it reads the descriptions, pictures decoded on any thread may be sized
    // only.
    if (pictures.valid())
        pictures.get();
    start(made, "+datfile", loadText("REGISTRYNAME"));
    setVisible(true);
    made->setCursor(&window::normalCursor.get());
    SetTimer(hwnd, LOADING_TIMER, LOADING_PERIOD, nullptr);
    startLoading();
    made->requestFocus();
    made->release();
    return true;
}

void MyFrame::loadLoadingPictures() {
    static const char* const logoFiles[] = {"loading.gif", "loading.png", "loading.jpg"};
    window::ImageWinDX* logo = nullptr;
    for (const char* file : logoFiles) {
        // Optional pictures beside the program: only one that is there is loaded (and named
        // when it cannot be shown).
        if (GetFileAttributesA(file) == static_cast<DWORD>(-1))
            continue;
        logo = loadedOrNull(new window::ImageWinDX(lang::String(file)));
        if (logo)
            break;
    }
    if (!logo)
        logo = new window::ImageWinDX(lang::String("+logo"));
    ObjectLock guard(this);
    lang::safeRelease(logoImage);
    lang::safeRelease(loadingImage);
    lang::safeRelease(loadBarImage);
    logoImage = logo;
    loadingImage = new window::ImageWinDX(lang::String("+loading"));
    loadBarImage = new window::ImageWinDX(lang::String("+loadbar"));
}

LRESULT MyFrame::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        // The screen is painted again only when the bar has grown since it was last painted, and
        // then only the bar's new part: the rest of the screen shows already.
        const int width = loadBarWidth();
        if (width != paintedBarWidth) {
            const RECT grown = {BAR_X + paintedBarWidth, BAR_Y, BAR_X + width,
                                BAR_Y + loadBarHeight()};
            InvalidateRect(hwnd, paintedBarWidth >= 0 && width > paintedBarWidth ? &grown : nullptr,
                           FALSE);
        }
        return 0;
    }
    if (msg == WMP_LOADING_SCREEN_GONE) {
        releaseLoadingScreenChain();
        return 0;
    }
    if (msg == WM_PAINT && !loaded)
        planBarStrip();
    return LoaderFrame2::handleMessage(msg, wParam, lParam);
}

int MyFrame::loadBarHeight() {
    ObjectLock guard(this);
    return hasPixels(loadBarImage) ? loadBarImage->height : 0;
}

void MyFrame::planBarStrip() {
    barStrip = util::Rectangle(0, 0, 0, 0);
    window::Graphics* g = getGraphics();
    if (!g)
        return;
    if (auto* graphics = window::GraphicsWWinDX::of(g)) {
        RECT dirty;
        const int barHeight = loadBarHeight();
        // Only what lies within the bar was made invalid (a window shown, uncovered or resized is
        // invalid as a whole), and the window still holds the screen painted last.
        if (paintedBarWidth >= 0 && barHeight > 0 && GetUpdateRect(hwnd, &dirty, FALSE) &&
            dirty.left >= BAR_X && dirty.top >= BAR_Y && dirty.bottom <= BAR_Y + barHeight &&
            dirty.right > dirty.left && dirty.bottom > dirty.top && graphics->keepsFrameOf(hwnd))
            barStrip = util::Rectangle(dirty.left, dirty.top, dirty.right - dirty.left,
                                       dirty.bottom - dirty.top);
        // Set either way: a strip planned for a paint that did not come must not narrow the next.
        graphics->setRepaintRegion(&barStrip, barStrip.width > 0 ? 1 : 0);
    }
    g->release();
}

double MyFrame::loadingProgress() {
    if (!canvas || canvas->descriptionCount == 0)
        return 0.0;
    return double(canvas->progress.load()) / double(canvas->descriptionCount);
}

int MyFrame::loadBarWidth() {
    ObjectLock guard(this);
    return hasPixels(loadBarImage) ? static_cast<int>(loadBarImage->width * loadingProgress()) : 0;
}

void MyFrame::update(window::Graphics* g) {
    if (loaded)
        return;
    ObjectLock guard(this);
    paintedBarWidth = loadBarWidth();
    window::Graphics* screen = g->create();
    // Everything is drawn as for the whole screen, cut to the strip when only that is painted.
    if (barStrip.width > 0)
        screen->clipRect(barStrip.x, barStrip.y, barStrip.width, barStrip.height);
    barStrip = util::Rectangle(0, 0, 0, 0);
    screen->setColor(ColorBase(80, 180, 76, 255));
    screen->fillRect(0, 0, width, height);
    if (hasPixels(logoImage))
        screen->drawImage(logoImage, 0, 0);
    if (hasPixels(loadingImage))
        screen->drawImage(loadingImage, BAR_X, BAR_Y);
    if (hasPixels(loadBarImage)) {
        window::Graphics* bar = screen->create();
        bar->clipRect(BAR_X, BAR_Y, paintedBarWidth, loadBarImage->height);
        bar->drawImage(loadBarImage, BAR_X, BAR_Y);
        bar->dispose();
        bar->release();
    }
    screen->dispose();
    screen->release();
}

void MyFrame::timerProc(HWND window, UINT, UINT_PTR, DWORD) {
    FennimoorCanvas* stage = getCanvas();
    if (!stage)
        return;
    stage->timerTick();
    // The next tick comes when the stage has something due, not on a fixed beat. With nothing
    // due at all the window thread waits for its next message, and every message wakes the stage
    // (beforeDispatch).
    int ms = stage->msUntilNextTick(sprite::GameCanvas3::NoLongestSleep);
    if (ms == sprite::GameCanvas3::UntilWoken)
        KillTimer(window, FRAME_TIMER);
    else
        SetTimer(window, FRAME_TIMER, static_cast<UINT>(ms), &MyFrame::timerProc);
}

void MyFrame::beforeDispatch(const MSG& message) {
    bool ownTick = message.message == WM_TIMER && message.wParam == FRAME_TIMER &&
                   message.lParam == reinterpret_cast<LPARAM>(&MyFrame::timerProc);
    if (ownTick)
        return;
    // Whatever the message does may change the stage: a sleeping stage counts the steps it
    // slept through before that, and ticks again at once.
    FennimoorCanvas* stage = getCanvas();
    HWND frameWindow = stage ? GetParent(stage->hwnd) : nullptr;
    if (stage && frameWindow && stage->wake())
        SetTimer(frameWindow, FRAME_TIMER, 0, &MyFrame::timerProc);
}

void MyFrame::loadFinished() {
    loaded = true;
    KillTimer(hwnd, LOADING_TIMER);
    // Before the stage's first frame can come: the loading screen's pictures give their places
    // in the texture atlas back in time for the first screen's pictures to take them.
    releaseLoadingPictures();
    SetTimer(hwnd, FRAME_TIMER, FRAME_PERIOD, &MyFrame::timerProc);
    setDispatchObserver(&MyFrame::beforeDispatch);
    LoaderFrame2::loadFinished();
    // Not here: this is the loader's thread, and the device's swap chains are the painting
    // thread's. Let go from here, the chain could go in the middle of a paint that still
    // presents through it.
    PostMessageA(hwnd, WMP_LOADING_SCREEN_GONE, 0, 0);
}

void MyFrame::releaseLoadingScreenChain() {
    // The frame paints nothing of its own from now on: the canvas covers it. Its back buffer and
    // the copy of the loading screen kept for it go.
    window::Graphics* g = getGraphics();
    if (auto* graphics = window::GraphicsWWinDX::of(g))
        graphics->releaseSwapChain(hwnd);
    lang::safeRelease(g);
}

void MyFrame::releaseLoadingPictures() {
    ObjectLock guard(this);
    lang::safeRelease(loadingImage);
    lang::safeRelease(logoImage);
    lang::safeRelease(loadBarImage);
    loadingImage = nullptr;
    logoImage = nullptr;
    loadBarImage = nullptr;
}

void MyFrame::dispose() {
    LoaderFrame2::dispose();
}

void MyFrame::onActivate(bool active) {
    FennimoorCanvas* stage = getCanvas();
    if (stage && stage->isVisible()) {
        if (!active)
            stage->minimized();
        else
            stage->resumeFromDeactivation();
    }
    LoaderFrame2::onActivate(active);
}
