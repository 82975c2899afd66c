// GL on SDL windows: one context shared by every top-level window, swap interval 0.
#include "platform/d3d9/SdlGlContext.h"

#include "platform/d3d9/GlApi.h"
#include "platform/d3d9/RenderTarget.h"
#include "platform/user/WindowTable.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d9/Report.h"

namespace d3d9gl {

namespace {
const GLenum PackInvertMesa = 0x8758; // GL_MESA_pack_invert: reads give rows top-down
} // namespace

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
    // A window surface must stay a plain memory image: made through a renderer of SDL's own, it
    // would take the GL context from under ours.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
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

void SdlGlContext::learnRasteriser() {
    if (m_rasteriserKnown)
        return;
    m_rasteriserKnown = true;
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    m_software = renderer && (std::strstr(renderer, "llvmpipe") ||
                              std::strstr(renderer, "softpipe") || std::strstr(renderer, "swrast"));
    GLint extensions = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions && !m_packInvert; ++i) {
        const char* name = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, GLuint(i)));
        m_packInvert = name && std::strcmp(name, "GL_MESA_pack_invert") == 0;
    }
}

bool SdlGlContext::showsImages(HWND topLevel) {
    learnRasteriser();
    if (!m_software)
        return false;
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(topLevel, &record) || !record.nativeWindow)
        return false;
    return SDL_GetWindowSurface(static_cast<SDL_Window*>(record.nativeWindow)) != nullptr;
}

namespace {

SDL_Window* nativeWindowOf(HWND topLevel) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(topLevel, &record))
        return nullptr;
    return static_cast<SDL_Window*>(record.nativeWindow);
}

// Pixels laid out as GL reads BGRA bytes: 32 bits, red in the third byte.
bool holdsBgra(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u &&
           format->Gmask == 0x0000FF00u && format->Bmask == 0x000000FFu && surface->pitch % 4 == 0;
}

} // namespace

X11ShmPresenter* SdlGlContext::presenterOf(void* nativeWindow, const RenderTarget& image) {
    auto* window = static_cast<SDL_Window*>(nativeWindow);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (!m_packInvert || width != image.width() || height != image.height())
        return nullptr;
    WindowOutput& output = m_outputs[window];
    const uint32_t id = SDL_GetWindowID(window);
    if (output.windowId != id)
        output = WindowOutput();
    output.windowId = id;
    if (output.refused)
        return nullptr;
    if (!output.presenter || output.presenter->width() != width ||
        output.presenter->height() != height) {
        output.presenter = X11ShmPresenter::open(window, width, height);
        output.refused = !output.presenter;
    }
    return output.presenter.get();
}

bool SdlGlContext::showImage(HWND topLevel, const RenderTarget& image) {
    SDL_Window* window = nativeWindowOf(topLevel);
    if (!window || !image.framebuffer())
        return false;
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    if (X11ShmPresenter* presenter = presenterOf(window, image)) {
        uint32_t* pixels = presenter->frame();
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, image.framebuffer());
        gl.PixelStorei(GL_PACK_ROW_LENGTH, presenter->pitchWords());
        gl.PixelStorei(PackInvertMesa, GL_TRUE);
        gl.ReadPixels(0, 0, image.width(), image.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      pixels);
        gl.PixelStorei(PackInvertMesa, GL_FALSE);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        presenter->show();
        m_outputs[window].lastByPresenter = true;
        return true;
    }
    m_outputs[window].lastByPresenter = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface)
        return false;
    // The window shows the top-left of the image; GL rows run bottom-up.
    const int width = std::min(surface->w, image.width());
    const int height = std::min(surface->h, image.height());
    if (width <= 0 || height <= 0 || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0))
        return false;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, image.framebuffer());
    const int bottom = image.height() - height;
    const bool exact = holdsBgra(surface) && m_packInvert;
    if (exact) {
        gl.PixelStorei(GL_PACK_ROW_LENGTH, surface->pitch / 4);
        gl.PixelStorei(PackInvertMesa, GL_TRUE);
        gl.ReadPixels(0, bottom, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      surface->pixels);
        gl.PixelStorei(PackInvertMesa, GL_FALSE);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    } else {
        std::vector<Uint32> rows(static_cast<size_t>(width) * height);
        gl.ReadPixels(0, bottom, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        for (int row = 0; row < height; ++row)
            SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_ARGB8888,
                              &rows[static_cast<size_t>(height - 1 - row) * width], width * 4,
                              surface->format->format,
                              static_cast<Uint8*>(surface->pixels) + row * surface->pitch,
                              surface->pitch);
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
    return exact && width == image.width() && height == image.height();
}

bool SdlGlContext::takeImageBack(HWND topLevel, RenderTarget& image) {
    SDL_Window* window = nativeWindowOf(topLevel);
    auto output = m_outputs.find(window);
    if (output != m_outputs.end() && output->second.lastByPresenter && output->second.presenter) {
        const X11ShmPresenter& presenter = *output->second.presenter;
        if (presenter.width() != image.width() || presenter.height() != image.height())
            return false;
        image.write(RECT{0, 0, image.width(), image.height()},
                    reinterpret_cast<const DWORD*>(presenter.shownFrame()), presenter.pitchWords());
        return true;
    }
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || !holdsBgra(surface) || surface->w < image.width() ||
        surface->h < image.height() || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0))
        return false;
    image.write(RECT{0, 0, image.width(), image.height()},
                static_cast<const DWORD*>(surface->pixels), surface->pitch / 4);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return true;
}

} // namespace d3d9gl
