// The shader pair standing in for the fixed-function pipeline on pretransformed vertices: the
// half-pixel mapping of screen positions, texture stage 0, point sprites and the alpha test.
#pragma once

#include "platform/d3d9/GlApi.h"

namespace d3d9gl {

struct StageSettings {
    int colorOp, colorArg1, colorArg2;
    int alphaOp, alphaArg1, alphaArg2;
    bool hasTexture;
    bool textureAlphaOne; // an X8R8G8B8 texture reads as opaque
};

// A compiled shader, or 0 (reported) when the driver refuses the source.
GLuint compileShader(GLenum type, const char* source);
// A linked program of the two shaders, or 0 (reported).
GLuint linkProgram(GLuint vertex, GLuint fragment);

class Pipeline {
public:
    // Compiles on first use (owning thread); false when the driver refuses the shaders.
    bool ensure();
    void use();

    void setViewport(float x, float y, float width, float height);
    void setStage(const StageSettings& stage);
    void setPoints(bool sprite, float size);
    // compare: a D3DCMPFUNC, 0 when the test is off; reference 0-255.
    void setAlphaTest(int compare, int reference);

private:
    GLuint m_program = 0;
    bool m_failed = false;
    GLint m_viewport = -1, m_pointSize = -1, m_pointSprite = -1, m_hasTexture = -1;
    GLint m_colorOp = -1, m_colorArg1 = -1, m_colorArg2 = -1;
    GLint m_alphaOp = -1, m_alphaArg1 = -1, m_alphaArg2 = -1;
    GLint m_alphaCompare = -1, m_alphaRef = -1, m_alphaOne = -1, m_sampler = -1;
};

} // namespace d3d9gl
