// window::Frame, the top-level component: it makes the main window, owns the Direct3D window
// graphics, switches between windowed and full-screen display and brings the Direct3D device back
// after it was lost.
#pragma once

#include "window/Component.h"

namespace window {

class GraphicsWWinDX;

class Frame : public Component {
public:
    ~Frame() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Frame"; }

    void sizeChanged() override;
    void eraseBackground(Graphics* g) override;
    bool RestoreDevice() override;
    bool tryRestoreDevice() override;
    void RestoreDeviceIfMainThread() override;
    void clearVertexBuffers() override;
    bool isDisplayChanged() override;
    void setDisplayChanged(bool changed) override;
    Graphics* getGraphics() override;
    void releaseGraphics() override;
    bool create(Component* parentComponent, const util::Rectangle& r) override;
    void sizeMessage(WPARAM wParam, LPARAM lParam) override;
    HWND getFrameHandle() override;

    virtual void setFullScreen(bool on, bool force);
    virtual void dispose();
    virtual void onDestroy();
    virtual void onClose();
    virtual void onActivate(bool active);
    virtual void setLocation(int x, int y);

    // Client area over the screen from its origin, the border off-screen, topmost.
    void placeWindow();
    // The frame's share of the message handler: WM_GETMINMAXINFO, and WM_WINDOWPOSCHANGING
    // (true when the change is refused).
    void minMaxInfo(MINMAXINFO* info);
    bool windowPosChanging(WINDOWPOS* position);

    GraphicsWWinDX* graphics;
    int width;
    int height;
    bool fullScreen;
    bool canChangeDisplayMode;
    bool resizable;
    bool fixedFullScreen;
    bool displayChanged;

protected:
    // The initial values; the derived frame changes them before create.
    Frame();
};

} // namespace window
