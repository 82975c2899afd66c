// A small memory DC over a top-down 32-bit DIB section for the drawing tests, and a way to
// read its pixels back as a grid of characters ('.' untouched, '#' the colour asked about).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

#include <cstdint>
#include <string>

class GdiSurface {
public:
    static constexpr uint32_t kBackground = 0xFF102030;

    GdiSurface(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        for (int i = 0; i < width * height; ++i)
            m_bits[i] = kBackground;
        m_dc = CreateCompatibleDC(nullptr);
        m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~GdiSurface() {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    GdiSurface(const GdiSurface&) = delete;
    GdiSurface& operator=(const GdiSurface&) = delete;

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    uint32_t* bits() const { return m_bits; }
    uint32_t at(int x, int y) const { return m_bits[y * m_width + x]; }

    // One line per row, '#' where the pixel equals colour, '.' where it is the background,
    // '?' elsewhere.
    std::string grid(uint32_t colour) const {
        std::string out;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                uint32_t p = at(x, y);
                out += p == colour ? '#' : p == kBackground ? '.' : '?';
            }
            out += '\n';
        }
        return out;
    }
    // Whether any pixel differs from the background.
    bool touched() const {
        for (int i = 0; i < m_width * m_height; ++i)
            if (m_bits[i] != kBackground)
                return true;
        return false;
    }

private:
    int m_width;
    int m_height;
    HBITMAP m_bitmap = nullptr;
    uint32_t* m_bits = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};
