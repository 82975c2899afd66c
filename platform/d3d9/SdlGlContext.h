// The GL context of shown windows: made on the SDL window of the first device, made current on
// whichever top-level window is being composed.
#pragma once

#include "platform/d3d9/GlContext.h"
#include "platform/d3d9/PictureScaler.h"
#include "platform/d3d9/X11ShmPresenter.h"

#include <cstdint>
#include <map>
#include <vector>

struct SDL_Surface;
struct SDL_Window;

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
    // A software rasteriser's frames go to the window's surface, which the video driver copies
    // to the display itself (through shared memory on X11): the GL drawable's own presentation
    // costs an extra draw and a slower copy of every frame.
    bool showsImages(HWND topLevel) override;
    // The virtual full screen is scaled on the processor here, and a frame that changed in
    // parts reads and sends only those.
    bool showImage(HWND topLevel, const RenderTarget& image, const ImageShow& request) override;
    bool takeImageBack(HWND topLevel, RenderTarget& image) override;

private:
    SdlGlContext(void* window, void* context) : m_window(window), m_context(context) {}

    // Learns, once, whether the rasteriser is a software one and how it can hand rows over.
    void learnRasteriser();
    // What a window shows, kept so that the next frame may change only parts of it.
    struct WindowOutput {
        uint32_t windowId = 0; // SDL's, never reused: a new window at the same address differs
        std::unique_ptr<X11ShmPresenter> presenter;
        bool refused = false;         // the display shares no memory with us
        bool lastByPresenter = false; // the frame last shown went through the presenter
        bool valid = false;           // what follows describes what the window shows
        bool scaled = false;
        int imageWidth = 0, imageHeight = 0;
        int windowWidth = 0, windowHeight = 0;
        unsigned exposures = 0;
        SDL_Surface* surface = nullptr; // the surface written last, when not the presenter
        // Scaled: the image as shown, unscaled (top-down rows), to scale from and to give back.
        std::vector<uint32_t> picture;
        std::vector<uint32_t> staging; // frames for a surface whose pixels are not BGRA
        PictureScaler scaler;
    };
    // The output of the window, started afresh when the window is a new one.
    WindowOutput& outputOf(SDL_Window* window);
    // The shared-memory presenter of the window for frames of its size; null when the
    // window's surface is to be used.
    X11ShmPresenter* presenterOf(SDL_Window* window, WindowOutput& output, int width, int height);
    // Reads the image's rectangle (rows top-down) into pixels at its top-left corner.
    void readRect(const RenderTarget& image, const RECT& area, uint32_t* pixels, int pitchWords);
    // Writes the areas of the window's frame (all of it when areas is null) into pixels.
    void drawFrame(const RenderTarget& image, WindowOutput& output, const winuser::ScreenFit& fit,
                   const std::vector<RECT>* areas, uint32_t* pixels, int pitchWords);

    void* m_window;  // the window the context was made on; current when no other is bound
    void* m_context; // SDL_GLContext
    bool m_rasteriserKnown = false;
    bool m_software = false;
    bool m_packInvert = false;               // reads can give rows top-down
    std::map<void*, WindowOutput> m_outputs; // by SDL window
};

} // namespace d3d9gl
