// GL on SDL windows: one context shared by every top-level window, swap interval 0.
#include "platform/d3d9/SdlGlContext.h"

#include "platform/d3d9/DirtyRegion.h"
#include "platform/d3d9/GlApi.h"
#include "platform/d3d9/RenderTarget.h"
#include "platform/d3d9/d3d9_testing.h"
#include "platform/user/WindowTable.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/d3d9/Report.h"

namespace d3d9gl {

namespace {
// Gives the GL layer one context that moves between top-level windows, and two ways to put a frame
// on screen. The first binds a window's drawable and swaps it. The second, offered by
// showsImages() for software rasterisers, reads the finished image back and writes it to the
// window with the processor, through a shared-memory presenter or else the SDL window surface.
// showImage() records per window what it last showed, so that the next frame can send only its
// changes and takeImageBack() can restore the image from that record.
const GLenum PackInvertMesa = 0x8758; // GL_MESA_pack_invert: reads give rows top-down
// Atomic, so that the setter at the end may run on another thread than the one showing frames.
std::atomic<bool> softwareFramesByProcessor{true};
} // namespace

std::unique_ptr<GlContext> SdlGlContext::create(void* nativeWindow) {
    auto* window = static_cast<SDL_Window*>(nativeWindow);
    // SDL reads these attributes when it creates the context, so they must all be set before that
    // call.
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
    // With interval 0 a swap does not wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    // A window surface must stay a plain memory image: made through a renderer of SDL's own, it
    // would take the GL context from under ours.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    // The constructor is private, which std::make_unique could not reach.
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
    // The context is current on one window at a time, so this takes it away from the window bound
    // before; makeCurrent() brings it back to the one it was created on.
    if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(m_context)) != 0)
        return false;
    SDL_GL_GetDrawableSize(window, width, height);
    // Framebuffer 0 is the window's own drawable; a render target left bound would otherwise
    // receive the draws meant for the window.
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
    // Set before the queries, so they run once whatever they answer. The context must be current
    // by then, because the answers are kept for good.
    m_rasteriserKnown = true;
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    // A missing renderer name counts as hardware, which keeps the window on the swapping path.
    m_software = renderer && (std::strstr(renderer, "llvmpipe") ||
                              std::strstr(renderer, "softpipe") || std::strstr(renderer, "swrast"));
    GLint extensions = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    // A core profile lists its extensions one by one, not in a single string. The loop ends at the
    // first match, since that sets m_packInvert.
    for (GLint i = 0; i < extensions && !m_packInvert; ++i) {
        const char* name = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, GLuint(i)));
        m_packInvert = name && std::strcmp(name, "GL_MESA_pack_invert") == 0;
    }
}

bool SdlGlContext::showsImages(HWND topLevel) {
    learnRasteriser();
    if (!m_software || !softwareFramesByProcessor)
        return false;
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(topLevel, &record) || !record.nativeWindow)
        return false;
    // Asking for the surface also creates it when the window has none, so a true answer means that
    // the fallback of showImage() could be had at this moment.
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
    // The pitch must be a multiple of 4 because callers step through the rows in 32-bit words,
    // using pitch / 4.
    return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u &&
           format->Gmask == 0x0000FF00u && format->Bmask == 0x000000FFu && surface->pitch % 4 == 0;
}

} // namespace

SdlGlContext::WindowOutput& SdlGlContext::outputOf(SDL_Window* window) {
    // The first lookup adds an empty entry, whose id of 0 matches no window and so takes the reset
    // below as well.
    WindowOutput& output = m_outputs[window];
    const uint32_t id = SDL_GetWindowID(window);
    // A new window may get the address of a destroyed one. Its different id drops the old
    // presenter, picture and surface pointer, which describe a window that is gone.
    if (output.windowId != id)
        output = WindowOutput();
    output.windowId = id;
    return output;
}

