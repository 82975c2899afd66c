// MyFrame, the program's one top-level window: the loading frame of the sprite engine made for
// this game. It lets only one game run at a time, gives the window its title, icons and
// background, makes the canvas, paints the loading screen with its progress bar while the loader
// thread reads the descriptions, and hands the window over to the canvas's 16 ms frame timer
// once loading has ended.
#pragma once

#include "sprite/LoaderFrame2.h"
#include "util/Rectangle.h"

#include <atomic>

namespace window {
class ImageWinDX;
}

// The program's instance handle, stored by the entry function for icon and resource loads.
extern HINSTANCE moduleInstance;

class MyFrame : public sprite::LoaderFrame2 {
public:
    // Window timer 1 repaints the loading screen; timer 2 drives the canvas.
    static const UINT_PTR LOADING_TIMER = 1;
    static const UINT_PTR FRAME_TIMER = 2;
    static const UINT LOADING_PERIOD = 60;
    // Posted by the loader thread when loading has ended: the window's thread, which alone
    // paints, lets the loading screen's swap chain go.
    static const UINT WMP_LOADING_SCREEN_GONE = 0x512;
    static const UINT FRAME_PERIOD = 16;
    // Where the bar and its frame lie on the loading screen.
    static const int BAR_X = 266;
    static const int BAR_Y = 346;

    // 800 x 600, not loaded.
    MyFrame();
    // Releases the loading pictures still held and stops the frame timer.
    ~MyFrame() override;
    MyFrame(const MyFrame&) = delete;
    MyFrame& operator=(const MyFrame&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "MyFrame"; }

    // The loading screen, until loading has ended.
    void update(window::Graphics* g) override;
    // The whole set-up; false (and no window) while another game process runs.
    bool create(window::Component* parentComponent, const util::Rectangle& r) override;
    // Timer 1 repaints when the bar has grown; everything else goes to the component.
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void dispose() override;
    // Deactivation pauses the canvas, activation resumes it.
    void onActivate(bool active) override;
    // Loader thread, at the end of loading: timer 1 stops, timer 2 starts, the pictures go.
    void loadFinished() override;

    // Timer 2's procedure: one tick of the canvas, when there is one.
    // After the tick it sets itself again for when the canvas next has something due.
    static void CALLBACK timerProc(HWND window, UINT msg, UINT_PTR id, DWORD time);
    // Wakes a sleeping canvas before any other message is dispatched (the message loop's
    // observer once loading has ended).
    static void beforeDispatch(const MSG& message);

    std::atomic<bool> loaded;
    window::ImageWinDX* loadingImage;
    window::ImageWinDX* logoImage;
    window::ImageWinDX* loadBarImage;

protected:
    // The logo (the first of "loading.gif", "loading.png", "loading.jpg" that loads, else
    // "+logo"), the bar's frame "+loading" and the bar "+loadbar".
    void loadLoadingPictures();
    // Items loaded over items to load by the canvas's loader; 0 before there are any.
    double loadingProgress();
    // The width of the bar the progress shows (0 without the bar's picture).
    int loadBarWidth();
    // The bar picture's height (0 without it).
    int loadBarHeight();
    // Before a paint of the loading screen: when only part of the bar is invalid and the window
    // holds the screen painted last, that part alone is repainted and presented (barStrip).
    void planBarStrip();
    // The bar's width as last painted, -1 before the first paint (window thread).
    int paintedBarWidth;
    // The part of the screen the coming paint repaints; empty: all of it (window thread).
    util::Rectangle barStrip;
    // Releases the three pictures, under the frame's monitor.
    void releaseLoadingPictures();
    // Window thread: the frame's own swap chain (the loading screen's) goes.
    void releaseLoadingScreenChain();
};
