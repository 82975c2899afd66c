// Opens the Debian font files by path; a missing file is reported once and fails the run.
#include "tools/assetgen/FontLibrary.h"

#include <cstdio>

namespace assetgen {

namespace {

// Every Face value has its own case here, so a new enumerator needs one too. The return after the
// switch only catches values outside the list.
const char* pathOf(Face face) {
    switch (face) {
    case Face::Sans:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case Face::SansBold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case Face::SansCondensedBold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
    case Face::Serif:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    case Face::SerifBold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    case Face::SerifItalic:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";
    case Face::Mono:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    case Face::MonoBold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
    case Face::LiberationSans:
        return "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    case Face::LiberationSansBold:
        return "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
    }
    return "";
}

} // namespace

// A failed start is noted in m_ok instead of being thrown, so the object still exists and the
// caller learns of it through ok().
FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&m_library) != 0) {
        fprintf(stderr, "assetgen: FreeType does not start\n");
        m_ok = false;
    }
}

FontLibrary::~FontLibrary() {
    // The Cairo faces go first because they were built on the FreeType faces, which must outlive
    // them.
    for (auto& entry : m_cairoFaces) {
        cairo_font_face_destroy(entry.second);
    }
    for (auto& entry : m_faces) {
        FT_Done_Face(entry.second);
    }
    // This comes last because it also discards any face still open in the library. A face from
    // openFace must therefore be freed before it.
    if (m_library) {
        FT_Done_FreeType(m_library);
    }
}

FontLibrary& FontLibrary::shared() {
    static FontLibrary library;
    return library;
}

FT_Face FontLibrary::ftFace(Face face) {
    auto found = m_faces.find(face);
    if (found != m_faces.end()) {
        return found->second;
    }
    FT_Face ft = nullptr;
    if (!m_library || FT_New_Face(m_library, pathOf(face), 0, &ft) != 0) {
        fprintf(stderr, "assetgen: font file %s is missing\n", pathOf(face));
        m_ok = false;
        ft = nullptr;
    }
    // A failed open is stored as null too, so the next request finds the entry and the missing
    // file is not reported again.
    m_faces[face] = ft;
    return ft;
}

// Nothing is cached here: each call opens a new face, so a size set on it leaves the shared one
// alone.
FT_Face FontLibrary::openFace(Face face) {
    FT_Face ft = nullptr;
    if (!m_library || FT_New_Face(m_library, pathOf(face), 0, &ft) != 0) {
        fprintf(stderr, "assetgen: font file %s is missing\n", pathOf(face));
        m_ok = false;
        return nullptr;
    }
    return ft;
}

cairo_font_face_t* FontLibrary::cairoFace(Face face) {
    auto found = m_cairoFaces.find(face);
    if (found != m_cairoFaces.end()) {
        return found->second;
    }
    FT_Face ft = ftFace(face);
    cairo_font_face_t* cf = ft ? cairo_ft_font_face_create_for_ft_face(ft, 0)
                               : cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                                            CAIRO_FONT_WEIGHT_NORMAL);
    m_cairoFaces[face] = cf;
    return cf;
}

} // namespace assetgen
