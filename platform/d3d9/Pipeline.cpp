// Shaders of the fixed-function stand-in. Screen positions get +0.5 because Direct3D puts pixel
// centres on integers and GL on half-integers; MODULATE2X scales by 255/128 so that a factor of
// 0x80 reproduces the texel exactly; without a texture the stage yields the vertex colour.
#include "platform/d3d9/Pipeline.h"

#include "platform/d3d9/Report.h"

namespace d3d9gl {

namespace {

// Emulates one texture stage, point sprites and the alpha test with a single GL program steered by
// uniforms. ensure must succeed first; use then binds the program, and the set methods write to
// whichever program is bound, so they must follow use. The vertex shader multiplies the position
// by w, the inverse of the incoming a_position.w, which GL's own divide cancels, leaving
// perspective-correct interpolation. In a 640-wide viewport at 0, x = 0 becomes 0.5 and then 1/640
// - 1, the centre of the leftmost pixel.
const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform vec4 u_viewport;
uniform float u_pointSize;
out vec4 v_color;
out vec2 v_uv;
void main() {
    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
    vec2 p = a_position.xy - u_viewport.xy + vec2(0.5);
    vec2 ndc = vec2(2.0 * p.x / u_viewport.z - 1.0, 1.0 - 2.0 * p.y / u_viewport.w);
    gl_Position = vec4(ndc, 2.0 * a_position.z - 1.0, 1.0) * w;
    gl_PointSize = u_pointSize;
    v_color = a_color;
    v_uv = a_uv;
}
)";

// The selector and operation numbers are Direct3D's own: an argument's low four bits pick the
// texel when 2 and otherwise the vertex colour, 16 complements, and 32 then spreads alpha over all
// channels. An operation without its own branch multiplies. The alpha test first rounds to a whole
// step of 0-255 so that equality can match: 0.5 gives floor(128.0) = 128.
const char* fragmentSource = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform int u_hasTexture;
uniform int u_alphaOne;
uniform int u_pointSprite;
uniform int u_colorOp, u_colorArg1, u_colorArg2;
uniform int u_alphaOp, u_alphaArg1, u_alphaArg2;
uniform int u_alphaCompare;
uniform float u_alphaRef;
out vec4 fragColor;

vec4 argument(int selector, vec4 texel) {
    int source = selector & 15;
    vec4 value = source == 2 ? texel : v_color;
    if ((selector & 16) != 0) value = vec4(1.0) - value;
    if ((selector & 32) != 0) value = vec4(value.a);
    return value;
}

vec4 operation(int op, vec4 first, vec4 second) {
    if (op == 2) return first;
    if (op == 3) return second;
    if (op == 5) return clamp(first * second * (255.0 / 128.0), 0.0, 1.0);
    if (op == 6) return clamp(first * second * (255.0 / 64.0), 0.0, 1.0);
    if (op == 7) return clamp(first + second, 0.0, 1.0);
    if (op == 10) return clamp(first - second, 0.0, 1.0);
    if (op == 1) return v_color;
    return first * second;
}

bool passes(int compare, float value, float reference) {
    if (compare == 1) return false;
    if (compare == 2) return value < reference;
    if (compare == 3) return value == reference;
    if (compare == 4) return value <= reference;
    if (compare == 5) return value > reference;
    if (compare == 6) return value != reference;
    if (compare == 7) return value >= reference;
    return true;
}

void main() {
    vec4 result = v_color;
    if (u_hasTexture != 0) {
        vec2 uv = u_pointSprite != 0 ? gl_PointCoord : v_uv;
        vec4 texel = texture(u_texture, uv);
        if (u_alphaOne != 0) texel.a = 1.0;
        result.rgb = operation(u_colorOp, argument(u_colorArg1, texel),
                               argument(u_colorArg2, texel)).rgb;
        result.a = operation(u_alphaOp, argument(u_alphaArg1, texel),
                             argument(u_alphaArg2, texel)).a;
    }
    if (u_alphaCompare != 0 && !passes(u_alphaCompare, floor(result.a * 255.0 + 0.5), u_alphaRef))
        discard;
    fragColor = result;
}
)";

} // namespace

