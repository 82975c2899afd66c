// Fonts: every one 10 pixels high (character height, no leading), whatever the face.
#include "window/Font.h"

#include "platform/gdi/gdi.h"
#include "window/FontMetrics.h"

#include <cstring>

namespace window {

Font::Font(const char* face)
    : hfont(CreateFontA(-10, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, face)),
      metrics(nullptr) {}

Font::~Font() {
    if (hfont)
        DeleteObject(hfont);
    lang::safeRelease(metrics);
}

bool Font::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Font") == 0 || lang::Object::isInstanceOf(className);
}

FontMetrics* Font::getFontMetrics() {
    // Read and made under the font's own monitor: an unlocked first look at the pointer would
    // race with the thread that is making the metrics.
    lock();
    if (!metrics)
        metrics = new FontMetrics(this);
    FontMetrics* made = metrics;
    made->addRef();
    unlock();
    return made;
}

} // namespace window
