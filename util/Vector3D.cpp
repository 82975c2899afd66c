// util::Vector3D's arithmetic and its random placement between two corners.
#include "util/Vector3D.h"

#include "util/Random.h"

#include <cmath>
#include <cstring>

namespace util {

// Matches its own name first and otherwise asks the base class.
bool Vector3D::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Vector3D") == 0 || Object::isInstanceOf(className);
}

void Vector3D::normalize() {
    float length = std::sqrt(x * x + y * y + z * z);
    // A zero vector has no direction, and dividing by 0 would turn its components into NaN.
    if (length == 0.0f) {
        return;
    }
    x /= length;
    y /= length;
    z /= length;
}

void Vector3D::scale(float factor) {
    x *= factor;
    y *= factor;
    z *= factor;
}

void Vector3D::setRandomBetween(const Vector3D& first, const Vector3D& second) {
    // With first.x 2, second.x 6 and a fraction of 0.25, x becomes 2 + 4 x 0.25 = 3.
    x = float(first.x + std::fabs(first.x - second.x) * randomFraction());
    y = float(first.y + std::fabs(first.y - second.y) * randomFraction());
    z = float(first.z + std::fabs(first.z - second.z) * randomFraction());
}

} // namespace util
