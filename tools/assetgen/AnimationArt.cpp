// Every strip is drawn frame by frame from a time parameter t in [0, 1].
#include "tools/assetgen/AnimationArt.h"

#include "tools/assetgen/CardArt.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/MiniLayout.h"
#include "tools/assetgen/Strip.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {

namespace {

// A four-pointed twinkle of radius r.
void twinkle(cairo_t* cr, double x, double y, double r, double alpha, uint32_t colour) {
    if (r <= 0.2 || alpha <= 0) {
        return;
    }
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x + r * 0.12, y - r * 0.12, x + r * 0.12, y - r * 0.12, x + r, y);
    cairo_curve_to(cr, x + r * 0.12, y + r * 0.12, x + r * 0.12, y + r * 0.12, x, y + r);
    cairo_curve_to(cr, x - r * 0.12, y + r * 0.12, x - r * 0.12, y + r * 0.12, x - r, y);
    cairo_curve_to(cr, x - r * 0.12, y - r * 0.12, x - r * 0.12, y - r * 0.12, x, y - r);
    cairo_close_path(cr);
    Draw::rgb(cr, colour, alpha);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.22, 0, 2 * M_PI);
    Draw::rgb(cr, 0xFFFFFF, alpha);
    cairo_fill(cr);
}

void sparkleBurst(cairo_t* cr, double w, double h, int frame, int frames, int seed) {
    double t = frame / static_cast<double>(frames - 1);
    for (int i = 0; i < 14; ++i) {
        double a = Draw::hashNoise(i, 1, seed) * 2 * M_PI;
        double d = (0.25 + 0.75 * Draw::hashNoise(i, 2, seed)) * t;
        double x = w / 2 + std::cos(a) * d * w * 0.48, y = h / 2 + std::sin(a) * d * h * 0.48;
        double phase = std::sin(M_PI * std::min(1.0, t * 1.3 + Draw::hashNoise(i, 3, seed) * 0.2));
        double r = (3 + 7 * Draw::hashNoise(i, 4, seed)) * phase * std::min(w, h) / 100;
        twinkle(cr, x, y, r, std::max(0.0, 1.0 - t * 0.8),
                i % 3 == 0   ? 0xFFF3A0
                : i % 3 == 1 ? 0xFFD23F
                             : 0xFFFFFF);
    }
}

// A slanted band of light crossing the current path from left to right as t goes 0..1: a soft
// wide glow with a bright core, a glint along the shape's rim where the band passes, and two
// twinkles riding on the band. The band is partly inside the shape on the first and the last
// frame too, so no frame of the loop is empty.
cairo_pattern_t* sweepBand(double x, double mid, double half, double alpha) {
    const double a = -0.35; // the band leans right, like light across a glossy surface
    double dx = std::cos(a) * half, dy = std::sin(a) * half;
    cairo_pattern_t* p = cairo_pattern_create_linear(x - dx, mid - dy, x + dx, mid + dy);
    cairo_pattern_add_color_stop_rgba(p, 0.0, 1, 0.95, 0.75, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.28, 1, 0.95, 0.75, 0.35 * alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.92 * alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.72, 1, 0.95, 0.75, 0.35 * alpha);
    cairo_pattern_add_color_stop_rgba(p, 1.0, 1, 0.95, 0.75, 0);
    return p;
}

void shimmerSweep(cairo_t* cr, double t) {
    // the sweep is sized and placed by the shape itself, so one look fits a button, a round
    // icon and the medal alike
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    double w = x1 - x0, h = y1 - y0;
    double half = std::clamp(std::min(w, h) * 0.5, 12.0, 22.0);
    double x = x0 - half * 0.6 + t * (w + half * 1.2), mid = (y0 + y1) / 2;
    cairo_path_t* shape = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_pattern_t* band = sweepBand(x, mid, half, 1.0);
    cairo_set_source(cr, band);
    cairo_paint(cr);
    cairo_pattern_destroy(band);
    cairo_restore(cr);
    // the rim catches the light a little ahead of the band
    cairo_new_path(cr);
    cairo_append_path(cr, shape);
    cairo_path_destroy(shape);
    band = sweepBand(x, mid, half * 1.4, 1.0);
    cairo_set_source(cr, band);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(band);
    double r = std::min(w, h) * 0.14 * (0.6 + 0.4 * std::sin(M_PI * t));
    twinkle(cr, x - h * 0.07, y0 + h * 0.3, r, 0.95, 0xFFF3A0);
    twinkle(cr, x + h * 0.08, y0 + h * 0.72, r * 0.7, 0.85, 0xFFFFFF);
}

