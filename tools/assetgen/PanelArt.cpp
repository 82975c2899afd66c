// Panels are dark lacquered boards with a gold rim; controls share the buttons' gloss.
#include "tools/assetgen/PanelArt.h"

#include "tools/assetgen/Draw.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

struct PanelKind {
    const char* name;
    int w, h;
    const char* title;
    uint32_t top, bottom;
    // Boxes that open over another box are solid, so nothing of the one below shows through.
    double opacity = 0.96;
};

const uint32_t kTeal = 0x1D4E5C, kTealDark = 0x0C2730;
const uint32_t kWine = 0x5C1D2E, kWineDark = 0x2E0C16;
const uint32_t kNavy = 0x23305E, kNavyDark = 0x0F1530;

} // namespace

Picture PanelArt::panel(int w, int h, const std::string& title, uint32_t top, uint32_t bottom,
                        double opacity) {
    const int m = 8; // shadow room
    Picture pic(w, h);
    cairo_t* cr = pic.context();
    Draw::roundedRect(cr, m / 2.0 + 2, m / 2.0 + 4, w - m, h - m, 16);
    Draw::rgb(cr, 0x000000, 0.45);
    cairo_fill(cr);
    cairo_destroy(cr);
    Draw::blur(pic, 3);
    cr = pic.context();
    Draw::roundedRect(cr, m / 2.0, m / 2.0, w - m, h - m, 16);
    Draw::verticalGradient(cr, 0, h, top, bottom, opacity);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0xE2B850);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Draw::roundedRect(cr, m / 2.0 + 5, m / 2.0 + 5, w - m - 10, h - m - 10, 12);
    Draw::rgb(cr, 0xFFF0C0, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // a faint diagonal sheen
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.10);
    cairo_pattern_add_color_stop_rgba(sheen, 0.45, 1, 1, 1, 0.0);
    Draw::roundedRect(cr, m / 2.0 + 2, m / 2.0 + 2, w - m - 4, h - m - 4, 14);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    if (!title.empty()) {
        double bandH = 40;
        Draw::roundedRect(cr, w / 2.0 - w * 0.36, m / 2.0 + 10, w * 0.72, bandH, 10);
        Draw::verticalGradient(cr, m, m + bandH, 0xFFD66B, 0xC98512);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, 0x6A3A00);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        Draw::outlinedText(cr, Face::SerifBold, 22, title, w / 2.0, m / 2.0 + 10 + bandH * 0.7, 1,
                           0xFFFFFF, 0x5A2E00, 1.5);
    }
    cairo_destroy(cr);
    return pic;
}

void PanelArt::caption(Picture& pic, const std::string& heading, const std::string& line) {
    cairo_t* cr = pic.context();
    const double centre = pic.width() / 2.0;
    Draw::rgb(cr, 0xFFE9A0);
    Draw::text(cr, Face::SansBold, 17, heading, centre, line.empty() ? 30 : 40, 1);
    if (!line.empty()) {
        Draw::rgb(cr, 0xFFFFFF);
        Draw::text(cr, Face::Sans, 14, line, centre, 63, 1);
    }
    cairo_destroy(cr);
}

void PanelArt::versionTag(Picture& pic, double x, double y, double w, double h) {
    cairo_t* cr = pic.context();
    Draw::roundedRect(cr, x, y, w, h, 5);
    Draw::verticalGradient(cr, y, y + h, 0xF6EBCB, 0xE2CF9E);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0xC9A227);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
}

