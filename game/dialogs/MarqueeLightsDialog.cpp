// MarqueeLightsDialog: finding the bulbs, the frame tick, the stop and the background.
#include "game/dialogs/MarqueeLightsDialog.h"

#include "game/shell/FennimoorCanvas.h"
#include "lang/ObjectLock.h"
#include "sprite/ImageSprite.h"
#include "window/ImageWinDX.h"

#include <cstdio>
#include <cstring>

namespace {

// Only these positions (1-based in the names) hold bulbs; the rest of each row stays dark.
bool hasBulb(int position) {
    // Both ends count, so a row has bulbs at 27 + 20 = 47 of its positions. Position 28 is the
    // first dark one and 42 the first lit again.
    return (position >= 1 && position <= 27) || (position >= 42 && position <= 61);
}

// The dark check runs on every fifth frame only.
constexpr int DarkCheckPeriod = 5;

} // namespace

lang::StartupGlobal<MarqueeLightsDialog::MarqueeLightsDialogClass> MarqueeLightsDialog::classObject;

lang::Object* MarqueeLightsDialog::MarqueeLightsDialogClass::newInstance() {
    return new MarqueeLightsDialog();
}

// The two light arrays start out all null, so light calls made before childrenLoaded find no
// sprite and do nothing. The flags match what reset() restores: stopped, and in the fill phase.
MarqueeLightsDialog::MarqueeLightsDialog()
    : sprite::DialogSprite(false), stopped(true), stopping(false), stopRequest(0), leftLights(),
      rightLights(), running(false), fillPhase(true), emptyPhase(false), frameCounter(0),
      countedLastTick(false), missedFramesForgotten(false), missedRequestFramesForgotten(false),
      stepCounter(0), lapCounter(0),
      selectedPattern(0), lightCount(0) {}

bool MarqueeLightsDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "MarqueeLightsDialog") == 0 ||
           DialogSprite::isInstanceOf(className);
}

void MarqueeLightsDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    lightCount = 0;
    for (int r = 0; r < Rows; ++r) {
        for (int p = 0; p < Positions; ++p) {
            leftLights[r][p] = nullptr;
            rightLights[r][p] = nullptr;
            if (!hasBulb(p + 1))
                continue;
            // The indices count from 0 but the sprite names from 1: r = 0, p = 41 looks up
            // "LM_light1-42" and "RM_light1-42". A bulb that isn't found stays null, and the light
            // methods pass over it.
            char name[32];
            std::snprintf(name, sizeof name, "LM_light%d-%d", r + 1, p + 1);
            leftLights[r][p] = getSprite(name);
            std::snprintf(name, sizeof name, "RM_light%d-%d", r + 1, p + 1);
            rightLights[r][p] = getSprite(name);
            lightCount += (leftLights[r][p] != nullptr) + (rightLights[r][p] != nullptr);
        }
    }
    allLightsOff();
}

// ---- Light primitives
// ----------------------------------------------------------------------------

sprite::SpriteBase* MarqueeLightsDialog::lightAt(int bank, int r, int p) const {
    // Pattern code may run past either end of a row; such a position gives null and the call has
    // no effect. BOTH also gives null, which is why lightOn and lightOff split it into two calls
    // first.
    if (r < 0 || r >= Rows || p < 0 || p >= Positions)
        return nullptr;
    if (bank == LEFT)
        return leftLights[r][p];
    if (bank == RIGHT)
        return rightLights[r][p];
    return nullptr;
}

void MarqueeLightsDialog::lightOn(int bank, int r, int p) {
    if (bank == BOTH) {
        lightOn(LEFT, r, p);
        lightOn(RIGHT, r, p);
        return;
    }
    if (sprite::SpriteBase* light = lightAt(bank, r, p)) {
        light->setColor(128, 128, 128, 128);
        // A fade begun in this same frame would otherwise carry on to dark.
        light->fadeTo(128, 1, 0);
        light->setVisible(true);
    }
}

void MarqueeLightsDialog::lightOff(int bank, int r, int p) {
    if (bank == BOTH) {
        lightOff(LEFT, r, p);
        lightOff(RIGHT, r, p);
        return;
    }
    sprite::SpriteBase* light = lightAt(bank, r, p);
    // A bulb already at alpha 0 is left alone, so repeated calls don't start new fades on dark
    // bulbs. The fade takes FadeFrames, so the bulb isn't dark yet when this returns.
    if (light != nullptr && light->getAlpha() != 0)
        light->fadeTo(0, FadeFrames, 0);
}

void MarqueeLightsDialog::column(int bank, int p, bool on) {
    for (int r = 0; r < Rows; ++r) {
        if (on)
            lightOn(bank, r, p);
        else
            lightOff(bank, r, p);
    }
}

void MarqueeLightsDialog::row(int bank, int r, bool on) {
    for (int p = 0; p < Positions; ++p) {
        if (on)
            lightOn(bank, r, p);
        else
            lightOff(bank, r, p);
    }
}

// Darkens at once where lightOff fades: the one-frame fade to 0 replaces one still under way, and
// the alpha is then set directly.
void MarqueeLightsDialog::allLightsOff() {
    for (int r = 0; r < Rows; ++r) {
        for (int p = 0; p < Positions; ++p) {
            for (sprite::SpriteBase* light : {leftLights[r][p], rightLights[r][p]}) {
                if (light == nullptr)
                    continue;
                light->fadeTo(0, 1, 0);
                light->setAlpha(0);
                light->setVisible(false);
            }
        }
    }
}

