// Pages that hold textures of every size side by side, each page a plain 2D texture, for the
// draws that map texels 1:1 onto pixels and so sample only texel centres inside their texture:
// such draws of different textures (a card's frame, then its face cut from a sheet) go into one
// draw call, where the arrays of one size each would split them. A plain 2D texture of 8-bit BGRA
// texels, sampled at a 1:1 mapping onto a BGRA target, is what Mesa's software rasteriser draws
// on its fast path for screen-aligned rectangles (an array texture never is). Rectangles are
// handed out on shelves; a rectangle given back serves the next texture it holds without wasting
// more than its size again, and a page whose rectangles are all back starts empty. Pages are made
// as they fill, up to a bound; the atlas lives as long as the context. A page's texture holds only
// the rows its shelves reach (the first page at least what a first screen takes), in steps, made
// taller as they grow (its contents copied over): a texture's storage is cleared by the driver
// when made, and a page mostly empty would cost its whole size.
#pragma once

#include "platform/d3d9/GlApi.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace d3d9gl {

struct AtlasSlot {
    int page = -1;
    int x = 0, y = 0;          // top-left texel of the texture within its page
    int width = 0, height = 0; // of the rectangle reserved, at least the texture's
    bool valid() const { return page >= 0; }
};

class TextureAtlas {
public:
    static constexpr int PageSide = 2048;
    // The largest side a texture may have to be placed here.
    static constexpr int LargestSide = 1024;

    static TextureAtlas& instance();
    // The one the device uses is instance(); tests make their own to see how rectangles go.
    TextureAtlas() = default;

    // A free rectangle for a texture of this size (any thread); invalid when it does not fit.
    AtlasSlot take(int width, int height);
    // Gives the rectangle back (any thread).
    void give(AtlasSlot slot);
    // Takes a rectangle now for a texture of this size that is about to be drawn for the first
    // time (any thread): the next take of that size gets it. Pictures booked together before a
    // frame put their rectangles on a page at once, so that the page's texture is made once at
    // the height they need instead of taller and taller as they are drawn one by one. They go on
    // an empty page (a new one when none is), away from pictures that may soon go (a loading
    // screen's), so that what those leave is given back whole.
    void book(int width, int height);
    // At the end of a frame (owning thread): the booked rectangles no texture took are given
    // back, and the texture of a page emptied since is deleted (made again when used again).
    void endFrame();
    // The GL name of a page's texture, made when first needed and made taller (a new name) when
    // its shelves reach past it (owning thread); 0 when GL refuses.
    GLuint page(int index);
    // Whether page() would make a new texture for the page (so draws waiting on the old one go
    // first).
    bool pageWillChange(int index);
    // The rows of a page's texture (the page side is its width); 0 before it is made.
    int pageHeight(int index);

private:
    struct Shelf {
        int page, y, height, used;
    };
    using Size = std::pair<int, int>;

    AtlasSlot reuse(int width, int height);
    // take without the lock and without looking at the bookings, on firstPage or after it.
    AtlasSlot takeLocked(int width, int height, int firstPage = 0);
    void giveLocked(AtlasSlot slot);

    std::mutex m_lock;
    std::vector<Shelf> m_shelves;
    std::vector<int> m_pageFill;  // height taken by shelves, per page
    std::vector<int> m_pageSlots; // rectangles handed out and not given back, per page
    std::map<Size, std::vector<AtlasSlot>> m_returned;
    std::map<Size, std::vector<AtlasSlot>> m_booked; // by the size of the texture booked for
    std::vector<bool> m_emptied; // per page: every rectangle came back since its texture was made
    int m_bookingPage = 0;       // where the bookings of this frame go
    std::vector<GLuint> m_names;  // per page made so far
    std::vector<int> m_heights;   // rows of each page's texture
    // The rows a page's texture needs for its shelves, under m_lock.
    int neededRowsLocked(int index) const;
};

} // namespace d3d9gl
