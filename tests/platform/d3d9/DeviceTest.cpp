// Drawing through the Direct3D stand-in, read back from the back buffer: pixel-exact images,
// fills, blending, modulation, scissor, viewport, stencil masks, alpha test and point sprites.
// Headless: EGL surfaceless on software GL.
#include "tests/platform/d3d9/DeviceFixture.h"

#include "platform/d3d9/TextureAtlas.h"

using DeviceTest = DeviceFixture;

namespace {

// Makes opaque pixels whose channels follow the position differently: red depends on both
// coordinates, green on the row, blue on their product. A shifted, flipped or transposed image
// therefore fails the comparison. Pixel (2, 3) has red 2 * 37 + 3 * 11 = 0x6B, green 3 * 53 + 7 =
// 0xA6 and blue 2 * 3 + 3 = 0x09, so 0xFF6BA609.
std::vector<DWORD> pattern(int w, int h) {
    std::vector<DWORD> pixels(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[y * w + x] = 0xFF000000u | (DWORD(x * 37 + y * 11) & 0xFF) << 16 |
                                (DWORD(y * 53 + 7) & 0xFF) << 8 | (DWORD(x * y + 3) & 0xFF);
    return pixels;
}

} // namespace

TEST_F(DeviceTest, HeadlessImageDrawnOneToOneReadsBackIdenticalPixels) {
    // Odd sizes at an odd position, none of them a power of two. The image ends at column 29 and
    // row 29, well inside the buffer, so its outer neighbours can be checked too.
    const int w = 21, h = 17, x = 9, y = 13;
    std::vector<DWORD> pixels = pattern(w, h);
    IDirect3DTexture9* texture = makeTexture(w, h, pixels);
    owned.push_back(texture);
    clear(0xFF000000);
    // With an opaque source this blend gives the source unchanged, so the comparison can be exact
    // even with blending on.
    setBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // 0x80 colour factors are neutral under MODULATE2X; alpha 0xFF keeps the texel's alpha.
    ASSERT_EQ(drawImage(texture, x, y, w, h, 0xFF808080), D3D_OK);
    std::vector<DWORD> back = readBack();
    // Equality is exact although filtering is linear: it holds only if texel centres fall on pixel
    // centres, since any offset would mix neighbouring texels.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            ASSERT_EQ(at(back, x + col, y + row), pixels[row * w + col])
                << "at " << col << "," << row;
    // The pixels just left of, right of and below the image, at (8, 13), (30, 29) and (9, 30),
    // must still show the background.
    EXPECT_EQ(at(back, x - 1, y), 0xFF000000u);
    EXPECT_EQ(at(back, x + w, y + h - 1), 0xFF000000u);
    EXPECT_EQ(at(back, x, y + h), 0xFF000000u);
}

// The colour stage still doubles here, as createDevice set it. With no texture bound the fill
// colour must come through unscaled: 0xFF808080 has to stay as it is and not turn white.
TEST_F(DeviceTest, HeadlessFillsKeepTheirColourWithoutTexture) {
    const DWORD colours[] = {0xFF123456, 0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFFFE0102};
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    for (DWORD colour : colours) {
        // The background is a blue that is not among the tested colours, so a missing pixel cannot
        // pass for a drawn one.
        clear(0xFF0000FF);
        ASSERT_EQ(fill(4, 5, 20, 30, colour), D3D_OK);
        std::vector<DWORD> back = readBack();
        // The quad covers columns 4 to 19 and rows 5 to 29. The first two checks take its first
        // and last pixel, the other three the pixels just past its right, bottom and left edges.
        EXPECT_EQ(at(back, 4, 5), colour);
        EXPECT_EQ(at(back, 19, 29), colour);
        EXPECT_EQ(at(back, 20, 29), 0xFF0000FFu);
        EXPECT_EQ(at(back, 19, 30), 0xFF0000FFu);
        EXPECT_EQ(at(back, 3, 5), 0xFF0000FFu);
    }
}

TEST_F(DeviceTest, HeadlessBlendModesCombineSourceAndDestination) {
    struct Case {
        DWORD source, dest, background, colour, expected;
    };
    // In the first case red is 0xFF x 0x80 / 255 = 0x80, and alpha is 0x80 x 0.502 + 0xFF x 0.498,
    // about 0xBF. The additive case gives 0x20 + 0x40 = 0x60 with alpha held at 0xFF. In the last,
    // 0x80 x 0x80 / 255 is 0x40.
    const Case cases[] = {
        // Normal alpha blending: half of each (alpha blends the same way).
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF000000, 0x80FF0000, 0xBF800000},
        // Additive.
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF202020, 0xFF404040, 0xFF606060},
        // Replace.
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0xFF202020, 0x10404040, 0x10404040},
        // Mask writes leave the colour alone.
        {D3DBLEND_ZERO, D3DBLEND_ONE, 0xFF203040, 0xFFFFFFFF, 0xFF203040},
        // The set-up's colour blending: src x src + dst x (1 - src).
        {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, 0xFF000000, 0xFF808080, 0xFF404040},
    };
    for (const Case& c : cases) {
        // A clear is not blended, so each round starts from exactly the background given, whatever
        // blend the round before left behind.
        clear(c.background);
        setBlend(c.source, c.dest);
        ASSERT_EQ(fill(0, 0, 8, 8, c.colour), D3D_OK);
        DWORD got = at(readBack(), 3, 3);
        // Blending rounds to whole channel values, so a difference of one step is accepted.
        EXPECT_TRUE(near(got, c.expected, 1))
            << std::hex << "blend " << c.source << "/" << c.dest << " gave " << got;
    }
}

