// The GL side of the device: binding its render target and depth-stencil, turning its states
// into GL state, clearing and drawing. Runs on the thread that owns the context.
#include "platform/d3d9/Device.h"

#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/Pipeline.h"
#include "platform/d3d9/Texture.h"
#include "platform/d3d9/VertexBuffer.h"
#include "platform/d3d9/VertexDeclaration.h"

#include <algorithm>
#include <cstring>

namespace d3d9gl {

namespace {

// GL objects shared by every device: there is one context.
struct DrawResources {
    Pipeline pipeline;
    GLuint vertexArray = 0;
    GLuint sampler = 0;
    GLuint framebuffer = 0;
    const RenderTarget* colour = nullptr;
    GLuint colourTexture = 0;
    const DepthStencilBuffer* depth = nullptr;
    GLuint depthBuffer = 0;

    bool ensure() {
        if (!pipeline.ensure())
            return false;
        if (!framebuffer) {
            gl.GenVertexArrays(1, &vertexArray);
            gl.GenSamplers(1, &sampler);
            gl.GenFramebuffers(1, &framebuffer);
        }
        return true;
    }
};

DrawResources& resources() {
    static DrawResources* shared = new DrawResources();
    return *shared;
}

float floatOf(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

GLenum blendFactor(DWORD blend) {
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum blendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum compareFunction(DWORD compare) {
    switch (compare) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum stencilOperation(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLint addressMode(DWORD address) {
    switch (address) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// A rectangle of the target in Direct3D's top-down pixels as GL's bottom-up x, y, w, h.
void glRect(const RECT& r, int targetHeight, GLint out[4]) {
    out[0] = r.left;
    out[1] = targetHeight - r.bottom;
    out[2] = std::max<LONG>(0, r.right - r.left);
    out[3] = std::max<LONG>(0, r.bottom - r.top);
}

RECT intersect(const RECT& a, const RECT& b) {
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

} // namespace

bool Device::prepareTarget() {
    if (!GlRuntime::instance().onOwnerThread())
        return false;
    GlRuntime::instance().drainReleases();
    DrawResources& shared = resources();
    if (!shared.ensure() || !m_states.target || !m_states.target->ensure())
        return false;
    DepthStencilBuffer* depth = m_states.depth.get();
    if (depth && !depth->ensure())
        depth = nullptr;
    gl.BindFramebuffer(GL_FRAMEBUFFER, shared.framebuffer);
    if (shared.colour != m_states.target.get() ||
        shared.colourTexture != m_states.target->texture()) {
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                m_states.target->texture(), 0);
        shared.colour = m_states.target.get();
        shared.colourTexture = m_states.target->texture();
    }
    GLuint depthName = depth ? depth->renderbuffer() : 0;
    if (shared.depth != depth || shared.depthBuffer != depthName) {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (depth)
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER,
                                       depth->hasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT
                                                           : GL_DEPTH_ATTACHMENT,
                                       GL_RENDERBUFFER, depthName);
        shared.depth = depth;
        shared.depthBuffer = depthName;
    }
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Device::applyStates(bool points) {
    const DWORD* r = m_states.render;
    int targetHeight = m_states.target->height();
    DrawResources& shared = resources();

    // Pretransformed positions are clipped to the viewport and mapped relative to it.
    const D3DVIEWPORT9& vp = m_states.viewport;
    gl.Viewport(vp.X, targetHeight - static_cast<GLint>(vp.Y + vp.Height), vp.Width, vp.Height);
    gl.DepthRange(0.0, 1.0);
    if (r[D3DRS_SCISSORTESTENABLE]) {
        GLint box[4];
        glRect(m_states.scissor, targetHeight, box);
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(box[0], box[1], box[2], box[3]);
    } else {
        gl.Disable(GL_SCISSOR_TEST);
    }

    if (r[D3DRS_ALPHABLENDENABLE]) {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(blendFactor(r[D3DRS_SRCBLEND]), blendFactor(r[D3DRS_DESTBLEND]));
        gl.BlendEquation(blendEquation(r[D3DRS_BLENDOP]));
    } else {
        gl.Disable(GL_BLEND);
    }
    DWORD writes = r[D3DRS_COLORWRITEENABLE];
    gl.ColorMask((writes & 1) != 0, (writes & 2) != 0, (writes & 4) != 0, (writes & 8) != 0);

    DepthStencilBuffer* depth = m_states.depth.get();
    if (depth && r[D3DRS_ZENABLE]) {
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(compareFunction(r[D3DRS_ZFUNC]));
        gl.DepthMask(r[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        gl.Disable(GL_DEPTH_TEST);
    }
    if (depth && depth->hasStencil() && r[D3DRS_STENCILENABLE]) {
        gl.Enable(GL_STENCIL_TEST);
        gl.StencilFunc(compareFunction(r[D3DRS_STENCILFUNC]), r[D3DRS_STENCILREF] & 0xFF,
                       r[D3DRS_STENCILMASK] & 0xFF);
        gl.StencilOp(stencilOperation(r[D3DRS_STENCILFAIL]),
                     stencilOperation(r[D3DRS_STENCILZFAIL]),
                     stencilOperation(r[D3DRS_STENCILPASS]));
        gl.StencilMask(r[D3DRS_STENCILWRITEMASK] & 0xFF);
    } else {
        gl.Disable(GL_STENCIL_TEST);
    }

    // Screen space is top-down here and bottom-up in GL, which swaps the winding.
    if (r[D3DRS_CULLMODE] == D3DCULL_NONE) {
        gl.Disable(GL_CULL_FACE);
    } else {
        gl.Enable(GL_CULL_FACE);
        gl.FrontFace(GL_CCW);
        gl.CullFace(r[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }

    Pipeline& pipeline = shared.pipeline;
    pipeline.use();
    auto* texture = dynamic_cast<Texture*>(m_states.textures[0]);
    bool textured =
        texture && m_states.stage[0][D3DTSS_COLOROP] != D3DTOP_DISABLE && texture->bind();
    // Direct3D fills a pixel whose centre lies on a left or top edge and leaves it on a right or
    // bottom edge; GL's rule differs. Untextured geometry is nudged up and left by a fraction of a
    // pixel so that edges on pixel centres (fills between integer corners) cover what Direct3D
    // covers. Textured quads are aligned to pixel borders already and keep exact texel positions.
    const float edgeBias = textured ? 0.0f : 1.0f / 64.0f;
    pipeline.setViewport(static_cast<float>(vp.X) + edgeBias, static_cast<float>(vp.Y) + edgeBias,
                         static_cast<float>(vp.Width), static_cast<float>(vp.Height));
    const DWORD* t = m_states.stage[0];
    StageSettings stage = {int(t[D3DTSS_COLOROP]),
                           int(t[D3DTSS_COLORARG1]),
                           int(t[D3DTSS_COLORARG2]),
                           int(t[D3DTSS_ALPHAOP]),
                           int(t[D3DTSS_ALPHAARG1]),
                           int(t[D3DTSS_ALPHAARG2]),
                           textured,
                           textured && texture->opaque()};
    pipeline.setStage(stage);
    if (textured) {
        const DWORD* s = m_states.sampler[0];
        gl.BindSampler(0, shared.sampler);
        gl.SamplerParameteri(shared.sampler, GL_TEXTURE_MAG_FILTER,
                             s[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
        // One level only: the minifying filter must not ask for mipmaps.
        gl.SamplerParameteri(shared.sampler, GL_TEXTURE_MIN_FILTER,
                             s[D3DSAMP_MINFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
        gl.SamplerParameteri(shared.sampler, GL_TEXTURE_WRAP_S, addressMode(s[D3DSAMP_ADDRESSU]));
        gl.SamplerParameteri(shared.sampler, GL_TEXTURE_WRAP_T, addressMode(s[D3DSAMP_ADDRESSV]));
    }
    pipeline.setAlphaTest(r[D3DRS_ALPHATESTENABLE] ? int(r[D3DRS_ALPHAFUNC]) : 0,
                          int(r[D3DRS_ALPHAREF] & 0xFF));

    // Pretransformed points are never scaled by distance: the size is POINTSIZE within its limits.
    float size = floatOf(r[D3DRS_POINTSIZE]);
    float largest = std::min(floatOf(r[D3DRS_POINTSIZE_MAX]), m_caps.MaxPointSize);
    largest = std::min(largest, GlRuntime::instance().maxPointSize());
    size = std::max(size, floatOf(r[D3DRS_POINTSIZE_MIN]));
    size = std::max(1.0f, std::min(size, largest));
    pipeline.setPoints(points && r[D3DRS_POINTSPRITEENABLE] != 0, size);
    if (points)
        gl.Enable(GL_PROGRAM_POINT_SIZE);
}

bool Device::bindStream(UINT startVertex) {
    auto* declaration = dynamic_cast<VertexDeclaration*>(m_states.declaration);
    auto* buffer = dynamic_cast<VertexBuffer*>(m_states.stream);
    if (!declaration || !buffer || m_states.streamStride == 0 || !buffer->bind())
        return false;
    (void)startVertex;
    const VertexLayout& layout = declaration->layout();
    GLsizei stride = static_cast<GLsizei>(m_states.streamStride);
    auto at = [&](int offset) {
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(m_states.streamOffset) +
                                             offset);
    };
    gl.BindVertexArray(resources().vertexArray);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, layout.positionType == D3DDECLTYPE_FLOAT3 ? 3 : 4, GL_FLOAT, GL_FALSE,
                           stride, at(layout.position));
    if (layout.color >= 0) {
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.color));
    } else {
        gl.DisableVertexAttribArray(1);
        gl.VertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f); // a missing diffuse colour is white
    }
    if (layout.texcoord >= 0) {
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(layout.texcoord));
    } else {
        gl.DisableVertexAttribArray(2);
        gl.VertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    return true;
}

HRESULT Device::draw(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    GLenum mode;
    uint64_t vertices;
    switch (type) {
    case D3DPT_POINTLIST:
        mode = GL_POINTS;
        vertices = primitiveCount;
        break;
    case D3DPT_LINELIST:
        mode = GL_LINES;
        vertices = uint64_t(primitiveCount) * 2;
        break;
    case D3DPT_LINESTRIP:
        mode = GL_LINE_STRIP;
        vertices = uint64_t(primitiveCount) + 1;
        break;
    case D3DPT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        vertices = uint64_t(primitiveCount) * 3;
        break;
    case D3DPT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        vertices = uint64_t(primitiveCount) + 2;
        break;
    case D3DPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        vertices = uint64_t(primitiveCount) + 2;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    auto* buffer = dynamic_cast<VertexBuffer*>(m_states.stream);
    if (primitiveCount == 0 || !buffer || !m_states.declaration || m_states.streamStride == 0)
        return D3DERR_INVALIDCALL;
    uint64_t end =
        m_states.streamOffset + (uint64_t(startVertex) + vertices) * m_states.streamStride;
    if (end > buffer->length())
        return D3DERR_INVALIDCALL;
    if (!prepareTarget())
        return D3DERR_INVALIDCALL;
    applyStates(type == D3DPT_POINTLIST);
    if (!bindStream(startVertex))
        return D3DERR_INVALIDCALL;
    gl.DrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    return D3D_OK;
}

HRESULT Device::clearTarget(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil) {
    if (!prepareTarget())
        return D3DERR_INVALIDCALL;
    int targetHeight = m_states.target->height();
    const D3DVIEWPORT9& vp = m_states.viewport;
    // Clear covers the viewport, and the scissor rectangle when the scissor test is on.
    RECT area = {LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    if (m_states.render[D3DRS_SCISSORTESTENABLE])
        area = intersect(area, m_states.scissor);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        bits |= GL_COLOR_BUFFER_BIT;
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                      (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        bits |= GL_DEPTH_BUFFER_BIT;
        gl.DepthMask(GL_TRUE);
        gl.ClearDepth(std::min(1.0f, std::max(0.0f, z)));
    }
    if (flags & D3DCLEAR_STENCIL) {
        bits |= GL_STENCIL_BUFFER_BIT;
        gl.StencilMask(0xFF);
        gl.ClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    gl.Enable(GL_SCISSOR_TEST);
    DWORD pieces = count ? count : 1;
    for (DWORD i = 0; i < pieces; ++i) {
        RECT piece = area;
        if (count)
            piece = intersect(area, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        GLint box[4];
        glRect(piece, targetHeight, box);
        if (box[2] == 0 || box[3] == 0)
            continue;
        gl.Scissor(box[0], box[1], box[2], box[3]);
        gl.Clear(bits);
    }
    return D3D_OK;
}

} // namespace d3d9gl
