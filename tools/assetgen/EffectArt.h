// Small effect pictures: particle textures, the screen-transition masks, marquee bulbs and
// window lights, and the challenge medal.
#pragma once

#include "tools/assetgen/Catalog.h"

namespace assetgen {

class EffectArt {
public:
    // Transition masks are this big and keep at least kMaskInnerRadius opaque about their
    // centre, so that at the transitions' largest scale they cover the whole 800x600 screen.
    static constexpr int kMaskSize = 400;
    static constexpr int kMaskInnerRadius = 124;

    static void paintAll(Catalog& catalog);

private:
    static void paintParticles(Catalog& catalog);
    static void paintMasks(Catalog& catalog);
    static void paintLights(Catalog& catalog);
    static void paintMedal(Catalog& catalog);
};

} // namespace assetgen
