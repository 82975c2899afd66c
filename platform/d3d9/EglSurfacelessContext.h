// A GL 3.3 core context without any surface, on Mesa's surfaceless EGL platform: everything is
// drawn into framebuffer objects, which is all the headless tests need.
#pragma once

#include "platform/d3d9/GlContext.h"

#include <EGL/egl.h>

namespace d3d9gl {

class EglSurfacelessContext : public GlContext {
public:
    // Null when no such context can be made (the reason goes to the error output).
    static std::unique_ptr<GlContext> create();
    ~EglSurfacelessContext() override;

    void* procAddress(const char* name) override;
    bool makeCurrent() override;
    bool bindWindowDrawable(HWND, int*, int*) override { return false; }
    void swapWindow(HWND) override {}

private:
    EglSurfacelessContext(EGLDisplay display, EGLContext context);

    EGLDisplay m_display;
    EGLContext m_context;
};

} // namespace d3d9gl