// More than a query: finding every bulb at alpha 0 also clears stopRequest, which ends its frame
// count. Call it only where that is wanted.
bool MarqueeLightsDialog::isDark() {
    for (int r = 0; r < Rows; ++r) {
        for (int p = 0; p < Positions; ++p) {
            if ((leftLights[r][p] != nullptr && leftLights[r][p]->getAlpha() != 0) ||
                (rightLights[r][p] != nullptr && rightLights[r][p]->getAlpha() != 0))
                return false;
        }
    }
    stopRequest = 0;
    return true;
}

// ---- State
// ---------------------------------------------------------------------------------------

void MarqueeLightsDialog::startShow(int pattern) {
    announceMotion();
    // Frames missed before the request must not count towards it, so the next tick leaves them out
    // of stopRequest. frameCounter still receives them.
    missedRequestFramesForgotten = true;
    running = true;
    stopRequest = 1;
    setSelectedPattern(pattern);
    stopped = false;
}

void MarqueeLightsDialog::setSelectedPattern(int pattern) {
    // A pattern out of range keeps the previous choice, so startShow then runs that one.
    if (pattern >= 0 && pattern <= ChallengePattern)
        selectedPattern = pattern;
}

void MarqueeLightsDialog::reset() {
    announceMotion();
    missedFramesForgotten = true;
    running = false;
    stopping = false;
    emptyPhase = false;
    fillPhase = true;
    frameCounter = 0;
    stepCounter = 0;
    lapCounter = 0;
    stopped = true;
    allLightsOff();
}

// Turns off no light itself. From here tick takes no more pattern steps and only waits for the
// bulbs to reach alpha 0.
void MarqueeLightsDialog::beginStopping() {
    stopping = true;
    running = false;
}

void MarqueeLightsDialog::beginEmptying(int start) {
    fillPhase = false;
    emptyPhase = true;
    stepCounter = start;
}

// Holds back only the pattern steps while the canvas's dim sprite shows; the frame counters run
// on. Without a canvas or dim sprite there is no pause.
bool MarqueeLightsDialog::isPaused() const {
    FennimoorCanvas* canvas = getCanvas();
    sprite::SpriteBase* dim = canvas != nullptr ? canvas->getDimSprite() : nullptr;
    return dim != nullptr && dim->isVisible();
}

void MarqueeLightsDialog::setMenuBackground() {
    sprite::SpriteBase* back = getSprite("MenuBack");
    if (back == nullptr || !back->isInstanceOf("ImageSprite"))
        return;
    FennimoorCanvas* canvas = getCanvas();
    const bool challenges = canvas != nullptr && canvas->getChallengeMode() != 0;
    auto* image = new window::ImageWinDX(lang::String(challenges ? "+challengeBkg" : "+iMenuBack"));
    static_cast<sprite::ImageSprite*>(back)->setImage(image);
    // Gives up the reference that came with new; image must not be used after this.
    image->release();
}

bool MarqueeLightsDialog::isIdle() {
    return (!visible || atRest()) && DialogSprite::isIdle();
}

int MarqueeLightsDialog::idleFrames() {
    if (!visible)
        return DialogSprite::idleFrames();
    // Zero while a show runs or stops, so no frame is skipped then; at rest the children decide.
    return atRest() && DialogSprite::isIdle() ? childrenIdleFrames() : 0;
}

void MarqueeLightsDialog::skipIdleFrames(int count) {
    // Skipped frames get no tick, so their counts are made up here, and only while visible, as in
    // tick.
    if (visible)
        countFrames(count);
    DialogSprite::skipIdleFrames(count);
}

void MarqueeLightsDialog::countFrames(int count) {
    if (stopRequest > 0)
        stopRequest += count;
    frameCounter += count;
}

void MarqueeLightsDialog::countMissedFrames(int frame) {
    // With the last tick at frame 10 and this one at 14, missed is 3; tick then adds its own 1, so
    // frameCounter grows by 4. Frames after a hidden tick aren't counted.
    const int missed = frame - getLastTickFrame() - 1;
    if (missed > 0 && countedLastTick) {
        if (stopRequest > 0 && !missedRequestFramesForgotten)
            stopRequest += missed;
        if (!missedFramesForgotten)
            frameCounter += missed;
    }
    // Each flag covers one gap only and is cleared even when no frame was missed.
    missedFramesForgotten = false;
    missedRequestFramesForgotten = false;
}

bool MarqueeLightsDialog::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    // Must come before countedLastTick is overwritten, since it needs the previous tick's value.
    countMissedFrames(frame);
    countedLastTick = visible != 0;
    if (!visible)
        return DialogSprite::tick(frame, outBounds, region);
    {
        ObjectLock guard(this, true);
        if (stopRequest > 0 && !missedRequestFramesForgotten)
            ++stopRequest;
        ++frameCounter;
        if (!stopping) {
            // The order of the tests matters: isDark runs only while stopping, on every fifth
            // count, because it clears stopRequest. Bulbs that go dark at count 11 are noticed at
            // 15, and only then does the dialog become stopped.
            if (running && !isPaused())
                stepPattern();
        } else if (frameCounter % DarkCheckPeriod == 0 && isDark()) {
            stopping = false;
            stopped = true;
        }
    }
    return DialogSprite::tick(frame, outBounds, region);
}
