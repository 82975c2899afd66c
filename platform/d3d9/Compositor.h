// Puts presented images on screen: each window keeps the last image presented to it, and a
// top-level window is composed from its own image and those of its visible children, bottom to
// top. Without a window drawable (headless) the composition is kept as an image of its own.
#pragma once

#include "platform/d3d9/RenderTarget.h"

#include <map>
#include <mutex>
#include <vector>

namespace d3d9gl {

class Compositor {
public:
    static Compositor& instance();

    // Owning thread. A full-screen image (windowed false) is stretched over the whole client
    // area. A window shown full screen (the virtual display mode) shows its client area scaled
    // to the screen, its proportions kept. changed: the image's rectangles that differ from the
    // image presented to the window before (null: any may).
    void present(HWND window, RenderTarget& image, bool windowed,
                 const std::vector<RECT>* changed = nullptr);
    bool readComposition(HWND topLevel, std::vector<DWORD>* pixels, int* width, int* height);
    // The window presents no more (its swap chain is gone): the image kept of it goes, and with
    // it what it held in a composition; the screen keeps what it shows until the next present.
    void forget(HWND window);

private:
    struct Shown {
        RenderTargetPtr image;
        bool wholeScreen = false; // a full-screen present: holds the children, fills the window
        bool heldByWindow = false; // the window holds the pixels: image is to be taken back
    };

    Compositor() = default;
    // The window is a child of the top-level window that is not shown, or lies within one.
    bool hiddenWithin(HWND topLevel, HWND window);
    // The window whose image the top-level window's pixels hold, when they hold one: its own,
    // or a child's that covers it.
    HWND holderOf(HWND topLevel) const;
    // The image presented to the window makes up the whole composition of its top-level
    // window: the top-level window's own (full screen, or with no child shown over it), or a
    // child's placed over all of the top-level window with nothing else shown.
    bool makesComposition(HWND topLevel, HWND window, const RenderTarget& image, bool windowed);
    // Writes what the top-level window holds back into the kept image of the window whose image
    // it holds, when it holds one.
    void takeBack(HWND topLevel);
    void compose(HWND topLevel);
    // The top-level window shows its client area scaled: it is shown full screen, or its image
    // is a full-screen present.
    bool showsScaled(HWND topLevel);
    // Draws the window and its children into the bound draw framebuffer of that size.
    void drawComposition(HWND topLevel, int width, int height);
    void drawWindow(HWND window, int x, int y, int targetWidth, int targetHeight);
    // The window's own image when it alone makes up the composition of that size: exactly that
    // size, and no visible child with an image of its own (a full-screen present holds them);
    // else null.
    RenderTargetPtr soleImage(HWND topLevel, int width, int height);
    // No visible child window shows an image of its own.
    bool withoutShownChildren(HWND topLevel);
    // The window is width x height and nothing but its own image shows in it.
    bool coversAlone(HWND topLevel, int width, int height);
    bool isShownImage(const RenderTargetPtr& image) const;

    std::mutex m_lock;
    std::map<HWND, Shown> m_shown;
    std::map<HWND, RenderTargetPtr> m_compositions;
    std::map<HWND, HWND> m_holders; // top-level window -> the window whose image it shows
};

} // namespace d3d9gl
