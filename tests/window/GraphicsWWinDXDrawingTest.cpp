// Drawing through the Direct3D graphics, read back from the back buffer: 1:1 images, fills, blend
// modes and modulation, lines, clipping by scissor and by viewport, stencil masks, texture caps
// and tiles, and transforms. Headless: EGL surfaceless on software GL.
#include "tests/window/GraphicsDXFixture.h"

using GraphicsWWinDXDrawingTest = GraphicsDXFixture;

// Compares without tolerance: drawn 1:1, a texel must land on exactly one pixel, and an offset of
// half a pixel would blend neighbours and change the values.
TEST_F(GraphicsWWinDXDrawingTest, HeadlessImageDrawnOneToOneReadsBackIdenticalPixels) {
    const int w = 21, h = 17;
    std::vector<uint32_t> pixels = pattern(w, h);
    window::ImageWinDX* img = image(w, h, pixels);
    for (int originX : {0, 5}) {
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, 0xFF000000);
            // The translation adds to the position given to drawImage: with an origin of 5 the
            // image starts at column 5 + 9 = 14 and row 3 + 13 = 16.
            p->translate(originX, 3);
            EXPECT_TRUE(p->drawImage(img, 9, 13));
        });
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                ASSERT_EQ(at(back, originX + 9 + col, 16 + row), pixels[row * w + col])
                    << "origin " << originX << " at " << col << "," << row;
        // The pixels just left of, right of and below the image stay black, so the quad is not a
        // pixel too large.
        EXPECT_EQ(at(back, originX + 8, 16), 0xFF000000u);
        EXPECT_EQ(at(back, originX + 9 + w, 16), 0xFF000000u);
        EXPECT_EQ(at(back, originX + 9, 16 + h), 0xFF000000u);
    }
    img->release();
}

TEST_F(GraphicsWWinDXDrawingTest, HeadlessFillsBlendModesAndModulation) {
    struct Case {
        const char* what;
        int blendMode;
        uint32_t modulation;
        int alpha;
        uint32_t texel, background, expected;
    };
    // A modulation channel of 0x80 and an alpha of 128 are factor one; half of either halves the
    // result. For "half alpha", red over blue gives 255 * 0.5 = 127.5 in both channels, and the
    // alpha channel is blended likewise: 0.5 * 0.5 + 1 * 0.5 = 0.75, which is 0xBF. "additive"
    // sums instead: 0x40 + 0x20 = 0x60.
    const Case cases[] = {
        {"neutral", 0, 0x80808080, 128, 0xFF336699, 0xFF000000, 0xFF336699},
        {"half colour", 0, 0x80404040, 128, 0xFF804020, 0xFF000000, 0xFF402010},
        {"red only", 0, 0x80800000, 128, 0xFFFFFFFF, 0xFF000000, 0xFFFF0000},
        {"half alpha", 0, 0x40808080, 128, 0xFFFF0000, 0xFF0000FF, 0xBF7F0080},
        {"alpha factor", 0, 0x80808080, 64, 0xFFFF0000, 0xFF0000FF, 0xBF7F0080},
        {"additive", 1, 0x80808080, 128, 0xFF404040, 0xFF202020, 0xFF606060},
        {"transparent texel", 0, 0x80808080, 128, 0x00FFFFFF, 0xFF123456, 0xFF123456},
    };
    for (const Case& c : cases) {
        window::ImageWinDX* img = image(8, 8, std::vector<uint32_t>(64, c.texel));
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            // The background goes down before modulation, alpha and blend mode are set, so it
            // keeps the colour given in the table.
            p->fillRectColor(0, 0, Width, Height, c.background);
            p->setModulationColor(c.modulation);
            p->setAlpha(c.alpha);
            EXPECT_TRUE(p->setBlendMode(c.blendMode));
            p->drawImage(img, 4, 4);
        });
        // One step per channel is allowed because a half such as 127.5 may come out as 0x7F or
        // 0x80.
        EXPECT_TRUE(near(at(back, 7, 7), c.expected, 1))
            << c.what << std::hex << ": " << at(back, 7, 7);
        img->release();
    }
    // Fills keep their colour; a fill with alpha blends over what is there.
    const uint32_t colours[] = {0xFF123456, 0xFFFFFFFF, 0xFF808080, 0xFFFE0102};
    for (uint32_t colour : colours) {
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, 0xFF0000FF);
            p->setColor(colour);
            p->fillRect(4, 5, 16, 25);
        });
        // The fill covers columns 4 to 19 (4 + 16 - 1) and rows 5 to 29 (5 + 25 - 1). Two opposite
        // corners are read inside, then the nearest pixels beyond the right, bottom and left
        // edges.
        EXPECT_EQ(at(back, 4, 5), colour);
        EXPECT_EQ(at(back, 19, 29), colour);
        EXPECT_EQ(at(back, 20, 29), 0xFF0000FFu);
        EXPECT_EQ(at(back, 19, 30), 0xFF0000FFu);
        EXPECT_EQ(at(back, 3, 5), 0xFF0000FFu);
    }
}

