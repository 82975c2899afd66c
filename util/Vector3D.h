// util::Vector3D, a three-component float vector for particle positions, speeds and frictions.
#pragma once

#include "lang/Object.h"

namespace util {

class Vector3D : public lang::Object {
public:
    Vector3D() : x(0.0f), y(0.0f), z(1.0f) {}
    Vector3D(float px, float py) : x(px), y(py), z(1.0f) {}
    Vector3D(float px, float py, float pz) : x(px), y(py), z(pz) {}
    Vector3D(const Vector3D& other) = default;
    Vector3D& operator=(const Vector3D& other) = default;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Vector3D"; }

    // Divides by the length; a vector of length exactly 0 stays as it is.
    void normalize();
    void scale(float factor);
    // Each component (x, then y, then z) = first's + |first's - second's| x a fresh random
    // fraction.
    void setRandomBetween(const Vector3D& first, const Vector3D& second);

    float x;
    float y;
    float z;
};

} // namespace util
