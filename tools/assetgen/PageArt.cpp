// Pages wrap their text greedily by words with Cairo's text extents.
#include "tools/assetgen/PageArt.h"

#include "tools/assetgen/DataFolder.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/MiniLayout.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace assetgen {

// Reading has two stages: key lines up to the word "text", then nothing but paragraphs. The result
// is filled in as lines are read, so after a false return it may be half filled and should be
// dropped.
bool PageArt::readPage(const std::string& path, PageText* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    bool inText = false;
    std::string paragraph;
    while (std::getline(in, line)) {
        // From here on a leading semicolon or a key word is ordinary text, so all settings must
        // come before "text".
        if (inText) {
            if (line.empty()) {
                // Several blank lines in a row end only one paragraph and add no empty ones.
                if (!paragraph.empty()) {
                    out->paragraphs.push_back(paragraph);
                }
                paragraph.clear();
            } else {
                paragraph += (paragraph.empty() ? "" : " ") + line;
            }
            continue;
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::string rest;
        // Skipping the blanks first and then taking the whole remainder keeps inner spaces: "title
        // How to Play" gives "How to Play".
        std::getline(words >> std::ws, rest);
        if (key == "page") {
            out->name = rest;
        } else if (key == "title") {
            out->title = rest;
        } else if (key == "picture") {
            std::istringstream picture(rest);
            std::string suitsWord;
            picture >> out->picture;
            // The suits part is optional: "picture 9" keeps the default of four, while "picture 9
            // suits 3" is refused.
            if (picture >> suitsWord) {
                if (suitsWord != "suits" || !(picture >> out->pictureSuits) ||
                    (out->pictureSuits != 1 && out->pictureSuits != 2 && out->pictureSuits != 4)) {
                    *error = path + ": picture takes a game and \"suits\" 1, 2 or 4";
                    return false;
                }
            }
        } else if (key == "box") {
            std::istringstream box(rest);
            // All four numbers must be read for the box to count. Whatever follows them on the
            // line becomes the caption, which may be empty.
            out->hasBox =
                static_cast<bool>(box >> out->boxX >> out->boxY >> out->boxW >> out->boxH);
            std::getline(box >> std::ws, out->boxCaption);
            if (!out->hasBox) {
                *error = path + ": box needs x, y, width and height";
                return false;
            }
        } else if (key == "text") {
            inText = true;
        } else {
            *error = path + ": unknown word " + key;
            return false;
        }
    }
    // The last paragraph usually has no blank line after it, so it would be lost without this.
    if (!paragraph.empty()) {
        out->paragraphs.push_back(paragraph);
    }
    if (out->name.empty() || out->paragraphs.empty()) { // the title may be left to the game
        *error = path + ": a page needs a name and some text";
        return false;
    }
    return true;
}

// y is the baseline of the next line of text, and the fit checks at the end rely on where it has
// got to. The picture is handed over even when the result is false.
bool PageArt::paint(const PageText& page, Picture* out) {
    Picture pic(kWidth, kHeight);
    bool fits = true;
    cairo_t* cr = pic.context();
    Draw::roundedRect(cr, 2, 2, kWidth - 4, kHeight - 4, 14);
    // The gradient ends at radius 420, beyond the corners at about 366, so the darkest tone is
    // never quite reached.
    cairo_pattern_t* p = cairo_pattern_create_radial(kWidth / 2.0, kHeight / 2.0, 50, kWidth / 2.0,
                                                     kHeight / 2.0, kWidth * 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.99, 0.96, 0.88);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.90, 0.82, 0.64);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can be released while the
    // pattern is still set.
    cairo_pattern_destroy(p);
    Draw::rgb(cr, 0x7A5A2A);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Draw::roundedRect(cr, 10, 10, kWidth - 20, kHeight - 20, 9);
    Draw::rgb(cr, 0x7A5A2A, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // a page without a title leaves the band free for the title the game writes there
    Draw::rgb(cr, 0x5A3410);
    Draw::text(cr, Face::SerifBold, 28, page.title, kWidth / 2.0, 50, 1);
    cairo_move_to(cr, 60, 62);
    cairo_line_to(cr, kWidth - 60, 62);
    Draw::rgb(cr, 0x9A7A3A);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    double textLeft = 28, textRight = kWidth - 28;
    if (page.picture >= 0) {
        const double pw = 200, ph = 140, px = kWidth - 28 - pw, py = 78;
        Draw::roundedRect(cr, px, py, pw, ph, 8);
        Draw::rgb(cr, 0x226B3C);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, 0x5A3410);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, px + 6, py + 6);
        MiniLayout::paint(cr, page.picture, pw - 12, ph - 12, false, page.pictureSuits);
        cairo_restore(cr);
        // The picture starts at x 372, so lines beside it end at 358 and are 330 wide instead of
        // 544.
        textRight = px - 14;
    }
    const double size = 13.5, lineGap = 18.5;
    double y = 92;
    for (const std::string& para : page.paragraphs) {
        std::istringstream words(para);
        std::string word, line;
        // Draws one finished line and moves y down, which may also widen the lines that follow.
        auto flush = [&](const std::string& text) {
            Draw::rgb(cr, 0x2E1E0C);
            Draw::text(cr, Face::Serif, size, text, textLeft, y);
            y += lineGap;
            // The limit is 236, which is 18 below the picture's lower edge. In a single long
            // paragraph y goes from 92 to 240 after eight lines, so the ninth is the first at full
            // width.
            if (page.picture >= 0 && y > 78 + 140 + 18) {
                textRight = kWidth - 28; // below the picture the text uses the full width
            }
        };
        while (words >> word) {
            std::string trial = line.empty() ? word : line + " " + word;
            // A word that starts a line is accepted whatever its width, so an overlong word gets a
            // line of its own.
            if (!line.empty() &&
                Draw::textWidth(cr, Face::Serif, size, trial) > textRight - textLeft) {
                flush(line);
                line = word;
            } else {
                line = trial;
            }
        }
        if (!line.empty()) {
            flush(line);
        }
        y += lineGap * 0.45;
    }
    if (page.hasBox) {
        Draw::roundedRect(cr, page.boxX, page.boxY, page.boxW, page.boxH, 8);
        Draw::rgb(cr, 0x3A2408);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, 0xC9A227);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        Draw::rgb(cr, 0x5A3410);
        Draw::text(cr, Face::SerifBold, 20, page.boxCaption, page.boxX + page.boxW + 12,
                   page.boxY + page.boxH / 2.0 + 7);
        // By now y is a line and a paragraph gap, about 27, below the last baseline, so the check
        // leaves some room. It compares heights only, wherever the box stands across the page.
        if (y > page.boxY - 8) {
            fprintf(stderr, "assetgen: the text of page %s runs into its box\n", page.name.c_str());
            fits = false;
        }
    }
    cairo_destroy(cr);
    // For the same reason the last baseline can be no lower than about 383 on a page 420 high.
    if (y > kHeight - 10) {
        fprintf(stderr, "assetgen: the text of page %s runs off the page\n", page.name.c_str());
        fits = false;
    }
    *out = std::move(pic);
    return fits;
}

bool PageArt::paintAll(Catalog& catalog, const std::string& pageFolder) {
    std::vector<std::string> files = DataFolder::textFiles(pageFolder);
    bool ok = true;
    for (const std::string& f : files) {
        PageText page;
        std::string error;
        // A page that cannot be read is reported and skipped, and the others are still painted, so
        // one run shows the errors of all pages.
        if (!readPage(pageFolder + "/" + f, &page, &error)) {
            fprintf(stderr, "assetgen: %s\n", error.c_str());
            ok = false;
            continue;
        }
        // The single pixel is only a placeholder, since paint replaces the whole picture.
        Picture picture(1, 1);
        // paint comes before && so that it runs even after an earlier failure. A page that does
        // not fit still enters the catalog, but the result becomes false.
        ok = paint(page, &picture) && ok;
        catalog.add(page.name, std::move(picture));
    }
    return ok;
}

} // namespace assetgen
