// A colour image that can be drawn into: a GL texture with a framebuffer of its own, made on the
// owning thread at first use. Rows are stored bottom-up, so row 0 of a read-back is flipped.
#pragma once

#include "platform/d3d9/GlApi.h"
#include "platform/kernel/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace d3d9gl {

struct DepthFacts;

class RenderTarget {
public:
    RenderTarget(int width, int height) : m_width(width), m_height(height) {}
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The GL objects, made when missing (owning thread only); false when GL refuses.
    bool ensure();
    GLuint texture() const { return m_texture; }
    GLuint framebuffer() const { return m_framebuffer; }

    // 0xAARRGGBB words of the rectangle, rows top-down (owning thread).
    void read(const RECT& area, std::vector<DWORD>* pixels);
    // Writes 0xAARRGGBB words (rows top-down, pitch in words) into the rectangle.
    void write(const RECT& area, const DWORD* pixels, int pitch);

private:
    int m_width;
    int m_height;
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
};

// Depth and stencil of a device: one renderbuffer, D24S8 or D16.
class DepthStencilBuffer {
public:
    DepthStencilBuffer(int width, int height, bool stencil)
        : m_width(width), m_height(height), m_stencil(stencil) {}
    ~DepthStencilBuffer();
    DepthStencilBuffer(const DepthStencilBuffer&) = delete;
    DepthStencilBuffer& operator=(const DepthStencilBuffer&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasStencil() const { return m_stencil; }
    // Whether ensure() can make the buffer: the device hands it to draws and clears on that
    // ground, and the GL storage is made only when one of them attaches it.
    bool usable() const { return m_width > 0 && m_height > 0; }
    bool ensure();
    // How many buffers have had their storage made (for tests).
    static uint64_t made();
    GLuint renderbuffer() const { return m_renderbuffer; }

    // What the device knows of the depths held and the writes kept back (DepthShortcut).
    std::shared_ptr<DepthFacts> facts;

private:
    int m_width;
    int m_height;
    bool m_stencil;
    GLuint m_renderbuffer = 0;
};

using RenderTargetPtr = std::shared_ptr<RenderTarget>;
using DepthStencilPtr = std::shared_ptr<DepthStencilBuffer>;

} // namespace d3d9gl