// The refusal is told by the return value alone, so a caller has to look at it. Modes 0 and 1 are
// accepted, inside a painting scope as well as outside.
TEST_F(GraphicsWWinDXDrawingTest, HeadlessBlendModeTwoIsRefusedInAndOutOfAScene) {
    EXPECT_FALSE(g->setBlendMode(2));
    EXPECT_TRUE(g->setBlendMode(1));
    paint([&](window::Graphics* p) {
        // A first draw, so that the calls after it meet a scene in progress.
        p->fillRect(0, 0, 1, 1);
        EXPECT_FALSE(p->setBlendMode(2));
        EXPECT_TRUE(p->setBlendMode(0));
    });
}

TEST_F(GraphicsWWinDXDrawingTest, HeadlessLinesAxisAlignedAsSpecifiedDiagonalsAlongTheLine) {
    std::vector<uint32_t> back = paint([&](window::Graphics* p) {
        p->fillRectColor(0, 0, Width, Height, 0xFF000000);
        p->setColor(0x10FF0000); // lines are opaque whatever the colour's alpha
        p->drawLine(10, 10, 20, 10, 2);
        p->drawLine(10, 20, 20, 20, 1);
        p->drawLine(40, 5, 80, 45, 1);
    });
    // Width 2: the quad from (10, 10) to (20, 12).
    EXPECT_EQ(at(back, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(at(back, 19, 11), 0xFFFF0000u);
    EXPECT_EQ(at(back, 20, 11), 0xFF000000u);
    EXPECT_EQ(at(back, 15, 12), 0xFF000000u);
    // Width 1, horizontal: a quad of height 0 leaves nothing.
    EXPECT_EQ(at(back, 15, 20), 0xFF000000u);
    // The diagonal follows the line and leaves the corners of its bounding box alone.
    int onLine = 0;
    // The line falls one row per column, so column 60 belongs to row 5 + 20 = 25. One row to
    // either side is accepted, since the rasteriser may round the edge either way.
    for (int x = 40; x < 80; ++x)
        for (int dy = -1; dy <= 1; ++dy)
            onLine += at(back, x, 5 + (x - 40) + dy) == 0xFFFF0000u;
    // The line spans 40 columns; a few may be missed at its ends.
    EXPECT_GE(onLine, 35);
    // These two points lie near the top right and bottom left corners of the box from (40, 5) to
    // (80, 45), and would be lit if the diagonal were drawn as a filled rectangle.
    EXPECT_EQ(at(back, 78, 7), 0xFF000000u);
    EXPECT_EQ(at(back, 42, 43), 0xFF000000u);
}

// Runs the same scene with and without the raster capabilities, so that both ways of clipping have
// to give the same pixels.
TEST_F(GraphicsWWinDXDrawingTest, HeadlessClipByScissorAndByViewport) {
    for (bool scissor : {true, false}) {
        // Takes back what an earlier round injected. The capabilities must be in place before the
        // new graphics makes its device, which is why g is replaced after this and not before.
        d3d9testing::resetInjections();
        if (!scissor)
            d3d9testing::adjustCaps([](D3DCAPS9& caps) { caps.RasterCaps = 0; });
        g->release();
        g = new window::GraphicsWWinDX(window);
        // The flag belongs to the fixture, and a new graphics object does not know it until it is
        // handed over.
        g->setLostFlag(flag);
        window::ImageWinDX* img =
            image(Width, Height, std::vector<uint32_t>(Width * Height, 0xFF00FF00));
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, 0xFF000000);
            // The clip is set on a graphics of its own, so disposing it ends the clip while the
            // outer painting goes on.
            window::Graphics* inner = p->create();
            inner->clipRect(10, 12, 20, 8);
            inner->fillRectColor(0, 0, Width, Height, 0xFFFF0000);
            // Drawn after the red fill and covering all of it, so green inside the clip means that
            // the image passed, and black outside means that both draws were held back.
            inner->drawImage(img, 0, 0);
            inner->dispose();
            inner->release();
            // The clip ends with its scope: this draw reaches the whole back buffer again.
            p->fillRectColor(50, 40, 4, 4, 0xFF0000FF);
        });
        const char* path = scissor ? "scissor" : "viewport";
        // The clip of 20 x 8 at (10, 12) covers columns 10 to 29 and rows 12 to 19: two opposite
        // corners inside, then the first pixel beyond on the left, right and bottom.
        EXPECT_EQ(at(back, 10, 12), 0xFF00FF00u) << path;
        EXPECT_EQ(at(back, 29, 19), 0xFF00FF00u) << path;
        EXPECT_EQ(at(back, 9, 12), 0xFF000000u) << path;
        EXPECT_EQ(at(back, 30, 19), 0xFF000000u) << path;
        EXPECT_EQ(at(back, 10, 20), 0xFF000000u) << path;
        EXPECT_EQ(at(back, 51, 41), 0xFF0000FFu) << path;
        img->release();
    }
}