TEST_F(DeviceTest, HeadlessModulate2XScalesTexelsWithEightyAsNeutral) {
    struct Case {
        DWORD texel, diffuse, expected;
    };
    // Taking the green channel 0x60: diffuse 0x40 gives 0x60 x 0x40 x 2 / 255 = 0x30, and 0xFF
    // gives 0xC0. Red 0x80 doubled would pass the top and stops at 0xFF. In the last two cases an
    // alpha of 0x80 on either side stays 0x80, because alpha is not doubled.
    const Case cases[] = {
        {0xFF806040, 0xFF808080, 0xFF806040}, // neutral
        {0xFF806040, 0xFF404040, 0xFF403020}, // half
        {0xFF806040, 0xFFFFFFFF, 0xFFFFC080}, // doubled
        {0xFFFFFFFF, 0xFF800000, 0xFFFF0000}, // colour channels separately
        {0x80FFFFFF, 0xFF808080, 0x80FFFFFF}, // alpha modulated plainly
        {0xFFFFFFFF, 0x80808080, 0x80FFFFFF},
    };
    // With blending off, the computed alpha is written to the back buffer as it is and can be read
    // back.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = makeTexture(4, 4, std::vector<DWORD>(16, c.texel));
        clear(0xFF000000);
        ASSERT_EQ(drawImage(texture, 2, 2, 4, 4, c.diffuse), D3D_OK);
        DWORD got = at(readBack(), 3, 3);
        texture->Release();
        EXPECT_TRUE(near(got, c.expected, 1))
            << std::hex << c.texel << " x " << c.diffuse << " gave " << got;
    }
}

TEST_F(DeviceTest, HeadlessScissorRectangleLimitsDrawsAndClears) {
    // Cleared before the scissor test is enabled, so the black background reaches the whole
    // buffer.
    clear(0xFF000000);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // Right and bottom are exclusive: the rectangle holds columns 10 to 29 and rows 12 to 19.
    RECT scissor = {10, 12, 30, 20};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    ASSERT_EQ(fill(0, 0, Width, Height, 0xFFFF0000), D3D_OK);
    // Red outside the rectangle would mean that the fill ignored the scissor, green outside that
    // the clear did. Green inside shows that the clear worked there and replaced the red.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    std::vector<DWORD> back = readBack();
    EXPECT_EQ(at(back, 10, 12), 0xFF00FF00u);
    EXPECT_EQ(at(back, 29, 19), 0xFF00FF00u);
    EXPECT_EQ(at(back, 30, 19), 0xFF000000u);
    EXPECT_EQ(at(back, 9, 12), 0xFF000000u);
    EXPECT_EQ(at(back, 10, 20), 0xFF000000u);
}

