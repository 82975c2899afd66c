// sprite::AnimateSprite plays frames out of an image strip of columns by rows cells, numbered row
// by row: looping, ping-pong, counted plays, a delay between advances, a delay before the first,
// and a wait on the end frame between loops.
#pragma once

#include "sprite/ImageSprite.h"

namespace sprite {

class AnimateSprite : public ImageSprite {
public:
    // Creates AnimateSprite(null, 1, 1) by name ("AnimateSprite").
    class AnimateSpriteClass : public lang::Class {
    public:
        AnimateSpriteClass() : lang::Class("AnimateSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<AnimateSpriteClass> classObject;

    AnimateSprite(window::ImageBase* strip, int columns, int rows);
    ~AnimateSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "AnimateSprite"; }
    // It moves too while a frame animation runs, and animate announces that.
    bool announcesMotion() override { return isExactly<AnimateSprite>(); }

    // A single picture: a strip of one cell.
    void setImage(window::ImageBase* newImage) override;
    // Needs a frame of 0 or more.
    bool isShowing() override;
    // Also while a counted or one-shot frame animation runs (an endless loop does not count).
    bool isAnimating() override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Hidden, or in a hidden container, an endless cycle only moves its counters, which the
    // skips replay.
    int idleFrames() override;
    void skipIdleFrames(int count) override;
    int unseenIdleFrames() override;
    void skipUnseenFrames(int count) override;
    // Numbers [0], [1] top-left, [2] columns, [3] rows (fewer than four fail); with five or more
    // [4] the frame (-1 hides); with eight or more [5] delay, [6] ping-pong, [7] the looping step.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    SpriteBase* clone() override;

    // ---- Virtual operations added here, in slot order ----
    // Below frame 0 the bounds test, else pixel exact.
    virtual bool hitTestFrame(int px, int py);
    virtual void setStrip(window::ImageBase* strip, int columns, int rows);

    // Limited to the last cell; below 0 nothing is shown.
    void setFrame(int n);
    // Keeps first <= last, so that a loop over the range always has a length.
    void setFrameRange(int first, int last);
    void setPingPong(bool on) { pingPong = on ? 1 : 0; }
    // Restarts the clock with step frames an advance; loop wraps at the ends.
    void animate(int newStep, bool looping);
    void setDelay(int ticks) { delay = ticks; }
    void setStartDelay(int ticks) { startDelay = ticks; }
    void setLoopPeriod(int ticks) { loopPeriod = ticks; }
    void setLoopCount(int plays) { loopCount = plays; }
    void setPingPongCount(int reversals) { pingPongCount = reversals; }

    int getFrame() const { return currentFrame; }
    int getStep() const { return step; }
    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    int getFirstFrame() const { return firstFrame; }
    int getLastFrame() const { return lastFrame; }
    int getLoopCount() const { return loopCount; }
    int getPingPongCount() const { return pingPongCount; }
    bool isLooping() const { return loop != 0; }
    bool isPingPong() const { return pingPong != 0; }

protected:
    // The strip and its cells from a description entry's first four numbers.
    bool initStrip(lang::ObjectArray* images, lang::IntArray* numbers);
    void copyAnimationInto(AnimateSprite* copy) const;
    // The source rectangle of the current cell.
    void updateSourceCell();
    // A counted or one-shot animation is under way.
    bool frameAnimationRunning() const;
    // A frame animation that runs for ever: nothing but its frame and counters ever changes.
    bool cyclesEndlessly() const;
    // One frame of the clock and the frame animation (not while held).
    void advanceFrameClock();

    int columns;
    int rows;
    int clock;
    int currentFrame;
    int step;
    int delay;
    int loopPeriod;
    int loopCount;
    int pingPongCount;
    int startDelay;
    int firstFrame;
    int lastFrame;
    unsigned char loop;
    unsigned char pingPong;

private:
    // The frame after an advance past the high or the low end.
    int wrapHigh(int f);
    int wrapLow(int f);
};

} // namespace sprite
