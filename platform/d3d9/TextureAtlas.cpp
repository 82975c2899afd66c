// Shelves of rectangles on pages of plain 2D textures.
#include "platform/d3d9/TextureAtlas.h"

#include "platform/d3d9/AtlasBooking.h"

#include <algorithm>

namespace d3d9gl {

namespace {

const int mostPages = 8; // 128 MB of pages at most; textures past that use their size's array
// A page's texture holds its shelves' rows rounded up to this: the driver clears a texture it
// makes, and a page made taller is a new texture, so a page grows seldom and never far past
// what its shelves use (three full-screen pictures take 1280 rows, not 2048).
const int rowStep = 256;
// The first page's texture is made at least this tall: what the first screen after the loading
// screen holds (a full-screen background with a menu's tiles, bars and captions) takes a little
// over a thousand rows. The loading screen's pictures go first and are given back as that
// screen's first frame books its own on the emptied page; made this tall at once, the page's
// texture serves both, and that frame does not make and clear a new one of ten megabytes.
const int firstPageRows = 1280;

// A texture of the page's width and `rows` (texels as the page's, contents undefined).
GLuint makePageTexture(int rows) {
    GLuint name = 0;
    gl.GenTextures(1, &name);
    if (!name)
        return 0;
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The unsized format with BGRA texels keeps them in BGRA order, which the software
    // rasteriser's fast path reads (a sized GL_RGBA8 would be stored RGBA).
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TextureAtlas::PageSide, rows, 0, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    return name;
}

// Copies the first `rows` rows of one page texture into another, through framebuffers of its
// own, and puts the framebuffer bindings back.
void copyRows(GLuint from, GLuint to, int rows) {
    GLint drawBinding = 0, readBinding = 0;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    GLuint framebuffers[2] = {0, 0};
    gl.GenFramebuffers(2, framebuffers);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from, 0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to, 0);
    GLint scissor = 0; // a scissor cuts blits too, and a draw's colour mask may be left
    gl.GetIntegerv(GL_SCISSOR_TEST, &scissor);
    if (scissor)
        gl.Disable(GL_SCISSOR_TEST);
    GLint mask[4] = {1, 1, 1, 1};
    gl.GetIntegerv(GL_COLOR_WRITEMASK, mask);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.BlitFramebuffer(0, 0, TextureAtlas::PageSide, rows, 0, 0, TextureAtlas::PageSide, rows,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.ColorMask(mask[0] != 0, mask[1] != 0, mask[2] != 0, mask[3] != 0);
    if (scissor)
        gl.Enable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBinding));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBinding));
    gl.DeleteFramebuffers(2, framebuffers);
}

} // namespace

TextureAtlas& TextureAtlas::instance() {
    static TextureAtlas* atlas = new TextureAtlas(); // lives as long as the context
    return *atlas;
}

AtlasSlot TextureAtlas::take(int width, int height) {
    if (width <= 0 || height <= 0 || width > LargestSide || height > LargestSide)
        return AtlasSlot();
    std::lock_guard<std::mutex> guard(m_lock);
    auto booked = m_booked.find(Size(width, height));
    if (booked != m_booked.end() && !booked->second.empty()) {
        AtlasSlot slot = booked->second.back();
        booked->second.pop_back();
        return slot;
    }
    // Pictures drawn later go with the booked ones before they go back to earlier pages, which
    // may be about to empty.
    AtlasSlot slot = m_bookingPage > 0 ? takeLocked(width, height, m_bookingPage) : AtlasSlot();
    return slot.valid() ? slot : takeLocked(width, height);
}

void TextureAtlas::book(int width, int height) {
    if (width <= 0 || height <= 0 || width > LargestSide || height > LargestSide)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    bool first = true;
    for (const auto& entry : m_booked)
        first = first && entry.second.empty();
    if (first) {
        m_bookingPage = 0;
        while (m_bookingPage < int(m_pageSlots.size()) && m_pageSlots[size_t(m_bookingPage)] > 0)
            ++m_bookingPage;
    }
    AtlasSlot slot = takeLocked(width, height, m_bookingPage);
    if (slot.valid())
        m_booked[Size(width, height)].push_back(slot);
}