TEST_F(DeviceTest, HeadlessViewportClipsPretransformedGeometryWithoutMovingIt) {
    // Direct3D limits a clear to the viewport, so the whole buffer is cleared before the viewport
    // shrinks.
    clear(0xFF000000);
    // Starts at (20, 10) and is 16 wide and 12 high, so its last pixel is (35, 21).
    D3DVIEWPORT9 clip = {20, 10, 16, 12, 0.0f, 0.0f};
    ASSERT_EQ(device->SetViewport(&clip), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    ASSERT_EQ(fill(0, 0, Width, Height, 0xFF0000FF), D3D_OK);
    // If the viewport's origin were added to the positions, this quad would land at (42, 22),
    // outside the clipped area, and no red would be seen.
    ASSERT_EQ(fill(22, 12, 24, 14, 0xFFFF0000), D3D_OK);
    std::vector<DWORD> back = readBack();
    EXPECT_EQ(at(back, 20, 10), 0xFF0000FFu);
    EXPECT_EQ(at(back, 35, 21), 0xFF0000FFu);
    EXPECT_EQ(at(back, 36, 21), 0xFF000000u);
    EXPECT_EQ(at(back, 19, 10), 0xFF000000u);
    EXPECT_EQ(at(back, 20, 22), 0xFF000000u);
    EXPECT_EQ(at(back, 22, 12), 0xFFFF0000u); // positions stay screen pixels
    EXPECT_EQ(at(back, 23, 13), 0xFFFF0000u);
    EXPECT_EQ(at(back, 24, 14), 0xFF0000FFu);
}

TEST_F(DeviceTest, HeadlessStencilMaskPassesDrawInsideOrOutside) {
    struct Case {
        DWORD compare;
        DWORD insideExpected, outsideExpected;
    };
    // The mask is 1 in the square from 10 to 19 and 0 elsewhere. Compared with the reference 1,
    // EQUAL draws inside the square and NOTEQUAL around it.
    const Case cases[] = {{D3DCMP_NOTEQUAL, 0xFF000000, 0xFFFF0000},
                          {D3DCMP_EQUAL, 0xFFFF0000, 0xFF000000}};
    for (const Case& c : cases) {
        // Also sets the stencil back to 0, so the mask of the round before does not count.
        clear(0xFF000000);
        // Writing the mask: colour untouched, stencil 1 where drawn.
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILREF, 1);
        device->SetRenderState(D3DRS_STENCILMASK, 1);
        device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        // REPLACE stores the reference value, here 1, wherever the quad is drawn.
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
        // Source times zero plus destination times one leaves the colour alone, so the white quad
        // changes only the stencil.
        setBlend(D3DBLEND_ZERO, D3DBLEND_ONE);
        ASSERT_EQ(fill(10, 10, 20, 20, 0xFFFFFFFF), D3D_OK);
        // Drawing through it.
        device->SetRenderState(D3DRS_STENCILFUNC, c.compare);
        // The reference and mask stay at 1 from the first pass. KEEP stops the full-size quad from
        // altering the stencil it is being tested against.
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        setBlend(D3DBLEND_ONE, D3DBLEND_ZERO);
        ASSERT_EQ(fill(0, 0, Width, Height, 0xFFFF0000), D3D_OK);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        std::vector<DWORD> back = readBack();
        EXPECT_EQ(at(back, 15, 15), c.insideExpected);
        EXPECT_EQ(at(back, 5, 5), c.outsideExpected);
        // Column 20 is the first one right of the mask, which checks its exclusive edge.
        EXPECT_EQ(at(back, 20, 15), c.outsideExpected);
    }
}

// A texel that fails the alpha test is dropped before it can write stencil, so only the opaque
// half of the image becomes part of the mask. The green fill then makes that mask visible.
TEST_F(DeviceTest, HeadlessAlphaTestKeepsTransparentTexelsOutOfTheMask) {
    // Left half transparent, right half opaque.
    std::vector<DWORD> pixels(16 * 16);
    for (int i = 0; i < 16 * 16; ++i)
        pixels[i] = (i % 16) < 8 ? 0x00FFFFFF : 0xFFFFFFFF;
    IDirect3DTexture9* texture = makeTexture(16, 16, pixels);
    owned.push_back(texture);
    clear(0xFF000000);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_STENCILMASK, 1);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // With a reference of 0 and NOTEQUAL, only texels of alpha exactly 0 are dropped; the faintest
    // other alpha would still count.
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
    // Leaves the colours as they are while the image goes into the stencil.
    setBlend(D3DBLEND_ZERO, D3DBLEND_ONE);
    ASSERT_EQ(drawImage(texture, 0, 0, 16, 16, 0xFF808080), D3D_OK);
    // The fill that follows is to be limited by the stencil alone, which EQUAL compares with the
    // reference of 1 set above.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    setBlend(D3DBLEND_ONE, D3DBLEND_ZERO);
    ASSERT_EQ(fill(0, 0, Width, Height, 0xFF00FF00), D3D_OK);
    std::vector<DWORD> back = readBack();
    // Column 3 lies in the transparent half and column 12 in the opaque one, both well away from
    // the border at column 8.
    EXPECT_EQ(at(back, 3, 8), 0xFF000000u);
    EXPECT_EQ(at(back, 12, 8), 0xFF00FF00u);
}

