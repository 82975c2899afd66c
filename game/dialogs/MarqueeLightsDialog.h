// MarqueeLightsDialog, the bulbs that frame the main menu and the challenge menu: two banks, left
// and right, of 10 rows by 62 positions. A game choice runs that game's chase once (the lights
// fill, then empty); once every bulb has faded out the bank reports itself stopped, and only then
// does the canvas start the game. It also sets the menus' background picture for the plain games
// and the challenges.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"

class MarqueeLightsDialog : public sprite::DialogSprite {
public:
    class MarqueeLightsDialogClass : public lang::Class {
    public:
        MarqueeLightsDialogClass() : lang::Class("MarqueeLightsDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<MarqueeLightsDialogClass> classObject;

    static constexpr int Rows = 10;
    static constexpr int Positions = 62;
    // Banks a light primitive works on.
    enum Bank { LEFT = 0, RIGHT = 1, BOTH = 2 };
    // The challenge menu's pattern, the last of the eleven.
    static constexpr int ChallengePattern = 10;
    // Frames a switched-off light takes to fade out.
    static constexpr int FadeFrames = 5;

    MarqueeLightsDialog();

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "MarqueeLightsDialog"; }

    // Finds and hides every light.
    void childrenLoaded(sprite::DataLoader* nested) override;
    // One frame of the show (only while visible).
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Hidden, or shown at rest (no show running, stopping or waiting for dark): at rest its tick
    // only counts the frame, and the frames it is left out of the steps are counted by its next.
    bool isIdle() override;
    // Every start of its show (startShow, reset) and every change of its lights is announced;
    // hidden, its tick is the dialog's.
    bool announcesMotion() override {
        return isExactly<MarqueeLightsDialog>() && childrenAnnounceMotion();
    }
    // Shown but at rest (no pattern running, nothing to stop), it only counts its frames.
    int idleFrames() override;
    void skipIdleFrames(int count) override;
    // Its tick works alike whether a container around it shows or not.
    int unseenIdleFrames() override { return idleFrames(); }
    void skipUnseenFrames(int count) override { skipIdleFrames(count); }

    bool isStopped() const { return stopped; }
    // Hides every light of both banks at once (dark at once).
    void allLightsOff();
    // "MenuBack" shows the challenge background in challenge mode, the plain one otherwise.
    void setMenuBackground();
    // No light of either bank shows any alpha; then the stop request is cleared too.
    bool isDark();

    // ---- What the menus set ----
    // A game choice: the chase of pattern runs once, then the bank stops.
    void startShow(int pattern);
    void setStopped(bool on) { stopped = on; }
    void setSelectedPattern(int pattern);
    int getSelectedPattern() const { return selectedPattern; }
    // Back to idle: not running, fill phase, counters 0, every light off.
    void reset();

    // ---- Light primitives (outside the banks, or at an absent light, nothing happens) ----
    sprite::SpriteBase* lightAt(int bank, int row, int position) const;
    void lightOn(int bank, int row, int position);
    void lightOff(int bank, int row, int position);
    void column(int bank, int position, bool on);
    void row(int bank, int row, bool on);

    bool isRunning() const { return running; }
    bool isStopping() const { return stopping; }
    bool isFillPhase() const { return fillPhase; }
    bool isEmptyPhase() const { return emptyPhase; }
    int getStopRequest() const { return stopRequest; }
    int getFrameCounter() const { return frameCounter; }
    int getStepCounter() const { return stepCounter; }
    int getLapCounter() const { return lapCounter; }
    // Lights found in the description.
    int getLightCount() const { return lightCount; }

private:
    // No show running or stopping: its tick only counts the frame, and the stop request a
    // reset may have left in the middle of a chase (the pause dim aside).
    bool atRest() const { return !running && !stopping; }
    // Left out of the steps at rest, it counts at its next tick the frames it missed, as the
    // steps would have while it was shown (a sleep's skip counted its own).
    void countMissedFrames(int frame);
    // The frames a tick would have counted, counted at once.
    void countFrames(int count);
    // One tick's worth of steps of the selected pattern (MarqueeLightsDialogPatterns.cpp).
    void stepPattern();
    void stepColumnsFromMiddle();
    void stepBankByBank();
    void stepRows();
    void stepColumnPairs();
    void stepRunningRow();
    void stepEvenOddRows();
    void stepTwinkle();
    void stepFrameChase();
    void stepFourChase();
    void stepCircles();
    void stepChallenge();
    // The fill is over: every light that may still fade runs out and the bank waits for dark.
    void beginStopping();
    // Switches the empty phase on (the fill phase off) with the step counter at start.
    void beginEmptying(int start);
    // Every light of the empty phase's columns from the counter down, count columns a tick.
    bool columnsOffDownward(int count);
    void plotCircle(int centreRow, int centrePosition, int radius, bool on);
    // Twinkle: a random row and position, both halves of the row, both banks.
    void twinkle(bool on);
    // The pause dim of the canvas is up.
    bool isPaused() const;

    bool stopped;
    bool stopping;
    int stopRequest;
    sprite::SpriteBase* leftLights[Rows][Positions];
    sprite::SpriteBase* rightLights[Rows][Positions];
    bool running;
    bool fillPhase;
    bool emptyPhase;
    int frameCounter;
    // Its last tick counted the frame (it was shown then), and so would the ticks it missed.
    bool countedLastTick;
    // reset() set the frame count to 0 after the frames missed so far: they are not counted.
    bool missedFramesForgotten;
    // startShow() set the stop request to 1 after the frames missed so far: they are not
    // counted in it.
    bool missedRequestFramesForgotten;
    int stepCounter;
    int lapCounter;
    int selectedPattern;
    int lightCount;
};
