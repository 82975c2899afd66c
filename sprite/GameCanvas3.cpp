// The stage's life, its sprite list, the frame loop and painting. Notifications are in
// GameCanvas3Notify.cpp, input routing in GameCanvas3Input.cpp, sound in GameCanvas3Sound.cpp.
#include "sprite/GameCanvas3.h"

#include "lang/ObjectLock.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"
#include "sprite/RepaintRegion.h"
#include "sprite/SpriteBase.h"
#include "sprite/StageGlobals.h"
#include "sprite/TransitionSprite.h"
#include "util/Rectangle.h"
#include "util/Region.h"
#include "window/Direct3DGlobals.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWinDX.h"
#include "window/WindowGlobals.h"

#include <algorithm>
#include <cstdio>

namespace sprite {

namespace {

// What the load left behind goes this many steps after the first frame: after a first screen's
// arrival (a fade of seven steps), while its frames cost little.
const int leftoverSteps = 10;

// Until the first frame is on the screen the window shows the loading picture, and a press the
// window system still holds was made there: over a stage nobody has seen yet. Taken now, it would
// choose whatever lies under it on that stage, seconds later. Both halves of such clicks go.
void dropPressesMadeBeforeTheFirstFrame() {
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        if (message.message == WM_QUIT) { // a quit is read whatever the filter: it stays
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
    }
}

} // namespace

GameCanvas3::GameCanvas3()
    : names(nullptr), owner(nullptr), lastInterval(0.0), startTime(0.0), accumulator(0.0),
      frameCounter(0), backlog(0), showFps(false), sprites(nullptr), removals(10),
      notifications(10), inputQueue(10), currentEvent(nullptr), dataReady(false), paused(false),
      running(false), repaint(false), stopping(false), transition(nullptr), descriptionCount(0),
      progress(0) {}

GameCanvas3::~GameCanvas3() {
    shutdown();
    releaseSounds();
    lang::safeRelease(owner);
    lang::safeRelease(names);
    lang::safeRelease(sprites);
    lang::safeRelease(transition);
    lang::safeRelease(currentEvent);
    releaseElements(&firstStringTable);
    releaseElements(&secondStringTable);
    releaseElements(&strings);
}

bool GameCanvas3::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "GameCanvas3") == 0 || Component::isInstanceOf(className);
}

void GameCanvas3::init(const lang::String& stageName, lang::Object* stageOwner,
                       const lang::String& path, int) {
    name = stageName;
    descriptionPath = path;
    if (stageOwner)
        stageOwner->addRef();
    lang::safeRelease(owner);
    owner = stageOwner;
}

bool GameCanvas3::beforeLoad() {
    return true;
}

void GameCanvas3::start() {
    ObjectLock guard(this);
    running = true;
    stopping = false;
    repaint = true;
    timer.start();
    startTime = timer.getTime();
}

void GameCanvas3::minimized() {}

void GameCanvas3::stop() {
    stopAllSounds();
    stopping = true;
    timer.stop();
    inputQueue.removeAllElements();
}

void GameCanvas3::closeFrame() {
    Component* frame = getParent();
    if (frame && frame->isInstanceOf("Frame"))
        static_cast<window::Frame*>(frame)->dispose();
}

void GameCanvas3::shutdown() {
    stop();
    unloadSounds();
}

void GameCanvas3::quit() {
    setCursor(&window::waitCursor.get());
    closeFrame();
}

void GameCanvas3::canvasHook(int) {}

void GameCanvas3::transitionFinished() {}

void GameCanvas3::transitionHook(int) {}

void GameCanvas3::setPaused(bool on) {
    paused = on;
}

// ---- Sprite list -------------------------------------------------------------------------------

void GameCanvas3::ensureSpriteList() {
    if (!sprites)
        sprites = new util::Vector(10);
    if (!names)
        names = new util::Hashtable();
}

SpriteBase* GameCanvas3::getSprite(const lang::String& spriteName) {
    if (!names)
        return nullptr;
    return static_cast<SpriteBase*>(names->get(&spriteName));
}

