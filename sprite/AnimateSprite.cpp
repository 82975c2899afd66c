// sprite::AnimateSprite: strip cells and the per-tick frame advance with its wrap, ping-pong,
// counts and delays.
#include "sprite/AnimateSprite.h"

#include "lang/IntArray.h"
#include "window/ImageBase.h"

#include <algorithm>
#include <cstring>

namespace sprite {

// Shows one cell of an image cut into a grid of columns and rows, and steps through the cells as
// ticks pass. Each tick adds step to currentFrame, lets wrapHigh or wrapLow settle what happens
// past the range, and passes the result to setFrame, which moves the source rectangle. Setting a
// strip resets the end of the range, so setFrameRange has to come after it. The idle methods tell
// how many ticks may be left out and later catch up on them.
lang::StartupGlobal<AnimateSprite::AnimateSpriteClass> AnimateSprite::classObject;

lang::Object* AnimateSprite::AnimateSpriteClass::newInstance() {
    return new AnimateSprite(nullptr, 1, 1);
}

AnimateSprite::AnimateSprite(window::ImageBase* strip, int cols, int rowCount)
    : columns(1), rows(1), clock(0), currentFrame(0), step(0), delay(0), loopPeriod(0),
      loopCount(0), pingPongCount(0), startDelay(0), firstFrame(0), lastFrame(0), loop(1),
      pingPong(0) {
    if (strip != nullptr)
        setStrip(strip, cols, rowCount);
}

AnimateSprite::~AnimateSprite() = default;

bool AnimateSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "AnimateSprite") == 0 || ImageSprite::isInstanceOf(className);
}

// ---- Strip and frames ----------------------------------------------------------------------------

void AnimateSprite::setImage(window::ImageBase* newImage) {
    setStrip(newImage, 1, 1);
}

void AnimateSprite::setStrip(window::ImageBase* strip, int cols, int rowCount) {
    ImageSprite::setImage(strip);
    // Both are divisors later on, so they are kept at 1 or more.
    columns = std::max(1, cols);
    rows = std::max(1, rowCount);
    // The range now ends at the last cell, 7 for a grid of 4 by 2. firstFrame and currentFrame
    // keep their values.
    lastFrame = columns * rows - 1;
    updateSourceCell();
}

void AnimateSprite::updateSourceCell() {
    if (image == nullptr || currentFrame < 0)
        return;
    int cellWidth = image->width / columns;
    int cellHeight = image->height / rows;
    // Cells are numbered row by row. In a 200 x 100 image of 4 columns and 2 rows, frame 6 is
    // column 2 of row 1, at (100, 50).
    util::Rectangle cell((currentFrame % columns) * cellWidth,
                         (currentFrame / columns) * cellHeight, cellWidth, cellHeight);
    setSourceRect(&cell);
}

void AnimateSprite::setFrame(int n) {
    // The limit is the grid, not the animation range. A negative frame passes through and makes
    // isShowing false.
    n = std::min(n, columns * rows - 1);
    if (n == currentFrame)
        return;
    currentFrame = n;
    updateSourceCell();
    markDirtyIfVisible();
}

void AnimateSprite::setFrameRange(int first, int last) {
    int highest = columns * rows - 1;
    firstFrame = std::min(std::max(0, first), highest);
    lastFrame = std::min(std::max(0, last), highest);
    // A range that ends before it starts is one frame long: the wrap divides by its length.
    if (lastFrame < firstFrame)
        lastFrame = firstFrame;
}

void AnimateSprite::animate(int newStep, bool looping) {
    announceMotion();
    // The delay and loopPeriod tests use clock modulo their value, so restarting it makes them
    // count from this call. The loop and ping-pong counts are left as they were.
    clock = 0;
    step = newStep;
    loop = looping ? 1 : 0;
}

bool AnimateSprite::isShowing() {
    return currentFrame >= 0 && ImageSprite::isShowing();
}

