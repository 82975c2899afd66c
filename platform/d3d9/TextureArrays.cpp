// Pages of array textures per texture size. A page starts small (a size seen once keeps a small
// page) and doubles when full, bounded by the driver's layer limit and by a memory budget per
// page; only then does a size get a second page.
#include "platform/d3d9/TextureArrays.h"

#include "platform/d3d9/DrawBatch.h"
#include "platform/d3d9/GlRuntime.h"

#include <algorithm>

namespace d3d9gl {

namespace {

const int firstLayers = 4;
const int mostLayers = 256;                    // the least every GL 3.3 driver offers
const size_t pageBudget = 16u * 1024u * 1024u; // bytes of one page

} // namespace

TextureArrays& TextureArrays::instance() {
    static TextureArrays* arrays = new TextureArrays(); // lives as long as the context
    return *arrays;
}

ArraySlot TextureArrays::take(int width, int height) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<Page>& pages = m_pages[Size(width, height)];
    size_t layerBytes = size_t(width) * size_t(height) * 4;
    int largest =
        std::max(1, std::min(mostLayers, int(pageBudget / std::max<size_t>(1, layerBytes))));
    for (int p = 0; p < int(pages.size()); ++p) {
        Page& page = pages[p];
        if (page.free == 0 && page.capacity < largest) {
            // Full: twice the layers (made by the owning thread when it next asks for the name).
            int grown = std::min(largest, page.capacity * 2);
            page.used.resize(size_t(grown), false);
            page.free += grown - page.capacity;
            page.capacity = grown;
        }
        if (page.free == 0)
            continue;
        auto slot = std::find(page.used.begin(), page.used.end(), false);
        *slot = true;
        --page.free;
        return ArraySlot{p, int(slot - page.used.begin())};
    }
    Page page;
    page.capacity = std::min(firstLayers, largest);
    page.used.assign(size_t(page.capacity), false);
    page.used[0] = true;
    page.free = page.capacity - 1;
    pages.push_back(std::move(page));
    return ArraySlot{int(pages.size()) - 1, 0};
}

void TextureArrays::give(int width, int height, ArraySlot slot) {
    if (!slot.valid())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<Page>& pages = m_pages[Size(width, height)];
    if (slot.page >= int(pages.size()) || !pages[slot.page].used[slot.layer])
        return;
    pages[slot.page].used[slot.layer] = false;
    ++pages[slot.page].free;
}

GLuint TextureArrays::arrayOf(int width, int height, ArraySlot slot) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<Page>& pages = m_pages[Size(width, height)];
    if (!slot.valid() || slot.page >= int(pages.size()))
        return 0;
    Page& page = pages[slot.page];
    if (page.allocated != page.capacity && !allocate(page, width, height))
        return 0;
    return page.name;
}

bool TextureArrays::allocate(Page& page, int width, int height) {
    // Draws still waiting sample the old array: they go first, then its layers move over.
    if (page.name)
        DrawBatch::instance().flush();
    GLuint grown = 0;
    gl.GenTextures(1, &grown);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, grown);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, page.capacity, 0, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    if (page.name) {
        if (!m_copyFramebuffer)
            gl.GenFramebuffers(1, &m_copyFramebuffer);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_copyFramebuffer);
        for (int layer = 0; layer < page.allocated; ++layer) {
            gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, page.name, 0,
                                       layer);
            gl.CopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, 0, 0, width, height);
        }
        gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        GlRuntime::instance().release(GlName::Texture, page.name);
    }
    page.name = grown;
    page.allocated = page.capacity;
    return true;
}

} // namespace d3d9gl