// A card carrying one big letter, for the fanned titles.
void letterCard(cairo_t* cr, const char* letter, uint32_t ink) {
    Draw::roundedRect(cr, 2, 3, 70, 100, 6);
    Draw::rgb(cr, 0x000000, 0.3);
    cairo_fill(cr);
    CardArt::paintFace(cr);
    Draw::outlinedText(cr, Face::SerifBold, 58, letter, 35, 72, 1, ink, 0x2A1600, 1.5);
}

// "GAME OVER" settling into place: each letter in turn drops a short way, fading in and
// easing out with a small overshoot. Letters keep their place in the finished word from the first
// frame on (only y, alpha and scale change), and the drop is short enough that no letter is ever
// cut by the frame's edge; the last frame is the word at rest.
void gameOverFrame(cairo_t* cr, int frame) {
    const std::string word = "GAME OVER";
    const double size = 50, baseline = 72, cellWidth = 440, drop = 26;
    const double tracking = 2; // a little air between the outlined letters
    int letters = static_cast<int>(word.size());
    double total = Draw::textWidth(cr, Face::SerifBold, size, word) + tracking * (letters - 1);
    double start = std::round((cellWidth - total) / 2);
    for (int i = 0; i < letters; ++i) {
        if (word[i] == ' ') {
            continue;
        }
        // each letter starts 0.08 after the one before and takes 0.36 of the run
        double begin = i * 0.07, t = std::clamp((frame / 9.0 - begin) / 0.36, 0.0, 1.0);
        if (frame == 9) {
            t = 1;
        }
        if (t <= 0) {
            continue;
        }
        const double back = 1.6; // ease-out-back: overshoots a little and settles
        double u = t - 1, ease = 1 + (back + 1) * u * u * u + back * u * u;
        double x =
            start + Draw::textWidth(cr, Face::SerifBold, size, word.substr(0, i)) + tracking * i;
        double w = Draw::textWidth(cr, Face::SerifBold, size, word.substr(i, 1));
        double y = baseline - drop * (1 - ease);
        double scale = 0.7 + 0.3 * std::min(1.0, ease);
        cairo_push_group(cr);
        cairo_translate(cr, x + w / 2, y);
        cairo_scale(cr, scale, scale);
        Draw::outlinedText(cr, Face::SerifBold, size, word.substr(i, 1), 0, 0, 1, 0xE53935,
                           0x2A0000, 2);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, std::min(1.0, t * 2.5));
    }
}

} // namespace

const char* AnimationArt::ruleKey(int type) {
    return CHALLENGE_RULE_SHORT_KEYS[type];
}

void AnimationArt::paintSparkles(Catalog& catalog) {
    catalog.add("icardsparkle_foundationcomplete",
                Strip::build(8, 8, 100, 130,
                             [](cairo_t* cr, int f) { sparkleBurst(cr, 100, 130, f, 8, 7); }),
                8, 1);
    catalog.add(
        "icardsparkle2_foundationcomplete",
        Strip::build(8, 8, 80, 104, [](cairo_t* cr, int f) { sparkleBurst(cr, 80, 104, f, 8, 8); }),
        8, 1);
    catalog.add(
        "isparkle_menu",
        Strip::build(8, 8, 48, 48, [](cairo_t* cr, int f) { sparkleBurst(cr, 48, 48, f, 8, 9); }),
        8, 1);
}