X11ShmPresenter* SdlGlContext::presenterOf(SDL_Window* window, WindowOutput& output, int width,
                                           int height) {
    // One failed open is remembered for the life of the window, at any size, so that frames do not
    // repeat the attempt.
    if (output.refused)
        return nullptr;
    if (!output.presenter || output.presenter->width() != width ||
        output.presenter->height() != height) {
        // The old presenter is let go before the new one is opened, so the two never exist
        // together. A pointer returned earlier is dead after a change of size.
        output.presenter.reset();
        output.presenter = X11ShmPresenter::open(window, width, height);
        output.refused = !output.presenter;
    }
    return output.presenter.get();
}

void SdlGlContext::readRect(const RenderTarget& image, const RECT& area, uint32_t* pixels,
                            int pitchWords) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, image.framebuffer());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // For an image 600 high and an area whose bottom is 100, the read starts at GL row 500.
    const int bottom = image.height() - area.bottom; // GL rows run bottom-up
    if (m_packInvert) {
        // The row length lets GL write straight into a wider picture: each row advances by
        // pitchWords although only width words are filled.
        gl.PixelStorei(GL_PACK_ROW_LENGTH, pitchWords);
        gl.PixelStorei(PackInvertMesa, GL_TRUE);
        gl.ReadPixels(area.left, bottom, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      pixels);
        // Both settings are put back because other reads, such as RenderTarget::read(), rely on
        // tight rows in GL's own order.
        gl.PixelStorei(PackInvertMesa, GL_FALSE);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    } else {
        // Without the extension the rows arrive bottom-up in a tight buffer and are copied out in
        // reverse, the last one read becoming the first.
        std::vector<uint32_t> rows(size_t(width) * size_t(height));
        gl.ReadPixels(area.left, bottom, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      rows.data());
        for (int row = 0; row < height; ++row)
            std::memcpy(pixels + size_t(row) * size_t(pitchWords),
                        &rows[size_t(height - 1 - row) * size_t(width)], size_t(width) * 4);
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void SdlGlContext::drawFrame(const RenderTarget& image, WindowOutput& output,
                             const winuser::ScreenFit& fit, const std::vector<RECT>* areas,
                             uint32_t* pixels, int pitchWords) {
    const RECT whole = {0, 0, output.windowWidth, output.windowHeight};
    if (output.scaled) {
        // The bars are painted only with a whole frame; partial updates leave them as they are.
        if (!areas)
            PictureScaler::fillBars(pixels, pitchWords, output.windowWidth, output.windowHeight,
                                    fit);
        const size_t count = areas ? areas->size() : 1;
        // Scales from the picture kept in output, not from the GL image, so showImage() must have
        // brought that picture up to date first.
        for (size_t i = 0; i < count; ++i)
            output.scaler.scale(output.picture.data(), fit.pictureWidth, fit,
                                pixels, pitchWords, areas ? (*areas)[i] : fit.placed);
        return;
    }
    // Unscaled, the window shows the top-left of the image.
    const size_t count = areas ? areas->size() : 1;
    for (size_t i = 0; i < count; ++i) {
        const RECT& asked = areas ? (*areas)[i] : whole;
        // Clipped to both window and image: an 800 by 600 image in a 640 by 480 window gives 640
        // by 480, and a smaller image leaves the rest of the window unwritten.
        const RECT area = {asked.left, asked.top,
                           std::min<LONG>(asked.right, std::min(whole.right, LONG(image.width()))),
                           std::min<LONG>(asked.bottom,
                                          std::min(whole.bottom, LONG(image.height())))};
        // pixels is the window's top-left corner, while readRect() wants the address of the area's
        // own corner.
        readRect(image, area, pixels + size_t(area.top) * size_t(pitchWords) + size_t(area.left),
                 pitchWords);
    }
}

bool SdlGlContext::showImage(HWND topLevel, const RenderTarget& image, const ImageShow& request) {
    winuser::WindowRecord record;
    if (!winuser::WindowTable::instance().find(topLevel, &record) || !record.nativeWindow ||
        !image.framebuffer())
        return false;
    auto* window = static_cast<SDL_Window*>(record.nativeWindow);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0)
        return false;
    WindowOutput& output = outputOf(window);
    const int imageWidth = image.width(), imageHeight = image.height();
    // Only a frame that follows one of the same kind, still on screen, may change in parts; a
    // whole new image then changes the image's part of the window only (not the bars).
    const bool sameKind = output.valid && output.scaled == request.scaled &&
                          output.imageWidth == imageWidth && output.imageHeight == imageHeight &&
                          output.windowWidth == width && output.windowHeight == height &&
                          output.exposures == record.exposures;
    // A request without a list of changes means that the whole image may have changed.
    const std::vector<RECT> wholeImage = {RECT{0, 0, imageWidth, imageHeight}};
    const std::vector<RECT>* changed = request.changed ? request.changed : &wholeImage;
    // Stays false until a frame has really been shown. Each early return below thus makes the next
    // frame a whole one and stops takeImageBack() from using this record.
    output.valid = false;
    output.scaled = request.scaled;
    output.imageWidth = imageWidth;
    output.imageHeight = imageHeight;
    output.windowWidth = width;
    output.windowHeight = height;
    output.exposures = record.exposures;
    winuser::ScreenFit fit;
    fit.pictureWidth = imageWidth;
    fit.pictureHeight = imageHeight;
    fit.placed = RECT{0, 0, imageWidth, imageHeight};
    if (request.scaled) {
        fit = winuser::ScreenFit::of(imageWidth, imageHeight, width, height);
        // The picture kept to scale from takes the image's changes.
        const size_t words = size_t(imageWidth) * size_t(imageHeight);
        // A picture from another kind of frame cannot be patched, so all of it is read; otherwise
        // only the changed rectangles are, each to its own place.
        if (!sameKind || output.picture.size() != words) {
            output.picture.resize(words);
            readRect(image, RECT{0, 0, imageWidth, imageHeight}, output.picture.data(), imageWidth);
        } else {
            for (const RECT& r : *changed)
                readRect(image, r,
                         output.picture.data() + size_t(r.top) * size_t(imageWidth) +
                             size_t(r.left),
                         imageWidth);
        }
    }
    // The window's areas that change.
    std::vector<RECT> areas;
    if (sameKind) {
        for (const RECT& r : *changed) {
            RECT area = request.scaled ? fit.screenAreaOf(r)
                                       : RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0),
                                              std::min<LONG>(r.right, width),
                                              std::min<LONG>(r.bottom, height)};
            if (area.left < area.right && area.top < area.bottom)
                areas.push_back(area);
        }
        // Widened by the filter, neighbours overlap.
        if (request.scaled)
            mergeRectangles(&areas);
    }
    // Null asks for the whole window, whereas an empty list means that nothing visible changed;
    // the two must not be confused.
    const std::vector<RECT>* changedAreas = sameKind ? &areas : nullptr;

    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // Unscaled, the presenter is used only when window and image have the same size, so that its
    // frame holds the complete image for takeImageBack().
    X11ShmPresenter* presenter =
        request.scaled || (width == imageWidth && height == imageHeight)
            ? presenterOf(window, output, width, height)
            : nullptr;
    if (presenter) {
        uint32_t* pixels = presenter->frame();
        // A frame buffer without earlier contents has nothing to patch, so it is filled completely
        // even if little changed.
        if (!changedAreas || !presenter->frameHoldsEarlier()) {
            drawFrame(image, output, fit, nullptr, pixels, presenter->pitchWords());
        } else if (request.scaled) {
            // What is sent is always written first, and a scaled frame is never given back
            // (the picture kept is): what this image missed since may stay missing.
            drawFrame(image, output, fit, &areas, pixels, presenter->pitchWords());
        } else {
            // This image last held the frame before the one on screen: what changed since
            // is written too, so that it can give the whole frame back.
            std::vector<RECT> due = areas;
            due.insert(due.end(), presenter->frameMissing().begin(),
                       presenter->frameMissing().end());
            mergeRectangles(&due);
            drawFrame(image, output, fit, &due, pixels, presenter->pitchWords());
        }
        // Only the areas that differ from the screen are passed on, even where more was written to
        // bring an older buffer up to date.
        presenter->show(changedAreas);
        output.lastByPresenter = true;
        // Forgetting the surface forces a whole frame if a later one goes that way, since the
        // surface has missed what the presenter showed.
        output.surface = nullptr;
        output.valid = true;
        return true;
    }
    output.lastByPresenter = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // A surface of another size does not fit the areas worked out above, which assume the window's
    // size.
    if (!surface || surface->w != width || surface->h != height ||
        (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0))
        return false;
    // Parts may be sent only to the surface written last; another one does not hold the rest of
    // the frame.
    const bool whole = !changedAreas || surface != output.surface;
    const bool direct = holdsBgra(surface);
    uint32_t* pixels = static_cast<uint32_t*>(surface->pixels);
    int pitchWords = surface->pitch / 4;
    // Other pixel layouts are drawn as BGRA words in a buffer as wide as the window. It is kept
    // between frames, so partial updates find the earlier pixels there.
    if (!direct) {
        output.staging.resize(size_t(width) * size_t(height));
        pixels = output.staging.data();
        pitchWords = width;
    }
    drawFrame(image, output, fit, whole ? nullptr : &areas, pixels, pitchWords);
    std::vector<SDL_Rect> sent;
    if (whole)
        sent.push_back(SDL_Rect{0, 0, width, height});
    else
        for (const RECT& r : areas)
            sent.push_back(SDL_Rect{int(r.left), int(r.top), int(r.right - r.left),
                                    int(r.bottom - r.top)});
    // Converts just the rectangles about to be sent. The source offset counts words of the staging
    // buffer, the target offset bytes of the surface.
    if (!direct)
        for (const SDL_Rect& r : sent)
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                              &output.staging[size_t(r.y) * size_t(width) + size_t(r.x)], width * 4,
                              surface->format->format,
                              static_cast<Uint8*>(surface->pixels) + r.y * surface->pitch +
                                  r.x * surface->format->BytesPerPixel,
                              surface->pitch);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!sent.empty())
        SDL_UpdateWindowSurfaceRects(window, sent.data(), int(sent.size()));
    output.surface = surface;
    output.valid = true;
    // Scaled, the picture kept is the exact image; unscaled, the surface holds it when its
    // pixels are the image's words and it shows all of it.
    return request.scaled || (direct && width >= imageWidth && height >= imageHeight);
}

