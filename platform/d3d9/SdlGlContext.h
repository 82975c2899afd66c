// The GL context of shown windows: made on the SDL window of the first device, made current on
// whichever top-level window is being composed.
#pragma once

#include "platform/d3d9/GlContext.h"

namespace d3d9gl {

class SdlGlContext : public GlContext {
public:
    // nativeWindow is the SDL window of a top-level record; null when no context can be made.
    static std::unique_ptr<GlContext> create(void* nativeWindow);
    ~SdlGlContext() override;

    void* procAddress(const char* name) override;
    bool makeCurrent() override;
    bool bindWindowDrawable(HWND topLevel, int* width, int* height) override;
    void swapWindow(HWND topLevel) override;

private:
    SdlGlContext(void* window, void* context) : m_window(window), m_context(context) {}

    void* m_window;  // the window the context was made on; current when no other is bound
    void* m_context; // SDL_GLContext
};

} // namespace d3d9gl