void AnimationArt::paintShimmers(Catalog& catalog) {
    // The main menu leaves this shimmer showing its last frame between sweeps, so that frame is
    // empty and the sweep crosses the button in the eleven before it.
    catalog.add("ishimmer_challenges",
                Strip::build(12, 12, 160, 50,
                             [](cairo_t* cr, int f) {
                                 if (f == 11)
                                     return;
                                 Draw::roundedRect(cr, 5, 5, 150, 38, 13);
                                 shimmerSweep(cr, f / 10.0);
                             }),
                12, 1);
    catalog.add("ishimmer_reshuffle",
                Strip::build(12, 12, 54, 54,
                             [](cairo_t* cr, int f) {
                                 cairo_arc(cr, 27, 27, 22, 0, 2 * M_PI);
                                 shimmerSweep(cr, f / 11.0);
                             }),
                12, 1);
    catalog.add("iChallengeShimmer",
                Strip::build(12, 12, 100, 120,
                             [](cairo_t* cr, int f) {
                                 cairo_arc(cr, 50, 72, 40, 0, 2 * M_PI);
                                 shimmerSweep(cr, f / 11.0);
                             }),
                12, 1);
    catalog.add("iChallengePop",
                Strip::build(8, 8, 140, 140,
                             [](cairo_t* cr, int f) {
                                 double t = f / 7.0;
                                 cairo_arc(cr, 70, 70, 20 + 48 * t, 0, 2 * M_PI);
                                 Draw::rgb(cr, 0xFFE27A, 1.0 - t);
                                 cairo_set_line_width(cr, 8 * (1.0 - t) + 1);
                                 cairo_stroke(cr);
                                 for (int i = 0; i < 8; ++i) {
                                     double a = i * M_PI / 4;
                                     twinkle(cr, 70 + std::cos(a) * (26 + 40 * t),
                                             70 + std::sin(a) * (26 + 40 * t),
                                             7 * std::sin(M_PI * std::min(1.0, t + 0.1)),
                                             1.0 - t * 0.7, 0xFFF3A0);
                                 }
                             }),
                8, 1);
}

void AnimationArt::paintTitles(Catalog& catalog) {
    struct Fan {
        const char* name;
        const char* letters[3];
        uint32_t ink;
    };
    static const Fan fans[] = {{"iyoutitletext1", {"Y", "O", "U"}, 0x1E4FA8},
                               {"iwintitletext2", {"W", "I", "N"}, 0xC8102E}};
    for (const Fan& fan : fans) {
        catalog.add(fan.name,
                    Strip::build(10, 5, 280, 160,
                                 [&](cairo_t* cr, int f) {
                                     double t = f / 9.0;
                                     double ease = 1 - (1 - t) * (1 - t);
                                     for (int i = 0; i < 3; ++i) {
                                         cairo_save(cr);
                                         cairo_translate(cr, 140 + (i - 1) * 78 * ease, 150);
                                         cairo_rotate(cr, (i - 1) * 0.22 * ease);
                                         cairo_translate(cr, -35, -130);
                                         letterCard(cr, fan.letters[i], fan.ink);
                                         cairo_restore(cr);
                                     }
                                 }),
                    5, 2);
    }
    catalog.add("igameovertitle",
                Strip::build(10, 2, 440, 100, [](cairo_t* cr, int f) { gameOverFrame(cr, f); }), 2,
                5);
}

void AnimationArt::paintSpins(Catalog& catalog) {
    static const char* suitNames[4] = {"Club", "Spade", "Heart", "Diamond"};
    static const char* sizeNames[3] = {"Small", "Medium", "Large"};
    static const int sizes[3] = {24, 40, 64};
    for (int suit = 0; suit < 4; ++suit) {
        for (int s = 0; s < 3; ++s) {
            int px = sizes[s];
            std::string name = std::string("i") + suitNames[suit] + "Spin" + sizeNames[s];
            catalog.add(name,
                        Strip::build(8, 8, px, px,
                                     [&](cairo_t* cr, int f) {
                                         double sx = std::cos(f * M_PI / 4); // one full turn
                                         cairo_translate(cr, px / 2.0, px / 2.0);
                                         cairo_scale(cr, std::max(0.08, std::fabs(sx)), 1);
                                         uint32_t ink = Draw::suitColour(suit);
                                         if (sx < 0) { // the back of a suit coin is gold
                                             ink = 0xE0A820;
                                         }
                                         Draw::fillSuit(cr, suit, 0, 0, px * 0.85, ink);
                                     }),
                        8, 1);
        }
    }
    catalog.add("ilogospin",
                Strip::build(12, 12, 96, 96,
                             [](cairo_t* cr, int f) {
                                 double sx = std::cos(f * 2 * M_PI / 12);
                                 cairo_translate(cr, 48, 48);
                                 cairo_scale(cr, std::max(0.06, std::fabs(sx)), 1);
                                 cairo_arc(cr, 0, 0, 42, 0, 2 * M_PI);
                                 cairo_pattern_t* p =
                                     cairo_pattern_create_radial(-12, -14, 4, 0, 0, 42);
                                 cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.96, 0.7);
                                 cairo_pattern_add_color_stop_rgb(p, 1, 0.78, 0.5, 0.06);
                                 cairo_set_source(cr, p);
                                 cairo_fill_preserve(cr);
                                 cairo_pattern_destroy(p);
                                 Draw::rgb(cr, 0x6A4000);
                                 cairo_set_line_width(cr, 2.5);
                                 cairo_stroke(cr);
                                 if (sx > 0) {
                                     Draw::outlinedText(cr, Face::SerifBold, 50, "F", 0, 18, 1,
                                                        0xFFF4C0, 0x6A4000, 1.5);
                                 } else {
                                     Draw::fillSuit(cr, Spades, 0, 0, 44, 0x6A4000);
                                 }
                             }),
                12, 1);
}

