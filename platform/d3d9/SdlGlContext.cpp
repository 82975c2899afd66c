// GL on SDL windows: one context shared by every top-level window, swap interval 0.
#include "platform/d3d9/SdlGlContext.h"

#include "platform/d3d9/GlApi.h"
#include "platform/user/WindowTable.h"

#include <SDL.h>

#include "platform/d3d9/Report.h"

namespace d3d9gl {

std::unique_ptr<GlContext> SdlGlContext::create(void* nativeWindow) {
    auto* window = static_cast<SDL_Window*>(nativeWindow);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Every depth and stencil buffer is a renderbuffer of our own: the window's drawable needs
    // none, and without one the software rasteriser copies images into it on its fast path.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        report("no OpenGL 3.3 core context on the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<GlContext>(new SdlGlContext(window, context));
}

SdlGlContext::~SdlGlContext() {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

void* SdlGlContext::procAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

bool SdlGlContext::makeCurrent() {
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window),
                              static_cast<SDL_GLContext>(m_context)) == 0;
}

bool SdlGlContext::bindWindowDrawable(HWND topLevel, int* width, int* height) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(topLevel, &record) || !record.nativeWindow)
        return false;
    auto* window = static_cast<SDL_Window*>(record.nativeWindow);
    if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(m_context)) != 0)
        return false;
    SDL_GL_GetDrawableSize(window, width, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void SdlGlContext::swapWindow(HWND topLevel) {
    winuser::WindowRecord record;
    if (winuser::WindowTable::instance().find(topLevel, &record) && record.nativeWindow)
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(record.nativeWindow));
}

} // namespace d3d9gl
