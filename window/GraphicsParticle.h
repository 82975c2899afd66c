// window::GraphicsParticle, a batch of point sprites that the particle sprites draw through: many
// small copies of one image in one stream of points. Surfaces without point sprites make none.
#pragma once

#include "lang/Object.h"

class ColorBase;

namespace util {
class Vector3D;
}

namespace window {

class ImageBase;

class GraphicsParticle : public lang::Object {
public:
    GraphicsParticle() : m_pointCount(200), m_pointSize(0.0f), m_image(nullptr), m_begun(false) {}

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GraphicsParticle"; }

    // Prepares the device for count points of the given size and image.
    virtual void begin(int count, float pointSize, ImageBase* image) = 0;
    // Appends one point at position (x, y used) in the colour's 0xAARRGGBB value.
    virtual void addParticle(const util::Vector3D& position, const ColorBase& color) = 0;
    // Draws what is left and restores the device.
    virtual void draw() = 0;
    virtual void releaseResources() = 0;

    // One point of a sprite's frame: a change of size or image ends the run begun so far.
    void addPoint(const util::Vector3D& position, const ColorBase& color, float size,
                  ImageBase* image);

    // Set by the sprite before its first point of a frame.
    int m_pointCount;
    float m_pointSize;
    ImageBase* m_image; // no reference
    bool m_begun;
};

} // namespace window
