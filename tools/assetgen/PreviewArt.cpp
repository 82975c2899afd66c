// Mock-ups are composed only from items made earlier in the run; a missing one is left out.
#include "tools/assetgen/PreviewArt.h"

#include "tools/assetgen/BitmapText.h"
#include "tools/assetgen/BoardArt.h"
#include "tools/assetgen/ButtonArt.h"
#include "tools/assetgen/CardArt.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/MiniLayout.h"

#include <cmath>
#include <vector>

namespace assetgen {

namespace {

// Draws cell `frame` of a strip of columns x rows at (x, y).
void frameOf(Picture& target, const Catalog& catalog, const std::string& name, int columns,
             int rows, int frame, double x, double y) {
    const Picture* strip = catalog.find(name);
    if (!strip) {
        return;
    }
    // Cells are numbered along each row, then down. In a strip of 5 x 2, frame 9 is column 9 % 5 =
    // 4 and row 9 / 5 = 1, the last cell.
    int w = strip->width() / columns, h = strip->height() / rows;
    target.pasteRegion(*strip, (frame % columns) * w, (frame / columns) * h, w, h, x, y);
}

void whole(Picture& target, const Catalog& catalog, const std::string& name, double x, double y) {
    if (const Picture* p = catalog.find(name)) {
        target.paste(*p, x, y);
    }
}

// An unknown name falls back to the first style instead of failing, so the list must not be empty.
const FontStyle& style(const char* name) {
    for (const FontStyle& s : BitmapFont::styles()) {
        if (std::string(s.name) == name) {
            return s;
        }
    }
    return BitmapFont::styles().front();
}

void card(cairo_t* cr, double x, double y, int suit, int rank, bool down, int design = 0) {
    // Save and restore confine the translation to this card; without them the offsets of
    // successive cards would add up.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (down) {
        CardArt::paintBack(cr, design);
    } else {
        CardArt::paintFace(cr);
        CardArt::paintValue(cr, suit, rank);
    }
    cairo_restore(cr);
}

} // namespace

Picture PreviewArt::table(const Catalog& catalog, const std::string& dataFolder) {
    Picture pic(800, 600);
    whole(pic, catalog, "bkg_alacart", 0, 0);
    whole(pic, catalog, "iklondikeboard", 0, 0);
    TableLayout layout;
    std::string error;
    BoardArt::readLayout(dataFolder + "/layout/klondike.txt", &layout, &error);
    cairo_t* cr = pic.context();
    // A fixed start value makes the mock-up show the same cards on every run.
    int seq = 5;
    for (const PileRect& r : layout.rects) {
        if (r.kind == "stock") {
            card(cr, r.x, r.y, 0, 0, true);
        } else if (r.kind == "discard") {
            card(cr, r.x, r.y, Hearts, 9, false);
        } else if (r.kind == "clubs") {
            card(cr, r.x, r.y, Clubs, 2, false);
        } else if (r.kind == "hearts") {
            card(cr, r.x, r.y, Hearts, 1, false);
        } else if (r.kind == "kings") {
            // The column number comes from the pile's x, with the first at 65 and the next ones
            // 100 apart: x = 365 gives column 3. Column n then holds n face-down cards and one
            // face-up card, so changing the layout's spacing means changing this too.
            int column = (r.x - 65) / 100;
            for (int k = 0; k <= column; ++k) {
                bool down = k < column;
                // Each step yields a number from 0 to 51, split into suit and rank: 5 becomes 38,
                // which is suit 38 / 13 = 2 and rank 38 % 13 + 1 = 13.
                seq = (seq * 7 + 3) % 52;
                card(cr, r.x, r.y + k * (down ? 8 : 25), seq / 13, seq % 13 + 1, down);
            }
            if (column == 3) { // a short run in alternating colours
                card(cr, r.x, r.y + 3 * 8 + 25, Spades, 9, false);
                card(cr, r.x, r.y + 3 * 8 + 50, Diamonds, 8, false);
            }
        }
    }
    // The card context is finished before the pieces below are pasted, as each paste opens a
    // context of its own on the same surface.
    cairo_destroy(cr);
    // These fixed coordinates repeat the offset of the eight of diamonds above, 3 * 8 + 50, and
    // fit it when the fourth column's pile stands at (365, 160).
    whole(pic, catalog, "icardselecthighlight", 365, 160 + 3 * 8 + 50);
    whole(pic, catalog, "iconsolebar", 0, 536);
    // The buttons deliberately differ in frame: undo and menu use cell 0, give-up cell 1 and
    // reshuffle cell 2, so each cell of a three-cell strip appears somewhere in the picture.
    frameOf(pic, catalog, "ib_undo", 3, 1, 0, 20, 550);
    frameOf(pic, catalog, "ib_giveup", 3, 1, 1, 130, 550);
    frameOf(pic, catalog, "ib_menu", 3, 1, 0, 674, 550);
    frameOf(pic, catalog, "ib_reshuffle", 3, 1, 2, 250, 546);
    whole(pic, catalog, "iframeAlacarte", 280, 552);
    cr = pic.context();
    BitmapText(style("fnt_console")).draw(cr, "Klondike", 400, 559, 0xFFE9A0, 1);
    cairo_destroy(cr);
    whole(pic, catalog, "iconsoletimer", 540, 559);
    return pic;
}

