// Pages of array textures per texture size. A new page doubles the last one's layers (a size
// seen once gets a small page), bounded by the driver's layer limit and by a memory budget per
// page, so a large picture never reserves room for copies it will not have.
#include "platform/d3d9/TextureArrays.h"

#include <algorithm>

namespace d3d9gl {

namespace {

const int firstLayers = 4;
const int mostLayers = 256;                  // the least every GL 3.3 driver offers
const size_t pageBudget = 16u * 1024u * 1024u; // bytes of one page

} // namespace

TextureArrays& TextureArrays::instance() {
    static TextureArrays* arrays = new TextureArrays(); // lives as long as the context
    return *arrays;
}

ArraySlot TextureArrays::take(int width, int height) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<Page>& pages = m_pages[Size(width, height)];
    // The newest page first: it is the largest, so most textures of a size end up sharing it.
    for (int p = int(pages.size()) - 1; p >= 0; --p) {
        Page& page = pages[p];
        if (page.free == 0)
            continue;
        auto slot = std::find(page.used.begin(), page.used.end(), false);
        *slot = true;
        --page.free;
        return ArraySlot{p, int(slot - page.used.begin())};
    }
    size_t layerBytes = size_t(width) * size_t(height) * 4;
    int budgetLayers = int(std::max<size_t>(1, pageBudget / std::max<size_t>(1, layerBytes)));
    int capacity = pages.empty() ? firstLayers : pages.back().capacity * 2;
    capacity = std::max(1, std::min({capacity, mostLayers, budgetLayers}));
    Page page;
    page.capacity = capacity;
    page.used.assign(size_t(capacity), false);
    page.used[0] = true;
    page.free = capacity - 1;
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
    if (!page.name) {
        gl.GenTextures(1, &page.name);
        gl.BindTexture(GL_TEXTURE_2D_ARRAY, page.name);
        gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, page.capacity, 0, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    }
    return page.name;
}

} // namespace d3d9gl