// The mask is built in two steps: what is drawn after beginMask() marks the stencil, what is drawn
// after useMask() is tested against those marks, until endMask() stops the test.
TEST_F(GraphicsWWinDXDrawingTest, HeadlessStencilMaskPasses) {
    // A mask image: opaque left half, transparent right half.
    std::vector<uint32_t> mask(16 * 16);
    // Both halves are white and differ in alpha alone, so it is the alpha that decides which
    // pixels mark the stencil.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            mask[y * 16 + x] = x < 8 ? 0xFFFFFFFF : 0x00FFFFFF;
    window::ImageWinDX* maskImage = image(16, 16, mask);
    for (bool inverted : {false, true}) {
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, 0xFF000000);
            p->beginMask();
            p->drawImage(maskImage, 0, 0);
            p->setMaskInverted(inverted);
            p->useMask(false);
            p->fillRectColor(0, 0, 16, 16, 0xFFFF0000);
            p->endMask();
        });
        // Not inverted: the fill lands where no mask was written; inverted: only on the mask.
        uint32_t onMask = inverted ? 0xFFFF0000u : 0xFF000000u;
        uint32_t offMask = inverted ? 0xFF000000u : 0xFFFF0000u;
        // In the pass that is not inverted, black here says two things: the fill was held back,
        // and the white mask picture itself left no colour.
        EXPECT_EQ(at(back, 3, 3), onMask) << inverted;
        EXPECT_EQ(at(back, 12, 3), offMask) << inverted;
    }
    maskImage->release();
}

