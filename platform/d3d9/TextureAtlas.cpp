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
    AtlasSlot slot = reuse(width, height);
    if (!slot.valid()) {
        // The lowest shelf it fits on, so that tall shelves are not filled with short textures.
        Shelf* best = nullptr;
        for (Shelf& shelf : m_shelves)
            if (shelf.height >= height && shelf.height <= height * 2 &&
                PageSide - shelf.used >= width && (!best || shelf.height < best->height))
                best = &shelf;
        if (!best) {
            int page = 0;
            while (page < int(m_pageFill.size()) && PageSide - m_pageFill[page] < height)
                ++page;
            if (page == int(m_pageFill.size())) {
                if (page == mostPages)
                    return AtlasSlot();
                m_pageFill.push_back(0);
                m_pageSlots.push_back(0);
            }
            m_shelves.push_back(Shelf{page, m_pageFill[page], height, 0});
            m_pageFill[page] += height;
            best = &m_shelves.back();
        }
        slot = AtlasSlot{best->page, best->used, best->y, width, best->height};
        best->used += width;
    }
    ++m_pageSlots[size_t(slot.page)];
    return slot;
}

// A rectangle given back that holds width x height and is at most twice its area; the smallest.
AtlasSlot TextureAtlas::reuse(int width, int height) {
    auto best = m_returned.end();
    for (auto it = m_returned.begin(); it != m_returned.end(); ++it) {
        const Size& size = it->first;
        long area = long(size.first) * size.second;
        if (!it->second.empty() && size.first >= width && size.second >= height &&
            area <= 2L * width * height &&
            (best == m_returned.end() || area < long(best->first.first) * best->first.second))
            best = it;
    }
    if (best == m_returned.end())
        return AtlasSlot();
    AtlasSlot slot = best->second.back();
    best->second.pop_back();
    return slot;
}

void TextureAtlas::give(AtlasSlot slot) {
    if (!slot.valid())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (--m_pageSlots[size_t(slot.page)] > 0) {
        m_returned[Size(slot.width, slot.height)].push_back(slot);
        return;
    }
    // Nothing of the page is in use: it starts empty.
    m_shelves.erase(std::remove_if(m_shelves.begin(), m_shelves.end(),
                                   [&](const Shelf& shelf) { return shelf.page == slot.page; }),
                    m_shelves.end());
    m_pageFill[size_t(slot.page)] = 0;
    for (auto& entry : m_returned)
        entry.second.erase(
            std::remove_if(entry.second.begin(), entry.second.end(),
                           [&](const AtlasSlot& kept) { return kept.page == slot.page; }),
            entry.second.end());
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
