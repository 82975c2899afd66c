// Headless GL through EGL's surfaceless platform (software rendering on Mesa).
#include "platform/d3d9/EglSurfacelessContext.h"

#include <EGL/eglext.h>

#include "platform/d3d9/Report.h"

namespace d3d9gl {

// Makes an OpenGL 3.3 core context that has no window or surface behind it. Creation goes from
// display to initialisation to API choice to context, and the first step that fails is reported
// and ends in null. The new object is not yet current: makeCurrent has to succeed before
// procAddress results are of use for drawing.
std::unique_ptr<GlContext> EglSurfacelessContext::create() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        report("EGL has no platform displays");
        return nullptr;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        report("no surfaceless EGL display (0x%x)", eglGetError());
        return nullptr;
    }
    // EGL starts out bound to OpenGL ES, and eglCreateContext makes a context of whichever API is
    // bound, so this has to come before it.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        report("EGL offers no desktop OpenGL");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No config is given because no surface will ever have to match one.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        report("no OpenGL 3.3 core context (0x%x)", eglGetError());
        return nullptr;
    }
    return std::unique_ptr<GlContext>(new EglSurfacelessContext(display, context));
}

EglSurfacelessContext::EglSurfacelessContext(EGLDisplay display, EGLContext context)
    : m_display(display), m_context(context) {}

EglSurfacelessContext::~EglSurfacelessContext() {
    // EGL puts off destroying a context while it is current, so it is let go first.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
}

void* EglSurfacelessContext::procAddress(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

bool EglSurfacelessContext::makeCurrent() {
    // With no surface there is no default framebuffer to draw into; a framebuffer object must be
    // bound.
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

} // namespace d3d9gl
