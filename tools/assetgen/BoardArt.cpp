// A slot is a soft recessed outline; foundations carry a faint suit, the stock a redeal ring.
#include "tools/assetgen/BoardArt.h"

#include "tools/assetgen/DataFolder.h"
#include "tools/assetgen/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace assetgen {

bool BoardArt::readLayout(const std::string& path, TableLayout* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t comment = line.find(';');
        if (comment != std::string::npos) {
            line.erase(comment);
        }
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            continue;
        }
        if (word == "board") {
            words >> out->board;
        } else if (word == "rect") {
            PileRect r;
            if (!(words >> r.name >> r.x >> r.y >> r.w >> r.h >> r.kind) || r.w <= 0 || r.h <= 0) {
                *error = path + ":" + std::to_string(number) + ": malformed rect";
                return false;
            }
            out->rects.push_back(r);
        } else {
            *error = path + ":" + std::to_string(number) + ": unknown word " + word;
            return false;
        }
    }
    if (out->board.empty()) {
        *error = path + ": no board name";
        return false;
    }
    return true;
}

Picture BoardArt::paint(const TableLayout& layout) {
    Picture pic(800, 600);
    cairo_t* cr = pic.context();
    for (const PileRect& r : layout.rects) {
        double radius = r.w * 0.08;
        Draw::roundedRect(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1, radius);
        Draw::rgb(cr, 0x000000, 0.16);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, 0xFFFFFF, 0.32);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        Draw::roundedRect(cr, r.x + 3.5, r.y + 3.5, r.w - 7, r.h - 7, radius * 0.7);
        Draw::rgb(cr, 0xFFFFFF, 0.10);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
        static const char* suits[4] = {"clubs", "spades", "hearts", "diamonds"};
        for (int s = 0; s < 4; ++s) {
            if (r.kind == suits[s]) {
                cairo_push_group(cr);
                Draw::fillSuit(cr, s, cx, cy, r.h * 0.4, 0xFFFFFF);
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, 0.28);
            }
        }
        if (r.kind == "foundation") {
            Draw::rgb(cr, 0xFFFFFF, 0.28);
            Draw::text(cr, Face::SerifBold, r.h * 0.32, "A", cx, cy + r.h * 0.11, 1);
        } else if (r.kind == "stock") {
            cairo_arc(cr, cx, cy, r.w * 0.26, 0.4, 2 * M_PI - 0.2);
            Draw::rgb(cr, 0xFFFFFF, 0.3);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            double a = 2 * M_PI - 0.2, ex = cx + r.w * 0.26 * std::cos(a),
                   ey = cy + r.w * 0.26 * std::sin(a);
            cairo_move_to(cr, ex + 6, ey);
            cairo_line_to(cr, ex - 4, ey - 6);
            cairo_line_to(cr, ex - 3, ey + 6);
            cairo_close_path(cr);
            cairo_fill(cr);
        } else if (r.kind == "kings") {
            Draw::rgb(cr, 0xFFFFFF, 0.22);
            Draw::text(cr, Face::SerifBold, r.h * 0.3, "K", cx, cy + r.h * 0.1, 1);
        }
    }
    cairo_destroy(cr);
    return pic;
}

bool BoardArt::paintAll(Catalog& catalog, const std::string& layoutFolder) {
    std::vector<std::string> files = DataFolder::textFiles(layoutFolder);
    bool ok = true;
    for (const std::string& f : files) {
        TableLayout layout;
        std::string error;
        if (!readLayout(layoutFolder + "/" + f, &layout, &error)) {
            fprintf(stderr, "assetgen: %s\n", error.c_str());
            ok = false;
            continue;
        }
        catalog.add(layout.board, paint(layout));
    }
    return ok;
}

} // namespace assetgen
