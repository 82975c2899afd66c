// The GL side of the device: binding its render target and depth-stencil, turning its states
// into GL state, clearing and drawing. Runs on the thread that owns the context. Draws go into
// the shared batch with specialised programs; with optimised drawing switched off (tests) each
// draw is issued at once through the general program, as the reference the batch must match.
#include "platform/d3d9/Device.h"

#include "platform/d3d9/DepthShortcut.h"
#include "platform/d3d9/DrawBatch.h"
#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/Pipeline.h"
#include "platform/d3d9/Texture.h"
#include "platform/d3d9/VertexBuffer.h"
#include "platform/d3d9/VertexDeclaration.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

namespace d3d9gl {

namespace {

// GL objects of the direct path, shared by every device: there is one context.
struct DirectResources {
    Pipeline pipeline;
    GLuint vertexArray = 0;
    GLuint sampler = 0;

    bool ensure() {
        if (!pipeline.ensure())
            return false;
        if (!vertexArray) {
            gl.GenVertexArrays(1, &vertexArray);
            gl.GenSamplers(1, &sampler);
        }
        return true;
    }
};

DirectResources& resources() {
    static DirectResources* shared = new DirectResources();
    return *shared;
}

std::atomic<bool> optimisedDrawing{true};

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

// True when every vertex puts its texel coordinates on texel centres at pixel centres, one texel
// per pixel along each axis (mirrored or not): sampling there gives the texel itself, so linear
// filtering can give way to point sampling. Coordinates of a picture cut from a larger one are
// fractions of its size and miss the centres by a rounding step or two: a thousandth of a texel
// still picks the same texel, and linear filtering there weighs its neighbour by nothing.
bool texelsOnPixels(const BatchVertex* vertices, size_t count, float width, float height) {
    if (count == 0)
        return false;
    const float tolerance = 1.0f / 1024.0f;
    auto close = [&](float a, float b) { return std::fabs(a - b) <= tolerance; };
    auto onCentre = [&](float offset) { return close(offset - std::floor(offset), 0.5f); };
    for (float kx : {1.0f, -1.0f}) {
        for (float ky : {1.0f, -1.0f}) {
            float a = vertices[0].u * width - kx * vertices[0].x;
            float b = vertices[0].v * height - ky * vertices[0].y;
            if (!onCentre(a) || !onCentre(b))
                continue;
            bool all = true;
            for (size_t i = 0; i < count && all; ++i)
                all = close(vertices[i].u * width - kx * vertices[i].x, a) &&
                      close(vertices[i].v * height - ky * vertices[i].y, b) &&
                      vertices[i].w == vertices[0].w && vertices[i].w != 0.0f;
            if (all)
                return true;
        }
    }
    return false;
}

// True when every vertex's texture coordinates lie within the texture (0 to 1 on each axis), so
// that a draw between them samples no texel outside it.
bool withinTexture(const BatchVertex* vertices, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!(vertices[i].u >= 0.0f && vertices[i].u <= 1.0f && vertices[i].v >= 0.0f &&
              vertices[i].v <= 1.0f))
            return false;
    return true;
}

} // namespace

bool Device::ensureTarget() {
    if (!GlRuntime::instance().onOwnerThread())
        return false;
    GlRuntime::instance().drainReleases();
    return m_states.target && m_states.target->ensure();
}

DepthStencilBuffer* Device::usableDepth() {
    DepthStencilBuffer* depth = m_states.depth.get();
    return depth && depth->usable() ? depth : nullptr;
}