void AnimationArt::paintSmall(Catalog& catalog) {
    catalog.add("ishootfirework",
                Strip::build(4, 4, 14, 44,
                             [](cairo_t* cr, int f) {
                                 // body
                                 Draw::roundedRect(cr, 4, 4, 6, 22, 2);
                                 Draw::rgb(cr, 0xD32F2F);
                                 cairo_fill(cr);
                                 cairo_move_to(cr, 7, 0);
                                 cairo_line_to(cr, 11, 6);
                                 cairo_line_to(cr, 3, 6);
                                 cairo_close_path(cr);
                                 Draw::rgb(cr, 0xFFD23F);
                                 cairo_fill(cr);
                                 // flickering flame
                                 double len = 10 + (f % 2) * 5 + (f == 2 ? 3 : 0);
                                 cairo_move_to(cr, 4, 26);
                                 cairo_curve_to(cr, 4, 26 + len * 0.6, 7, 26 + len, 7, 26 + len);
                                 cairo_curve_to(cr, 7, 26 + len, 10, 26 + len * 0.6, 10, 26);
                                 cairo_close_path(cr);
                                 cairo_pattern_t* p =
                                     cairo_pattern_create_linear(0, 26, 0, 26 + len);
                                 cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.8, 1);
                                 cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.4, 0, 0.2);
                                 cairo_set_source(cr, p);
                                 cairo_fill(cr);
                                 cairo_pattern_destroy(p);
                             }),
                4, 1);
    catalog.add(
        "idifficulty",
        Strip::build(4, 1, 130, 28,
                     [](cairo_t* cr, int f) {
                         for (int i = 0; i < 4; ++i) {
                             double cx = 16 + i * 32;
                             cairo_move_to(cr, cx, 2);
                             for (int k = 1; k < 10; ++k) {
                                 double r = k % 2 ? 5.5 : 12.5, a = k * M_PI / 5 - M_PI / 2;
                                 cairo_line_to(cr, cx + r * std::cos(a), 14.5 + r * std::sin(a));
                             }
                             cairo_close_path(cr);
                             Draw::rgb(cr, i <= f ? 0xFFD23F : 0x3A3A3A, i <= f ? 1.0 : 0.6);
                             cairo_fill_preserve(cr);
                             Draw::rgb(cr, 0x5A3A00);
                             cairo_set_line_width(cr, 1.2);
                             cairo_stroke(cr);
                         }
                     }),
        1, 4);
    // a ring around the chosen challenge logo button; the menu places it 7 left of and 10 above
    // the logo's picture, whose round body (64 wide, inside a 5 pixel glow margin) is centred at
    // (37, 37), so the ring's centre sits at (44, 47)
    Picture ring(90, 94);
    cairo_t* cr = ring.context();
    cairo_arc(cr, 44, 47, 36, 0, 2 * M_PI);
    Draw::rgb(cr, 0xFFE27A);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_destroy(cr);
    Picture glow = Draw::glowOf(ring, 0xFFE27A, 3);
    catalog.add("ihighlightgamelogo", std::move(glow));
}