bool AnimateSprite::hitTestFrame(int px, int py) {
    if (currentFrame < 0)
        return SpriteBase::contains(px, py);
    return containsOpaque(px, py, 1);
}

// ---- The frame advance ---------------------------------------------------------------------------

bool AnimateSprite::frameAnimationRunning() const {
    // A loop or ping-pong without a positive count is not reported as running, so an endless cycle
    // alone does not make isAnimating true.
    return step != 0 && !(loop && loopCount < 1) && !(pingPong && pingPongCount < 1);
}

bool AnimateSprite::isAnimating() {
    return ImageSprite::isAnimating() || frameAnimationRunning();
}

int AnimateSprite::wrapHigh(int f) {
    // The last round clears loop first, so it ends in the stopping branch. A loopCount of 3 wraps
    // twice and stops on the end frame the third time.
    if (loopCount == 1)
        loop = 0;
    // Turning round goes back to the end frame, which is thus shown for one more step. Turns are
    // counted only in wrapLow.
    if (pingPong) {
        f -= step;
        step = -step;
    } else if (loop) {
        if (loopPeriod != 0 && clock % loopPeriod != 0)
            return f - step; // waits on the end frame
        if (loopCount > 0)
            --loopCount;
        // A count of 1 has already left through the stopping branch, so 0 here means the loop
        // began without a count; each periodic round then sets finished.
        if (loopPeriod != 0 && loopCount == 0)
            finished = 1;
        // For frames 2 to 5 and step 1 the span is 4, so f = 6 becomes (6 - 2) % 4 + 2 = 2. A step
        // against the direction can make the span 0 or less, hence the test before the modulo.
        int span = lastFrame - firstFrame + step;
        f = span > 0 ? (f - firstFrame) % span + firstFrame : firstFrame;
    } else {
        f -= step;
        step = 0;
    }
    return f;
}

int AnimateSprite::wrapLow(int f) {
    if (loopCount == 1)
        loop = 0;
    // The last return clears pingPong, after which the sprite goes on as a plain loop if loop is
    // still set, or else stops.
    if (pingPongCount == 1)
        pingPong = 0;
    if (pingPong) {
        if (pingPongCount > 0)
            --pingPongCount;
        f -= step;
        step = -step;
    } else if (loop) {
        if (loopPeriod != 0 && clock % loopPeriod != 0)
            return f - step;
        if (loopCount > 0)
            --loopCount;
        if (loopPeriod != 0 && loopCount == 0)
            finished = 1;
        // For frames 2 to 5 and step -1, f = 1 becomes 1 + 3 + 1 = 5, the last frame.
        f += lastFrame - firstFrame - step;
    } else {
        f -= step;
        step = 0;
    }
    return f;
}

bool AnimateSprite::cyclesEndlessly() const {
    // Neither a count nor a period can end it, and no ping-pong turns it round to an end.
    return step != 0 && !pingPong && loop && loopCount <= 0 &&
           (loopPeriod == 0 || loopCount < 0);
}

bool AnimateSprite::isIdle() {
    // The clock counts on while no frame animation runs, but animate starts it again from 0.
    return (step == 0 || held) && ImageSprite::isIdle();
}

int AnimateSprite::idleFrames() {
    return visible ? ImageSprite::idleFrames() : unseenIdleFrames();
}

void AnimateSprite::skipIdleFrames(int count) {
    if (visible)
        ImageSprite::skipIdleFrames(count);
    else
        skipUnseenFrames(count);
}

int AnimateSprite::unseenIdleFrames() {
    // While unseen, an endless cycle can be left out as well, since only its position matters
    // later. A counted one must keep ticking because it can stop and set finished.
    return (step == 0 || held || cyclesEndlessly()) && ImageSprite::isIdle() ? IdleForever : 0;
}