SpriteBase* GameCanvas3::getSprite(const char* spriteName) {
    return getSprite(lang::String(spriteName ? spriteName : ""));
}

void GameCanvas3::placeSprite(const char* spriteName, SpriteBase* sprite, int index,
                              SpriteBase* below) {
    if (!sprite)
        return;
    ObjectLock guard(this);
    ensureSpriteList();
    sprite->addRef(); // the sprite may lose its last list reference on the way
    // Only the sprite's own entry goes: another sprite may have taken the name since.
    const lang::String& oldName = sprite->getName();
    if (!oldName.isEmpty() && names->get(&oldName) == sprite)
        names->remove(&oldName);
    {
        ObjectLock listGuard(sprites);
        sprites->removeElement(sprite);
        if (below) {
            index = sprites->indexOf(below);
            if (index < 0)
                index = 0;
        }
        if (index < 0 || index > sprites->size())
            index = sprites->size();
        sprites->insertElementAt(sprite, index);
    }
    // A new place in the drawing order shows at the next paint, wherever it is drawn.
    sprite->markRepaint();
    removals.removeElement(sprite);
    lang::String newName(spriteName ? spriteName : "");
    sprite->setName(newName);
    if (!newName.isEmpty())
        names->put(newName, sprite);
    sprite->release();
}

void GameCanvas3::addSprite(const char* spriteName, SpriteBase* sprite, int index) {
    placeSprite(spriteName, sprite, index, nullptr);
}

void GameCanvas3::addSpriteBelow(const char* spriteName, SpriteBase* sprite, SpriteBase* other) {
    placeSprite(spriteName, sprite, 0, other);
}

int GameCanvas3::indexOfSprite(SpriteBase* sprite) {
    if (!sprites)
        return -1;
    return sprites->indexOf(sprite);
}

SpriteBase* GameCanvas3::getSpriteAt(int index) {
    if (!sprites)
        return nullptr;
    ObjectLock guard(sprites);
    if (index < 0 || index >= sprites->size())
        return nullptr;
    auto* sprite = static_cast<SpriteBase*>(sprites->elementAtUnchecked(index));
    sprite->addRef();
    return sprite;
}

void GameCanvas3::removeSprite(SpriteBase* sprite) {
    if (!sprite || !sprites || sprites->indexOf(sprite) < 0)
        return;
    if (removals.indexOf(sprite) < 0)
        removals.addElement(sprite);
}

void GameCanvas3::setTransition(TransitionSprite* newTransition) {
    if (newTransition)
        newTransition->addRef();
    if (transition) {
        if (sprites)
            sprites->removeElement(transition);
        transition->release();
    }
    transition = newTransition;
    wholeRepaint = true;
}

// ---- Frame loop --------------------------------------------------------------------------------

void GameCanvas3::timerTick() {
    if (!running)
        return;
    // The frame-and-paint monitor comes before the stage's own, as on the window's paint path:
    // the input, the notifications and the painting below take the stage's monitor, and what
    // they run may take the frame's (leaving full screen from a button).
    ObjectLock frameGuard(&window::frameLock());
    const bool slept = sleeping;
    accountSleptSteps();
    sleepPlanned = false;
    dispatchQueuedInput();
    if (timer.isStopped())
        return;
    timer.update();
    double period = framePeriod * 0.001;
    double total = accumulator + timer.getElapsed();
    if (total < period) {
        accumulator = total;
        // The sleep's longest wait ran out with nothing due: a look at what is due now (which
        // sees any change made without waking the stage) takes the place of a step.
        if (slept)
            planSleep();
        return;
    }
    accumulator = total - period;
    if (accumulator < 0.0)
        accumulator = 0.0;
    lastInterval = total;
    backlog = static_cast<int>(accumulator / period);
    bool stepped = false;
    if (!isSingleStep()) {
        stepFrame();
        stepped = true;
        if (backlog == 1)
            return; // one more period is due: step again at once, paint after that
        if (backlog >= 2) {
            backlog = 0;
            accumulator = 0.0; // missed periods are dropped, not replayed
        }
    }
    bool deviceLost;
    {
        ObjectLock flagGuard(&window::lostDeviceFlag.get());
        deviceLost = window::lostDeviceFlag->lost;
    }
    if (!deviceLost && (repaint || paintSkipped)) {
        // Out of sight nothing is drawn or presented; the first tick back in sight paints.
        paintSkipped = isOutOfSight();
        if (paintSkipped)
            repaint = false;
        else
            paintFrame();
    }
    if (stepped && backlog == 0)
        planSleep();
}

