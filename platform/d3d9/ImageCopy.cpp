// A rectangle drawn through a program that hands the texel through.
#include "platform/d3d9/ImageCopy.h"

#include "platform/d3d9/Pipeline.h"

namespace d3d9gl {

namespace {

// Positions in normalised device coordinates, texture coordinates at texel edges: every pixel
// centre samples the centre of its own texel.
const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_uv = a_uv;
}
)";

// No colour arithmetic happens here, so with nearest filtering and blending off the target gets
// the texel's value, alpha included.
const char* fragmentSource = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_image;
out vec4 fragColor;
void main() {
    fragColor = texture(u_image, v_uv);
}
)";

} // namespace

ImageCopy& ImageCopy::instance() {
    static ImageCopy* copier = new ImageCopy(); // lives as long as the context
    return *copier;
}

// Builds the program and its objects on the first copy. A failed build is remembered, so later
// copies return false without compiling again.
bool ImageCopy::ensure() {
    if (m_program || m_failed)
        return m_program != 0;
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = vertex ? compileShader(GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (fragment)
        m_program = linkProgram(vertex, fragment);
    // The linked program keeps its own executable, so the shader objects can go whether or not
    // linking worked.
    if (vertex)
        gl.DeleteShader(vertex);
    if (fragment)
        gl.DeleteShader(fragment);
    if (!m_program) {
        m_failed = true;
        return false;
    }
    gl.UseProgram(m_program);
    // The program stores this value, so it is set once; it matches the texture unit that copy
    // binds to.
    gl.Uniform1i(gl.GetUniformLocation(m_program, "u_image"), 0);
    gl.GenVertexArrays(1, &m_vertexArray);
    gl.GenBuffers(1, &m_buffer);
    gl.GenSamplers(1, &m_sampler);
    gl.BindVertexArray(m_vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // A vertex is four floats, 16 bytes: position at offset 0, texture coordinates at offset 8.
    const GLsizei stride = 4 * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(2 * sizeof(float)));
    // A sampler object overrides the texture's own filter and wrap settings, which therefore stay
    // untouched.
    gl.SamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.SamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.SamplerParameteri(m_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.SamplerParameteri(m_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Draws into whatever framebuffer the caller has bound, which must not have the image's texture
// attached. Source and target rectangles share one size, so nothing is scaled. An empty rectangle
// or target counts as done. The GL state set below is not restored.
bool ImageCopy::copy(const RenderTarget& image, int x, int y, int width, int height, int toX,
                     int toY, int targetWidth, int targetHeight) {
    if (width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return true;
    if (!ensure())
        return false;
    // Pixel edges map to -1 to 1: in a target 640 wide, 0 gives -1, 160 gives -0.5 and 640 gives
    // 1. Rows count from the bottom, as GL has them.
    auto ndcX = [&](int pixel) { return 2.0f * float(pixel) / float(targetWidth) - 1.0f; };
    auto ndcY = [&](int pixel) { return 2.0f * float(pixel) / float(targetHeight) - 1.0f; };
    auto u = [&](int texel) { return float(texel) / float(image.width()); };
    auto v = [&](int texel) { return float(texel) / float(image.height()); };
    const float left = ndcX(toX), right = ndcX(toX + width);
    const float bottom = ndcY(toY), top = ndcY(toY + height);
    // The corners run round the rectangle, so the fan's two triangles, 0-1-2 and 0-2-3, cover it
    // without overlap.
    const float vertices[16] = {
        left,  bottom, u(x),         v(y),          right, bottom, u(x + width), v(y),
        right, top,    u(x + width), v(y + height), left,  top,    u(x),         v(y + height)};
    // Earlier draws may have left any of this state set, and a leftover scissor, blend or colour
    // mask would change the copied pixels.
    gl.Viewport(0, 0, targetWidth, targetHeight);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.UseProgram(m_program);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, image.texture());
    gl.BindSampler(0, m_sampler);
    gl.BindVertexArray(m_vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    return true;
}

} // namespace d3d9gl
