// Flows thumbnails left to right over a checkerboard; the card strips stay at full size so that
// their legibility can be judged.
#include "tools/assetgen/ContactSheet.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/PngFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace assetgen {

namespace {

// Lays out the catalog pictures in rows and paints them with captions into one PNG. Work goes in
// two passes, because the sheet height is known only once everything is placed: the first pass
// fills a list of these records, the second paints from it. The records point into the catalog,
// which must stay unchanged meanwhile.
struct Placed {
    const CatalogEntry* entry;
    double scale;
    int x, y, w, h;
};

// Pictures are never enlarged. Cards, samples and narrow pictures are limited only in width, to
// 1000, so a 910 wide card strip keeps its size. Others must fit 400 by 300: 800 by 900 gets a
// scale of 1/3.
double scaleFor(const CatalogEntry& e) {
    const Picture& p = *e.picture;
    if (e.name.find("card") != std::string::npos || e.name.rfind("sample:", 0) == 0 ||
        p.width() <= 420) {
        return std::min(1.0, 1000.0 / p.width());
    }
    return std::min({1.0, 400.0 / p.width(), 300.0 / p.height()});
}

} // namespace

bool ContactSheet::write(const Catalog& catalog, const std::string& path) {
    const int sheetWidth = 2100, pad = 10, label = 26;
    std::vector<Placed> placed;
    int x = pad, y = pad + 40, rowHeight = 0;
    Picture probe(1, 1);
    cairo_t* measure = probe.context();
    for (const CatalogEntry& e : catalog.entries()) {
        double s = scaleFor(e);
        int w = std::max(60, static_cast<int>(e.picture->width() * s));
        int h = static_cast<int>(e.picture->height() * s);
        std::string caption = e.name + "  0000x000 [00x0]";
        int boxW = std::max(w, static_cast<int>(Draw::textWidth(measure, Face::Sans, 11, caption)));
        // Starts a new row below the tallest picture of the current one plus its caption.
        if (x + boxW > sheetWidth - pad) {
            x = pad;
            y += rowHeight + label + pad;
            rowHeight = 0;
        }
        placed.push_back({&e, s, x, y, w, h});
        x += boxW + pad;
        rowHeight = std::max(rowHeight, h);
    }
    cairo_destroy(measure);
    int sheetHeight = y + rowHeight + label + pad;
    Picture sheet(sheetWidth, sheetHeight);
    cairo_t* cr = sheet.context();
    Draw::rgb(cr, 0x303338);
    cairo_paint(cr);
    Draw::rgb(cr, 0xFFFFFF);
    Draw::text(cr, Face::SansBold, 22, "Fennimoor game art: every generated picture", pad, 30);
    for (const Placed& p : placed) {
        const Picture& pic = *p.entry->picture;
        // The width is worked out again because the stored one is raised to at least 60 for
        // layout, which would draw the checkerboard beyond a narrow picture.
        int w = static_cast<int>(pic.width() * p.scale), h = p.h;
        // checkerboard so transparency shows
        for (int cy = 0; cy < h; cy += 8) {
            for (int cx = 0; cx < w; cx += 8) {
                Draw::rgb(cr, ((cx + cy) / 8) % 2 ? 0x8A8F96 : 0x6E737A);
                // The last squares are cut to the picture's edge.
                cairo_rectangle(cr, p.x + cx, p.y + cy, std::min(8, w - cx), std::min(8, h - cy));
                cairo_fill(cr);
            }
        }
        cairo_save(cr);
        cairo_rectangle(cr, p.x, p.y, w, h);
        cairo_clip(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, p.scale, p.scale);
        cairo_set_source_surface(cr, pic.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        char caption[200];
        snprintf(caption, sizeof caption, "%s  %dx%d", p.entry->name.c_str(), pic.width(),
                 pic.height());
        if (p.entry->columns * p.entry->rows > 1) {
            snprintf(caption + strlen(caption), sizeof caption - strlen(caption), " [%dx%d]",
                     p.entry->columns, p.entry->rows);
        }
        Draw::rgb(cr, 0xE8E8E8);
        Draw::text(cr, Face::Sans, 11, caption, p.x, p.y + h + 14);
    }
    cairo_destroy(cr);
    return PngFile::write(path, sheet.width(), sheet.height(), sheet.rgba());
}

} // namespace assetgen