bool GameCanvas3::isOutOfSight() {
    HWND top = hwnd;
    while (top && GetParent(top))
        top = GetParent(top);
    // Before its first paint the stage is not shown yet: that paint is what shows it.
    return top && (IsIconic(top) || (isShowOnceTaken() && !IsWindowVisible(top)));
}

void GameCanvas3::stepFrame() {
    ObjectLock guard(this);
    if (!paused)
        fireDueNotifications();
    tickSprites();
    if (rampingSounds.size() > 0)
        stepSoundRamps();
    ++frameCounter;
    if (leftoversDueIn > 0 && --leftoversDueIn == 0)
        letLoadLeftoversGo();
}

void GameCanvas3::tickSprites() {
    if (!sprites)
        return;
    {
        ObjectLock listGuard(sprites);
        util::Rectangle scratch(0, 0, 0, 0);
        util::Region area;
        util::Rectangle& stageArea = getBounds();
        area.unionRect(0, 0, stageArea.width, stageArea.height);
        // As a container does: a sprite of its own list with nothing to do is left out until it
        // announces motion (one held by a container is that container's to leave out).
        for (int i = 0; i < sprites->size(); ++i) {
            auto* sprite = static_cast<SpriteBase*>(sprites->elementAtUnchecked(i));
            if (sprite->isStill())
                continue;
            if (sprite->tick(frameCounter, &scratch, &area))
                repaint = true;
            if (sprite->getParentSprite() == nullptr && sprite->mayBecomeStill())
                sprite->becomeStill();
        }
    }
    for (int i = removals.size() - 1; i >= 0; --i) {
        lang::Object* sprite = removals.elementAt(i);
        strayRepaints().add(static_cast<SpriteBase*>(sprite)->getPaintedArea());
        sprites->removeElement(sprite);
        removals.removeElementAt(i);
    }
}

// ---- Painting ----------------------------------------------------------------------------------

void GameCanvas3::paint(window::Graphics* g) {
    g->setColor(background);
    util::Rectangle& area = getBounds();
    g->fillRect(0, 0, area.width, area.height);
    if (running) {
        repaintWhole();
        paintFrame();
    }
}

void GameCanvas3::update(window::Graphics* g) {
    paint(g);
}

void GameCanvas3::captureSize(int* width, int* height) {
    Component* frame = getParent();
    if (frame && frame->isInstanceOf("Frame")) {
        *width = static_cast<window::Frame*>(frame)->width;
        *height = static_cast<window::Frame*>(frame)->height;
        return;
    }
    util::Rectangle& area = getBounds();
    *width = area.width;
    *height = area.height;
}

