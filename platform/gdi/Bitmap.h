// A 32-bit bitmap behind an HBITMAP: DIB sections (top-down or bottom-up) and the small
// built-in bitmaps. Rows are reached through row(), so both orders draw the same way.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdi.h"

#include <cstdint>
#include <memory>

namespace gdi {

class Bitmap : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Bitmap;
    // Longest side accepted; larger requests fail instead of asking for huge blocks.
    static constexpr int kMaxSide = 16384;

    // Null when the size is not positive, too large, or memory runs out.
    static Bitmap* create(int width, int height, bool topDown, bool stock = false);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels in memory order (the DIB's bits), and the first pixel of device row y.
    uint32_t* bits() const { return m_bits.get(); }
    uint32_t* row(int y) const {
        return m_bits.get() + static_cast<size_t>(m_topDown ? y : m_height - 1 - y) * m_width;
    }
    // Whether the bitmap is selected into a device context (one at a time, as on Windows).
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool deletable() const override { return !m_selected; }

private:
    Bitmap(int width, int height, bool topDown, bool stock, std::unique_ptr<uint32_t[]> bits);

    int m_width;
    int m_height;
    bool m_topDown;
    bool m_selected = false;
    std::unique_ptr<uint32_t[]> m_bits;
};

} // namespace gdi