// Both quads lie at depth 0. The default comparison is less-or-equal, so the second passes against
// the depth the first has written; a strict less would leave the pixel blue.
TEST_F(DeviceTest, HeadlessLessEqualDepthLetsEqualDepthDrawsThrough) {
    clear(0xFF000000);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    ASSERT_EQ(fill(0, 0, 10, 10, 0xFF0000FF), D3D_OK);
    ASSERT_EQ(fill(0, 0, 10, 10, 0xFFFF0000), D3D_OK);
    EXPECT_EQ(at(readBack(), 5, 5), 0xFFFF0000u);
}

TEST_F(DeviceTest, HeadlessPointSpritesAreSizedInPixelsAndTexturedFromTheTopLeft) {
    // 8x8 texture: top-left quarter red, the rest blue.
    std::vector<DWORD> pixels(64, 0xFF0000FF);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * 8 + x] = 0xFFFF0000;
    IDirect3DTexture9* texture = makeTexture(8, 8, pixels);
    owned.push_back(texture);
    IDirect3DVertexBuffer9* points = nullptr;
    // Room for 1000 vertices of 20 bytes. Dynamic buffers cannot live in the managed pool, hence
    // the default pool.
    ASSERT_EQ(device->CreateVertexBuffer(20000,
                                         D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS, 0,
                                         D3DPOOL_DEFAULT, &points, nullptr),
              D3D_OK);
    // Being in the default pool, the buffer would block a Reset, but here it only has to be
    // released before the device, which owned takes care of.
    owned.push_back(points);
    struct Case {
        float size;
        int expectedSide;
    };
    const Case cases[] = {{8.0f, 8}, {100.0f, 64}}; // POINTSIZE_MAX defaults to 64
    for (const Case& c : cases) {
        clear(0xFF000000);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
        // Scaling is on, yet the expected sides are the plain sizes: it must not affect vertices
        // that are already in screen pixels.
        device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
        // SetRenderState takes a DWORD, but the point size is read as a float, so the bits are
        // copied and not converted: 8.0f is passed as 0x41000000.
        DWORD sizeBits;
        std::memcpy(&sizeBits, &c.size, 4);
        device->SetRenderState(D3DRS_POINTSIZE, sizeBits);
        PlainVertex* v = nullptr;
        ASSERT_EQ(
            points->Lock(0, sizeof(PlainVertex), reinterpret_cast<void**>(&v), D3DLOCK_DISCARD),
            D3D_OK);
        *v = {32.0f, 24.0f, 0.0f, 1.0f, 0xFF808080};
        points->Unlock();
        device->SetTexture(0, texture);
        device->SetVertexDeclaration(plain);
        device->SetStreamSource(0, points, 0, sizeof(PlainVertex));
        ASSERT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3D_OK);
        std::vector<DWORD> back = readBack();
        int side = 0;
        // Counts the pixels that are not black along row 24, which runs through the sprite's
        // centre at (32, 24), to get its width.
        for (int x = 0; x < Width; ++x)
            side += at(back, x, 24) != 0xFF000000u;
        int expected = std::min(c.expectedSide, Width);
        // One pixel of difference is allowed, since the rasteriser may round a sprite's edge
        // either way.
        EXPECT_NEAR(side, expected, 1) << "size " << c.size;
        int half = c.expectedSide / 2;
        // The 64-pixel sprite is taller than the 48 rows, so its corners fall outside the buffer.
        // For size 8 the checks are at (29, 21) and (34, 26), one pixel inside the corners: red
        // first and blue last means the texture is neither flipped nor turned.
        if (c.expectedSide <= Height) {
            EXPECT_EQ(at(back, 32 - half + 1, 24 - half + 1), 0xFFFF0000u) << "top-left";
            EXPECT_EQ(at(back, 32 + half - 2, 24 + half - 2), 0xFF0000FFu) << "bottom-right";
        }
    }
    // Takes the texture off the device before owned is released.
    device->SetTexture(0, nullptr);
}

