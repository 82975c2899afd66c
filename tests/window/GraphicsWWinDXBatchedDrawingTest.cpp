// The optimised drawing of the Direct3D stand-in (batches, specialised programs, point sampling
// of 1:1 images) paints what the direct drawing paints: a mixed scene of the kinds of draws the
// game makes, captured in the middle and at the end both ways, compared pixel by pixel.
#include "GraphicsDXFixture.h"

#include "platform/gdi/gdi.h"
#include "util/Rectangle.h"
#include "util/Vector3D.h"
#include "window/ColorBase.h"
#include "window/GraphicsParticle.h"

#include <cstring>

namespace {

class GraphicsWWinDXBatchedDrawingTest : public GraphicsDXFixture {
protected:
    void TearDown() override {
        for (auto* made : images)
            made->release();
        if (batch)
            batch->release();
        GraphicsDXFixture::TearDown();
    }

    window::ImageWinDX* keep(window::ImageWinDX* made) {
        images.push_back(made);
        return made;
    }

    // White text on transparency, its alpha the grey levels GDI draws, as the game's text
    // images are.
    window::ImageWinDX* textImage(const char* text, int w, int h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        HFONT font =
            CreateFontA(-14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
        HGDIOBJ previousFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        ExtTextOutA(dc, 1, 1, 0, nullptr, text, static_cast<UINT>(std::strlen(text)), nullptr);
        std::vector<uint32_t> pixels(size_t(w) * h);
        auto* source = static_cast<uint32_t*>(bits);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (source[i] & 0xFF) << 24 | 0xFFFFFF;
        SelectObject(dc, previousFont);
        DeleteObject(font);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return keep(image(w, h, pixels));
    }

    // A w x h picture with alpha varying across it, seeded so that pictures differ.
    window::ImageWinDX* translucent(int w, int h, uint32_t seed) {
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[y * w + x] = uint32_t((x * 29 + y * 13 + seed) % 256) << 24 |
                                    ((uint32_t(x * 7 + y * 3) * (seed + 1)) & 0xFFFFFF);
        return keep(image(w, h, pixels));
    }

    struct Captures {
        std::vector<uint32_t> middle, end;
    };

    // The scene, drawn in one painting scope; the rectangles of the images drawn 1:1 go to
    // oneToOne.
    Captures drawScene(std::vector<RECT>* oneToOne) {
        Captures captures;
        captures.end = paint([&](window::Graphics* p) {
            auto place = [&](window::ImageWinDX* img, int x, int y) {
                p->drawImage(img, x, y);
                oneToOne->push_back(RECT{x, y, x + img->width, y + img->height});
            };
            place(background, 0, 0);
            // Same-size pictures one after another (one batch), then fills between them.
            for (int i = 0; i < 6; ++i)
                place(cards[i % cards.size()], 3 + i * 9, 2 + (i % 3) * 5);
            p->setColor(0x8040C0FFu);
            p->fillRect(10, 30, 20, 12);
            place(cards[1], 40, 28);
            p->fillRectColor(50, 20, 7, 30, 0xC0FF2000u);
            // Lines and an outline.
            p->setColor(0xFF20FF40u);
            p->drawLine(2, 60, 90, 44, 1);
            p->drawLine(5, 50, 60, 58, 3);
            const int xs[3] = {70, 92, 66}, ys[3] = {5, 20, 25};
            p->drawPolygon(window::Polygon{xs, ys, 3});
            // A modulated picture and a text image.
            p->setModulationColor(0xFF604020u);
            place(cards[2], 60, 34);
            p->setModulationColor(0xFF808080u);
            place(text, 30, 40);
            // The back buffer read in the middle of the scene.
            captures.middle.assign(Width * Height, 0);
            g->getBackBuffer(0, 0, Width, Height, captures.middle.data());
            // A clip that becomes a scissor rectangle.
            p->setClipRect(util::Rectangle(20, 10, 30, 25));
            place(cards[3], 15, 8);
            p->setClipRect(util::Rectangle(0, 0, Width, Height));
            // Additive blending, then back.
            p->setBlendMode(1);
            place(cards[4], 70, 40);
            p->setBlendMode(0);
            // A scaled and rotated picture: linear filtering stays.
            p->drawImageTransformed(cards[5], 48, 30, util::Rectangle(0, 0, 16, 12), 1.7, 1.3, 27.0,
                                    1);
            // The stencil mask: written by a picture, a fill and a picture drawn through it.
            p->beginMask();
            p->drawImage(maskImage, 4, 4);
            p->useMask(false);
            p->fillRectColor(0, 0, 40, 30, 0xA0FFFF00u);
            place(cards[0], 8, 10);
            p->endMask();
            // Particles: textured and plain, two sizes.
            if (!batch)
                batch = g->createParticle();
            ASSERT_NE(batch, nullptr);
            batch->m_pointCount = 40;
            batch->m_begun = false;
            for (int i = 0; i < 40; ++i) {
                ColorBase colour;
                colour.value = 0xC0000000u | uint32_t(i * 0x060A0E);
                batch->addPoint(util::Vector3D(float(5 + (i * 17) % 86), float(4 + (i * 11) % 56)),
                                colour, i < 25 ? 4.0f : 2.0f, i % 3 ? spark : nullptr);
            }
            if (batch->m_begun) {
                batch->m_begun = false;
                batch->draw();
            }
        });
        return captures;
    }

    // Equal pixels, except within the 1:1 pictures, where point sampling may stand for linear
    // filtering on texel centres: there one step per channel.
    static void expectSame(const std::vector<uint32_t>& direct,
                           const std::vector<uint32_t>& batched, const std::vector<RECT>& oneToOne,
                           const char* capture) {
        ASSERT_EQ(direct.size(), batched.size());
        int differing = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                uint32_t a = at(direct, x, y), b = at(batched, x, y);
                if (a == b)
                    continue;
                ++differing;
                bool sampled = false;
                for (const RECT& r : oneToOne)
                    sampled = sampled || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                EXPECT_TRUE(sampled && near(a, b, 1))
                    << capture << " (" << x << ", " << y << "): direct " << std::hex << a
                    << ", batched " << b;
            }
        RecordProperty(capture, differing);
    }

