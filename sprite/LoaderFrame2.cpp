// sprite::LoaderFrame2: start-up settings, the loader thread and the orderly shut-down.
#include "sprite/LoaderFrame2.h"

#include "lang/Exception.h"
#include "lang/ObjectLock.h"
#include "lang/ProcessSettings.h"
#include "lang/Thread.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "sound/AudioClip.h"
#include "sprite/GameCanvas3.h"
#include "sprite/SoundStarter.h"
#include "sprite/User.h"
#include "window/WindowGlobals.h"

namespace sprite {

namespace {

// Carries a game window from start-up to its end. start reads the settings, picks the display mode
// and passes the stage to setCanvas; startLoading then loads on a second thread, or loadNow on the
// caller's, and both go through run. loadNeeded is the signal shared by the threads: cleared it
// lets run start the stage, and stopCanvas sets it again under the stage's monitor. At the end
// dispose records an orderly close, and onDestroy stops the stage, joins the thread and then shuts
// the stage down.
const int modulePathCapacity = 2048;
const int escapeKey = 27;

} // namespace

LoaderFrame2::LoaderFrame2()
    : thread(nullptr), canvas(nullptr), loadNeeded(true), fullScreenPending(false),
      loadFailed(false), settings(nullptr), loadingScreen(nullptr),
      runEntered(false) {
    width = 640;
    height = 480;
    // run returns at once while the closing flag is set, so a frame made after an earlier one has
    // closed must clear it before it can load.
    setClosing(false);
}

LoaderFrame2::~LoaderFrame2() {
    lang::safeRelease(thread);
    lang::safeRelease(settings);
    lang::safeRelease(canvas);
    lang::safeRelease(loadingScreen);
}

bool LoaderFrame2::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "LoaderFrame2") == 0 || Frame::isInstanceOf(className) ||
           Runnable::isInstanceOf(className);
}

int LoaderFrame2::screenDepth() {
    HDC screen = GetDC(nullptr);
    int depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return depth;
}

User* LoaderFrame2::createSettings() {
    return new User();
}

void LoaderFrame2::start(GameCanvas3* newCanvas, lang::String dataFile,
                         lang::String registryName) {
    if (modulePath.isEmpty()) {
        // One byte more than the call may fill, and zeroed, so a path cut off at the capacity
        // still ends in a null.
        char path[modulePathCapacity + 1] = {};
        GetModuleFileNameA(nullptr, path, modulePathCapacity);
        lang::String full(path);
        int cut = full.lastIndexOf('\\');
        // The folder is kept without its final backslash: C:\Games\play.exe has its last one at
        // index 8 and gives C:\Games.
        modulePath = cut >= 0 ? full.substring(0, cut) : full;
    }
    lang::safeRelease(settings);
    settings = createSettings();
    settings->open(registryName);
    setDebugMode(settings->getString("Debug", "").equals("XK"));

    int depth = screenDepth();
    // A depth not listed below, such as 8, keeps full at 1 without asking the settings. At a
    // listed depth the stored choice wins, and with none stored only 24 bits means full screen.
    int full = 1;
    if (depth == 15 || depth == 16 || depth == 24 || depth == 32)
        full = settings->getInt("FULLSCREEN", depth == 24 ? 1 : 0);
    // A missing value counts as an orderly exit, so a first run is not taken for a crash. The 0
    // written below stays until dispose; if the run dies before that, the next start reads 0 and
    // stays in a window.
    int normalExit = settings->getInt("NORMALEXIT", 1);
    if (normalExit == 0) {
        // The previous run ended without an orderly close: perhaps full screen brought it down.
        settings->setInt("FULLSCREEN", 0);
    } else {
        // An orderly close writes 1 again (dispose).
        settings->setInt("NORMALEXIT", 0);
        if (full == 1)
            setFullScreen(true, false);
        // Full screen could not be shown: the stored choice follows what the player sees.
        if (full == 1 && !fullScreen)
            settings->setInt("FULLSCREEN", 0);
    }
    // The stage is initialised with the path and settings worked out above, so this has to follow
    // them. setCanvas takes its own reference and leaves the caller's alone.
    if (newCanvas)
        newCanvas->init(modulePath, settings, dataFile, -1);
    setCanvas(newCanvas);
}

void LoaderFrame2::setCanvas(GameCanvas3* newCanvas) {
    if (canvas) {
        canvas->stop();
        canvas->shutdown();
        canvas->release();
        canvas = nullptr;
    }
    lang::safeRelease(thread);
    thread = nullptr;
    loadNeeded = true;
    canvas = newCanvas;
    if (canvas)
        canvas->addRef();
    canvasChanged();
}

void LoaderFrame2::canvasChanged() {}

bool LoaderFrame2::initSound() {
    SoundStarter starter;
    return starter.initSound(settings, hwnd);
}

void LoaderFrame2::startLoading() {
    if (!loadNeeded)
        return;
    initSound();
    lang::safeRelease(thread);
    thread = nullptr;
    loadNeeded = false;
    // Cleared before the thread is made, so a true value seen after the start can only come from
    // this run.
    runEntered = false;
    thread = new lang::Thread(this);
    thread->start();
    // No thread to load on: the loading screen would stay for ever.
    if (!thread->isRunning() && !runEntered) {
        window::debugLine("LoaderFrame2: the loader thread did not start\n");
        failLoad();
    }
}

