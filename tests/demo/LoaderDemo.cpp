// A demonstration that starts as the game does: a loading frame (sprite::LoaderFrame2) shows the
// loading screen ("+logo", "+loading" and the "+loadbar" progress bar, repainted by window timer 1
// every 60 ms) while the loader thread loads the stage from its own description files, then kills
// timer 1 and drives the stage with the 16 ms timer 2. Its stage clears the image layer's
// loadingForced flag as the game's canvas does, so the descriptions only size their pictures. The
// descriptions, with their sounds and numbers, lie in tests/demo/descriptions and are packed with
// the game's items into FennimoorDemo.bin next to the program.
//
// With --script it drives itself as a person would and checks each step: the loading screen, the
// stage, a click with its sound, and the close through the panel's close button; it ends with 0
// when every check held (1 otherwise, 77 when no window or archive is there) and prints the
// "NORMALEXIT" setting it leaves. With LOADER_DEMO_SHOTS naming a folder, the captures are left
// there as PPM pictures. With --hold it prints "stage running" once the stage runs and waits to be
// closed or killed. LOADER_DEMO_REGISTRY names the settings store (else the usual one).
#include "lang/ObjectLock.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "lang/String.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sound/AudioClip.h"
#include "sprite/AnimateSprite.h"
#include "sprite/BoundsSprite.h"
#include "sprite/GameCanvas3.h"
#include "sprite/LayerGlobals.h"
#include "sprite/LoaderFrame2.h"
#include "sprite/User.h"
#include "tests/demo/DemoChecks.h"
#include "window/ColorBase.h"
#include "window/Graphics.h"
#include "window/ImageBase.h"
#include "window/ImageWinDX.h"
#include "window/WindowGlobals.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int Width = 800, Height = 600;
const UINT_PTR loadingTimer = 1, stageTimer = 2, scriptTimer = 9;
const int loadingLeft = 266, loadingTop = 346;

// Lets the script hold the load back until it has seen the loading screen.
struct LoadGate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = true;

    void waitOpen() {
        std::unique_lock<std::mutex> guard(lock);
        // Never for ever: a script that stalls must not leave the loading screen standing.
        opened.wait_for(guard, std::chrono::seconds(20), [this] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        opened.notify_all();
    }
} gate;

class DemoCanvas : public sprite::GameCanvas3 {
public:
    // As the game's canvas: from now on a description only sizes its pictures.
    DemoCanvas() { window::ImageBase::loadingForced = 0; }

    bool beforeLoad() override {
        gate.waitOpen();
        return GameCanvas3::beforeLoad();
    }

    void loaded(sprite::DataLoader* loader) override {
        GameCanvas3::loaded(loader);
        // The description's numbers: the entries of the click and of the stage's appearance.
        if (data.length >= 2) {
            clickSound = data.data[0];
            appearSound = data.data[1];
        }
        // Dialogs load hidden; this stage opens on its panel, and its logo spins.
        if (sprite::SpriteBase* panel = getSprite("demopanel"))
            panel->setVisible(true);
        if (auto* logo = static_cast<sprite::AnimateSprite*>(getSprite("ilogospin")))
            logo->animate(1, true);
    }

    void start() override {
        GameCanvas3::start();
        playSound(soundAt(appearSound));
    }

    void onNamedEvent(lang::Object* source, lang::String* eventName) override {
        GameCanvas3::onNamedEvent(source, eventName);
        if (!eventName)
            return;
        if (eventName->equals("bDemoClick")) {
            ++clicks;
            window::AudioClip* clip = soundAt(clickSound);
            playSound(clip);
            clickHeard = clip && clip->isPlaying();
        } else if (eventName->equals("bDemoClose")) {
            playSound(soundAt(clickSound));
            quit();
        }
    }

    void paintFrame() override {
        GameCanvas3::paintFrame();
        ++stagePaints;
    }

    window::AudioClip* soundAt(int index) {
        if (index < 0 || index >= sounds.length)
            return nullptr;
        return static_cast<window::AudioClip*>(sounds.data[index]);
    }

    int clickSound = -1;
    int appearSound = -1;
    int clicks = 0;
    bool clickHeard = false;
    int stagePaints = 0;
};

// The stage; the frame holds it.
DemoCanvas* stage = nullptr;

void CALLBACK stageTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (stage)
        stage->timerTick();
}

window::ImageWinDX* picture(const char* item) {
    return new window::ImageWinDX(lang::String(item));
}

bool hasPixels(window::ImageWinDX* image) {
    return image && image->getPixels() != nullptr;
}

class DemoFrame : public sprite::LoaderFrame2 {
public:
    DemoFrame() {
        width = Width;
        height = Height;
    }
    ~DemoFrame() override {
        releaseImages();
        if (hwnd)
            KillTimer(hwnd, stageTimer);
    }