void PanelArt::paintPanels(Catalog& catalog) {
    static const PanelKind kinds[] = {
        // The win box's title is the letter cards that fan out over its top, not a printed banner.
        {"ipanel_win", 460, 340, "", kTeal, kTealDark},
        // The game-over box's title is its own large lettering, not a printed banner.
        {"ipanel_gameover", 460, 320, "", kWine, kWineDark},
        {"ipanel_giveup", 380, 210, "Give Up?", kWine, kWineDark},
        {"ipanel_options", 480, 400, "Options", kNavy, kNavyDark},
        {"ipanel_chooser", 440, 400, "Who Is Playing?", kTeal, kTealDark},
        // both open over the chooser, tall enough to cover its new-player button
        {"ipanel_prompt", 380, 226, "New Player", kNavy, kNavyDark, 1.0},
        {"ipanel_generic", 400, 246, "", kNavy, kNavyDark, 1.0},
        // opens over the win box
        {"ipanel_consent", 480, 280, "Online Scores", kTeal, kTealDark, 1.0},
        {"ipanel_resume", 420, 230, "Welcome Back", kTeal, kTealDark},
        // Asked during a challenge, so not a greeting: a question of its own.
        {"ipanel_newchallenge", 420, 230, "New Challenge?", kWine, kWineDark},
        {"ipanel_exit", 360, 180, "Leave Fennimoor?", kWine, kWineDark},
        {"ipanel_instructions", 680, 520, "", kNavy, kNavyDark},
        {"ipanel_infobox", 270, 330, "", kNavy, kNavyDark},
        {"ipanel_challengeinfo", 300, 90, "", kWine, kWineDark},
        {"ipanel_challengeteaser", 300, 90, "", kWine, kWineDark},
        {"ipanel_challengeinprogress", 300, 90, "", kWine, kWineDark},
        {"ipanel_popup", 160, 160, "", kTeal, kTealDark},
        {"ipanel_popupchallenge", 160, 200, "", kTeal, kTealDark},
    };
    for (const PanelKind& s : kinds) {
        Picture pic = panel(s.w, s.h, s.title, s.top, s.bottom, s.opacity);
        const std::string name = s.name;
        if (name == "ipanel_challengeinfo") {
            // The challenge menu's first words to a player who has not picked a game yet.
            caption(pic, "Choose a game on the left", "to see its challenges.");
        } else if (name == "ipanel_challengeteaser") {
            // The main menu's word on the challenge button while no challenge is under way.
            caption(pic, "45 challenges await", "Win them all for a golden medal.");
        } else if (name == "ipanel_challengeinprogress") {
            // Only the heading: the main menu writes the challenge's name under it.
            caption(pic, "Challenge in progress:", "");
        } else if (name == "ipanel_options") {
            // The program writes its version in dark olive at the bottom left (the
            // description's "version" at 20, 382): a pale tag there keeps it legible.
            versionTag(pic, 14, 366, 60, 20);
        }
        catalog.add(s.name, std::move(pic));
    }
}

void PanelArt::paintControls(Catalog& catalog) {
    // check box and the tick shown over it
    Picture box(28, 28);
    cairo_t* cr = box.context();
    Draw::roundedRect(cr, 2, 2, 24, 24, 5);
    Draw::verticalGradient(cr, 2, 26, 0xF4F4F4, 0xCFCFCF);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x303030);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    catalog.add("icheckbox", std::move(box));
    Picture tick(28, 28);
    cr = tick.context();
    cairo_move_to(cr, 6, 14);
    cairo_line_to(cr, 12, 21);
    cairo_line_to(cr, 24, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Draw::rgb(cr, 0x0B3D12);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    Draw::rgb(cr, 0x3DDC5A);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    catalog.add("icheckmark", std::move(tick));

    // volume knob
    Picture knob(28, 28);
    cr = knob.context();
    cairo_arc(cr, 14, 15, 11, 0, 2 * M_PI);
    Draw::rgb(cr, 0x000000, 0.4);
    cairo_fill(cr);
    cairo_arc(cr, 14, 13.5, 11, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(10, 9, 1, 14, 13.5, 11);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.97, 0.8);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.78, 0.52, 0.08);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Draw::rgb(cr, 0x5A3400);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_destroy(cr);
    catalog.add("iknob", std::move(knob));

    // slider track and its coloured overlay (the dialog clips the overlay to the knob), as wide
    // as the knob's travel over the volume's 256 steps, so the knob never leaves the track
    const int sw = 256, sh = 16;
    Picture track(sw, sh);
    cr = track.context();
    Draw::roundedRect(cr, 1, 2, sw - 2, sh - 4, 6);
    Draw::verticalGradient(cr, 2, sh - 2, 0x1A1A1A, 0x4A4A4A);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0xC9A227);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    catalog.add("islider", std::move(track));
    Picture overlay(sw, sh);
    cr = overlay.context();
    Draw::roundedRect(cr, 2, 3, sw - 4, sh - 6, 5);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, sw, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.2, 0.75, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 0.6, 0.95, 0.85, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.35, 0.15);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    catalog.add("isliderSound_colorOverlay", std::move(overlay));

    // card-back selector: a frame 10 px larger than a card on each side pair
    Picture frame(80, 110);
    cr = frame.context();
    Draw::roundedRect(cr, 2, 2, 76, 106, 8);
    Draw::rgb(cr, 0xFFD23F);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_destroy(cr);
    Picture glow = Draw::glowOf(frame, 0xFFE680, 2);
    catalog.add("icardbackselector", std::move(glow));
}

