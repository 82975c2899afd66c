// sprite::LoaderFrame2, the program's top-level window: it owns the stage, the program-wide
// settings store and the loader thread. At start-up it reads the frame settings, picks full screen
// or a window, notices a previous run that ended without an orderly close, starts the sound engine
// and loads the description files on a second thread behind the loading screen; at the end it
// stops the stage, joins the thread, closes the sound engine and ends the message loop.
#pragma once

#include "lang/Runnable.h"
#include "lang/String.h"
#include "window/Frame.h"

#include <atomic>

namespace lang {
class Thread;
}

namespace sprite {

class GameCanvas3;
class User;

class LoaderFrame2 : public window::Frame, public lang::Runnable {
public:
    // 640 x 480, a load needed; clears the process-wide closing flag.
    LoaderFrame2();
    // Releases the thread, the settings and the stage.
    ~LoaderFrame2() override;
    LoaderFrame2(const LoaderFrame2&) = delete;
    LoaderFrame2& operator=(const LoaderFrame2&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "LoaderFrame2"; }

    // The loader thread's work: the stage's load, then its start and loadFinished. A failed load
    // (or a thrown lang::Exception) closes the window instead.
    void run() override;

    bool keyDown(window::Event* event, int key) override;
    void onDispose() override;
    void repaint() override;
    void windowPosChanged() override;
    bool RestoreDevice() override;
    void dispose() override;
    void onDestroy() override;
    void onClose() override;
    void onActivate(bool active) override;

    // Settings, display mode, the stage's init, then setCanvas.
    virtual void start(GameCanvas3* newCanvas, lang::String dataFile, lang::String registryName);
    virtual void setCanvas(GameCanvas3* newCanvas);
    virtual void canvasChanged();
    virtual bool initSound();
    // Starts the loader thread when a load is needed.
    virtual void startLoading();
    // Loads on the calling thread.
    virtual void loadNow();
    virtual void stopCanvas();
    // The stage runs: the loading screen goes.
    virtual void loadFinished();

    // The image the derived frame shows while loading (reference held), or null.
    void setLoadingScreen(lang::Object* image);
    lang::Object* getLoadingScreen() const { return loadingScreen; }

    lang::Thread* thread;
    GameCanvas3* canvas;
    // Written by the window thread while the loader thread may read it.
    std::atomic<bool> loadNeeded;
    bool fullScreenPending;
    bool loadFailed;
    User* settings;
    lang::String modulePath;

protected:
    // The settings store the frame opens; a test hands in its own.
    virtual User* createSettings();

private:
    // Bits per pixel of the screen (planes x bits).
    static int screenDepth();
    // The load did not succeed: the window closes, so the program ends.
    void failLoad();

    lang::Object* loadingScreen;
    // Set when run begins, so a thread that ran and ended at once is told from one that never ran.
    std::atomic<bool> runEntered;
};

} // namespace sprite