Picture PreviewArt::mainMenu(const Catalog& catalog) {
    Picture pic(800, 600);
    whole(pic, catalog, "iMenuBack", 0, 0);
    const Picture* bulb = catalog.find("imarqueebulb");
    // The loop condition also tests the pointer, so a missing bulb skips both rows. The last bulb
    // stands at 15 + 37 * 20.5 = 773.5, inside the 800 pixel width.
    for (int i = 0; bulb && i < 38; ++i) {
        pic.paste(*bulb, 15 + i * 20.5, 130);
        pic.paste(*bulb, 15 + i * 20.5, 470);
    }
    for (int g = 0; g < MiniLayout::kGames; ++g) {
        // Games fill rows of five: game 7 lands in column 2 of row 1, at x = 335 and y = 270.
        int x = 55 + (g % 5) * 140, y = 150 + (g / 5) * 120;
        frameOf(pic, catalog, "ib_game_" + MiniLayout::registryWord(g), 3, 1, g == 3 ? 1 : 0, x, y);
    }
    frameOf(pic, catalog, "ib_challenges", 3, 1, 0, 90, 400);
    // The shimmer shares the challenges button's position and must follow it to lie on top.
    frameOf(pic, catalog, "ishimmer_challenges", 12, 1, 5, 90, 400);
    frameOf(pic, catalog, "ib_options", 3, 1, 1, 320, 400);
    frameOf(pic, catalog, "ib_exit", 3, 1, 0, 550, 400);
    frameOf(pic, catalog, "ilogospin", 12, 1, 2, 20, 8);
    cairo_t* cr = pic.context();
    BitmapText heading(style("fnt_heading"));
    heading.draw(cr, "Welcome back, Ada!", 400, 500, 0xFFFFFF, 1);
    BitmapText ticker(style("fnt_ticker"));
    ticker.draw(cr, "Longest Winning Streaks   1. Ada 12 in a row  •  2. Jörg 9  •  3. Zoë 7", 400,
                540, 0xFFE9A0, 1);
    cairo_destroy(cr);
    frameOf(pic, catalog, "ib_changeplayer", 3, 1, 0, 330, 560);
    return pic;
}

