// Render targets and depth-stencil buffers on GL textures, framebuffers and renderbuffers.
#include "platform/d3d9/RenderTarget.h"

#include "platform/d3d9/DrawBatch.h"
#include "platform/d3d9/GlRuntime.h"

#include <algorithm>
#include <atomic>

namespace d3d9gl {

// Keeps colour images and depth-stencil buffers in GL objects that are made on first need.
// ensure() does that making, and read() and write() call it before they touch pixels. Both then
// flush the draw batch, so that pixel access keeps its place among the draws, and turn the rows
// over between the callers' top-down order and GL's bottom-up one. The destructors hand the GL
// names to GlRuntime instead of deleting them here.
RenderTarget::~RenderTarget() {
    GlRuntime::instance().release(GlName::Framebuffer, m_framebuffer);
    GlRuntime::instance().release(GlName::Texture, m_texture);
}

bool RenderTarget::ensure() {
    // The framebuffer name marks success: a failed attempt sets both names back to 0, so the next
    // call tries again.
    if (m_framebuffer)
        return true;
    if (!GlRuntime::instance().onOwnerThread() || m_width <= 0 || m_height <= 0)
        return false;
    gl.GenTextures(1, &m_texture);
    gl.BindTexture(GL_TEXTURE_2D, m_texture);
    // The unsized format with BGRA texels keeps them in BGRA order: the software rasteriser draws
    // screen-aligned rectangles on its fast path only into such a target.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    // Only level 0 exists, and GL's default minifying filter wants mipmaps: left at that, the
    // texture would be incomplete when sampled.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.GenFramebuffers(1, &m_framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // A new image starts black, as a new back buffer shows nothing.
        gl.Disable(GL_SCISSOR_TEST);
        // A clear obeys the scissor and the colour mask, so both are opened to reach every pixel.
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        GlRuntime::instance().release(GlName::Framebuffer, m_framebuffer);
        GlRuntime::instance().release(GlName::Texture, m_texture);
        m_framebuffer = m_texture = 0;
    }
    return complete;
}

void RenderTarget::read(const RECT& area, std::vector<DWORD>* pixels) {
    int w = std::max<int>(0, area.right - area.left);
    int h = std::max<int>(0, area.bottom - area.top);
    // Sized and zeroed before anything can fail: the caller gets w * h words even when no GL read
    // takes place.
    pixels->assign(static_cast<size_t>(w) * h, 0);
    if (!w || !h || !ensure())
        return;
    DrawBatch::instance().flush(); // the draws still waiting belong in what is read
    std::vector<DWORD> bottomUp(pixels->size());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL counts rows from the bottom: for a height of 480 and an area from 10 to 30, the read
    // starts at row 450 and takes 20 rows.
    gl.ReadPixels(area.left, m_height - area.bottom, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  bottomUp.data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (int row = 0; row < h; ++row)
        std::copy_n(&bottomUp[static_cast<size_t>(h - 1 - row) * w], w,
                    &(*pixels)[static_cast<size_t>(row) * w]);
}

void RenderTarget::write(const RECT& area, const DWORD* pixels, int pitch) {
    int w = std::max<int>(0, area.right - area.left);
    int h = std::max<int>(0, area.bottom - area.top);
    if (!w || !h || !ensure())
        return;
    DrawBatch::instance().flush(); // the draws still waiting come before what is written
    std::vector<DWORD> bottomUp(static_cast<size_t>(w) * h);
    // The first source row goes to the last row of the copy; pitch may exceed w, and the copy is
    // packed tight.
    for (int row = 0; row < h; ++row)
        std::copy_n(pixels + static_cast<size_t>(row) * pitch, w,
                    &bottomUp[static_cast<size_t>(h - 1 - row) * w]);
    gl.BindTexture(GL_TEXTURE_2D, m_texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, area.left, m_height - area.bottom, w, h, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
}

namespace {
std::atomic<uint64_t> depthBuffersMade{0};
} // namespace

uint64_t DepthStencilBuffer::made() {
    return depthBuffersMade.load();
}

DepthStencilBuffer::~DepthStencilBuffer() {
    GlRuntime::instance().release(GlName::Renderbuffer, m_renderbuffer);
}

bool DepthStencilBuffer::ensure() {
    if (m_renderbuffer)
        return true;
    if (!GlRuntime::instance().onOwnerThread() || m_width <= 0 || m_height <= 0)
        return false;
    gl.GenRenderbuffers(1, &m_renderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, m_stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                           m_width, m_height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    // Counted only here, after storage was asked for, so a buffer that is never attached does not
    // show in made().
    ++depthBuffersMade;
    return true;
}

} // namespace d3d9gl
