// Shader programs specialised to the texture-stage and alpha-test states in force, so that the
// common blended, textured quad runs only the operations it needs. Each program gives exactly the
// bytes the general program of Pipeline gives for the same states.
#pragma once

#include "platform/d3d9/GlApi.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace d3d9gl {

// Everything that changes the fragment result besides uniforms; zero-filled before use so that
// two keys compare by their bytes.
struct FragmentKey {
    int32_t textured;        // stage 0 samples a texture
    int32_t textureAlphaOne; // an X8R8G8B8 texture reads as opaque
    int32_t pointSprite;     // texture coordinates from the point
    int32_t colorOp, colorArg1, colorArg2;
    int32_t alphaOp, alphaArg1, alphaArg2;
    int32_t alphaCompare; // a D3DCMPFUNC, 0 when the test is off
    // Every vertex has the diffuse colour 0xFF808080 (what an unmodulated picture is drawn with):
    // the colour is a constant, not interpolated.
    int32_t neutralDiffuse;
    // The texture is a plain 2D texture (an atlas page), not a layer of an array texture.
    int32_t plainTexture;

    bool operator<(const FragmentKey& other) const;
};

struct SpecialisedProgram {
    GLuint program = 0;
    GLint viewport = -1, pointSize = -1, alphaRef = -1;
};

class ProgramCache {
public:
    static ProgramCache& instance();

    // The program for key, compiled on first use (owning thread); null when the driver refuses it.
    const SpecialisedProgram* program(const FragmentKey& key);
    // Compiled programs so far (each key once).
    size_t size() const { return m_programs.size(); }

private:
    ProgramCache() = default;

    GLuint m_vertexShader = 0;
    bool m_vertexFailed = false;
    std::map<FragmentKey, SpecialisedProgram> m_programs;
};

} // namespace d3d9gl