TEST_F(GraphicsWWinDXDrawingTest, HeadlessTextureCapsShapeTheTiles) {
    struct Case {
        const char* what;
        DWORD textureCaps;
        int columns, rows;
        std::vector<std::pair<UINT, UINT>> sizes;
    };
    // For 1500 x 700, "plain" splits the width into 1024 + 476. With powers of two, 476 grows to
    // 512 and 700 to 1024. Square textures use tiles of at most 512, so columns of 512, 512 and
    // 476 and rows of 512 and 188; a tile's longer side gives the square, hence 476 for the last
    // one of 476 x 188.
    const Case cases[] = {
        {"plain", 0, 2, 1, {{1024, 700}, {476, 700}}},
        {"power of two", D3DPTEXTURECAPS_POW2, 2, 1, {{1024, 1024}, {512, 1024}}},
        {"square only",
         D3DPTEXTURECAPS_SQUAREONLY,
         3,
         2,
         {{512, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512}, {476, 476}}},
    };
    for (const Case& c : cases) {
        d3d9testing::resetInjections();
        DWORD caps = c.textureCaps;
        // Adds the flag to the capabilities already there instead of replacing them, so the other
        // limits stay as they were.
        d3d9testing::adjustCaps([caps](D3DCAPS9& d) { d.TextureCaps |= caps; });
        g->release();
        g = new window::GraphicsWWinDX(window);
        g->setLostFlag(flag);
        window::ImageWinDX* img = image(1500, 700, std::vector<uint32_t>(1500 * 700, 0xFF336699));
        paint([&](window::Graphics*) {
            // The textures are made inside a painting scope, where the device exists. A failed
            // ASSERT leaves just this lambda, so the checks after paint() still run.
            ASSERT_TRUE(img->makeTextures(g->getDevice(), g, false)) << c.what;
        });
        EXPECT_EQ(img->columns, c.columns) << c.what;
        EXPECT_EQ(img->rows, c.rows) << c.what;
        // An ASSERT, because the loop below uses the expected count as an index into the textures.
        ASSERT_EQ(img->textures.size(), static_cast<int>(c.sizes.size())) << c.what;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            D3DSURFACE_DESC desc;
            img->getTexture(static_cast<int>(i))->GetLevelDesc(0, &desc);
            EXPECT_EQ(std::make_pair(desc.Width, desc.Height), c.sizes[i]) << c.what << " " << i;
        }
        img->release();
    }
}

TEST_F(GraphicsWWinDXDrawingTest, HeadlessImagesAcrossManyTilesAndPaddedTexturesStayExact) {
    // Square-only textures of at most 512: a 1100 x 40 image is three tiles wide, and each is
    // padded to a square (and to a power of two) the texture coordinates must skip.
    d3d9testing::adjustCaps(
        [](D3DCAPS9& d) { d.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_POW2; });
    // The graphics is replaced after the capabilities have changed, so that its device is made
    // with them.
    g->release();
    g = new window::GraphicsWWinDX(window);
    g->setLostFlag(flag);
    const int w = 1100, h = 40;
    std::vector<uint32_t> pixels = pattern(w, h);
    window::ImageWinDX* img = image(w, h, pixels);
    // Parts crossing a tile border, drawn 1:1 centred in the back buffer.
    const int parts[][2] = {{480, 64}, {1000, 96}, {0, 96}};
    for (const auto& part : parts) {
        util::Rectangle source(part[0], 0, part[1], h);
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, 0xFF000000);
            EXPECT_TRUE(
                p->drawImageTransformed(img, Width / 2, Height / 2, source, 1.0, 1.0, 0.0, 0));
        });
        // drawImageTransformed takes the centre of the picture, so half of each size is subtracted
        // to find the corner. The sizes are even, which keeps the corner on a whole pixel.
        int x0 = Width / 2 - source.width / 2, y0 = Height / 2 - h / 2;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < source.width; ++col)
                ASSERT_EQ(at(back, x0 + col, y0 + row), pixels[row * w + part[0] + col])
                    << "part from " << part[0] << " at " << col << "," << row;
    }
    // The whole image touches all three tiles in one draw; what shows is exact.
    std::vector<uint32_t> back = paint([&](window::Graphics* p) {
        p->fillRectColor(0, 0, Width, Height, 0xFF000000);
        // Starting at -500, screen column 0 shows image column 500, so the border at 512 falls on
        // screen column 12. Tiles that lie partly or wholly off screen must not shift the visible
        // ones.
        EXPECT_TRUE(p->drawImage(img, -500, 0));
    });
    EXPECT_EQ(img->tiles.size(), 3);
    for (int col = 0; col < Width; ++col)
        ASSERT_EQ(at(back, col, 7), pixels[7 * w + 500 + col]) << col;
    img->release();
}