bool SdlGlContext::takeImageBack(HWND topLevel, RenderTarget& image) {
    SDL_Window* window = nativeWindowOf(topLevel);
    auto found = m_outputs.find(window);
    // Without a valid record there is nothing to restore from; the image is left untouched, as on
    // every other false return.
    if (found == m_outputs.end() || !found->second.valid)
        return false;
    WindowOutput& output = found->second;
    if (output.imageWidth != image.width() || output.imageHeight != image.height())
        return false;
    const RECT whole = {0, 0, image.width(), image.height()};
    // The kept picture has the image's own size and was never filtered, so scaling on screen costs
    // no detail here.
    if (output.scaled) {
        image.write(whole, reinterpret_cast<const DWORD*>(output.picture.data()), image.width());
        return true;
    }
    if (output.lastByPresenter && output.presenter) {
        image.write(whole, reinterpret_cast<const DWORD*>(output.presenter->shownFrame()),
                    output.presenter->pitchWords());
        return true;
    }
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    // The surface must be the very one written last, with the image's own word layout and room for
    // all of it; otherwise its pixels are not the image.
    if (!surface || surface != output.surface || !holdsBgra(surface) ||
        surface->w < image.width() || surface->h < image.height() ||
        (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0))
        return false;
    image.write(whole, static_cast<const DWORD*>(surface->pixels), surface->pitch / 4);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return true;
}

} // namespace d3d9gl

namespace d3d9testing {
void setSoftwareFramesByProcessor(bool on) {
    d3d9gl::softwareFramesByProcessor = on;
}
} // namespace d3d9testing
