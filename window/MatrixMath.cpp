// Matrix routines of the Direct3D drawing.
#include "window/MatrixMath.h"

#include <cmath>

namespace window {
namespace matrix {

// Builds and applies 4x4 transforms that keep the translation in the fourth column. compose and
// rotationZ both start from identity and overwrite only the cells they need, and compose joins its
// two parts through multiply. The routines share no state, and results go out through the caller's
// pointers.
void identity(D3DMATRIX* out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = i == j ? 1.0f : 0.0f;
}

void multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out) {
    // The result is built in a local because out may be a or b; writing there directly would
    // overwrite cells that later sums still read.
    D3DMATRIX product;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            product.m[i][j] = sum;
        }
    *out = product;
}

void rotationZ(float radians, D3DMATRIX* out) {
    identity(out);
    float c = std::cos(radians), s = std::sin(radians);
    out->m[0][0] = c;
    out->m[0][1] = -s;
    out->m[1][0] = s;
    out->m[1][1] = c;
}

void compose(float x, float y, float sx, float sy, float radians, D3DMATRIX* out) {
    D3DMATRIX scaled;
    identity(&scaled);
    scaled.m[0][0] = sx;
    scaled.m[1][1] = sy;
    scaled.m[0][3] = x;
    scaled.m[1][3] = y;
    D3DMATRIX rotation;
    rotationZ(radians, &rotation);
    // The rotation is the right-hand factor, so it reaches a point first, then the scale, then the
    // move. With x 10, sx 2 and no rotation, a point at x 1 lands at 2 * 1 + 10 = 12.
    multiply(scaled, rotation, out);
}

void transformPoint(const D3DMATRIX& m, float x, float y, float z, float* outX, float* outY,
                    float* outZ) {
    *outX = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3];
    *outY = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3];
    *outZ = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3];
}

float length(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}

void cross(const float a[3], const float b[3], float out[3]) {
    // All three components are computed before out is written, so out may be the same array as a
    // or b.
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

} // namespace matrix
} // namespace window
