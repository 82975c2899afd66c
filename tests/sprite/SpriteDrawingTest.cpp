// Sprites drawn headless through the Direct3D graphics (software GL), read back from the back
// buffer: an image sprite rotated, scaled and mirrored, a container's transform and alpha on its
// children, and a rectangle's colour modulation.
#include "sprite/FancyContainer.h"
#include "sprite/ImageSprite.h"
#include "sprite/RectSprite.h"
#include "tests/window/GraphicsDXFixture.h"

#include <functional>

using sprite::SpriteBase;

namespace {

constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Black = 0xFF000000u;

class SpriteDrawingTest : public GraphicsDXFixture {
protected:
    // The sprite drawn over a black screen; the back buffer read before the scope closes.
    std::vector<uint32_t> drawn(SpriteBase* sprite) {
        return paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, Black);
            sprite->draw(p);
        });
    }

    // 8 x 4: the left half red, the right half blue.
    static window::ImageWinDX* halves() {
        std::vector<uint32_t> pixels(32);
        for (int i = 0; i < 32; ++i)
            pixels[i] = i % 8 < 4 ? Red : Blue;
        return image(8, 4, pixels);
    }

    struct Probe {
        int x, y;
        uint32_t colour;
    };

    void expectPixels(const std::vector<uint32_t>& back, std::initializer_list<Probe> probes,
                      const char* what, int tolerance = 1) {
        for (const Probe& p : probes)
            EXPECT_TRUE(near(at(back, p.x, p.y), p.colour, tolerance))
                << what << " at " << p.x << "," << p.y << ": " << std::hex << at(back, p.x, p.y)
                << " instead of " << p.colour;
    }
};

} // namespace

TEST_F(SpriteDrawingTest, HeadlessImageSpriteRotatedScaledAndMirrored) {
    window::ImageWinDX* picture = halves();
    struct Case {
        const char* what;
        int flip;
        double scale, degrees;
        std::initializer_list<Probe> probes;
    } cases[] = {
        // Centred on (48, 32): the picture covers x 44 to 51 and y 30 to 33.
        {"plain", 0, 1, 0, {{45, 31, Red}, {50, 32, Blue}, {42, 32, Black}, {48, 35, Black}}},
        {"mirrored", 1, 1, 0, {{45, 31, Blue}, {50, 32, Red}}},
        {"half turn and upside down", 2, 1, 180, {{45, 31, Blue}, {50, 32, Red}}},
        {"quarter turn", 0, 1, 90, {{48, 29, Red}, {47, 34, Blue}, {52, 32, Black}}},
        {"doubled", 0, 2, 0, {{41, 29, Red}, {54, 34, Blue}, {38, 32, Black}, {57, 32, Black}}},
    };
    for (const Case& c : cases) {
        auto* s = new sprite::ImageSprite();
        s->setAnchor(SpriteBase::ANCHOR_CENTRE);
        s->setImage(picture);
        s->setLocation(48, 32);
        s->setFlip(c.flip);
        s->setScale(c.scale, c.scale);
        s->rotate(c.degrees);
        expectPixels(drawn(s), c.probes, c.what);
        s->release();
    }
    picture->release();
}

TEST_F(SpriteDrawingTest, HeadlessContainerTransformAndAlphaReachItsChildren) {
    window::ImageWinDX* whiteSquare = image(10, 10, std::vector<uint32_t>(100, White));
    struct Case {
        const char* what;
        std::function<void(sprite::FancyContainer*)> setup;
        std::initializer_list<Probe> probes;
    } cases[] = {
        // The container covers (10, 10)-(50, 30); its child is the 10 x 10 square at its own
        // top-left corner.
        {"plain",
         [](sprite::FancyContainer*) {},
         {{15, 15, White}, {45, 25, Black}, {25, 15, Black}}},
        {"half turn",
         [](sprite::FancyContainer* f) { f->rotate(180); },
         {{45, 25, White}, {15, 15, Black}}},
        {"mirrored",
         [](sprite::FancyContainer* f) { f->setFlip(1); },
         {{45, 15, White}, {15, 15, Black}}},
        {"doubled",
         [](sprite::FancyContainer* f) { f->setScale(2, 2); },
         {{5, 5, White}, {8, 18, White}, {15, 15, Black}}},
        // Half white over black; the back buffer's own alpha blends as well.
        {"half alpha",
         [](sprite::FancyContainer* f) { f->setAlpha(64); },
         {{15, 15, 0xBF808080}, {45, 25, Black}}},
        {"moved",
         [](sprite::FancyContainer* f) { f->setLocation(30, 40); },
         {{35, 45, White}, {15, 15, Black}}},
    };
    for (const Case& c : cases) {
        auto* container = new sprite::FancyContainer(40, 20, 0);
        container->setLocation(10, 10);
        auto* child = new sprite::ImageSprite();
        child->setImage(whiteSquare);
        container->add(child);
        c.setup(container);
        expectPixels(drawn(container), c.probes, c.what, 2);
        child->release();
        container->release();
    }
    whiteSquare->release();
}

TEST_F(SpriteDrawingTest, HeadlessRectSpriteColourModulation) {
    struct Case {
        uint32_t fill;
        int alpha;
        uint32_t expected;
        int tolerance;
    } cases[] = {
        {0xFF808080, 128, 0xFF808080, 0}, // the neutral colour leaves the fill exactly as it is
        {0xFF808080, 64, 0xBF404040, 1},  // fill alpha 127 over black
        {0xFFFF0000, 128, 0xFFFF0000, 0},
    };
    for (const Case& c : cases) {
        auto* rect = new sprite::RectSprite(20, 10, c.fill, false);
        rect->setLocation(60, 40);
        rect->setAlpha(c.alpha);
        std::vector<uint32_t> back = drawn(rect);
        expectPixels(back, {{65, 45, c.expected}, {79, 49, c.expected}, {80, 45, Black}},
                     "rectangle", c.tolerance);
        rect->release();
    }
}