void GameCanvas3::paintFrame() {
    // The frame-and-paint monitor first: WM_PAINT holds it when it paints the stage.
    ObjectLock paintGuard(&window::frameLock());
    ObjectLock guard(this);
    repaint = false;
    // A stage without a window (built for a test or not shown yet) has nothing to paint on.
    if (!sprites || isClosing() || !hwnd)
        return;
    bool transitionRunning = transition && transition->getCurrentLayer() != -1;
    window::Graphics* windowGraphics = getGraphics();
    if (!windowGraphics)
        return;
    // The pictures the load decoded for the first frame take their places in the texture atlas
    // together, once: the frames after it have nothing to book.
    if (bookingDue.exchange(false))
        window::ImageWinDX::bookExpectedDraws(window::GraphicsWWinDX::of(windowGraphics));
    std::vector<util::Rectangle> parts;
    if (!planRepaint(windowGraphics, &parts)) {
        // Only what changed is drawn, over the frame the window keeps.
        if (!parts.empty())
            paintParts(windowGraphics, parts);
        windowGraphics->release();
    } else {
        window::Graphics* g = windowGraphics->create();
        windowGraphics->release();
        g->setColor(background);
        drawSprites(g);
        if (transitionRunning)
            captureTransition(g);
        if (showFps && lastInterval > 0.0)
            drawFpsOverlay(g);
        g->dispose();
        g->release();
    }
    if (transition && transition->isFinished())
        finishTransition();
    if (takeShowOnce()) {
        PostMessageA(hwnd, window::WMP_SHOW, 0, 0);
        dropPressesMadeBeforeTheFirstFrame();
        // Loading is over and the first frame's pictures are in their textures. What the load
        // left behind goes once the first screen has arrived: done now, it would hold back the
        // frames of its arrival, which are counted from here.
        leftoversDueIn = leftoverSteps;
    }
}

void GameCanvas3::letLoadLeftoversGo() {
    leftoversDueIn = 0;
    // The pictures keep only what hit tests read, and what the loader threads decoded and freed
    // on the way goes back to the system.
    window::ImageWinDX::letTexturedPixelsGo();
    HeapCompact(GetProcessHeap(), 0);
}

int GameCanvas3::firstUncoveredSprite() {
    return std::max(0, opaqueCover());
}

int GameCanvas3::opaqueCover() {
    // A transition captures and swaps whole screens: it is drawn as the list stands.
    if (transition)
        return -1;
    util::Rectangle& stageArea = getBounds();
    const util::Rectangle screen(0, 0, stageArea.width, stageArea.height);
    for (int i = sprites->size() - 1; i >= 0; --i) {
        auto* sprite = static_cast<SpriteBase*>(sprites->elementAtUnchecked(i));
        if (sprite->isVisible() && !sprite->controllerDraws() && sprite->coversOpaquely(screen))
            return i;
    }
    return -1;
}

void GameCanvas3::drawSprites(window::Graphics* g) {
    ObjectLock listGuard(sprites);
    // What an opaque full-screen picture hides is not drawn: on software GL every full-screen
    // layer costs as much as the rest of the frame.
    const int first = firstUncoveredSprite();
    for (int i = 0; i < sprites->size(); ++i) {
        auto* sprite = static_cast<SpriteBase*>(sprites->elementAtUnchecked(i));
        sprite->getBounds();
        if (i < first || !sprite->isVisible() || sprite->isOutsideRepaintArea())
            continue;
        if (sprite->controllerDraws())
            sprite->drawByController(g);
        else
            sprite->draw(g);
    }
}

void GameCanvas3::captureTransition(window::Graphics* g) {
    int width = 0, height = 0;
    captureSize(&width, &height);
    TransitionSprite* running = transition;
    running->addRef(); // the hook may replace it
    int previousLayer = running->getCurrentLayer();
    running->captureScreen(g, 0, 0, width, height);
    transitionHook(previousLayer);
    if (running == transition && running->getCurrentLayer() == -1) {
        sprites->removeElement(running);
        sprites->addElement(running);
        running->restart();
        running->draw(g);
    }
    running->release();
}

void GameCanvas3::drawFpsOverlay(window::Graphics* g) {
    double fps = 1.0 / lastInterval;
    g->fillRectColor(10, 0, 40, 13, 0xFF000000u);
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", fps);
    g->setColor(0xFFFFFFFFu);
    g->drawString(lang::String(text), 12, 10);
    char line[48];
    std::snprintf(line, sizeof line, "FPS: %.4f\n", fps);
    OutputDebugStringA(line);
}

void GameCanvas3::finishTransition() {
    TransitionSprite* done = transition;
    transition = nullptr;
    if (sprites)
        sprites->removeElement(done);
    done->release();
    transitionFinished();
}

} // namespace sprite