void PanelArt::paintConsole(Catalog& catalog) {
    // the console strip under the table
    Picture bar(800, 64);
    cairo_t* cr = bar.context();
    cairo_rectangle(cr, 0, 6, 800, 58);
    Draw::verticalGradient(cr, 6, 64, 0x5A3A1E, 0x2C1A0A, 0.95);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 4, 800, 3);
    Draw::verticalGradient(cr, 4, 7, 0xF6D77A, 0xA8791C);
    cairo_fill(cr);
    cairo_destroy(cr);
    catalog.add("iconsolebar", std::move(bar));

    // title frame of the console: centre frame, repeatable side pieces and end pieces
    const int fh = 40;
    auto band = [&](cairo_t* c, double x, double w) {
        cairo_rectangle(c, x, 4, w, fh - 8);
        Draw::verticalGradient(c, 4, fh - 4, 0x7A1F2E, 0x3E0A14);
        cairo_fill(c);
        cairo_rectangle(c, x, 3, w, 2);
        cairo_rectangle(c, x, fh - 5, w, 2);
        Draw::rgb(c, 0xE2B850);
        cairo_fill(c);
    };
    Picture centre(240, fh);
    cr = centre.context();
    band(cr, 0, 240);
    cairo_destroy(cr);
    catalog.add("iframeAlacarte", std::move(centre));
    // Narrow side pieces, so a longer title's frame grows in small steps and hugs the title.
    const int sw = 8, ew = 6;
    Picture left(sw, fh), right(sw, fh);
    cr = left.context();
    band(cr, 0, sw);
    cairo_destroy(cr);
    cr = right.context();
    band(cr, 0, sw);
    cairo_destroy(cr);
    catalog.add("ileftside", std::move(left));
    catalog.add("irightside", std::move(right));
    for (int side = 0; side < 2; ++side) {
        Picture end(ew, fh);
        cr = end.context();
        if (side == 1) {
            cairo_translate(cr, ew, 0);
            cairo_scale(cr, -1, 1);
        }
        cairo_move_to(cr, ew, 3);
        cairo_curve_to(cr, 2, 3, 1, 12, 1, fh / 2.0);
        cairo_curve_to(cr, 1, fh - 12, 2, fh - 3, ew, fh - 3);
        cairo_close_path(cr);
        Draw::verticalGradient(cr, 3, fh - 3, 0x7A1F2E, 0x3E0A14);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, 0xE2B850);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_destroy(cr);
        catalog.add(side == 0 ? "ileft_titleendpiece" : "iright_titleendpiece", std::move(end));
    }
    // the console clock: a plate with the clock face on the left and a dark display on the
    // right, where the clock's number is placed (75 pixels in, 6 down)
    Picture clock(138, 32);
    cr = clock.context();
    Draw::roundedRect(cr, 1, 1, 136, 30, 8);
    Draw::verticalGradient(cr, 1, 31, 0x3A2A1A, 0x1A120A);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0xE2B850);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    Draw::roundedRect(cr, 68, 4, 66, 24, 4);
    Draw::rgb(cr, 0x06200A);
    cairo_fill(cr);
    cairo_arc(cr, 18, 16, 11, 0, 2 * M_PI);
    Draw::rgb(cr, 0xFFFFFF);
    cairo_fill_preserve(cr);
    Draw::rgb(cr, 0x203040);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 18, 16);
    cairo_line_to(cr, 18, 9);
    cairo_move_to(cr, 18, 16);
    cairo_line_to(cr, 23, 18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_destroy(cr);
    catalog.add("iconsoletimer", std::move(clock));
}

void PanelArt::paintSigns(Catalog& catalog) {
    struct Sign {
        const char* name;
        const char* text;
        int w, h;
        double size;
        uint32_t top, bottom;
    };
    static const Sign signs[] = {
        {"iautoplay", "AUTOPLAY", 150, 36, 18, 0x3DBB55, 0x1A6A2A},
        {"iinstructionstitle", "How to Play", 300, 56, 30, 0xE0A030, 0x8A5210},
        {"ipausesign", "PAUSED", 260, 70, 36, 0x2F5FB0, 0x13285A},
        {"isavingsign", "SAVING...", 260, 70, 34, 0x8A5A20, 0x3E260A},
    };
    for (const Sign& s : signs) {
        Picture pic(s.w, s.h);
        cairo_t* cr = pic.context();
        Draw::roundedRect(cr, 2, 2, s.w - 4, s.h - 4, s.h / 3.0);
        Draw::verticalGradient(cr, 0, s.h, s.top, s.bottom, 0.92);
        cairo_fill_preserve(cr);
        Draw::rgb(cr, 0xFFE9A8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Draw::outlinedText(cr, Face::SansBold, s.size, s.text, s.w / 2.0, s.h / 2.0 + s.size * 0.36,
                           1, 0xFFFFFF, 0x101010, 1.5);
        cairo_destroy(cr);
        catalog.add(s.name, std::move(pic));
    }
}

void PanelArt::paintAll(Catalog& catalog) {
    paintPanels(catalog);
    paintControls(catalog);
    paintConsole(catalog);
    paintSigns(catalog);
}

} // namespace assetgen