// The source must end in a null character, since no length is passed. A refused shader is deleted
// here, so a result of 0 leaves the caller nothing to free.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        report("shader refused: %s", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Leaves both shaders to the caller, which lets ProgramCache link one vertex shader with many
// fragment shaders.
GLuint linkProgram(GLuint vertex, GLuint fragment) {
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        report("shader program refused: %s", log);
        return 0;
    }
    return program;
}

bool Pipeline::ensure() {
    if (m_program)
        return true;
    // A refusal is remembered, so later calls neither compile nor report again.
    if (m_failed)
        return false;
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = vertex && fragment ? linkProgram(vertex, fragment) : 0;
    // GL ignores a delete of 0, so a failed compile needs no branch; a shader attached to a
    // program lives on until it is detached or the program goes.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    if (!program) {
        m_failed = true;
        return false;
    }
    m_program = program;
    m_viewport = gl.GetUniformLocation(program, "u_viewport");
    m_pointSize = gl.GetUniformLocation(program, "u_pointSize");
    m_pointSprite = gl.GetUniformLocation(program, "u_pointSprite");
    m_hasTexture = gl.GetUniformLocation(program, "u_hasTexture");
    m_alphaOne = gl.GetUniformLocation(program, "u_alphaOne");
    m_colorOp = gl.GetUniformLocation(program, "u_colorOp");
    m_colorArg1 = gl.GetUniformLocation(program, "u_colorArg1");
    m_colorArg2 = gl.GetUniformLocation(program, "u_colorArg2");
    m_alphaOp = gl.GetUniformLocation(program, "u_alphaOp");
    m_alphaArg1 = gl.GetUniformLocation(program, "u_alphaArg1");
    m_alphaArg2 = gl.GetUniformLocation(program, "u_alphaArg2");
    m_alphaCompare = gl.GetUniformLocation(program, "u_alphaCompare");
    m_alphaRef = gl.GetUniformLocation(program, "u_alphaRef");
    m_sampler = gl.GetUniformLocation(program, "u_texture");
    // Uniform1i writes to the bound program, hence the bind first. The sampler then stays on
    // texture unit 0. Later calls return early without binding, so ensure does not replace use.
    gl.UseProgram(m_program);
    gl.Uniform1i(m_sampler, 0);
    return true;
}

void Pipeline::use() {
    gl.UseProgram(m_program);
}

// The vertex shader divides by width and height, so neither may be zero.
void Pipeline::setViewport(float x, float y, float width, float height) {
    gl.Uniform4f(m_viewport, x, y, width, height);
}

// With hasTexture false the shader outputs the vertex colour and the other settings have no
// effect.
void Pipeline::setStage(const StageSettings& stage) {
    gl.Uniform1i(m_hasTexture, stage.hasTexture ? 1 : 0);
    gl.Uniform1i(m_alphaOne, stage.textureAlphaOne ? 1 : 0);
    gl.Uniform1i(m_colorOp, stage.colorOp);
    gl.Uniform1i(m_colorArg1, stage.colorArg1);
    gl.Uniform1i(m_colorArg2, stage.colorArg2);
    gl.Uniform1i(m_alphaOp, stage.alphaOp);
    gl.Uniform1i(m_alphaArg1, stage.alphaArg1);
    gl.Uniform1i(m_alphaArg2, stage.alphaArg2);
}

// With a texture, sprite must be off for anything but points, as gl_PointCoord is defined only for
// them. The size counts only while GL_PROGRAM_POINT_SIZE is enabled.
void Pipeline::setPoints(bool sprite, float size) {
    gl.Uniform1i(m_pointSprite, sprite ? 1 : 0);
    gl.Uniform1f(m_pointSize, size);
}

void Pipeline::setAlphaTest(int compare, int reference) {
    gl.Uniform1i(m_alphaCompare, compare);
    // Not divided by 255, because the shader scales alpha up to 0-255 instead.
    gl.Uniform1f(m_alphaRef, static_cast<float>(reference));
}

} // namespace d3d9gl
