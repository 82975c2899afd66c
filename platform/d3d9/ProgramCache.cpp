// Specialised programs: the general program's arithmetic written out for one set of states, so
// that no selection by uniforms remains. Batched vertices carry the layer of their texture in the
// array texture that holds it.
#include "platform/d3d9/ProgramCache.h"

#include "platform/d3d9/Pipeline.h"
#include "platform/d3d9/d3d9.h"

#include <cstring>
#include <string>

namespace d3d9gl {

namespace {

// The general vertex program's mapping, plus the texture layer.
const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in float a_layer;
uniform vec4 u_viewport;
uniform float u_pointSize;
out vec4 v_color;
out vec2 v_uv;
flat out float v_layer;
void main() {
    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
    vec2 p = a_position.xy - u_viewport.xy + vec2(0.5);
    vec2 ndc = vec2(2.0 * p.x / u_viewport.z - 1.0, 1.0 - 2.0 * p.y / u_viewport.w);
    gl_Position = vec4(ndc, 2.0 * a_position.z - 1.0, 1.0) * w;
    gl_PointSize = u_pointSize;
    v_color = a_color;
    v_uv = a_uv;
    v_layer = a_layer;
}
)";

// A texture-stage argument: the texel or the diffuse colour, complemented, alpha replicated.
std::string argument(int selector) {
    std::string value = (selector & 15) == D3DTA_TEXTURE ? "texel" : "diffuse";
    if (selector & D3DTA_COMPLEMENT)
        value = "(vec4(1.0) - " + value + ")";
    if (selector & D3DTA_ALPHAREPLICATE)
        value = "vec4(" + value + ".a)";
    return value;
}

std::string operation(int op, const std::string& first, const std::string& second) {
    switch (op) {
    case D3DTOP_SELECTARG1:
        return first;
    case D3DTOP_SELECTARG2:
        return second;
    case D3DTOP_MODULATE2X:
        return "clamp(" + first + " * " + second + " * (255.0 / 128.0), 0.0, 1.0)";
    case D3DTOP_MODULATE4X:
        return "clamp(" + first + " * " + second + " * (255.0 / 64.0), 0.0, 1.0)";
    case D3DTOP_ADD:
        return "clamp(" + first + " + " + second + ", 0.0, 1.0)";
    case D3DTOP_SUBTRACT:
        return "clamp(" + first + " - " + second + ", 0.0, 1.0)";
    case D3DTOP_DISABLE:
        return "diffuse";
    default:
        return first + " * " + second;
    }
}

std::string comparison(int compare) {
    switch (compare) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "value < u_alphaRef";
    case D3DCMP_EQUAL:
        return "value == u_alphaRef";
    case D3DCMP_LESSEQUAL:
        return "value <= u_alphaRef";
    case D3DCMP_GREATER:
        return "value > u_alphaRef";
    case D3DCMP_NOTEQUAL:
        return "value != u_alphaRef";
    case D3DCMP_GREATEREQUAL:
        return "value >= u_alphaRef";
    default:
        return "true";
    }
}

// The stage's default operations (colour MODULATE2X, alpha MODULATE, texture by diffuse) with
// the neutral diffuse colour give the texel back: 128/255 doubled by 255/128 is 1 within a
// rounding step, which the conversion to 8 bits rounds away, and the alpha is multiplied by 1.
bool passesTexelThrough(const FragmentKey& key) {
    auto textureAndDiffuse = [](int first, int second) {
        return (first == D3DTA_TEXTURE && second == D3DTA_DIFFUSE) ||
               (first == D3DTA_DIFFUSE && second == D3DTA_TEXTURE);
    };
    return key.neutralDiffuse && key.colorOp == D3DTOP_MODULATE2X &&
           textureAndDiffuse(key.colorArg1, key.colorArg2) && key.alphaOp == D3DTOP_MODULATE &&
           textureAndDiffuse(key.alphaArg1, key.alphaArg2);
}

std::string fragmentSource(const FragmentKey& key) {
    // A plain 2D texture is sampled by the coordinates alone, with no flat layer input: the
    // software rasteriser's fast path takes a texture read straight from one interpolated input.
    std::string source = "#version 330 core\n"
                         "in vec4 v_color;\n"
                         "in vec2 v_uv;\n";
    source += key.plainTexture ? "uniform sampler2D u_texture;\n"
                               : "flat in float v_layer;\n"
                                 "uniform sampler2DArray u_texture;\n";
    source += "uniform float u_alphaRef;\n"
              "out vec4 fragColor;\n"
              "void main() {\n";
    const std::string where = key.plainTexture ? "uv" : "vec3(uv, v_layer)";
    // The colour of 0x80 channels and full alpha, as the vertex colour attribute reads it.
    source += key.neutralDiffuse ? "    vec4 diffuse = vec4(vec3(128.0 / 255.0), 1.0);\n"
                                 : "    vec4 diffuse = v_color;\n";
    source += "    vec4 result = diffuse;\n";
    if (key.textured && passesTexelThrough(key)) {
        source += key.pointSprite ? "    vec2 uv = gl_PointCoord;\n" : "    vec2 uv = v_uv;\n";
        source += "    result = texture(u_texture, " + where + ");\n";
        if (key.textureAlphaOne)
            source += "    result.a = 1.0;\n";
    } else if (key.textured) {
        source += key.pointSprite ? "    vec2 uv = gl_PointCoord;\n" : "    vec2 uv = v_uv;\n";
        source += "    vec4 texel = texture(u_texture, " + where + ");\n";
        if (key.textureAlphaOne)
            source += "    texel.a = 1.0;\n";
        source += "    result.rgb = (" +
                  operation(key.colorOp, argument(key.colorArg1), argument(key.colorArg2)) +
                  ").rgb;\n";
        source += "    result.a = (" +
                  operation(key.alphaOp, argument(key.alphaArg1), argument(key.alphaArg2)) +
                  ").a;\n";
    }
    if (key.alphaCompare)
        source += "    float value = floor(result.a * 255.0 + 0.5);\n"
                  "    if (!(" +
                  comparison(key.alphaCompare) + ")) discard;\n";
    source += "    fragColor = result;\n}\n";
    return source;
}

} // namespace

bool FragmentKey::operator<(const FragmentKey& other) const {
    return std::memcmp(this, &other, sizeof *this) < 0;
}

ProgramCache& ProgramCache::instance() {
    static ProgramCache* cache = new ProgramCache();
    return *cache;
}

const SpecialisedProgram* ProgramCache::program(const FragmentKey& key) {
    auto found = m_programs.find(key);
    if (found != m_programs.end())
        return found->second.program ? &found->second : nullptr;
    SpecialisedProgram& made = m_programs[key];
    if (!m_vertexShader && !m_vertexFailed) {
        m_vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
        m_vertexFailed = m_vertexShader == 0;
    }
    if (!m_vertexShader)
        return nullptr;
    std::string source = fragmentSource(key);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, source.c_str());
    if (!fragment)
        return nullptr;
    made.program = linkProgram(m_vertexShader, fragment);
    gl.DeleteShader(fragment);
    if (!made.program)
        return nullptr;
    made.viewport = gl.GetUniformLocation(made.program, "u_viewport");
    made.pointSize = gl.GetUniformLocation(made.program, "u_pointSize");
    made.alphaRef = gl.GetUniformLocation(made.program, "u_alphaRef");
    gl.UseProgram(made.program);
    gl.Uniform1i(gl.GetUniformLocation(made.program, "u_texture"), 0);
    return &made;
}

} // namespace d3d9gl
