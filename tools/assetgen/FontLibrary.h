// The type faces the generator draws with (DejaVu and Liberation from Debian's font packages),
// opened once through FreeType and shared with Cairo.
#pragma once

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>

namespace assetgen {

enum class Face {
    Sans,
    SansBold,
    SansCondensedBold,
    Serif,
    SerifBold,
    SerifItalic,
    Mono,
    MonoBold,
    LiberationSans,
    LiberationSansBold
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The FreeType face (owned here); null when the font file is missing.
    FT_Face ftFace(Face face);
    // The same face for Cairo (owned here).
    cairo_font_face_t* cairoFace(Face face);
    // A face of its own for the caller (who frees it with FT_Done_Face); null when missing.
    FT_Face openFace(Face face);
    bool ok() const { return m_ok; }

    static FontLibrary& shared();

private:
    FT_Library m_library = nullptr;
    std::map<Face, FT_Face> m_faces;
    std::map<Face, cairo_font_face_t*> m_cairoFaces;
    bool m_ok = true;
};

} // namespace assetgen