DrawState Device::describe(GLenum mode, Texture* texture) {
    DrawState state;
    std::memset(&state, 0, sizeof state);
    const DWORD* r = m_states.render;
    int targetHeight = m_states.target->height();
    bool points = mode == GL_POINTS;
    state.mode = mode;
    state.target = m_states.target.get();
    DepthStencilBuffer* depth = usableDepth();
    state.depth = depth;

    // Pretransformed positions are clipped to the viewport and mapped relative to it.
    const D3DVIEWPORT9& vp = m_states.viewport;
    state.viewport[0] = static_cast<GLint>(vp.X);
    state.viewport[1] = targetHeight - static_cast<GLint>(vp.Y + vp.Height);
    state.viewport[2] = static_cast<GLint>(vp.Width);
    state.viewport[3] = static_cast<GLint>(vp.Height);
    if (r[D3DRS_SCISSORTESTENABLE]) {
        state.scissorOn = 1;
        glRect(m_states.scissor, targetHeight, state.scissor);
    }
    if (r[D3DRS_ALPHABLENDENABLE]) {
        state.blendOn = 1;
        state.blendSource = blendFactor(r[D3DRS_SRCBLEND]);
        state.blendDest = blendFactor(r[D3DRS_DESTBLEND]);
        state.blendEquation = blendEquation(r[D3DRS_BLENDOP]);
    }
    state.colorWrites = static_cast<int32_t>(r[D3DRS_COLORWRITEENABLE] & 15);
    if (depth && r[D3DRS_ZENABLE]) {
        state.depthOn = 1;
        state.depthFunc = compareFunction(r[D3DRS_ZFUNC]);
        state.depthWrite = r[D3DRS_ZWRITEENABLE] ? 1 : 0;
    }
    if (depth && depth->hasStencil() && r[D3DRS_STENCILENABLE]) {
        state.stencilOn = 1;
        state.stencilFunc = compareFunction(r[D3DRS_STENCILFUNC]);
        state.stencilRef = static_cast<GLint>(r[D3DRS_STENCILREF] & 0xFF);
        state.stencilMask = r[D3DRS_STENCILMASK] & 0xFF;
        state.stencilFail = stencilOperation(r[D3DRS_STENCILFAIL]);
        state.stencilDepthFail = stencilOperation(r[D3DRS_STENCILZFAIL]);
        state.stencilPass = stencilOperation(r[D3DRS_STENCILPASS]);
        state.stencilWriteMask = r[D3DRS_STENCILWRITEMASK] & 0xFF;
    }
    if (r[D3DRS_CULLMODE] != D3DCULL_NONE) {
        state.cullOn = 1;
        state.cullFace = r[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_BACK : GL_FRONT;
    }

    bool textured = texture != nullptr;
    // Direct3D fills a pixel whose centre lies on a left or top edge and leaves it on a right or
    // bottom edge; GL's rule differs. Untextured geometry is nudged up and left by a fraction of a
    // pixel so that edges on pixel centres (fills between integer corners) cover what Direct3D
    // covers. Textured quads are aligned to pixel borders already and keep exact texel positions.
    const float edgeBias = textured ? 0.0f : 1.0f / 64.0f;
    state.viewportUniform[0] = static_cast<float>(vp.X) + edgeBias;
    state.viewportUniform[1] = static_cast<float>(vp.Y) + edgeBias;
    state.viewportUniform[2] = static_cast<float>(vp.Width);
    state.viewportUniform[3] = static_cast<float>(vp.Height);

    FragmentKey& key = state.fragment;
    key.textured = textured ? 1 : 0;
    if (textured) {
        const DWORD* t = m_states.stage[0];
        key.textureAlphaOne = texture->opaque() ? 1 : 0;
        key.pointSprite = points && r[D3DRS_POINTSPRITEENABLE] != 0;
        key.colorOp = int32_t(t[D3DTSS_COLOROP]);
        key.colorArg1 = int32_t(t[D3DTSS_COLORARG1]);
        key.colorArg2 = int32_t(t[D3DTSS_COLORARG2]);
        key.alphaOp = int32_t(t[D3DTSS_ALPHAOP]);
        key.alphaArg1 = int32_t(t[D3DTSS_ALPHAARG1]);
        key.alphaArg2 = int32_t(t[D3DTSS_ALPHAARG2]);
        const DWORD* s = m_states.sampler[0];
        state.magFilter = s[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
        // One level only: the minifying filter must not ask for mipmaps.
        state.minFilter = s[D3DSAMP_MINFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
        state.wrapS = addressMode(s[D3DSAMP_ADDRESSU]);
        state.wrapT = addressMode(s[D3DSAMP_ADDRESSV]);
    }
    if (r[D3DRS_ALPHATESTENABLE]) {
        key.alphaCompare = int32_t(r[D3DRS_ALPHAFUNC]);
        state.alphaRef = static_cast<float>(r[D3DRS_ALPHAREF] & 0xFF);
    }

    // Pretransformed points are never scaled by distance: the size is POINTSIZE within its limits.
    state.pointSize = 1.0f;
    if (points) {
        float size = floatOf(r[D3DRS_POINTSIZE]);
        float largest = std::min(floatOf(r[D3DRS_POINTSIZE_MAX]), m_caps.MaxPointSize);
        largest = std::min(largest, GlRuntime::instance().maxPointSize());
        size = std::max(size, floatOf(r[D3DRS_POINTSIZE_MIN]));
        state.pointSize = std::max(1.0f, std::min(size, largest));
    }
    return state;
}

bool Device::bindStream() {
    auto* declaration = dynamic_cast<VertexDeclaration*>(m_states.declaration);
    auto* buffer = dynamic_cast<VertexBuffer*>(m_states.stream);
    if (!declaration || !buffer || m_states.streamStride == 0 || !buffer->bind())
        return false;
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

// One draw issued at once through the general program: the reference the batch must match.
HRESULT Device::drawDirect(GLenum mode, UINT startVertex, GLsizei vertices) {
    DrawBatch::instance().flush();
    if (!ensureTarget() || !resources().ensure())
        return D3DERR_INVALIDCALL;
    DepthStencilBuffer* depth = usableDepth();
    // Depth writes kept back are written out before a draw that tests for real.
    if (depth && m_states.render[D3DRS_ZENABLE])
        DepthShortcut::drawnDirectly(*depth, m_states.render[D3DRS_ZWRITEENABLE] != 0);
    if (!bindDrawTarget(*m_states.target, depth))
        return D3DERR_INVALIDCALL;
    auto* texture = dynamic_cast<Texture*>(m_states.textures[0]);
    if (!texture || m_states.stage[0][D3DTSS_COLOROP] == D3DTOP_DISABLE || !texture->bind())
        texture = nullptr;
    DrawState state = describe(mode, texture);
    applyFixedState(state);
    DirectResources& shared = resources();
    Pipeline& pipeline = shared.pipeline;
    pipeline.use();
    pipeline.setViewport(state.viewportUniform[0], state.viewportUniform[1],
                         state.viewportUniform[2], state.viewportUniform[3]);
    const FragmentKey& key = state.fragment;
    pipeline.setStage(StageSettings{key.colorOp, key.colorArg1, key.colorArg2, key.alphaOp,
                                    key.alphaArg1, key.alphaArg2, key.textured != 0,
                                    key.textureAlphaOne != 0});
    if (texture) {
        gl.BindSampler(0, shared.sampler);
        gl.SamplerParameteri(shared.sampler, GL_TEXTURE_MAG_FILTER, state.magFilter);
        gl.SamplerParameteri(shared.sampler, GL_TEXTURE_MIN_FILTER, state.minFilter);
        gl.SamplerParameteri(shared.sampler, GL_TEXTURE_WRAP_S, state.wrapS);
        gl.SamplerParameteri(shared.sampler, GL_TEXTURE_WRAP_T, state.wrapT);
    }
    pipeline.setAlphaTest(key.alphaCompare, static_cast<int>(state.alphaRef));
    pipeline.setPoints(key.pointSprite != 0, state.pointSize);
    if (!bindStream())
        return D3DERR_INVALIDCALL;
    gl.DrawArrays(mode, static_cast<GLint>(startVertex), vertices);
    return D3D_OK;
}

// The draw's vertices copied out of the stream as the batch keeps them, so later locks of the
// buffer cannot change a draw still waiting.
bool Device::readVertices(UINT startVertex, size_t count, float layer,
                          std::vector<BatchVertex>* out) {
    auto* declaration = dynamic_cast<VertexDeclaration*>(m_states.declaration);
    auto* buffer = dynamic_cast<VertexBuffer*>(m_states.stream);
    if (!declaration || !buffer)
        return false;
    const VertexLayout& layout = declaration->layout();
    size_t stride = m_states.streamStride;
    out->resize(count);
    std::lock_guard<std::mutex> guard(buffer->dataLock());
    const unsigned char* base =
        buffer->data() + m_states.streamOffset + size_t(startVertex) * stride;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* vertex = base + i * stride;
        BatchVertex& made = (*out)[i];
        float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(position, vertex + layout.position,
                    layout.positionType == D3DDECLTYPE_FLOAT3 ? 12 : 16);
        made.x = position[0];
        made.y = position[1];
        made.z = position[2];
        made.w = position[3];
        made.color = 0xFFFFFFFFu; // a missing diffuse colour is white
        if (layout.color >= 0)
            std::memcpy(&made.color, vertex + layout.color, 4);
        made.u = made.v = 0.0f;
        if (layout.texcoord >= 0) {
            std::memcpy(&made.u, vertex + layout.texcoord, 4);
            std::memcpy(&made.v, vertex + layout.texcoord + 4, 4);
        }
        made.layer = layer;
    }
    return true;
}

HRESULT Device::drawBatched(GLenum mode, UINT startVertex, GLsizei vertices) {
    if (!ensureTarget())
        return D3DERR_INVALIDCALL;
    auto* texture = dynamic_cast<Texture*>(m_states.textures[0]);
    if (m_states.stage[0][D3DTSS_COLOROP] == D3DTOP_DISABLE)
        texture = nullptr;
    if (!readVertices(startVertex, size_t(vertices), 0.0f, &m_batchVertices))
        return D3DERR_INVALIDCALL;
    DrawState state = describe(mode, texture);
    bool oneToOne =
        texture && mode != GL_POINTS && mode != GL_LINES && mode != GL_LINE_STRIP &&
        texelsOnPixels(m_batchVertices.data(), m_batchVertices.size(),
                       static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    if (oneToOne) {
        state.magFilter = GL_NEAREST;
        state.minFilter = GL_NEAREST;
    }
    GLuint array = 0;
    int layer = 0;
    AtlasSlot slot;
    if (oneToOne && withinTexture(m_batchVertices.data(), m_batchVertices.size()) &&
        texture->atlasRect(&array, &slot)) {
        // Texel centres inside the texture only: its rectangle in the atlas serves as well.
        const double side = TextureAtlas::PageSide;
        const double rows = TextureAtlas::instance().pageHeight(slot.page);
        for (BatchVertex& vertex : m_batchVertices) {
            vertex.u = static_cast<float>((slot.x + double(vertex.u) * texture->width()) / side);
            vertex.v = static_cast<float>((slot.y + double(vertex.v) * texture->height()) / rows);
        }
        state.fragment.plainTexture = 1;
    } else if (texture && !texture->arrayLayer(&array, &layer)) {
        texture = nullptr;
        state = describe(mode, nullptr);
    }
    state.textureArray = array;
    for (BatchVertex& vertex : m_batchVertices)
        vertex.layer = static_cast<float>(layer);
    if (texture) {
        bool neutral = true, opaqueDiffuse = true;
        for (const BatchVertex& vertex : m_batchVertices) {
            neutral = neutral && vertex.color == 0xFF808080u;
            opaqueDiffuse = opaqueDiffuse && (vertex.color >> 24) == 0xFF;
        }
        state.fragment.neutralDiffuse = neutral ? 1 : 0;
        // Blending by source alpha with an alpha of exactly 1 gives the source itself.
        const FragmentKey& key = state.fragment;
        bool alphaIsTexel = (key.alphaOp == D3DTOP_SELECTARG1 && key.alphaArg1 == D3DTA_TEXTURE) ||
                            (key.alphaOp == D3DTOP_MODULATE && opaqueDiffuse &&
                             ((key.alphaArg1 == D3DTA_TEXTURE && key.alphaArg2 == D3DTA_DIFFUSE) ||
                              (key.alphaArg1 == D3DTA_DIFFUSE && key.alphaArg2 == D3DTA_TEXTURE)));
        if (state.blendOn && state.blendSource == GL_SRC_ALPHA &&
            state.blendDest == GL_ONE_MINUS_SRC_ALPHA && state.blendEquation == GL_FUNC_ADD &&
            alphaIsTexel && texture->everyTexelOpaque()) {
            state.blendOn = 0;
            state.blendSource = state.blendDest = state.blendEquation = 0;
        }
    }
    DepthStencilPtr depth = state.depth ? m_states.depth : DepthStencilPtr();
    if (state.depthOn)
        DepthShortcut::shorten(*depth, &state, m_states.target, m_batchVertices.data(),
                               m_batchVertices.size());
    // A draw that neither tests nor writes depth or stencil leaves the buffer unattached: with no
    // depth buffer bound, the software rasteriser may draw screen-aligned rectangles on its fast
    // path.
    if (!state.depthOn && !state.stencilOn) {
        state.depth = nullptr;
        depth.reset();
    }
    DrawBatch::instance().add(state, m_states.target, depth, m_batchVertices.data(),
                              m_batchVertices.size());
    return D3D_OK;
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
    if (optimisedDrawing)
        return drawBatched(mode, startVertex, static_cast<GLsizei>(vertices));
    return drawDirect(mode, startVertex, static_cast<GLsizei>(vertices));
}

HRESULT Device::clearTarget(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil) {
    DrawBatch::instance().flush();
    if (!ensureTarget())
        return D3DERR_INVALIDCALL;
    int targetHeight = m_states.target->height();
    const D3DVIEWPORT9& vp = m_states.viewport;
    // Clear covers the viewport, and the scissor rectangle when the scissor test is on.
    RECT area = {LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    if (m_states.render[D3DRS_SCISSORTESTENABLE])
        area = intersect(area, m_states.scissor);
    DepthStencilBuffer* depth = usableDepth();
    const float depthValue = std::min(1.0f, std::max(0.0f, z));
    if (depth && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
        RECT whole = {0, 0, depth->width(), depth->height()};
        RECT covered = intersect(area, whole);
        bool all = !count && std::memcmp(&covered, &whole, sizeof whole) == 0;
        // Before any GL state of the clear is set: the depth writes kept back may be written
        // out first. A clear of part of the buffer can wait among them instead.
        if ((flags & D3DCLEAR_ZBUFFER) && !all && optimisedDrawing) {
            std::vector<std::array<GLint, 4>> boxes;
            for (DWORD i = 0; i < (count ? count : 1); ++i) {
                RECT piece = intersect(
                    covered,
                    count ? RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2} : covered);
                std::array<GLint, 4> box;
                glRect(piece, targetHeight, box.data());
                if (box[2] > 0 && box[3] > 0)
                    boxes.push_back(box);
            }
            if (DepthShortcut::clearedInPart(*depth, m_states.target, boxes, depthValue))
                flags &= ~DWORD(D3DCLEAR_ZBUFFER);
        } else if (flags & D3DCLEAR_ZBUFFER) {
            DepthShortcut::cleared(*depth, depthValue, all);
        }
        if (all && optimisedDrawing) {
            DepthShortcut::clearLater(*depth, (flags & D3DCLEAR_ZBUFFER) != 0, depthValue,
                                      (flags & D3DCLEAR_STENCIL) != 0, int(stencil & 0xFF));
            flags &= ~DWORD(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        }
    }
    if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3D_OK;
    // The depth buffer stays unattached unless this clear writes it.
    const bool clearsDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
    if (!bindDrawTarget(*m_states.target, clearsDepth ? depth : nullptr))
        return D3DERR_INVALIDCALL;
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
        gl.ClearDepth(depthValue);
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

namespace d3d9testing {

void setOptimisedDrawing(bool on) {
    d3d9gl::DrawBatch::instance().flush();
    d3d9gl::optimisedDrawing = on;
}

uint64_t glDrawCalls() {
    return d3d9gl::DrawBatch::instance().drawCalls();
}

uint64_t glDepthBuffersMade() {
    return d3d9gl::DepthStencilBuffer::made();
}

} // namespace d3d9testing