    // What the game's main frame does at its set-up, less the single-instance mutex and the icons.
    bool create(window::Component* parentComponent, const util::Rectangle& r) override {
        if (!Frame::create(parentComponent, r))
            return false;
        setBackground(ColorBase(80, 80, 76, 255));
        logoImage = picture("+logo");
        loadingImage = picture("+loading");
        loadBarImage = picture("+loadbar");
        SetWindowTextA(hwnd, "Fennimoor loader demo");
        stage = new DemoCanvas();
        stage->create(this, util::Rectangle(0, 0, width, height));
        start(stage, lang::String("+demodatfile"), lang::String("FennimoorDemo"));
        setVisible(true);
        stage->setCursor(&window::normalCursor.get());
        SetTimer(hwnd, loadingTimer, 60, nullptr);
        startLoading();
        stage->requestFocus();
        stage->release(); // the frame holds it
        return true;
    }

    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_TIMER && wParam == scriptTimer) {
            if (script)
                script();
            return 0;
        }
        if (msg == WM_TIMER) {
            ++loadingTicks;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        return Frame::handleMessage(msg, wParam, lParam);
    }

    // The loading screen: the logo, the bar's frame and the bar as far as the load has come.
    void update(window::Graphics* g) override {
        if (loaded)
            return;
        ObjectLock guard(&window::frameLock());
        window::Graphics* screen = g->create();
        screen->setColor(ColorBase(80, 180, 76, 255));
        screen->fillRect(0, 0, width, height);
        if (hasPixels(logoImage))
            screen->drawImage(logoImage, 0, 0);
        if (hasPixels(loadingImage))
            screen->drawImage(loadingImage, loadingLeft, loadingTop);
        if (hasPixels(loadBarImage)) {
            double progress = 0.0;
            if (canvas && canvas->descriptionCount > 0)
                progress = static_cast<double>(canvas->progress.load()) / canvas->descriptionCount;
            window::Graphics* bar = screen->create();
            bar->clipRect(loadingLeft, loadingTop, static_cast<int>(loadBarImage->width * progress),
                          loadBarImage->height);
            bar->drawImage(loadBarImage, loadingLeft, loadingTop);
            bar->dispose();
            bar->release();
        }
        if (loadingCapture) {
            screen->getBackBuffer(0, 0, Width, Height, loadingCapture->data());
            loadingCapture = nullptr;
        }
        screen->dispose();
        screen->release();
    }

    void loadFinished() override {
        loaded = true;
        KillTimer(hwnd, loadingTimer);
        SetTimer(hwnd, stageTimer, 16, &stageTimerProc);
        LoaderFrame2::loadFinished();
        {
            ObjectLock guard(&window::frameLock());
            releaseImages();
        }
        if (announceStage) {
            std::printf("stage running\n");
            std::fflush(stdout);
        }
    }

    std::atomic<bool> loaded{false};
    int loadingTicks = 0;
    std::vector<uint32_t>* loadingCapture = nullptr;
    bool announceStage = false;
    void (*script)() = nullptr;

private:
    void releaseImages() {
        lang::safeRelease(loadingImage);
        lang::safeRelease(logoImage);
        lang::safeRelease(loadBarImage);
        loadingImage = logoImage = loadBarImage = nullptr;
    }

    window::ImageWinDX* loadingImage = nullptr;
    window::ImageWinDX* logoImage = nullptr;
    window::ImageWinDX* loadBarImage = nullptr;
};

DemoFrame* frame = nullptr;

// ---- The script -------------------------------------------------------------------------------

// Reads the stage's back buffer on the paint after the one it was asked in.
class StageCapture : public sprite::BoundsSprite {
public:
    StageCapture() : BoundsSprite(0, 0, 1, 1) {}
    void paint(window::Graphics* g) override {
        if (pixels) {
            g->getBackBuffer(0, 0, Width, Height, pixels->data());
            pixels = nullptr;
        }
    }
    std::vector<uint32_t>* pixels = nullptr;
};

int step = 0;
int waited = 0; // script ticks spent waiting in this step
int ticksAtStage = 0;
std::vector<uint32_t> loadingShot, stageShot;
StageCapture* probe = nullptr;

void give(int kind, int x, int y, bool down) {
    winuser::pushNativeInput(winuser::NativeInput{kind, frame->hwnd, x, y, 0, down, 0});
}

uint32_t at(const std::vector<uint32_t>& shot, int x, int y) {
    return shot[y * Width + x] & 0xFFFFFF;
}

bool dark(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
}

// The click and close buttons of the panel (the panel lies at 200, 195).
const int clickX = 200 + 40 + 30, clickY = 195 + 40 + 15;
const int closeX = 200 + 360 + 12, closeY = 195 + 8 + 12;

// Waits in the current step unless the condition holds; false while waiting. A wait of more than
// ten seconds fails the check and ends the program.
bool ready(bool condition, const char* what) {
    if (condition) {
        waited = 0;
        return true;
    }
    if (++waited > 100) {
        demo::check(false, what);
        PostQuitMessage(0);
    }
    return false;
}