// Bit 1 of the flip mirrors left and right, bit 2 top and bottom, and 3 does both. The picture
// must stay in place while its content turns.
TEST_F(GraphicsWWinDXDrawingTest, HeadlessFlipMirrorsThePicture) {
    const int w = 9, h = 5;
    std::vector<uint32_t> pixels = pattern(w, h);
    window::ImageWinDX* img = image(w, h, pixels);
    for (int flip : {0, 1, 2, 3}) {
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, 0xFF000000);
            // The sizes are odd, so the centre is given with halves rounded down: (20 + 4, 10 + 2)
            // for 9 x 5. The drawing has to round the same way for the corner to land on (20, 10).
            p->drawImageTransformed(img, 20 + w / 2, 10 + h / 2, util::Rectangle(0, 0, w, h), 1.0,
                                    1.0, 0.0, flip);
        });
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // Finds the source pixel for a place on screen: with flip 1, column 0 shows source
                // column 9 - 1 - 0 = 8.
                int sx = (flip & 1) ? w - 1 - col : col, sy = (flip & 2) ? h - 1 - row : row;
                ASSERT_EQ(at(back, 20 + col, 10 + row), pixels[sy * w + sx])
                    << "flip " << flip << " at " << col << "," << row;
            }
    }
    img->release();
}

TEST_F(GraphicsWWinDXDrawingTest, TransformsWorkOnlyInsideAPaintingScope) {
    // Outside a painting scope the matrix stack is empty, so there is no entry to change and the
    // calls answer false.
    EXPECT_FALSE(g->rotate(30.0));
    EXPECT_FALSE(g->flip(1));
    EXPECT_FALSE(g->scale(2.0, 2.0));
    EXPECT_DOUBLE_EQ(g->getScaleX(), 2.0); // the factors still multiply
    EXPECT_TRUE(g->getMatrixStack()->isEmpty());
    // Brings the factor back to 2 * 0.5 = 1; the origins expected below hold only from there.
    g->scale(0.5, 0.5);
    window::Graphics* p = g->create();
    // A copy by value, since the entry on the stack is changed in place. The comparison is
    // bytewise: neutral arguments must leave even the bits alone, not just nearly equal numbers.
    D3DMATRIX before = *g->getMatrixStack()->getTop();
    p->translate(0, 0);
    EXPECT_EQ(std::memcmp(&before, g->getMatrixStack()->getTop(), sizeof before), 0);
    EXPECT_TRUE(p->rotate(0.0));
    EXPECT_TRUE(p->flip(0));
    EXPECT_TRUE(p->scale(1.0, 1.0));
    EXPECT_EQ(std::memcmp(&before, g->getMatrixStack()->getTop(), sizeof before), 0);
    // The origin moves by scaled, truncated amounts; the matrix by the unscaled ones.
    p->scale(1.5, 1.5);
    p->translate(3, 5);
    // 3 * 1.5 = 4.5 is cut to 4 and 5 * 1.5 = 7.5 to 7. The matrix already carries the scale, so
    // it is given the plain 3 and holds 4.5 without the cut; given a scaled amount, it would apply
    // the factor twice.
    EXPECT_EQ(p->getOriginX(), 4);
    EXPECT_EQ(p->getOriginY(), 7);
    EXPECT_FLOAT_EQ(g->getMatrixStack()->getTop()->m[0][3], 4.5f);
    EXPECT_TRUE(p->rotate(90.0));
    EXPECT_TRUE(p->flip(2));
    p->dispose();
    p->release();
    // Disposing the painting scope takes its matrix entry off again, and the translation made on p
    // has not moved the origin of g.
    EXPECT_TRUE(g->getMatrixStack()->isEmpty());
    EXPECT_EQ(g->getOriginX(), 0);
    // A dispose without a matrix entry warns and still ends the drawing.
    debug.clear();
    // Called on g itself, which has no entry left to pop. The second log line comes from the end
    // of the drawing, so the empty stack does not cut the dispose short.
    g->dispose();
    EXPECT_NE(debug.text().find("Warning!  Trying to pop matrix from empty stack!\n"),
              std::string::npos);
    EXPECT_NE(debug.text().find("testCooperativeLevel\n"), std::string::npos);
}
