// The 4x4 matrix routines of the Direct3D drawing: row-major matrices that map column vectors
// (p' = M p), products, rotation about z, and the scale-rotate-translate composition of a quad.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace window {
namespace matrix {

void identity(D3DMATRIX* out);
// out = a x b (out may be a or b).
void multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out);
// Rotation about z by radians: [cos -sin; sin cos] in the top-left corner.
void rotationZ(float radians, D3DMATRIX* out);
// T(x, y) x diag(sx, sy, 1, 1) x R(radians).
void compose(float x, float y, float sx, float sy, float radians, D3DMATRIX* out);
// The point (x, y, z, 1) mapped by m; w is dropped.
void transformPoint(const D3DMATRIX& m, float x, float y, float z, float* outX, float* outY,
                    float* outZ);
float length(float x, float y, float z);
void cross(const float a[3], const float b[3], float out[3]);

} // namespace matrix
} // namespace window