void runScript() {
    switch (step) {
    case 0:
        loadingShot.assign(Width * Height, 0);
        frame->loadingCapture = &loadingShot;
        ++step;
        break;
    case 1:
        if (!ready(!frame->loadingCapture, "the loading screen is painted"))
            break;
        demo::savePpm(loadingShot, Width, Height, "LOADER_DEMO_SHOTS", "loading");
        demo::check(!frame->loaded && frame->loadingTicks > 0,
                    "timer 1 repaints the loading screen while the load waits");
        demo::check(dark(at(loadingShot, loadingLeft + 134, loadingTop + 12)),
                    "the bar's frame stands empty at (266, 346) before anything loaded");
        demo::check(!dark(at(loadingShot, 400, 200)), "the logo fills the screen behind it");
        gate.release();
        ++step;
        break;
    case 2:
        if (!ready(frame->loaded && stage->stagePaints > 0, "the stage runs after the load"))
            break;
        ticksAtStage = frame->loadingTicks;
        probe = new StageCapture();
        stageShot.assign(Width * Height, 0);
        probe->pixels = &stageShot;
        stage->addSprite("probe", probe, -1);
        stage->repaint = true;
        ++step;
        break;
    case 3: {
        if (!ready(!probe->pixels, "the stage is painted"))
            break;
        demo::savePpm(stageShot, Width, Height, "LOADER_DEMO_SHOTS", "stage");
        int changed = demo::differing(loadingShot, stageShot, Width, 0, 0, Width, Height);
        std::printf("pixels changed from the loading screen: %d\n", changed);
        demo::check(changed > Width * Height / 2, "the stage replaced the loading screen");
        demo::check(stage->getSprite("demopanel") != nullptr,
                    "the stage's panel came from its description");
        demo::check(stage->sounds.length == 2 && stage->clickSound == 0 && stage->appearSound == 1,
                    "the description's sounds and numbers reached the stage");
        demo::check(window::ImageBase::loadingForced.load() == 0,
                    "the stage cleared loadingForced");
        give(0, clickX, clickY, false);
        give(1, clickX, clickY, true);
        give(1, clickX, clickY, false);
        ++step;
        break;
    }
    case 4:
        if (!ready(stage->clicks > 0, "a click on the panel's button reaches the stage"))
            break;
        demo::check(stage->clicks == 1, "a click on the panel's button reaches the stage");
        demo::check(stage->clickHeard, "the click plays its sound");
        demo::check(frame->loadingTicks == ticksAtStage,
                    "timer 1 no longer arrives once the stage runs");
        give(0, closeX, closeY, false);
        give(1, closeX, closeY, true);
        give(1, closeX, closeY, false);
        ++step;
        break;
    default:
        if (++step > 60) {
            demo::check(false, "the close button closes the program");
            PostQuitMessage(0);
        }
        break;
    }
}

std::string besideProgram(const char* argv0, const char* file) {
    std::string program(argv0);
    size_t slash = program.rfind('/');
    std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
    return folder + "/" + file;
}

} // namespace

int main(int argc, char** argv) {
    bool scripted = argc > 1 && std::strcmp(argv[1], "--script") == 0;
    bool hold = argc > 1 && std::strcmp(argv[1], "--hold") == 0;
    if (const char* store = std::getenv("LOADER_DEMO_REGISTRY"))
        setenv("FENNIMOOR_REGISTRY", store, 1);
    lang::StartupTable& table = lang::startupTable();
    sprite::placeAllLayerGlobals(table);
    lang::startGlobals();

    std::string archive = besideProgram(argv[0], "FennimoorDemo.bin");
    if (access(archive.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "no archive at %s\n", archive.c_str());
        return 77;
    }
    lang::ResourceFile::addResourceFile(archive.c_str());

    if (scripted)
        gate.open = false;
    frame = new DemoFrame();
    frame->announceStage = hold;
    if (scripted)
        frame->script = &runScript;
    if (!frame->create(nullptr, util::Rectangle(0, 0, Width, Height))) {
        std::fprintf(stderr, "no window could be made\n");
        frame->release();
        return 77;
    }
    if (scripted)
        SetTimer(frame->hwnd, scriptTimer, 100, nullptr);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    int normalExit = frame->settings ? frame->settings->getInt("NORMALEXIT", -1) : -1;
    stage = nullptr;
    lang::safeRelease(probe);
    frame->release();
    lang::ResourceFile::getRoot()->release();
    if (scripted) {
        demo::check(step > 4, "the script ran to its end");
        demo::check(normalExit == 1, "the orderly close wrote NORMALEXIT 1");
        std::printf("NORMALEXIT %d\n", normalExit);
        std::printf("%s\n", demo::failures() ? "demo script FAILED" : "demo script passed");
        return demo::failures() ? 1 : 0;
    }
    return 0;
}
