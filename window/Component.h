// window::Component: every window of the program. It owns one window of the class "TWWND"; the
// one window procedure finds the component kept with the window and hands it every message, and
// handleMessage turns mouse, key, size, focus, paint, power and the private messages into calls
// of the virtual operations below, each carrying a window::Event.
#pragma once

#include "lang/Object.h"
#include "platform/user/user.h"
#include "util/Dimension.h"
#include "util/Point.h"
#include "util/Rectangle.h"
#include "window/ColorWin32.h"
#include "window/Cursor.h"
#include "window/Event.h"
#include "window/Receiver.h"

#include <cstdint>

namespace window {

class Graphics;

// Private messages of the window layer.
const UINT WMP_REQUEST_FOCUS = 0x464; // SetFocus on the window's own thread
const UINT WMP_DISPOSE = 0x465;       // onDispose, then DestroyWindow
const UINT WMP_SHOW = 0x511;          // setVisible(true)

class Component : public lang::Object, public Receiver {
public:
    Component();
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Component"; }
    bool receive(Event* event) override;

    virtual void setSize(int width, int height);
    virtual void sizeChanged();
    virtual util::Dimension& getSizeRef();
    virtual util::Dimension getSize();
    virtual util::Rectangle& getBoundsRef();
    virtual util::Rectangle& getBounds();
    virtual Component* getParent();
    virtual bool mouseDown(Event* event, int x, int y);
    virtual bool mouseUp(Event* event, int x, int y);
    virtual bool mouseMove(Event* event, int x, int y);
    virtual bool mouseDrag(Event* event, int x, int y);
    virtual bool keyDown(Event* event, int key);
    virtual bool keyUp(Event* event, int key);
    virtual void onDispose();
    virtual void requestFocus();
    virtual bool contains(int x, int y);
    virtual void paint(Graphics* g);
    virtual void update(Graphics* g);
    virtual void repaint();
    virtual void eraseBackground(Graphics* g);
    virtual void windowPosChanged();
    virtual void setVisible(bool visible);
    virtual bool isVisible();
    virtual bool RestoreDevice();
    virtual bool tryRestoreDevice();
    virtual void RestoreDeviceIfMainThread();
    virtual void clearVertexBuffers();
    virtual bool isDisplayChanged();
    virtual void setDisplayChanged(bool changed);
    virtual void setCursor(Cursor* newCursor);
    virtual void setMousePosition(int x, int y);
    virtual util::Point getMousePosition();
    virtual bool isMouseInside();
    // The caller owns one reference.
    virtual Graphics* getGraphics();
    virtual void releaseGraphics();
    virtual void setBackground(const ColorBase& color);
    virtual void setForeground(const ColorBase& color);
    virtual ColorWin32 getBackground();
    virtual ColorWin32 getForeground();
    virtual bool create(Component* parentComponent, const util::Rectangle& r);
    virtual void sizeMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual HWND getFrameHandle();

    // The class "TWWND" with this cursor (run once at start-up); unregistered at exit.
    static void registerWindowClass(HCURSOR classCursor);
    static void unregisterWindowClass();
    static LRESULT CALLBACK windowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    // Prints "setSleepMode = " and the value, then stores it in the sleep-mode byte.
    static void setSleepMode(bool sleeping);
    // The closing byte: set when the program starts to close; no restore is tried from then on.
    static void setClosing(bool closing);
    static bool isClosing();

    // Process-wide values.
    static HWND focusWindow;     // remembered by requestFocus, cleared when that window goes
    static DWORD mainThreadId;   // the window thread, set by Frame::create
    static UINT doubleClickTime; // read once at start-up
    static ATOM windowClassAtom;

    HWND hwnd;
    Component* parent;
    Cursor* cursor;
    util::Dimension size;
    util::Rectangle bounds;
    ColorWin32 foreground;
    ColorWin32 background;
    bool paintEnabled;
    uint32_t lastPressTime;
    int clickCount;
    int buttonsDown;
    // The window has asked to be told when the pointer leaves it.
    bool trackingLeave = false;

protected:
    LRESULT defaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    LRESULT paintMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void keyPress(WPARAM wParam, LPARAM lParam);
    void keyRelease(WPARAM wParam);
    void character(WPARAM wParam, LPARAM lParam);
    void mouseMoveMessage(LPARAM lParam);
    // WM_MOUSELEAVE: a MOUSE_EXIT event through mouseMove.
    void mouseLeaveMessage();
    void pressMessage(UINT msg, LPARAM lParam);
    void releaseMessage(UINT msg, LPARAM lParam);
    void captureLost();
    void powerMessage(WPARAM wParam);
    void offerKeyDown(Event* event, int key);
};

// Formats one debug line and writes it with OutputDebugStringA (at most 255 characters).
void debugLine(const char* format, ...);

// The frame-and-paint monitor (WM_PAINT, the device-lost message and the stage's painting). It is
// the outermost: WM_PAINT paints under it, so a component's or stage's own monitor is taken after
// it, never before.
lang::Object& frameLock();

} // namespace window
