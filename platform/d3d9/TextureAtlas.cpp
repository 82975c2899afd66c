// Shelves of rectangles on pages of one array texture.
#include "platform/d3d9/TextureAtlas.h"

#include "platform/d3d9/DrawBatch.h"
#include "platform/d3d9/GlRuntime.h"

#include <algorithm>

namespace d3d9gl {

namespace {

const int mostPages = 8; // 128 MB of pages at most; textures past that use their size's array

} // namespace

TextureAtlas& TextureAtlas::instance() {
    static TextureAtlas* atlas = new TextureAtlas(); // lives as long as the context
    return *atlas;
}

AtlasSlot TextureAtlas::take(int width, int height) {
    if (width <= 0 || height <= 0 || width > LargestSide || height > LargestSide)
        return AtlasSlot();
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<AtlasSlot>& returned = m_returned[Size(width, height)];
    if (!returned.empty()) {
        AtlasSlot slot = returned.back();
        returned.pop_back();
        return slot;
    }
    // The lowest shelf it fits on, so that tall shelves are not filled with short textures.
    Shelf* best = nullptr;
    for (Shelf& shelf : m_shelves)
        if (shelf.height >= height && PageSide - shelf.used >= width &&
            (!best || shelf.height < best->height))
            best = &shelf;
    if (best && best->height > height * 2)
        best = nullptr;
    if (!best) {
        int page = 0;
        while (page < int(m_pageFill.size()) && PageSide - m_pageFill[page] < height)
            ++page;
        if (page == int(m_pageFill.size())) {
            if (page == mostPages)
                return AtlasSlot();
            m_pageFill.push_back(0);
        }
        m_shelves.push_back(Shelf{page, m_pageFill[page], height, 0});
        m_pageFill[page] += height;
        best = &m_shelves.back();
    }
    AtlasSlot slot{best->page, best->used, best->y};
    best->used += width;
    return slot;
}

void TextureAtlas::give(int width, int height, AtlasSlot slot) {
    if (!slot.valid())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_returned[Size(width, height)].push_back(slot);
}

GLuint TextureAtlas::array() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_allocated < int(m_pageFill.size()) && !grow())
        return 0;
    return m_name;
}

bool TextureAtlas::grow() {
    // Draws still waiting sample the old array: they go first, then its pages move over.
    if (m_name)
        DrawBatch::instance().flush();
    int pages = std::min(mostPages, std::max(int(m_pageFill.size()), m_allocated * 2));
    GLuint grown = 0;
    gl.GenTextures(1, &grown);
    if (!grown)
        return false;
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, grown);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, PageSide, PageSide, pages, 0, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    if (m_name) {
        if (!m_copyFramebuffer)
            gl.GenFramebuffers(1, &m_copyFramebuffer);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_copyFramebuffer);
        for (int page = 0; page < m_allocated; ++page) {
            gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_name, 0, page);
            gl.CopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, page, 0, 0, PageSide, PageSide);
        }
        gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        GlRuntime::instance().release(GlName::Texture, m_name);
    }
    m_name = grown;
    m_allocated = pages;
    return true;
}

} // namespace d3d9gl
