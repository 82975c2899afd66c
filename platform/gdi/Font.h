// A font behind an HFONT: the face fontconfig picks for the requested name, opened with
// FreeType at the requested size, with the GDI metrics derived from it. Every use of the
// FreeType face happens under fontLock(), since fonts are shared between threads.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdi.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace gdi {

std::recursive_mutex& fontLock();
// The Unicode character of a Windows-1252 byte (8-bit text is Windows-1252 throughout).
uint32_t codePoint1252(unsigned char c);

class Font : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Font;

    // A rendered glyph: coverage 0..255 (or 0/255 for aliased fonts), placed relative to the pen
    // position on the baseline (left bearing, top above the baseline).
    struct Glyph {
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        int advance = 0;
        std::vector<uint8_t> coverage;
    };

    // height < 0: character (em) height in pixels; > 0: cell height; 0: a default size.
    // Falls back to the default sans face when the name has no match; null only when no font
    // can be opened at all.
    static Font* create(int height, int width, int weight, bool italic, const char* face,
                        bool antialiased = true, bool stock = false);
    ~Font() override;

    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int height() const { return m_ascent + m_descent; }
    int emHeight() const { return m_em; }
    int weight() const { return m_weight; }
    bool italic() const { return m_italic; }
    int averageWidth() const { return m_averageWidth; }
    int maxWidth() const { return m_maxWidth; }
    const std::string& file() const { return m_file; }

    // Advance of a Windows-1252 character in whole pixels.
    int advance(unsigned char c);
    int textWidth(const char* text, int count);
    // Renders one character; a 2x2 fixed-point matrix (16.16) other than identity transforms it.
    bool render(unsigned char c, Glyph& glyph, const long* matrix = nullptr);

private:
    explicit Font(bool stock) : GdiObject(kKind, stock) {}

    FT_FaceRec_* m_face = nullptr;
    std::string m_file;
    int m_em = 0;
    int m_ascent = 0;
    int m_descent = 0;
    int m_weight = 400;
    bool m_italic = false;
    bool m_antialiased = true;
    int m_averageWidth = 0;
    int m_maxWidth = 0;
    int m_advances[256];
};

} // namespace gdi