void AnimateSprite::skipUnseenFrames(int count) {
    ImageSprite::skipIdleFrames(count);
    // It shows where the cycle stands once it is seen again.
    if (held || step == 0)
        return;
    // A plain cycle, one picture a frame, stands where it stood after every round of its
    // pictures: a long absence replays only the rounds' remainder.
    if (count > 0 && cyclesEndlessly() && step == 1 && delay <= 1 && startDelay < 1 &&
        loopPeriod == 0 && currentFrame >= firstFrame && currentFrame <= lastFrame) {
        // With 8 frames and a count of 1003, clock takes 1000 at once and the loop below replays
        // 3, so clock still grows by 1003.
        const int round = lastFrame - firstFrame + 1;
        clock += count - count % round;
        count %= round;
    }
    for (int i = 0; i < count; ++i)
        advanceFrameClock();
}

bool AnimateSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    // held freezes only the frame animation; the base tick still runs, after the new frame has
    // been set.
    if (!held)
        advanceFrameClock();
    return ImageSprite::tick(frame, outBounds, region);
}

void AnimateSprite::advanceFrameClock() {
    ++clock;
    if (step == 0)
        return;
    // The start delay uses up whole ticks: with 3, the frame can first change on the fourth.
    if (startDelay >= 1) {
        --startDelay;
    } else if (!(delay > 1 && clock % delay != 0)) {
        // Compared again after the step, so finished is set here only on the tick when a counted
        // animation ends. With a delay of 3, steps happen at clock 3, 6, 9.
        bool wasRunning = frameAnimationRunning();
        int f = currentFrame + step;
        if (f > lastFrame)
            f = wrapHigh(f);
        else if (f < firstFrame)
            f = wrapLow(f);
        setFrame(f);
        if (wasRunning && !frameAnimationRunning())
            finished = 1;
    }
}

// ---- Description entries and copies --------------------------------------------------------------

bool AnimateSprite::initStrip(lang::ObjectArray* images, lang::IntArray* numbers) {
    // The four numbers are x, y, columns and rows. A shorter list is refused before anything
    // changes.
    if (numbers == nullptr || numbers->length < 4)
        return false;
    window::ImageBase* strip = imageFromEntry(images);
    setStrip(strip, numbers->data[2], numbers->data[3]);
    lang::safeRelease(strip);
    setLocation(numbers->data[0], numbers->data[1]);
    return true;
}

bool AnimateSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    if (!initStrip(images, numbers))
        return false;
    if (numbers->length >= 5) {
        // Entry 4 is the first frame, and -1 hides the sprite.
        setVisible(numbers->data[4] != -1);
        setFrame(numbers->data[4]);
    }
    // Delay, ping-pong flag and step are taken together or not at all, so a list of 6 or 7 numbers
    // starts no animation.
    if (numbers->length >= 8) {
        startDelay = 0;
        delay = numbers->data[5];
        pingPong = numbers->data[6] != 0 ? 1 : 0;
        animate(numbers->data[7], true);
    }
    return true;
}

// The clock and counts go along, so the copy continues at the same point of the cycle. A field
// added to the class must be added here too, or copies keep the constructor's value.
void AnimateSprite::copyAnimationInto(AnimateSprite* copy) const {
    copyImageInto(copy);
    copy->columns = columns;
    copy->rows = rows;
    copy->clock = clock;
    copy->currentFrame = currentFrame;
    copy->step = step;
    copy->delay = delay;
    copy->loopPeriod = loopPeriod;
    copy->loopCount = loopCount;
    copy->pingPongCount = pingPongCount;
    copy->startDelay = startDelay;
    copy->firstFrame = firstFrame;
    copy->lastFrame = lastFrame;
    copy->loop = loop;
    copy->pingPong = pingPong;
}

SpriteBase* AnimateSprite::clone() {
    AnimateSprite* copy = new AnimateSprite(nullptr, 1, 1);
    copyAnimationInto(copy);
    return copy;
}

} // namespace sprite
