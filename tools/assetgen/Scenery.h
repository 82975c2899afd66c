// Full-screen pictures: the felt tables (plain and challenge), the menu backgrounds, and the
// loading screen's logo, bar frame and bar fill.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <cstdint>

namespace assetgen {

class Scenery {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    static void paintAll(Catalog& catalog);
    // Felt of the given base colour with grain and a vignette, opaque.
    static Picture felt(uint32_t base, int seed);

private:
    static void paintLoading(Catalog& catalog);
    static void paintMenuBacks(Catalog& catalog);
    static void fanOfAces(cairo_t* cr, double cx, double cy, double scale);
};

} // namespace assetgen
