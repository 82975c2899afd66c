// Glossy rounded buttons: normal, hover (brighter with a warm glow) and disabled (grey, faded).
#include "tools/assetgen/ButtonArt.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/MiniLayout.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Colours are 0xRRGGBB: the two ends of the face's vertical gradient and its outline.
struct Tone {
    uint32_t top, bottom, border;
};

Tone toneOf(ButtonTone tone) {
    switch (tone) {
    case ButtonTone::Gold:
        return {0xFFD66B, 0xE08A12, 0x7A4300};
    case ButtonTone::Blue:
        return {0x6FB4FF, 0x1F5FC4, 0x0E2D66};
    case ButtonTone::Green:
        return {0x7EE08A, 0x23903A, 0x0D4A18};
    case ButtonTone::Red:
        return {0xFF8A80, 0xC62828, 0x5E0B0B};
    case ButtonTone::Plum:
        return {0xD39BFF, 0x7B3FB8, 0x3A1463};
    case ButtonTone::Wood:
        return {0xC89B6A, 0x7A4E2A, 0x3B2412};
    }
    // Neutral grey for a value outside the cases above, so the function returns a tone for it too.
    return {0xCCCCCC, 0x888888, 0x333333};
}

uint32_t brighten(uint32_t c, double f) {
    auto ch = [&](int shift) {
        int v = (c >> shift) & 255;
        return static_cast<uint32_t>(std::min(255.0, v + (255 - v) * f)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// The same hue and saturation with the lightness raised by `amount` (0..1 of the way to
// white). Mixing with white instead washes purples and blues out to grey-lilac, so the hover
// frame of those tones hardly differed from the normal one.
uint32_t lighter(uint32_t c, double amount) {
    // Converts to hue, saturation and lightness, raises the lightness and converts back. Red
    // 0xFF0000 with amount 0.5 goes from lightness 0.5 to 0.75, which gives q = 1 and p = 0.5, so
    // the result is 0xFF8080.
    double r = ((c >> 16) & 255) / 255.0, g = ((c >> 8) & 255) / 255.0, b = (c & 255) / 255.0;
    double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    double l = (hi + lo) / 2, d = hi - lo;
    // A grey has no hue, and the divisions by d below would divide by zero. With equal channels,
    // mixing with white raises the lightness just the same.
    if (d <= 0) {
        return brighten(c, amount);
    }
    double s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    // The hue is counted in sixths of the colour circle from whichever channel is highest; adding
    // 6 keeps reds that lean to blue from going negative.
    double h = hi == r   ? (g - b) / d + (g < b ? 6 : 0)
               : hi == g ? (b - r) / d + 2
                         : (r - g) / d + 4;
    h /= 6;
    l += (1 - l) * amount;
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    auto channel = [&](double t) {
        // The callers pass the hue shifted by a third either way, so it can leave 0..1; dropping
        // the whole part wraps it round the circle.
        t -= std::floor(t);
        double v = t < 1.0 / 6   ? p + (q - p) * 6 * t
                   : t < 0.5     ? q
                   : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6
                                 : p;
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return (channel(h + 1.0 / 3) << 16) | (channel(h) << 8) | channel(h - 1.0 / 3);
}

// Takes the weighted brightness and squeezes it into a narrow middle range: black becomes 90 and
// nothing exceeds 175. Disabled buttons thus keep a faint gradient but lose both colour and strong
// contrast.
uint32_t grey(uint32_t c) {
    int v = static_cast<int>(((c >> 16) & 255) * 0.3 + ((c >> 8) & 255) * 0.59 + (c & 255) * 0.11);
    v = 90 + v / 3;
    return (v << 16) | (v << 8) | v;
}

// The frame over a warm halo: the body's outline, widened and blurred, behind it.
Picture haloed(const Picture& frame, int w, int h, double radius) {
    const int margin = ButtonArt::kMargin;
    Picture halo(frame.width(), frame.height());
    cairo_t* cr = halo.context();
    // The halo is h + 1 high, not h + 3, because the body's face is only h - 2 high, with its drop
    // shadow below it.
    Draw::roundedRect(cr, margin - 1.5, margin - 1.5, w + 3, h + 1, radius + 1.5);
    Draw::rgb(cr, 0xFFD95A, 0.95);
    cairo_fill(cr);
    cairo_destroy(cr);
    Draw::blur(halo, 2);
    cr = halo.context();
    // The frame is painted after the blur, through a new context, so it stays sharp over the soft
    // halo.
    cairo_set_source_surface(cr, frame.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return halo;
}

// The name is the catalog item and the label the painted word; w and h measure the body without
// the margin that custom adds.
struct ButtonKind {
    const char* name;
    const char* label;
    int w, h;
    ButtonTone tone;
};

} // namespace

// Paints one state of a button with its corner at the origin, so the caller must translate first.
// The layers go from back to front: shadow, face, outline, gloss and, for hover, the inner rim.
// Frame 1 is hover and frame 2 disabled; other values give the normal look.
void ButtonArt::body(cairo_t* cr, int w, int h, double radius, ButtonTone tone, int frame) {
    Tone t = toneOf(tone);
    uint32_t top = t.top, bottom = t.bottom, border = t.border;
    if (frame == 1) {
        top = lighter(top, 0.3);
        bottom = lighter(bottom, 0.32);
        border = lighter(border, 0.2);
    } else if (frame == 2) {
        top = grey(top);
        bottom = grey(bottom);
        border = grey(border);
    }
    double a = frame == 2 ? 0.75 : 1.0;
    // drop shadow
    Draw::roundedRect(cr, 1, 2.5, w - 2, h - 2, radius);
    Draw::rgb(cr, 0x000000, 0.35 * a);
    cairo_fill(cr);
    // The face stops about two pixels short of the shadow's lower edge, which leaves the shadow
    // showing beneath it. Content is therefore centred on (h - 2) / 2 rather than h / 2.
    Draw::roundedRect(cr, 0.5, 0.5, w - 1, h - 2, radius);
    Draw::verticalGradient(cr, 0, h - 2, top, bottom, a);
    // The path is preserved so that the outline follows the same shape as the fill.
    cairo_fill_preserve(cr);
    Draw::rgb(cr, border, a);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // gloss on the upper half
    Draw::roundedRect(cr, 2.5, 2, w - 5, (h - 2) * 0.48, std::max(1.0, radius - 2));
    Draw::verticalGradient(cr, 2, (h - 2) * 0.5, 0xFFFFFF, 0xFFFFFF, 0.0);
    // The white fades from strong at the top to almost nothing at mid-height, weaker when disabled
    // so the button looks dull.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, 2, 0, (h - 2) * 0.5);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, frame == 2 ? 0.25 : 0.55);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.05);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    if (frame == 1) { // a bright inner rim makes the lit state read even on a pale tone
        Draw::roundedRect(cr, 1.8, 1.8, w - 3.6, h - 4.6, std::max(1.0, radius - 1.3));
        Draw::rgb(cr, 0xFFF6D0, 0.7);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

// Lays kFrames states side by side in one strip, each cell being the body plus kMargin on every
// side. The content callback runs once per frame, after the body, in body coordinates. It gets the
// frame number because only the body is greyed here: content has to choose its own disabled
// colours.
Picture ButtonArt::custom(int w, int h, ButtonTone tone, double radius,
                          const std::function<void(cairo_t*, int frame)>& content) {
    const int fw = w + 2 * kMargin, fh = h + 2 * kMargin;
    Picture strip(fw * kFrames, fh);
    for (int frame = 0; frame < kFrames; ++frame) {
        // Each frame has its own picture, so the hover blur works on that cell alone and cannot
        // spread into its neighbours in the strip.
        Picture one(fw, fh);
        cairo_t* cr = one.context();
        cairo_translate(cr, kMargin, kMargin);
        body(cr, w, h, radius, tone, frame);
        content(cr, frame);
        cairo_destroy(cr);
        if (frame == 1) { // hover: a warm glow around the body, strong enough to see on felt
            one = haloed(one, w, h, radius);
        }
        strip.paste(one, frame * fw, 0);
    }
    return strip;
}

// The corner radius is a third of the height, and the label is sized and placed afresh from the
// body's measurements.
Picture ButtonArt::labelled(const std::string& label, int w, int h, ButtonTone tone) {
    return custom(w, h, tone, h / 3.0, [&](cairo_t* cr, int frame) {
        // Text grows with the button up to 17: a height of 28 gives 12.88, while 40 would give
        // 18.4 and is capped.
        double size = std::min(h * 0.46, 17.0);
        double textW = Draw::textWidth(cr, Face::SansBold, size, label);
        // A label too wide for the body less 12 pixels is scaled down in proportion: 140 wide on a
        // 110 button has 98 to fill, so the size is multiplied by 0.7.
        if (textW > w - 12) {
            size *= (w - 12) / textW;
        }
        // Text is placed by its baseline, so it is lowered from the face's middle by about half a
        // capital's height. For h = 36 and size 16.56 that is 17 + 5.96, or about 23.
        double baseline = (h - 2) / 2.0 + size * 0.36;
        Draw::rgb(cr, 0x000000, frame == 2 ? 0.15 : 0.45);
        // The dark copy, one pixel right and down, goes first so that the label covers all but its
        // edge.
        Draw::text(cr, Face::SansBold, size, label, w / 2.0 + 1, baseline + 1, 1);
        Draw::rgb(cr, frame == 2 ? 0xD0D0D0 : 0xFFFFFF);
        Draw::text(cr, Face::SansBold, size, label, w / 2.0, baseline, 1);
    });
}

// Adds the text buttons from the table, then the icon, game and challenge buttons. Item names must
// differ, while labels may repeat: "Main Menu" appears at two sizes under two names.
void ButtonArt::paintAll(Catalog& catalog) {
    // Text buttons: item names say what the button does; several dialogs may share one.
    static const ButtonKind kinds[] = {
        {"ib_ok", "OK", 110, 36, ButtonTone::Green},
        {"ib_cancel", "Cancel", 110, 36, ButtonTone::Red},
        {"ib_delete", "Delete", 110, 36, ButtonTone::Red},
        {"ib_clear", "Clear", 110, 36, ButtonTone::Blue},
        {"ib_play", "Play", 110, 36, ButtonTone::Green},
        {"ib_newplayer", "New Player", 150, 36, ButtonTone::Blue},
        {"ib_deleteplayer", "Delete Player", 150, 36, ButtonTone::Red},
        {"ib_newdeal", "New Deal", 130, 36, ButtonTone::Gold},
        {"ib_samedeal", "Same Deal", 130, 36, ButtonTone::Blue},
        {"ib_mainmenu", "Main Menu", 130, 36, ButtonTone::Wood},
        {"ib_challenges", "Challenges", 150, 40, ButtonTone::Plum},
        {"ib_challengemenu", "Challenge Menu", 170, 36, ButtonTone::Plum},
        {"ib_continue", "Continue", 130, 36, ButtonTone::Green},
        {"ib_nextchallenge", "Next Challenge", 170, 36, ButtonTone::Gold},
        {"ib_resume", "Resume", 130, 36, ButtonTone::Green},
        {"ib_newchallenge", "New Challenge", 170, 36, ButtonTone::Gold},
        {"ib_options", "Options", 150, 40, ButtonTone::Blue},
        {"ib_exit", "Exit", 150, 40, ButtonTone::Red},
        {"ib_quit", "Quit", 110, 36, ButtonTone::Red},
        {"ib_visit", "Visit Our Site", 150, 30, ButtonTone::Wood},
        {"ib_changeplayer", "Change Player", 130, 28, ButtonTone::Wood},
        // the console's left buttons, kept narrow to leave the title room
        {"ib_deal", "Deal", 84, 34, ButtonTone::Gold},
        {"ib_giveup", "Give Up", 84, 34, ButtonTone::Red},
        {"ib_menu", "Menu", 160, 34, ButtonTone::Wood},
        // the pop-up menu's entries, narrower than its panel so its rim shows around them
        {"ib_instructions", "How to Play", 132, 32, ButtonTone::Blue},
        {"ib_popupmainmenu", "Main Menu", 132, 32, ButtonTone::Wood},
        {"ib_popupoptions", "Options", 132, 32, ButtonTone::Blue},
        {"ib_popupnewchallenge", "New Challenge", 132, 32, ButtonTone::Plum},
        {"ib_back", "Back", 110, 36, ButtonTone::Wood},
        {"ib_close", "Close", 110, 36, ButtonTone::Wood},
    };
    for (const ButtonKind& s : kinds) {
        catalog.add(s.name, labelled(s.label, s.w, s.h, s.tone), kFrames, 1);
    }
    paintIconButtons(catalog);
    paintGameButtons(catalog);
    paintChallengeButtons(catalog);
}

void ButtonArt::paintIconButtons(Catalog& catalog) {
    // Only builds the path, which paintShape then paints. d mirrors the x offsets, so one outline
    // serves both directions; for h = 40, s is 11.2 and the right arrow's tip lies at about x =
    // 34.3.
    auto arrow = [](cairo_t* cr, double w, double h, bool right) {
        double cx = w / 2, cy = (h - 2) / 2, s = h * 0.28;
        double d = right ? 1 : -1;
        cairo_move_to(cr, cx - d * s * 0.9, cy - s * 0.45);
        cairo_line_to(cr, cx + d * s * 0.1, cy - s * 0.45);
        cairo_line_to(cr, cx + d * s * 0.1, cy - s);
        cairo_line_to(cr, cx + d * s * 1.1, cy);
        cairo_line_to(cr, cx + d * s * 0.1, cy + s);
        cairo_line_to(cr, cx + d * s * 0.1, cy + s * 0.45);
        cairo_line_to(cr, cx - d * s * 0.9, cy + s * 0.45);
        cairo_close_path(cr);
    };
    // Expects a path to be current and uses it up. The fill comes second and covers the inner half
    // of the dark stroke, leaving a thin edge outside.
    auto paintShape = [](cairo_t* cr, int frame) {
        Draw::rgb(cr, 0x000000, 0.4);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke_preserve(cr);
        Draw::rgb(cr, frame == 2 ? 0xD0D0D0 : 0xFFFFFF);
        cairo_fill(cr);
    };
    catalog.add("ib_arrownext",
                custom(44, 40, ButtonTone::Gold, 20,
                       [&](cairo_t* cr, int f) {
                           // The size repeats the body size given to custom; change both together
                           // or the arrow goes off centre.
                           arrow(cr, 44, 40, true);
                           paintShape(cr, f);
                       }),
                kFrames, 1);
    catalog.add("ib_arrowback",
                custom(44, 40, ButtonTone::Gold, 20,
                       [&](cairo_t* cr, int f) {
                           arrow(cr, 44, 40, false);
                           paintShape(cr, f);
                       }),
                kFrames, 1);
    catalog.add("ib_closex",
                custom(32, 32, ButtonTone::Red, 16,
                       [&](cairo_t* cr, int f) {
                           // The strokes cross at (16, 15), the middle of the face. One path is
                           // stroked twice, 5 wide in dark and then 3 wide in the ink, which
                           // leaves a one-pixel dark edge.
                           cairo_move_to(cr, 10, 9);
                           cairo_line_to(cr, 22, 21);
                           cairo_move_to(cr, 22, 9);
                           cairo_line_to(cr, 10, 21);
                           cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                           Draw::rgb(cr, 0x000000, 0.35);
                           cairo_set_line_width(cr, 5);
                           cairo_stroke_preserve(cr);
                           Draw::rgb(cr, f == 2 ? 0xD0D0D0 : 0xFFFFFF);
                           cairo_set_line_width(cr, 3);
                           cairo_stroke(cr);
                       }),
                kFrames, 1);
    // undo: a curved arrow and the word
    catalog.add("ib_undo",
                custom(84, 34, ButtonTone::Blue, 11,
                       [&](cairo_t* cr, int f) {
                           // The arc runs backwards over the top and ends near (16.4, 16.5). The
                           // triangle below is placed by hand around that point, so moving the arc
                           // means moving the head too.
                           cairo_arc_negative(cr, 24, 19, 8, 0.2, -M_PI * 0.9);
                           Draw::rgb(cr, f == 2 ? 0xD0D0D0 : 0xFFFFFF);
                           cairo_set_line_width(cr, 3);
                           cairo_stroke(cr);
                           cairo_move_to(cr, 10, 10);
                           cairo_line_to(cr, 20, 10);
                           cairo_line_to(cr, 13, 19);
                           cairo_close_path(cr);
                           cairo_fill(cr);
                           Draw::text(cr, Face::SansBold, 15, "Undo", 58, 22, 1);
                       }),
                kFrames, 1);
    // reshuffle: two chasing arrows around a card
    catalog.add("ib_reshuffle",
                custom(44, 44, ButtonTone::Green, 22,
                       [&](cairo_t* cr, int f) {
                           uint32_t ink = f == 2 ? 0xD0D0D0 : 0xFFFFFF;
                           Draw::roundedRect(cr, 16, 12, 12, 17, 2);
                           Draw::rgb(cr, ink);
                           cairo_fill(cr);
                           for (int k = 0; k < 2; ++k) {
                               // The second arc starts half a turn after the first. Each covers
                               // 0.7 of a half turn, and the gap left over holds its arrowhead.
                               double a0 = k * M_PI + 0.3, a1 = a0 + M_PI * 0.7;
                               cairo_arc(cr, 22, 21, 14, a0, a1);
                               Draw::rgb(cr, ink);
                               cairo_set_line_width(cr, 2.5);
                               cairo_stroke(cr);
                               // (ex, ey) is the arc's end and (tx, ty) the unit direction of
                               // travel there. The head's tip lies 5 pixels ahead along it, and
                               // its two base corners 4 pixels to either side, so the head turns
                               // with the arc.
                               double ex = 22 + 14 * std::cos(a1), ey = 21 + 14 * std::sin(a1);
                               double tx = -std::sin(a1), ty = std::cos(a1);
                               cairo_move_to(cr, ex + tx * 5, ey + ty * 5);
                               cairo_line_to(cr, ex - ty * 4, ey + tx * 4);
                               cairo_line_to(cr, ex + ty * 4, ey - tx * 4);
                               cairo_close_path(cr);
                               cairo_fill(cr);
                           }
                       }),
                kFrames, 1);
}

// Each strip goes through custom, so these tiles get the same three looks, margin and halo as the
// text buttons.
void ButtonArt::paintGameButtons(Catalog& catalog) {
    // Main-menu game buttons: a card-shaped tile with the game's table in miniature and its name.
    for (int game = 0; game < MiniLayout::kGames; ++game) {
        const int w = 120, h = 104;
        Picture strip = custom(w, h, ButtonTone::Wood, 10, [&](cairo_t* cr, int f) {
            Draw::roundedRect(cr, 8, 7, w - 16, 66, 5);
            Draw::rgb(cr, f == 2 ? 0x4A5A4E : 0x1F6B3A);
            cairo_fill(cr);
            cairo_save(cr);
            // Moves the origin to the green panel's corner so the miniature can be laid out in its
            // 104 by 66 area; the restore brings back body coordinates for the name.
            cairo_translate(cr, 8, 7);
            MiniLayout::paint(cr, game, w - 16, 66, f == 2);
            cairo_restore(cr);
            std::string name = MiniLayout::displayName(game);
            double size = 13;
            double tw = Draw::textWidth(cr, Face::SansBold, size, name);
            // Long names shrink to fit within 110 pixels; shorter ones keep size 13.
            if (tw > w - 10) {
                size *= (w - 10) / tw;
            }
            Draw::rgb(cr, 0x000000, 0.5);
            Draw::text(cr, Face::SansBold, size, name, w / 2.0 + 1, 91, 1);
            Draw::rgb(cr, f == 2 ? 0xC8C8C8 : 0xFFF4D0);
            Draw::text(cr, Face::SansBold, size, name, w / 2.0, 90, 1);
        });
        // Items are named by the game's registry word rather than its number, and the strip is
        // moved into the call because it isn't needed afterwards.
        catalog.add(std::string("ib_game_") + MiniLayout::registryWord(game), std::move(strip),
                    kFrames, 1);
    }
}

void ButtonArt::paintChallengeButtons(Catalog& catalog) {
    // Challenge logo buttons, one per game: a round medallion with the game's initials.
    for (int game = 0; game < MiniLayout::kGames; ++game) {
        // A radius of 32 on a 64 pixel body, half its side, rounds the button into a medallion.
        Picture strip = custom(64, 64, ButtonTone::Plum, 32, [&](cairo_t* cr, int f) {
            cairo_save(cr);
            cairo_translate(cr, 8, 10);
            MiniLayout::paint(cr, game, 48, 34, f == 2);
            cairo_restore(cr);
            Draw::rgb(cr, f == 2 ? 0xD0D0D0 : 0xFFFFFF);
            Draw::text(cr, Face::SansBold, 9, MiniLayout::shortName(game), 32, 56, 1);
        });
        catalog.add(std::string("ib_chal_") + MiniLayout::registryWord(game), std::move(strip),
                    kFrames, 1);
    }
    // A challenge place on the ladder (2 frames: normal, hover) and its completed form.
    for (int done = 0; done < 2; ++done) {
        const int w = 220, h = 30;
        // These places don't go through custom: they have no margin, halo or disabled frame, so
        // the strip is exactly two bodies wide, matching the 2 passed to the catalog.
        Picture strip(2 * w, h);
        for (int frame = 0; frame < 2; ++frame) {
            Picture one(w, h);
            cairo_t* cr = one.context();
            Draw::roundedRect(cr, 1, 1, w - 2, h - 2, 8);
            // Completed places are gold and open ones blue; hover lightens either and gives it a
            // thicker, pale outline.
            uint32_t top = done ? 0xF6D77A : 0x4F6FA8, bottom = done ? 0xC99622 : 0x23406E;
            if (frame == 1) {
                top = lighter(top, 0.3);
                bottom = lighter(bottom, 0.3);
            }
            Draw::verticalGradient(cr, 0, h, top, bottom);
            cairo_fill_preserve(cr);
            Draw::rgb(cr, frame == 1 ? 0xFFF2A8 : 0x10203A);
            cairo_set_line_width(cr, frame == 1 ? 2 : 1);
            cairo_stroke(cr);
            if (done) { // a tick in front of a completed challenge
                cairo_move_to(cr, 9, 15);
                cairo_line_to(cr, 14, 21);
                cairo_line_to(cr, 23, 8);
                Draw::rgb(cr, 0x1B5E20);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
            cairo_destroy(cr);
            strip.paste(one, frame * w, 0);
        }
        // Completion is a separate item, not a further frame, so both items keep the same normal
        // and hover order.
        catalog.add(done ? "ib_challengeplace_done" : "ib_challengeplace", std::move(strip), 2, 1);
    }
    // A player row of the profile chooser: frame 0 normal, 1 selected, 2 hover.
    const int w = 300, h = 30;
    // The frame order differs from the buttons: hover is frame 2 here, where they have the
    // disabled look.
    Picture rows(3 * w, h);
    for (int frame = 0; frame < 3; ++frame) {
        Picture one(w, h);
        cairo_t* cr = one.context();
        Draw::roundedRect(cr, 1, 1, w - 2, h - 2, 6);
        if (frame == 0) {
            // Plain white at low opacity lets the background show through: barely visible at rest,
            // clearer on hover, while the selected row gets a nearly solid gold.
            Draw::rgb(cr, 0xFFFFFF, 0.06);
        } else if (frame == 1) {
            Draw::verticalGradient(cr, 0, h, 0xFFD66B, 0xE08A12, 0.85);
        } else {
            Draw::rgb(cr, 0xFFFFFF, 0.25);
        }
        cairo_fill(cr);
        cairo_destroy(cr);
        rows.paste(one, frame * w, 0);
    }
    catalog.add("ib_playerrow", std::move(rows), 3, 1);
}

} // namespace assetgen