void LoaderFrame2::loadNow() {
    initSound();
    // run starts the stage only when this flag is clear, so it must be cleared first on this path
    // too.
    loadNeeded = false;
    run();
}

void LoaderFrame2::run() {
    runEntered = true;
    if (!canvas || isClosing())
        return;
    try {
        // A stage whose data is ready goes straight to its start. Otherwise load is tried only
        // after beforeLoad succeeds, and a false from either closes the window.
        if (!canvas->dataReady) {
            bool ok = canvas->beforeLoad();
            if (ok)
                ok = canvas->load();
            if (!ok) {
                failLoad();
                return;
            }
        }
        // Decided and done under the stage's monitor, which stopCanvas also takes: a stop that
        // comes during the load is either seen here, or comes after the start and undoes it.
        bool started = false;
        {
            ObjectLock guard(canvas);
            if (!loadNeeded) {
                canvas->setCursor(&window::normalCursor.get());
                canvas->start();
                started = true;
            }
        }
        // Called after the stage's monitor has been given up, so it is not held while loadFinished
        // waits for the frame lock.
        if (started)
            loadFinished();
    } catch (lang::Exception* error) {
        // Left unhandled the loading screen would stay for ever: a failed load instead.
        lang::String text = error->toString();
        window::debugLine("LoaderFrame2: loading stopped: %s\n", text.getBytes());
        error->release();
        failLoad();
    }
}

void LoaderFrame2::failLoad() {
    loadFailed = true;
    // Posted, not sent: run may be on the loader thread, which must not wait for the window's
    // thread to handle the message.
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

void LoaderFrame2::stopCanvas() {
    if (!canvas) {
        loadNeeded = true;
        return;
    }
    ObjectLock guard(canvas);
    canvas->stop();
    loadNeeded = true;
}

void LoaderFrame2::loadFinished() {
    // This may run on the loader thread, so the image is released and its pointer cleared as one
    // step under the frame lock.
    ObjectLock guard(&window::frameLock());
    lang::safeRelease(loadingScreen);
    loadingScreen = nullptr;
    window::debugLine("Hiding Frame, showing Canvas...\n");
}

void LoaderFrame2::setLoadingScreen(lang::Object* image) {
    // The new reference is taken before the old one goes, so setting the same image again cannot
    // destroy it.
    if (image)
        image->addRef();
    lang::safeRelease(loadingScreen);
    loadingScreen = image;
}

bool LoaderFrame2::keyDown(window::Event*, int key) {
    // Escape counts as handled only when it leaves full screen; in a window it is reported as not
    // handled.
    if (key == escapeKey && fullScreen) {
        setFullScreen(false, false);
        return true;
    }
    return false;
}

void LoaderFrame2::onDispose() {
    ObjectLock guard(&window::frameLock());
    if (fullScreen)
        setFullScreen(false, true);
}

void LoaderFrame2::repaint() {
    window::debugLine("LoaderFrame2::repaint\n");
    Component::repaint();
    if (canvas)
        canvas->repaint = true;
}

void LoaderFrame2::windowPosChanged() {
    if (IsIconic(hwnd)) {
        if (canvas)
            canvas->minimized();
    } else if (fullScreenPending && IsWindowVisible(hwnd)) {
        // Takes up the full screen that onActivate gave up, once the window is visible and no
        // longer minimised.
        setFullScreen(true, false);
        fullScreenPending = false;
    }
}

bool LoaderFrame2::RestoreDevice() {
    // The stage is marked for repainting whether or not the device came back.
    bool restored = Frame::RestoreDevice();
    if (canvas)
        canvas->repaint = true;
    return restored;
}

void LoaderFrame2::dispose() {
    setClosing(true);
    if (settings)
        settings->setInt("NORMALEXIT", 1);
    Frame::dispose();
}

void LoaderFrame2::onDestroy() {
    // The order matters. Stopping first sets loadNeeded, so a load that ends meanwhile does not
    // start the stage; the join comes before shutdown because the loader may still be using the
    // stage.
    stopCanvas();
    if (thread) {
        thread->join(0);
        thread->release();
        thread = nullptr;
    }
    if (canvas)
        canvas->shutdown();
    lang::safeRelease(loadingScreen);
    loadingScreen = nullptr;
    window::AudioClip::closeSound();
    PostQuitMessage(0);
}

void LoaderFrame2::onClose() {
    if (canvas)
        canvas->closeFrame();
}

void LoaderFrame2::onActivate(bool active) {
    if (!active && fullScreen) {
        // Read before the mode changes, because minimising shows a hidden window; one that was
        // hidden is hidden again afterwards.
        bool wasVisible = IsWindowVisible(hwnd) != 0;
        setFullScreen(false, true);
        ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        if (!wasVisible)
            ShowWindow(hwnd, SW_HIDE);
        // Set after the calls above, so a windowPosChanged that they cause does not find the
        // request and go back to full screen.
        fullScreenPending = true;
    }
    Frame::onActivate(active);
}

} // namespace sprite
