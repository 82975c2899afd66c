// Frames of an X11 window put on the display through a shared-memory image of our own, without
// waiting for the display to copy them: the wait comes before the next frame is written into
// the image, by when the display has long finished. SDL's window surface waits at every update.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace d3d9gl {

class X11ShmPresenter {
public:
    // A presenter of width x height frames for the window; null when it is no X11 window, the
    // display shares no memory with us, or its pixels are not 32-bit BGRA.
    static std::unique_ptr<X11ShmPresenter> open(SDL_Window* window, int width, int height);
    ~X11ShmPresenter();
    X11ShmPresenter(const X11ShmPresenter&) = delete;
    X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int pitchWords() const { return m_pitchWords; }
    // The image's pixels (top-down rows of pitchWords words), once the display has finished
    // with the frame before.
    uint32_t* frame();
    // The pixels of the frame last shown, for reading only.
    const uint32_t* shownFrame() const { return m_pixels; }
    // Sends the frame to the display.
    void show();

private:
    X11ShmPresenter() = default;

    struct Connection;
    std::unique_ptr<Connection> m_x;
    uint32_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pitchWords = 0;
    bool m_sent = false; // a frame is on its way to the display
};

} // namespace d3d9gl