void TextureAtlas::endFrame() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::map<Size, std::vector<AtlasSlot>> booked;
    booked.swap(m_booked);
    for (auto& entry : booked)
        for (const AtlasSlot& slot : entry.second)
            giveLocked(slot);
    for (size_t page = 0; page < m_names.size(); ++page)
        if (m_names[page] && m_pageSlots[page] == 0) {
                    gl.DeleteTextures(1, &m_names[page]);
            m_names[page] = 0;
            m_heights[page] = 0;
        }
}

AtlasSlot TextureAtlas::takeLocked(int width, int height, int firstPage) {
    AtlasSlot slot = firstPage == 0 ? reuse(width, height) : AtlasSlot();
    if (!slot.valid()) {
        // The lowest shelf it fits on, so that tall shelves are not filled with short textures.
        Shelf* best = nullptr;
        for (Shelf& shelf : m_shelves)
            if (shelf.page >= firstPage && shelf.height >= height && shelf.height <= height * 2 &&
                PageSide - shelf.used >= width && (!best || shelf.height < best->height))
                best = &shelf;
        if (!best) {
            int page = firstPage;
            while (page < int(m_pageFill.size()) && PageSide - m_pageFill[page] < height)
                ++page;
            if (page >= int(m_pageFill.size())) {
                if (page >= mostPages)
                    return AtlasSlot();
                m_pageFill.resize(size_t(page) + 1, 0);
                m_pageSlots.resize(size_t(page) + 1, 0);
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
    giveLocked(slot);
}

void TextureAtlas::giveLocked(AtlasSlot slot) {
    if (--m_pageSlots[size_t(slot.page)] > 0) {
        m_returned[Size(slot.width, slot.height)].push_back(slot);
        return;
    }
    // Nothing of the page is in use: it starts empty.
    m_shelves.erase(std::remove_if(m_shelves.begin(), m_shelves.end(),
                                   [&](const Shelf& shelf) { return shelf.page == slot.page; }),
                    m_shelves.end());
    m_pageFill[size_t(slot.page)] = 0;
    if (slot.page < int(m_emptied.size()))
        m_emptied[size_t(slot.page)] = true;
    for (auto& entry : m_returned)
        entry.second.erase(
            std::remove_if(entry.second.begin(), entry.second.end(),
                           [&](const AtlasSlot& kept) { return kept.page == slot.page; }),
            entry.second.end());
}

int TextureAtlas::neededRowsLocked(int index) const {
    const int made = index < int(m_heights.size()) ? m_heights[size_t(index)] : 0;
    const int fill = std::max(1, m_pageFill[size_t(index)]);
    int rows = std::min(PageSide, (fill + rowStep - 1) / rowStep * rowStep);
    if (index == 0)
        rows = std::max(rows, firstPageRows);
    return std::max(made, rows);
}

bool TextureAtlas::pageWillChange(int index) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || index >= int(m_pageFill.size()) || index >= int(m_names.size()) ||
        !m_names[size_t(index)])
        return false;
    return neededRowsLocked(index) > m_heights[size_t(index)];
}

int TextureAtlas::pageHeight(int index) {
    std::lock_guard<std::mutex> guard(m_lock);
    return index >= 0 && index < int(m_heights.size()) ? m_heights[size_t(index)] : 0;
}

GLuint TextureAtlas::page(int index) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || index >= int(m_pageFill.size()))
        return 0;
    if (index >= int(m_names.size())) {
        m_names.resize(size_t(index) + 1, 0);
        m_heights.resize(size_t(index) + 1, 0);
        m_emptied.resize(size_t(index) + 1, false);
    }
    GLuint& name = m_names[size_t(index)];
    int& height = m_heights[size_t(index)];
    const int rows = neededRowsLocked(index);
    if (name && rows <= height) {
        m_emptied[size_t(index)] = false; // rows handed out from now on are live
        return name;
    }
    GLuint taller = makePageTexture(rows);
    if (!taller)
        return name;
    if (name) {
        // What a page emptied since held is not wanted again: only live rows are copied.
        if (!m_emptied[size_t(index)])
            copyRows(name, taller, height);
        gl.DeleteTextures(1, &name);
    }
    name = taller;
    height = rows;
    m_emptied[size_t(index)] = false;
    return name;
}

void bookAtlasRectangle(int width, int height) {
    TextureAtlas::instance().book(width, height);
}

} // namespace d3d9gl
