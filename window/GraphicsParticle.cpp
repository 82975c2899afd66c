// The batching rule shared by every particle batch.
#include "window/GraphicsParticle.h"

namespace window {

// Groups points into runs of equal size and image: the first point or a change calls begin, later
// ones are only appended, and the last run stays open until the caller draws it.
bool GraphicsParticle::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "GraphicsParticle") == 0 || lang::Object::isInstanceOf(className);
}

void GraphicsParticle::addPoint(const util::Vector3D& position, const ColorBase& color, float size,
                                ImageBase* image) {
    if (m_begun && (size != m_pointSize || image != m_image)) {
        m_begun = false;
        draw();
    }
    if (m_begun) {
        addParticle(position, color);
        return;
    }
    m_pointSize = size;
    m_image = image;
    m_begun = true;
    begin(m_pointCount, size, image);
    addParticle(position, color);
}

} // namespace window