// Works on a copy of the table picture, so the caller can still put the undimmed table in the
// catalog.
Picture PreviewArt::winBox(const Catalog& catalog, const Picture& tablePicture) {
    Picture pic(800, 600);
    pic.paste(tablePicture, 0, 0);
    cairo_t* cr = pic.context();
    // Black at 55 percent leaves 45 percent of the table's brightness: a white pixel drops from
    // 255 to about 115.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The fanned YOU and WIN cards stand above the panel, clear of its title band.
    frameOf(pic, catalog, "iyoutitletext1", 5, 2, 9, 110, -5);
    // Frame 9 is the last cell of the 5 x 2 strip. At y = -5 its top five pixel rows fall outside
    // the picture.
    frameOf(pic, catalog, "iwintitletext2", 5, 2, 9, 410, -5);
    whole(pic, catalog, "ipanel_win", 170, 140);
    whole(pic, catalog, "iChallengeMedal", 350, 210);
    cr = pic.context();
    BitmapText body(style("fnt_body"));
    body.draw(cr, "That makes 4 wins in a row!", 400, 340, 0xFFFFFF, 1);
    // The sample figures agree with each other: 12 wins out of 17 games are 70.6 percent.
    body.draw(cr, "Won: 12    Lost: 5    Wins: 70.6%", 400, 365, 0xFFE9A0, 1);
    cairo_destroy(cr);
    frameOf(pic, catalog, "ib_newdeal", 3, 1, 1, 200, 405);
    frameOf(pic, catalog, "ib_mainmenu", 3, 1, 0, 460, 405);
    // Two different cells of the same strip show the sparkle at two stages in one still picture.
    frameOf(pic, catalog, "isparkle_menu", 8, 1, 4, 330, 200);
    frameOf(pic, catalog, "isparkle_menu", 8, 1, 2, 430, 260);
    return pic;
}

// Runs in two passes: the first wraps the text and records where each line goes, the second draws.
// The picture can be created only in between, because its height is the final y.
Picture PreviewArt::fontSamples() {
    const std::string sample =
        "Fennimoor: Jörg & Zoë won 12 of 17 games (70.6%) – “Well played!” …";
    const int width = 1000, margin = 10;
    // Each face's sample is wrapped at spaces to the picture's width, so the large title face
    // shows the whole line too.
    struct Line {
        // Points into the style list instead of copying, so the list has to stay in place until
        // the lines are drawn.
        const FontStyle* style;
        std::string text;
        double y;
    };
    std::vector<Line> lines;
    double y = 8;
    for (const FontStyle& s : BitmapFont::styles()) {
        BitmapText text(s);
        std::string line = std::string(s.name) + " ";
        size_t from = 0;
        while (from < sample.size()) {
            size_t space = sample.find(' ', from);
            size_t end = space == std::string::npos ? sample.size() : space;
            std::string word = sample.substr(from, end - from);
            std::string longer = line + " " + word;
            // The limit is 1000 - 2 * 10 = 980 pixels. A word that would pass it starts a new,
            // indented line; a single word wider than the limit is not split.
            if (text.widthOf(longer) > width - 2 * margin && line.size() > 1) {
                lines.push_back({&s, line, y});
                y += s.pixelSize * 1.2;
                longer = "      " + word;
            }
            line = longer;
            // Steps over the space. After the last word this passes the end of the sample, which
            // stops the loop.
            from = end + 1;
        }
        lines.push_back({&s, line, y});
        // The gap after a face is wider than between its wrapped lines: at pixel size 20 it is 35
        // against 24, so samples stay visibly apart.
        y += s.pixelSize * 1.45 + 6;
    }
    Picture pic(width, static_cast<int>(std::ceil(y)));
    cairo_t* cr = pic.context();
    Draw::rgb(cr, 0x1F5E3A);
    cairo_paint(cr);
    for (const Line& l : lines) {
        BitmapText(*l.style).draw(cr, l.text, margin, l.y, 0xFFFFFF);
    }
    cairo_destroy(cr);
    return pic;
}

void PreviewArt::paintAll(Catalog& catalog, const std::string& dataFolder) {
    catalog.addPreview("bitmap fonts drawn from their tables", fontSamples());
    Picture tablePicture = table(catalog, dataFolder);
    // The win box needs the finished table as its backdrop, so it is made before the table is
    // moved into the catalog on the next line.
    Picture win = winBox(catalog, tablePicture);
    catalog.addPreview("Klondike table", std::move(tablePicture));
    catalog.addPreview("main menu", mainMenu(catalog));
    catalog.addPreview("win box", std::move(win));
}

} // namespace assetgen
