// Array textures that hold the textures of one size as layers, so that quads drawn from different
// textures of that size can share one binding and go into one draw call. Layers are handed out
// and taken back by the textures; a full array grows to twice its layers (copied over on the
// GPU), so the textures of a size stay together; the arrays live as long as the context.
#pragma once

#include "platform/d3d9/GlApi.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace d3d9gl {

struct ArraySlot {
    int page = -1; // index into the pages of the slot's size (one, unless a size is too large)
    int layer = -1;
    bool valid() const { return page >= 0; }
};

class TextureArrays {
public:
    static TextureArrays& instance();

    // A free layer for a texture of this size (any thread; the GL array is made on first use).
    ArraySlot take(int width, int height);
    // Gives the layer back (any thread).
    void give(int width, int height, ArraySlot slot);
    // The GL name of the slot's array, made when missing (owning thread); 0 when GL refuses.
    GLuint arrayOf(int width, int height, ArraySlot slot);

private:
    struct Page {
        GLuint name = 0;
        int capacity = 0;  // layers wanted
        int allocated = 0; // layers the GL array has
        std::vector<bool> used;
        int free = 0;
    };
    using Size = std::pair<int, int>;

    TextureArrays() = default;
    // Makes the page's GL array hold its capacity, keeping the layers it had (owning thread).
    bool allocate(Page& page, int width, int height);
    GLuint m_copyFramebuffer = 0;

    std::mutex m_lock;
    std::map<Size, std::vector<Page>> m_pages;
};

} // namespace d3d9gl
