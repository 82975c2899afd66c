// The seam between the Direct3D stand-in and whoever owns the GL context: headless EGL for tests,
// or an SDL window's context when windows are shown.
#pragma once

#include "platform/kernel/wintypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace d3d9gl {

class RenderTarget;

// How a finished image is to be shown, and what of it changed.
struct ImageShow {
    // The image is the virtual full screen: scaled to the window with its proportions kept,
    // centred between black bars.
    bool scaled = false;
    // The image's rectangles (rows top-down) that differ from what the window shows now, the
    // rest being the same; null when all of it is to be shown.
    const std::vector<RECT>* changed = nullptr;
};

class GlContext {
public:
    virtual ~GlContext() = default;

    virtual void* procAddress(const char* name) = 0;
    // Makes the context current on the calling thread.
    virtual bool makeCurrent() = 0;
    // Makes framebuffer 0 the drawable showing the top-level window and gives its size in pixels;
    // false when this context shows no window (the compositor then keeps an image of its own).
    virtual bool bindWindowDrawable(HWND topLevel, int* width, int* height) = 0;
    virtual void swapWindow(HWND topLevel) = 0;
    // True when finished images reach this top-level window through showImage rather than
    // through its drawable.
    virtual bool showsImages(HWND) { return false; }
    // Puts the image (the window's whole composition) into the window; true when the window
    // now holds its exact pixels, which takeImageBack can give back.
    virtual bool showImage(HWND, const RenderTarget&, const ImageShow&) { return false; }
    // Writes the pixels the window holds back into the image (of the size shown); false when
    // it cannot.
    virtual bool takeImageBack(HWND, RenderTarget&) { return false; }
};

// Makes the one context of the process, given the window of the first device. Installed by the
// window layer when windows are shown; by default a window with a native window gets that
// window's context and anything else a headless one.
using GlContextFactory = std::function<std::unique_ptr<GlContext>(HWND window)>;
void setGlContextFactory(GlContextFactory factory);

} // namespace d3d9gl
