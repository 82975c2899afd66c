// Copies a rectangle of an image 1:1 into the bound draw framebuffer by drawing one textured
// rectangle, nearest texels, nothing blended or tested. Mesa's software rasteriser copies such a
// rectangle on its fast path (a plain row copy) into a target without a depth buffer, where a
// framebuffer blit into a window goes through its general shading path, several times slower.
#pragma once

#include "platform/d3d9/RenderTarget.h"

namespace d3d9gl {

class ImageCopy {
public:
    static ImageCopy& instance();

    // Copies image's rectangle (x, y, width, height; GL's bottom-up rows) to (toX, toY) of the
    // bound draw framebuffer, whose size is targetWidth x targetHeight (owning thread). False
    // when the program cannot be made; the caller then blits.
    bool copy(const RenderTarget& image, int x, int y, int width, int height, int toX, int toY,
              int targetWidth, int targetHeight);

private:
    ImageCopy() = default;
    bool ensure();

    GLuint m_program = 0;
    bool m_failed = false;
    GLuint m_vertexArray = 0;
    GLuint m_buffer = 0;
    GLuint m_sampler = 0;
};

} // namespace d3d9gl