void AnimationArt::paintGamePictures(Catalog& catalog, const TextTable& texts) {
    static const char* gameKeys[MiniLayout::kGames] = {
        "IDS_KLONDIKE_GAMENAME", "IDS_LABELLELUCIE_GAMENAME", "IDS_NESTOR_GAMENAME",
        "IDS_PYRAMID_GAMENAME",  "IDS_TRIPEAKS_GAMENAME",     "IDS_ADDICTION_GAMENAME",
        "IDS_CANFIELD_GAMENAME", "IDS_FREECELL_GAMENAME",     "IDS_FORTY_GAMENAME",
        "IDS_SPIDER_GAMENAME"};
    // The main menu's preview: low enough to leave its caption and the score ticker room
    // between it and the screen's bottom band.
    catalog.add("ipreviewcardlayouts",
                Strip::build(MiniLayout::kGames, 5, 200, 140,
                             [](cairo_t* cr, int g) {
                                 Draw::roundedRect(cr, 2, 2, 196, 136, 10);
                                 Draw::rgb(cr, 0x226B3C);
                                 cairo_fill_preserve(cr);
                                 Draw::rgb(cr, 0xE2B850);
                                 cairo_set_line_width(cr, 2.5);
                                 cairo_stroke(cr);
                                 cairo_translate(cr, 8, 8);
                                 MiniLayout::paint(cr, g, 184, 124, false);
                             }),
                5, 2);
    catalog.add("ilogos_gamenames",
                Strip::build(MiniLayout::kGames, 2, 300, 48,
                             [&](cairo_t* cr, int g) {
                                 std::string name =
                                     texts.get(gameKeys[g], MiniLayout::displayName(g));
                                 Draw::outlinedText(cr, Face::SerifBold, 32, name, 150, 36, 1,
                                                    0xFFE9A0, 0x2A1600, 2.5);
                             }),
                2, 5);
    catalog.add("ichallenge_logos",
                Strip::build(
                    MiniLayout::kGames, 5, 120, 96,
                    [&](cairo_t* cr, int g) {
                        Draw::roundedRect(cr, 3, 3, 114, 90, 12);
                        Draw::verticalGradient(cr, 3, 93, 0x7B3FB8, 0x3A1463);
                        cairo_fill_preserve(cr);
                        Draw::rgb(cr, 0xE2B850);
                        cairo_set_line_width(cr, 2);
                        cairo_stroke(cr);
                        cairo_save(cr);
                        cairo_translate(cr, 12, 8);
                        MiniLayout::paint(cr, g, 96, 60, false);
                        cairo_restore(cr);
                        std::string name = texts.get(gameKeys[g], MiniLayout::displayName(g));
                        double size = std::min(
                            14.0, 14.0 * 104 /
                                      std::max(1.0, Draw::textWidth(cr, Face::SansBold, 14, name)));
                        Draw::rgb(cr, 0xFFFFFF);
                        Draw::text(cr, Face::SansBold, size, name, 60, 86, 1);
                    }),
                5, 2);
    paintRuleLabels(catalog, texts);
}

void AnimationArt::paintRuleLabels(Catalog& catalog, const TextTable& texts) {
    // The name starts after the suit mark; its ink (with outline and shadow) must end short of
    // the cell's right edge, or the longest names lose their last letter. Every name is set in
    // the one size at which the longest fits, so that the list reads as one face.
    const double textLeft = 28;
    const double inkRoom = kRuleLabelWidth - textLeft - kRuleLabelMargin;
    const double outline = 1.2;
    double size = 15;
    {
        // A probe as large as a label: text outside a surface's area may not make a path.
        Picture probe(kRuleLabelWidth, 26);
        cairo_t* cr = probe.context();
        for (int t = 0; t < kRuleTypes; ++t) {
            const std::string text = texts.get(ruleKey(t), ruleKey(t));
            // Stroke and shadow reach past the glyphs on the right.
            const double ink =
                Draw::textInkRight(cr, Face::SansBold, size, text) + outline + size * 0.05;
            if (ink > inkRoom) {
                size *= inkRoom / ink;
            }
        }
        cairo_destroy(cr);
    }
    for (int done = 0; done < 2; ++done) {
        catalog.add(done ? "ichallengenames_done" : "ichallengenames",
                    Strip::build(kRuleTypes, 4, kRuleLabelWidth, 26,
                                 [&](cairo_t* cr, int t) {
                                     std::string text = texts.get(ruleKey(t), ruleKey(t));
                                     if (done) {
                                         Draw::outlinedText(cr, Face::SansBold, size, text,
                                                            textLeft, 19, 0, 0xFFD23F, 0x3A2400,
                                                            outline);
                                         Draw::fillSuit(cr, Diamonds, 13, 13, 14, 0xFFD23F);
                                     } else {
                                         Draw::outlinedText(cr, Face::SansBold, size, text,
                                                            textLeft, 19, 0, 0xFFFFFF, 0x10203A,
                                                            outline);
                                         Draw::fillSuit(cr, Spades, 13, 13, 13, 0xC8D4E8);
                                     }
                                 }),
                    4, kRuleTypes / 4);
    }
}

void AnimationArt::paintAll(Catalog& catalog, const TextTable& texts) {
    paintSparkles(catalog);
    paintShimmers(catalog);
    paintTitles(catalog);
    paintSpins(catalog);
    paintSmall(catalog);
    paintGamePictures(catalog, texts);
}

} // namespace assetgen
