// A slot is pressed into the felt (shaded bed, light rim); foundations carry their suit and the
// index of the rank they start at (an ace, or a king where they are built down), the stock a
// redeal ring, the tableaus a K (or an A where an empty column takes only an ace).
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
        const double radius = std::min(r.w, r.h) * 0.09;
        // the slot is pressed into the felt: a darker bed, shaded more at the top edge
        Draw::roundedRect(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1, radius);
        cairo_pattern_t* bed = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
        cairo_pattern_add_color_stop_rgba(bed, 0, 0, 0, 0, 0.30);
        cairo_pattern_add_color_stop_rgba(bed, 0.25, 0, 0, 0, 0.20);
        cairo_pattern_add_color_stop_rgba(bed, 1, 0, 0, 0, 0.16);
        cairo_set_source(cr, bed);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(bed);
        // inner shadow under the upper rim
        cairo_save(cr);
        cairo_clip(cr);
        Draw::roundedRect(cr, r.x - 1, r.y + 1.5, r.w + 2, r.h + 2, radius);
        Draw::rgb(cr, 0x000000, 0.22);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_restore(cr);
        // a light rim on the lower edge and a crisp outline all round
        Draw::roundedRect(cr, r.x + 0.5, r.y + 1.5, r.w - 1, r.h - 1, radius);
        Draw::rgb(cr, 0xFFFFFF, 0.10);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Draw::roundedRect(cr, r.x + 0.75, r.y + 0.75, r.w - 1.5, r.h - 1.5, radius);
        Draw::rgb(cr, 0xE8F5E0, 0.5);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
        static const char* suits[4] = {"clubs", "spades", "hearts", "diamonds"};
        for (int s = 0; s < 4; ++s) {
            // The suit it takes, and the index of the rank it starts at: an ace, or a king
            // ("clubsking" ...). A foundation that starts at a rank dealt in the game
            // ("clubsbase" ...) leaves the index to the game.
            const std::string suit = suits[s];
            const char* index = r.kind == suit ? "A" : r.kind == suit + "king" ? "K" : nullptr;
            if (index != nullptr || r.kind == suit + "base") {
                cairo_push_group(cr);
                Draw::fillSuit(cr, s, cx, cy + r.h * 0.04, r.h * 0.36, 0xFFFFFF);
                if (index != nullptr) {
                    Draw::text(cr, Face::SerifBold, r.h * 0.16, index, r.x + r.w * 0.17,
                               r.y + r.h * 0.2, 1);
                }
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, 0.3);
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
        } else if (r.kind == "kings" || r.kind == "aces") {
            Draw::rgb(cr, 0xFFFFFF, 0.22);
            Draw::text(cr, Face::SerifBold, r.h * 0.3, r.kind == "kings" ? "K" : "A", cx,
                       cy + r.h * 0.1, 1);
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