// Fills one dynamic buffer in two portions with a draw after each, and checks that writing the
// second does not disturb the points of the first.
TEST_F(DeviceTest, HeadlessPointSegmentsAppendBehindEarlierOnesInOneBuffer) {
    IDirect3DVertexBuffer9* points = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(20000,
                                         D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS, 0,
                                         D3DPOOL_DEFAULT, &points, nullptr),
              D3D_OK);
    owned.push_back(points);
    clear(0xFF000000);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetTexture(0, nullptr);
    device->SetVertexDeclaration(plain);
    device->SetStreamSource(0, points, 0, sizeof(PlainVertex));
    // Two segments: points 0-9 on row 2 (discarding), 10-19 on row 4 (appending).
    struct Segment {
        UINT first;
        DWORD flags;
        float row;
    };
    // DISCARD asks for fresh storage, which suits the first portion. NOOVERWRITE promises to leave
    // earlier points alone, so the second must start behind them, at point 10.
    for (Segment s : {Segment{0, D3DLOCK_DISCARD, 2}, Segment{10, D3DLOCK_NOOVERWRITE, 4}}) {
        PlainVertex* v = nullptr;
        // Lock counts in bytes, 20 to a vertex: the second segment starts at byte 200 and is 200
        // bytes long.
        ASSERT_EQ(points->Lock(s.first * 20, 10 * 20, reinterpret_cast<void**>(&v), s.flags),
                  D3D_OK);
        for (int i = 0; i < 10; ++i)
            v[i] = {float(i * 3), s.row, 0, 1, 0xFFFFFFFF};
        points->Unlock();
        // The stream was set once at offset 0, so the segment is chosen by its first vertex.
        ASSERT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, s.first, 10), D3D_OK);
    }
    std::vector<DWORD> back = readBack();
    // The points stand three pixels apart, at columns 0 to 27. White in both rows means that
    // neither segment was lost or overwritten.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(at(back, i * 3, 2), 0xFFFFFFFFu);
        EXPECT_EQ(at(back, i * 3, 4), 0xFFFFFFFFu);
    }
    EXPECT_EQ(at(back, 1, 3), 0xFF000000u);
    // A draw past the end of the buffer is refused.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 995, 10), D3DERR_INVALIDCALL);
}

// The loading screen's picture goes on the first page; the first screen after it books its
// pictures on that page once the loading picture is given back. The page's texture made for the
// loading screen serves them: no new texture (a new name) in that first frame.
TEST_F(DeviceTest, HeadlessTheFirstPageMadeForTheLoadingScreenServesTheFirstScreenAfterIt) {
    d3d9gl::TextureAtlas atlas;
    d3d9gl::AtlasSlot loading = atlas.take(800, 600);
    ASSERT_EQ(loading.page, 0);
    // The texture's GL name serves as its identity: a later page(0) with the same name means that
    // no new texture was made.
    const GLuint made = atlas.page(0);
    ASSERT_NE(made, 0u);
    atlas.endFrame();

    // Given back before anything is booked, so its area on page 0 is free for the new screen.
    atlas.give(loading);
    // The main menu's first frame: its background, ten tiles, bars and captions.
    std::vector<std::pair<int, int>> firstScreen = {{800, 600}, {1024, 96}, {420, 38}, {1024, 41},
                                                    {480, 50},  {480, 50},  {480, 50}, {480, 40}};
    // Puts the ten tiles right behind the background, which makes 18 pictures in all.
    firstScreen.insert(firstScreen.begin() + 1, 10, {390, 114});
    // The whole screen is booked before the first picture is taken, so the atlas knows all the
    // sizes before it has to place any.
    for (const auto& size : firstScreen)
        atlas.book(size.first, size.second);
    std::vector<d3d9gl::AtlasSlot> taken;
    for (const auto& size : firstScreen) {
        taken.push_back(atlas.take(size.first, size.second));
        ASSERT_EQ(taken.back().page, 0);
        // Checked after every single take, not just at the end, so a failure points to the picture
        // that made the page change.
        EXPECT_FALSE(atlas.pageWillChange(0));
        EXPECT_EQ(atlas.page(0), made) << "the page's texture was made anew";
    }
    atlas.endFrame();
    // The slots go back after their frame has ended, in the same order as for the loading picture.
    for (const auto& slot : taken)
        atlas.give(slot);
    atlas.endFrame();
}