    std::vector<window::ImageWinDX*> images;
    window::GraphicsParticle* batch = nullptr;
    window::ImageWinDX* background = nullptr;
    std::vector<window::ImageWinDX*> cards;
    window::ImageWinDX* text = nullptr;
    window::ImageWinDX* maskImage = nullptr;
    window::ImageWinDX* spark = nullptr;
};

TEST_F(GraphicsWWinDXBatchedDrawingTest, HeadlessMixedSceneMatchesDirectDrawing) {
    background = keep(image(Width, Height, pattern(Width, Height)));
    for (uint32_t seed = 0; seed < 6; ++seed)
        cards.push_back(translucent(16, 12, seed * 37));
    text = textImage("Ag 7", 40, 18);
    std::vector<uint32_t> mask(20 * 20);
    for (int i = 0; i < 400; ++i)
        mask[i] = (i % 20 + i / 20) % 7 < 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    maskImage = keep(image(20, 20, mask));
    spark = translucent(8, 8, 99);

    std::vector<RECT> oneToOne;
    d3d9testing::setOptimisedDrawing(false);
    Captures direct = drawScene(&oneToOne);
    d3d9testing::setOptimisedDrawing(true);
    uint64_t callsBefore = d3d9testing::glDrawCalls();
    Captures batched = drawScene(&oneToOne);
    // The six same-size pictures at the start alone would be six calls drawn one by one.
    EXPECT_GT(d3d9testing::glDrawCalls(), callsBefore);
    expectSame(direct.middle, batched.middle, oneToOne, "middle");
    expectSame(direct.end, batched.end, oneToOne, "end");
    // The scene is not empty: the background and a fill show.
    EXPECT_NE(at(direct.end, 90, 60), 0u);
}

} // namespace
