// Cards drawn headless through the Direct3D graphics: the solid shadow as an opaque black box
// beside the card, the silhouette as the face darkened to a quarter at half opacity, and a
// translucent card over the background.
#include "sprite/CardSprite.h"
#include "tests/window/GraphicsDXFixture.h"

namespace {

constexpr uint32_t Blue = 0xFF0000FFu;
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t White = 0xFFFFFFFFu;

class CardSpriteDrawingTest : public GraphicsDXFixture {
protected:
    // A card of 10 x 20 cells: the value strip red, the face white; top-left corner (20, 10).
    sprite::CardSprite* card(bool withFace) {
        values = image(130, 80, std::vector<uint32_t>(130 * 80, Red));
        face = image(10, 20, std::vector<uint32_t>(10 * 20, White));
        auto* made = new sprite::CardSprite();
        made->setValueImage(values);
        if (withFace)
            made->setFaceImage(face);
        made->setCard(1, 3);
        made->setLocation(20, 10);
        return made;
    }
    void TearDown() override {
        lang::safeRelease(values);
        lang::safeRelease(face);
        GraphicsDXFixture::TearDown();
    }
    std::vector<uint32_t> drawn(sprite::CardSprite* c) {
        return paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, Blue);
            c->draw(p);
        });
    }
    void expectNear(const std::vector<uint32_t>& back, int x, int y, uint32_t colour,
                    const char* what) {
        // The back buffer's own alpha is left out: only what shows counts.
        EXPECT_TRUE(near(at(back, x, y) | 0xFF000000u, colour, 6))
            << what << " at " << x << "," << y << ": " << std::hex << at(back, x, y);
    }

    window::ImageWinDX* values = nullptr;
    window::ImageWinDX* face = nullptr;
};

} // namespace

TEST_F(CardSpriteDrawingTest, HeadlessSolidShadow) {
    sprite::CardSprite* c = card(false);
    c->setShadowStyle(true);
    c->setShadow(4, 4, 0, 0);
    std::vector<uint32_t> back = drawn(c);
    expectNear(back, 22, 12, Red, "card");
    expectNear(back, 32, 25, 0xFF000000u, "shadow right of the card");
    expectNear(back, 25, 32, 0xFF000000u, "shadow below the card");
    expectNear(back, 21, 32, Blue, "left of the shadow");
    expectNear(back, 35, 35, Blue, "past the shadow");
    c->release();
}

TEST_F(CardSpriteDrawingTest, HeadlessSilhouetteShadowAndTranslucency) {
    sprite::CardSprite* c = card(true);
    c->setShadowStyle(false);
    c->setShadow(4, 4, 0, 0);
    std::vector<uint32_t> back = drawn(c);
    // White modulated by 0x20 on the doubled scale is 0x40; alpha 128 is neutral for images, so
    // the silhouette is an opaque quarter-bright face.
    expectNear(back, 32, 25, 0xFF404040u, "silhouette");
    expectNear(back, 22, 12, Red, "value cell over the face");
    c->setShadowStyle(true);
    c->setShadow(0, 0, 0, 0);
    c->setTranslucent(true);
    back = drawn(c);
    // Alpha 64 of the neutral 128: the white face at half over blue, then red at half over that.
    expectNear(back, 22, 12, 0xFFC0407Fu, "translucent card");
    c->release();
}
