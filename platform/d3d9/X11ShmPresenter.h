// Frames of an X11 window put on the display through shared-memory images of our own, without
// waiting for the display to copy them. Two images take turns: a frame is written into the one
// the display finished with (it says so by an event), while it may still copy the other. SDL's
// window surface waits for the display's copy at every update.
#pragma once

#include "platform/kernel/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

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
    // The pixels of an image the display has finished with (top-down rows of pitchWords
    // words), for the next frame. They hold the frame before last, except when
    // frameHoldsEarlier() is false: then all of the new frame is to be written. Otherwise what
    // changed in the new frame and the areas of frameMissing() (what changed in the last one)
    // are enough.
    uint32_t* frame();
    bool frameHoldsEarlier() const { return m_holdsEarlier[m_next]; }
    const std::vector<RECT>& frameMissing() const { return m_missing[m_next]; }
    // The pixels of the frame last shown, for reading only.
    const uint32_t* shownFrame() const { return m_pixels[m_shown]; }
    // Sends the frame's changed areas to the display (null: the whole frame), which shows the
    // last frame sent elsewhere.
    void show(const std::vector<RECT>* changed);

private:
    X11ShmPresenter() = default;
    // Notes the images the display has finished with; waits for the given one when asked.
    void collectCompletions(int waitFor);

    struct Connection;
    std::unique_ptr<Connection> m_x;
    uint32_t* m_pixels[2] = {};
    bool m_sent[2] = {}; // the image is on its way to the display
    bool m_holdsEarlier[2] = {};      // the image holds a whole frame sent before
    std::vector<RECT> m_missing[2];   // what changed since in the frames the other image sent
    int m_next = 0;      // the image the next frame is written into
    int m_shown = 0;     // the image of the frame last shown
    int m_width = 0;
    int m_height = 0;
    int m_pitchWords = 0;
};

} // namespace d3d9gl
