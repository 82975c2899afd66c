// Button strips: three frames side by side (0 normal, 1 hover, 2 disabled), so a button sprite
// reads them as 3 columns by 1 row with hover 1, normal 0 and disabled 2.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace assetgen {

enum class ButtonTone { Gold, Blue, Green, Red, Plum, Wood };

class ButtonArt {
public:
    static constexpr int kFrames = 3;
    static constexpr int kMargin = 5; // room for the hover glow around the body

    static void paintAll(Catalog& catalog);

    // A text button strip of body size w x h (the frames are w + 2 * kMargin wide).
    static Picture labelled(const std::string& label, int w, int h, ButtonTone tone);
    // A strip whose body content is drawn by `content` (in body coordinates) over the body.
    static Picture custom(int w, int h, ButtonTone tone, double radius,
                          const std::function<void(cairo_t*, int frame)>& content);

private:
    static void body(cairo_t* cr, int w, int h, double radius, ButtonTone tone, int frame);
    static void paintGameButtons(Catalog& catalog);
    static void paintIconButtons(Catalog& catalog);
    static void paintChallengeButtons(Catalog& catalog);
};

} // namespace assetgen
