// Batched drawing: draws with equal states share one GL draw call, and every scene drawn batched
// reads back exactly as drawn one draw at a time through the general program (buffers and
// textures rewritten between draws, stage operations, alpha tests, primitive kinds, filtering,
// culling, render target switches).
#include "tests/platform/d3d9/DeviceFixture.h"

#include <array>
#include <functional>
#include <string>

namespace {

// Draws small scenes through the device and checks either the number of GL draw calls or the
// pixels read back. The helpers build patterned textures, issue single quads and fills, and set
// depth and stage state. bothWays runs one scene twice, first with optimised drawing off and then
// with it on, so the direct picture is the reference for the batched one. Device state outlives a
// draw, so startingStates runs before each of the two passes, and scenes that change viewport,
// scissor or sampler states put those back themselves.
class DeviceBatchTest : public DeviceFixture {
protected:
    // w x h texels whose colour and alpha run through many values, seeded so textures differ.
    IDirect3DTexture9* texture(int w, int h, DWORD seed, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        // The pointer goes into owned, so callers use the returned texture without releasing it. A
        // failed creation records a test failure and returns null.
        IDirect3DTexture9* made = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &made, nullptr),
                  D3D_OK);
        if (!made)
            return nullptr;
        fillTexture(made, w, h, seed);
        owned.push_back(made);
        return made;
    }

    // The format is four bytes per texel, hence Pitch / 4 as the step between rows, since Pitch
    // counts bytes and may exceed w * 4. The masks keep each channel within its own byte: with
    // seed 0, the texel at (1, 1) gets alpha 64, red 16, green 16 and blue 5, which is 0x40101005.
    // Alpha is written for X8R8G8B8 too, where the format ignores it.
    static void fillTexture(IDirect3DTexture9* target, int w, int h, DWORD seed) {
        D3DLOCKED_RECT locked;
        target->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] =
                    DWORD((x * 41 + y * 23 + seed * 7) & 0xFF) << 24 |
                    DWORD((x * 16 + seed) & 0xFF) << 16 | DWORD((y * 16 + seed * 3) & 0xFF) << 8 |
                    DWORD((x * y * 5 + seed) & 0xFF);
        target->UnlockRect(0);
    }

    // A quad with its own texture coordinates (corners clockwise from the top-left).
    HRESULT quad(const float (&corners)[4][2], const float (&uv)[4][2], DWORD diffuse,
                 D3DPRIMITIVETYPE type = D3DPT_TRIANGLEFAN) {
        // Depth is 0 and w is 1 for the four vertices. The texture is left to the caller, who must
        // bind it to stage 0 before this call.
        TexturedVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {corners[i][0], corners[i][1], 0, 1, diffuse, uv[i][0], uv[i][1]};
        // A fan takes the corners in clockwise order, but a strip's second triangle is made of
        // vertices 1, 2 and 3. Swapping the last two gives top-left, top-right, bottom-left,
        // bottom-right, so both primitive types cover the same quad.
        if (type == D3DPT_TRIANGLESTRIP)
            std::swap(v[2], v[3]);
        void* data = nullptr;
        // One buffer serves successive quads. Discarding its contents lets new vertices be written
        // while earlier draws may still wait, and those draws must keep the vertices they were
        // issued with.
        texturedBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, v, sizeof v);
        texturedBuffer->Unlock();
        device->SetVertexDeclaration(textured);
        device->SetStreamSource(0, texturedBuffer, 0, sizeof(TexturedVertex));
        return device->DrawPrimitive(type, 0, 2);
    }

    // A fill of [x1, x2) x [y1, y2) at depth z.
    HRESULT fillAt(float x1, float y1, float x2, float y2, D3DCOLOR color, float z) {
        // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift makes the
        // edges fall between pixels. A fill from 10 to 30 spans 9.5 to 29.5 and covers pixels 10
        // to 29.
        PlainVertex v[4] = {{x1 - 0.5f, y1 - 0.5f, z, 1, color},
                            {x2 - 0.5f, y1 - 0.5f, z, 1, color},
                            {x2 - 0.5f, y2 - 0.5f, z, 1, color},
                            {x1 - 0.5f, y2 - 0.5f, z, 1, color}};
        void* data = nullptr;
        plainBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, v, sizeof v);
        plainBuffer->Unlock();
        // Stage 0 is left without a texture after a fill, so a later quad has to bind its own
        // again.
        device->SetTexture(0, nullptr);
        device->SetVertexDeclaration(plain);
        device->SetStreamSource(0, plainBuffer, 0, sizeof(PlainVertex));
        return device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    }

    // Leaves depth testing enabled whatever the arguments. Passing writes as false stops only the
    // storing of depths, and the comparison still applies.
    void depthTest(DWORD function, bool writes) {
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZFUNC, function);
        device->SetRenderState(D3DRS_ZWRITEENABLE, writes ? TRUE : FALSE);
    }

    void stage(DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp, DWORD alphaArg1,
               DWORD alphaArg2) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, colorArg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, colorArg2);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
    }

    // MODULATE2X doubles the product of texel and diffuse colour, so a diffuse channel of 0x80
    // acts as roughly 1 (2 * 128 / 255) and 0xFF808080 is the neutral colour of these tests. Alpha
    // is modulated without doubling, so its neutral value is 0xFF.
    void defaultStage() {
        stage(D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
    }

    // A varied background: rows of fills of changing colour and alpha.
    void background() {
        // Clearing and setting the blend here gives a scene the same starting picture and blend in
        // both passes, which matters because startingStates does not set the blend. The row at 4
        // is filled with 0x40142C44, a quarter-strength colour over the cleared one, so a
        // misplaced or reordered draw later shows up against the rows.
        clear(0xFF203040);
        setBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        for (int row = 0; row < Height; row += 4)
            fill(0, float(row), Width, float(row + 4), 0x40000000u | DWORD(row * 0x050B11));
    }

    // The states each drawing of a scene starts from.
    void startingStates() {
        defaultStage();
        depthTest(D3DCMP_LESSEQUAL, true);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    // The scene read back after drawing it directly and after drawing it batched.
    std::pair<std::vector<DWORD>, std::vector<DWORD>> bothWays(const std::function<void()>& scene) {
        // The scene runs twice, so it must give the same drawing both times. Textures it rewrites
        // have to be made inside it, or the second pass would start from the contents the first
        // one left.
        std::pair<std::vector<DWORD>, std::vector<DWORD>> result;
        d3d9testing::setOptimisedDrawing(false);
        startingStates();
        scene();
        // Reading back before the mode is switched makes the first pass finish under the mode it
        // was drawn in.
        result.first = readBack();
        // The batched pass comes last, which also leaves optimised drawing on for whatever runs
        // next.
        d3d9testing::setOptimisedDrawing(true);
        startingStates();
        scene();
        result.second = readBack();
        return result;
    }
};

TEST_F(DeviceBatchTest, HeadlessDrawsWithEqualStatesShareOneDrawCall) {
    std::vector<IDirect3DTexture9*> small, large;
    for (DWORD i = 0; i < 12; ++i) {
        small.push_back(texture(4, 4, i));
        large.push_back(texture(8, 6, i));
    }
    IDirect3DTexture9* sheet = texture(91, 40, 20);
    // Each texture drawn once first: a texture's first upload may move its array.
    clear(0xFF000000);
    for (int i = 0; i < 12; ++i) {
        drawImage(small[i], 0, 0, 4, 4, 0xFF808080);
        drawImage(large[i], 0, 0, 8, 6, 0xFF808080);
    }
    drawImage(sheet, 0, 0, 91, 40, 0xFF808080);
    // Reading back finishes the warm-up draws, so none of them can be counted in the cases below.
    readBack();
    struct Case {
        const char* what;
        std::function<void()> draw;
        // The number of GL draw calls expected between the start of draw and the end of the
        // readback that follows it.
        uint64_t calls;
    };
    const Case cases[] = {
        {"twelve textures of one size",
         [&] {
             for (int i = 0; i < 12; ++i) {
                 device->SetTexture(0, small[i]);
                 drawImage(small[i], i * 5, 2, 4, 4, 0xFF808080);
             }
         },
         1},
        {"a blend change in the middle",
         [&] {
             // The first six images blend with INVSRCALPHA and the last six with ONE. One state
             // change splits the run in two, hence two calls although the textures are of one
             // size.
             for (int i = 0; i < 12; ++i) {
                 if (i == 6)
                     setBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
                 drawImage(small[i], i * 5, 2, 4, 4, 0xFF808080);
             }
         },
         2},
        // Drawn 1:1, textures of any size share the atlas.
        {"sizes alternating",
         [&] {
             for (int i = 0; i < 6; ++i) {
                 drawImage(small[i], i * 10, 2, 4, 4, 0xFF808080);
                 drawImage(large[i], i * 10, 10, 8, 6, 0xFF808080);
             }
         },
         1},
        // Cuts from a sheet 91 texels wide land a rounding step off the texel centres.
        {"cuts from a sheet alternating with a picture",
         [&] {
             for (int i = 0; i < 6; ++i) {
                 drawImage(small[i], i * 10, 2, 4, 4, 0xFF808080);
                 // The sheet holds 13 columns of 7 texels, and a cut takes one column and the
                 // quarter of the height from row 10 to row 20. For i = 2 that is texels 14 to 21,
                 // drawn on a quad 7 wide and 10 high, so the cut stays one to one although 14 /
                 // 91 has no exact float value.
                 const float left = i * 7 / 91.0f, right = (i + 1) * 7 / 91.0f;
                 const float cut[4][2] = {
                     {left, 0.25f}, {right, 0.25f}, {right, 0.5f}, {left, 0.5f}};
                 const float at[4][2] = {{i * 10 - 0.5f, 19.5f},
                                         {i * 10 + 6.5f, 19.5f},
                                         {i * 10 + 6.5f, 29.5f},
                                         {i * 10 - 0.5f, 29.5f}};
                 // quad binds no texture, so the sheet has to be bound again after each small
                 // image.
                 device->SetTexture(0, sheet);
                 quad(at, cut, 0xFF808080);
             }
         },
         1},
        // Stretched pictures sample between texels: each size keeps its own array.
        {"sizes alternating, stretched",
         [&] {
             // Both sizes are enlarged, 4x4 to 8x8 and 8x6 to 9x7. Alternating between their two
             // arrays breaks the batch at each draw, which gives 6 * 2 = 12 calls.
             for (int i = 0; i < 6; ++i) {
                 drawImage(small[i], i * 10, 2, 8, 8, 0xFF808080);
                 drawImage(large[i], i * 10, 10, 9, 7, 0xFF808080);
             }
         },
         12},
        {"fills between images",
         [&] {
             // An image and an untextured fill do not share a call, so three of each in turn cost
             // six.
             for (int i = 0; i < 3; ++i) {
                 drawImage(small[i], i * 10, 2, 4, 4, 0xFF808080);
                 fill(float(i * 10), 20, float(i * 10 + 5), 25, 0xFF00FF00);
             }
         },
         6},
        {"fills alone",
         [&] {
             // The ten fills differ only in position and colour, which travel in the vertices, so
             // they need no state change between them.
             for (int i = 0; i < 10; ++i)
                 fill(float(i * 5), 30, float(i * 5 + 4), 34, 0xFF000000u | DWORD(i * 0x111111));
         },
         1},
    };
    for (const Case& c : cases) {
        clear(0xFF000000);
        // Set again for each case, because the blend change case ends with a different blend in
        // force.
        setBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        // The counter is read after the clear and again after readBack, because batched draws may
        // wait until the pixels are asked for. Reading it straight after draw could miss them.
        uint64_t before = d3d9testing::glDrawCalls();
        c.draw();
        readBack();
        EXPECT_EQ(d3d9testing::glDrawCalls() - before, c.calls) << c.what;
    }
}

// Once drawn, a picture's texels live in GL only: a later lock gives them back as they were, and
// a part rewritten then shows beside the rest unchanged, whichever way it was first drawn.
TEST_F(DeviceBatchTest, HeadlessATextureLockedAgainAfterDrawingKeepsItsTexels) {
    struct Case {
        const char* what;
        bool optimised;
        int drawnWidth; // 16: one to one (the atlas when batched), else stretched
    } cases[] = {{"drawn directly", false, 16},
                 {"drawn batched one to one", true, 16},
                 {"drawn batched stretched", true, 24}};
    for (const Case& c : cases) {
        d3d9testing::setOptimisedDrawing(c.optimised);
        IDirect3DTexture9* picture = texture(16, 16, 21);
        // This copy has to be taken before the first draw, as it is what the texels are compared
        // with once they have been handed to GL. It is made row by row, 16 texels of 4 bytes
        // making 64, because the pitch may be wider.
        std::vector<DWORD> before(16 * 16);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(picture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 16; ++y)
            std::memcpy(&before[y * 16], static_cast<char*>(locked.pBits) + y * locked.Pitch, 64);
        picture->UnlockRect(0);
        clear(0xFF000000);
        // With ONE and ZERO the source replaces the target, so the varying alpha of the texels
        // does not mix the cleared colour into the result.
        setBlend(D3DBLEND_ONE, D3DBLEND_ZERO);
        drawImage(picture, 0, 0, c.drawnWidth, 16, 0xFF808080);
        const std::vector<DWORD> first = readBack();

        // The whole picture locked again holds what it held.
        ASSERT_EQ(picture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK) << c.what;
        int differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                differing += static_cast<DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] !=
                             before[y * 16 + x];
        picture->UnlockRect(0);
        EXPECT_EQ(differing, 0) << c.what;

        // A corner rewritten: drawn again, only the corner changes.
        RECT corner = {0, 0, 4, 4};
        // pBits points at the first texel of the locked rectangle, while Pitch stays that of the
        // whole level. Texels outside the rectangle are not supplied by this lock, so they must be
        // kept from what GL holds.
        ASSERT_EQ(picture->LockRect(0, &locked, &corner, 0), D3D_OK) << c.what;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                static_cast<DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] = 0xFF10E020;
        picture->UnlockRect(0);
        clear(0xFF000000);
        drawImage(picture, 0, 0, c.drawnWidth, 16, 0xFF808080);
        const std::vector<DWORD> second = readBack();
        // Pixel (1, 1) lies inside the rewritten corner at both widths. At width 24 its centre
        // falls at 1.5 * 16 / 24 = 1.0 texels across, between two rewritten texels of the same
        // colour, so filtering cannot change it.
        EXPECT_EQ(second[1 * Width + 1], 0xFF10E020u) << c.what;
        int changedOutside = 0;
        // At width 24 the four rewritten texels cover 6 pixels, and filtering can spread them a
        // little further. Comparison therefore starts at column 8 here, and at row 8 in the next
        // loop, leaving a margin around the corner where change is allowed.
        for (int y = 0; y < 16; ++y)
            for (int x = 8; x < c.drawnWidth; ++x)
                changedOutside += second[y * Width + x] != first[y * Width + x];
        for (int y = 8; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                changedOutside += second[y * Width + x] != first[y * Width + x];
        EXPECT_EQ(changedOutside, 0) << c.what;
    }
    // The setting is global to the device code and outlives the test, so it is turned back on for
    // later tests.
    d3d9testing::setOptimisedDrawing(true);
}

TEST_F(DeviceBatchTest, HeadlessBatchedScenesReadBackAsDrawnOneByOne) {
    // These four are made once and shared by both passes of the scenes, so a scene may draw them
    // but must not rewrite them. The third has no alpha channel, and the fourth has sides that are
    // not powers of two.
    IDirect3DTexture9* a = texture(16, 16, 1);
    IDirect3DTexture9* b = texture(16, 16, 2);
    IDirect3DTexture9* opaque = texture(16, 16, 3, D3DFMT_X8R8G8B8);
    IDirect3DTexture9* odd = texture(13, 7, 4);
    const float whole[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Gives corners in the clockwise order quad expects, shifted by half a pixel so that a picture
    // drawn at its own size maps each texel to one pixel.
    auto placed = [](float x, float y, float w, float h) {
        return std::array<std::array<float, 2>, 4>{{{x - 0.5f, y - 0.5f},
                                                    {x + w - 0.5f, y - 0.5f},
                                                    {x + w - 0.5f, y + h - 0.5f},
                                                    {x - 0.5f, y + h - 0.5f}}};
    };
    auto corners = [](const std::array<std::array<float, 2>, 4>& c, float(&out)[4][2]) {
        for (int i = 0; i < 4; ++i) {
            out[i][0] = c[i][0];
            out[i][1] = c[i][1];
        }
    };
    struct Scene {
        const char* what;
        std::function<void()> draw;
    };
    const Scene scenes[] = {
        {"neutral and modulated images over blended rows",
         [&] {
             background();
             const DWORD diffuse[] = {0xFF808080, 0xFF808080, 0x80FF4010, 0xFF000000, 0x20808080};
             for (int i = 0; i < 5; ++i) {
                 device->SetTexture(0, i % 2 ? b : a);
                 // The images are 16 wide but placed 12 apart, and the first two overlap in
                 // columns 14 to 17. Where translucent images overlap the result depends on their
                 // order, so a batch has to keep it.
                 drawImage(i % 2 ? b : a, 2 + i * 12, 3 + (i % 3) * 9, 16, 16, diffuse[i]);
             }
         }},
        {"opaque pictures under opaque and translucent colours",
         [&] {
             background();
             std::vector<DWORD> pixels(16 * 16);
             // From i = 254 the product no longer fits in 24 bits, but the carry lands in an alpha
             // byte that is already 0xFF, so the texels stay opaque.
             for (int i = 0; i < 256; ++i)
                 pixels[i] = 0xFF000000u | DWORD(i * 0x010305);
             IDirect3DTexture9* solid = makeTexture(16, 16, pixels);
             owned.push_back(solid);
             // The texels are opaque but the diffuse alpha is multiplied in, so 0x80808080 and
             // 0x01808080 still give translucent pixels. Treating the picture as covering what
             // lies below is right only for the colours with alpha 0xFF.
             const DWORD diffuse[] = {0xFF808080, 0x80808080, 0xFF402010, 0x01808080};
             for (int i = 0; i < 4; ++i)
                 drawImage(solid, 2 + i * 15, 10 + (i % 2) * 12, 16, 16, diffuse[i]);
             // With ONE as the destination factor even an opaque pixel adds to what is beneath it,
             // so opacity alone does not allow the blend to be skipped.
             setBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
             drawImage(solid, 40, 28, 16, 16, 0xFF808080);
         }},
        {"stage operations and arguments",
         [&] {
             background();
             // A row holds the arguments of stage in order: colour operation and its two
             // arguments, then the same for alpha.
             const DWORD ops[][6] = {
                 {D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                  D3DTA_DIFFUSE},
                 {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTOP_SELECTARG2,
                  D3DTA_TEXTURE, D3DTA_DIFFUSE},
                 {D3DTOP_SUBTRACT, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE,
                  D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE},
                 {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE2X, D3DTA_TEXTURE,
                  D3DTA_DIFFUSE},
                 {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_ADD, D3DTA_TEXTURE,
                  D3DTA_DIFFUSE},
             };
             for (int i = 0; i < 5; ++i) {
                 stage(ops[i][0], ops[i][1], ops[i][2], ops[i][3], ops[i][4], ops[i][5]);
                 IDirect3DTexture9* t = i % 2 ? opaque : a;
                 device->SetTexture(0, t);
                 drawImage(t, 1 + i * 12, 4 + (i % 2) * 20, 16, 16, 0xC0604080);
             }
             // Disabling the colour operation turns stage 0 off, so the last image shows its
             // diffuse colour, 0x80FF00FF, with no texture. The next pass gets its stage back from
             // startingStates.
             device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
             drawImage(a, 40, 30, 16, 16, 0x80FF00FF);
         }},
        {"alpha test functions",
         [&] {
             background();
             device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
             device->SetRenderState(D3DRS_ALPHAREF, 0x80);
             // The comparison constants run from 1 to 8, one image for each. Even values go in the
             // upper row and odd ones in the lower, at x = 8 * (func - 1), so the images within a
             // row sit side by side without overlap.
             for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
                 device->SetRenderState(D3DRS_ALPHAFUNC, func);
                 drawImage(a, int(func - 1) * 8, int(func % 2) * 20, 16, 16, 0xFF808080);
             }
             device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
         }},
        {"a buffer and a texture rewritten while earlier draws wait",
         [&] {
             background();
             IDirect3DTexture9* changing = texture(16, 16, 5);
             drawImage(changing, 2, 2, 16, 16, 0xFF808080);
             // The first draw was issued with the texels of seed 5 and must show them even if it
             // is still waiting when seed 77 replaces them. The two images lie apart, so both sets
             // of texels can be seen.
             fillTexture(changing, 16, 16, 77);
             drawImage(changing, 30, 2, 16, 16, 0xFF808080);
             fill(10, 30, 40, 40, 0x80FF0000);
             fill(20, 35, 60, 45, 0x8000FF00);
         }},
        {"an array that grows while draws from it wait",
         [&] {
             background();
             // A size no other draw uses: its array starts small and grows as textures come.
             std::vector<IDirect3DTexture9*> made;
             for (DWORD i = 0; i < 9; ++i) {
                 made.push_back(texture(11, 5, 40 + i));
                 drawImage(made.back(), 1 + int(i % 5) * 12, 2 + int(i / 5) * 8, 11, 5, 0xFF808080);
             }
             // Every layer again, the ones moved by the growth included.
             for (int i = 0; i < 9; ++i)
                 drawImage(made[i], 1 + (i % 5) * 12, 24 + (i / 5) * 8, 11, 5, 0xFF808080);
         }},
        {"an array that grows while stretched draws from it wait",
         [&] {
             background();
             std::vector<IDirect3DTexture9*> made;
             // These are 9x6 pictures drawn at 11x8, which keeps them out of the atlas and in an
             // array of their own size. Creation and drawing alternate so that the growth happens
             // with draws outstanding.
             for (DWORD i = 0; i < 9; ++i) {
                 made.push_back(texture(9, 6, 60 + i));
                 drawImage(made.back(), 1 + int(i % 5) * 12, 2 + int(i / 5) * 9, 11, 8, 0xFF808080);
             }
             for (int i = 0; i < 9; ++i)
                 drawImage(made[i], 1 + (i % 5) * 12, 24 + (i / 5) * 9, 11, 8, 0xFF808080);
         }},
        // Pictures that fill the atlas's pages one after another: the atlas grows (a page made
        // for each) while draws from its first page wait.
        {"an atlas that grows while draws from it wait",
         [&] {
             background();
             std::vector<IDirect3DTexture9*> made;
             for (DWORD i = 0; i < 6; ++i) {
                 made.push_back(texture(1000, 900, 80 + i));
                 // The negative offsets leave only the lower right part of each huge picture on
                 // the target. For i = 0 it spans x from -990 to 10 and y from -880 to 20.
                 drawImage(made.back(), int(i) * 10 - 990, int(i % 2) * 20 - 880, 1000, 900,
                           0xFF808080);
             }
             // The pictures are drawn once more after the growth, so texels stored on the earlier
             // pages must have survived it.
             for (int i = 0; i < 6; ++i)
                 drawImage(made[i], i * 10 - 995, 44 - 900, 1000, 900, 0xFF808080);
         }},
        {"depth written at 0 and tested later at one half",
         [&] {
             background();
             depthTest(D3DCMP_LESSEQUAL, true);
             drawImage(a, 4, 4, 16, 16, 0xFF808080);
             drawImage(b, 30, 10, 16, 16, 0xFF808080);
             // This fill needs the depths of the two images to be in the buffer before it is
             // tested, and it writes 0.5 itself, which the fill at 1.0 then meets.
             fillAt(0, 0, 40, 30, 0xC0FF0000, 0.5f);
             fillAt(20, 20, 60, 40, 0xC000FF00, 1.0f);
             depthTest(D3DCMP_LESSEQUAL, false);
         }},
        {"a partial depth clear among kept-back writes",
         [&] {
             background();
             depthTest(D3DCMP_LESSEQUAL, true);
             fillAt(0, 0, 50, 40, 0x80FFFFFF, 0.0f);
             D3DRECT part = {10, 10, 30, 30};
             // Only the rectangle goes back to 1.0, after the fill stored 0 around it. The last
             // fill, at 1.0, is therefore hidden at (5, 5) and passes at (12, 12). Applying the
             // clear before the waiting write would hide it at both.
             device->Clear(1, &part, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             drawImage(a, 20, 20, 16, 16, 0xFF808080);
             fillAt(0, 0, 64, 48, 0x800000FF, 1.0f);
             depthTest(D3DCMP_LESSEQUAL, false);
         }},
        // Whole clears of depth or stencil wait for the next draw that attaches the buffer: the
        // stencil kept under a depth-only clear, the values of each, and a partial clear after
        // one still waiting.
        {"whole depth and stencil clears kept back until a draw tests them",
         [&] {
             background();
             device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
             device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
             device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
             device->SetRenderState(D3DRS_STENCILREF, 1);
             drawImage(a, 4, 4, 16, 16, 0xFF808080);
             // The depth becomes 0.5 while the stencil values just written must stay. The fill at
             // 0.25 then passes the depth test and is limited by stencil value 1 alone, and the
             // fill at 1.0 fails everywhere.
             device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
             device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
             device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
             depthTest(D3DCMP_LESSEQUAL, false);
             fillAt(0, 0, 30, 30, 0xC0FF0000, 0.25f);
             fillAt(0, 0, 64, 48, 0xC000FF00, 1.0f);
             // Now the stencil becomes 2 and the depth must remain 0.5, so the fill at 0.25 with
             // reference 2 passes over its whole rectangle.
             device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 2);
             device->SetRenderState(D3DRS_STENCILREF, 2);
             fillAt(30, 20, 50, 40, 0x800000FF, 0.25f);
             device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
             device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 0);
             D3DRECT part = {40, 0, 64, 20};
             device->Clear(1, &part, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
             // Depth is 1.0 in this rectangle and 0.25 elsewhere. Under GREATER the fill at 0.5
             // passes at (30, 10) and fails at (50, 10), which keeps the colour 0xFF102030 from
             // the clear before. Losing the whole clear or swapping it with the partial one would
             // change that.
             device->Clear(1, &part, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             depthTest(D3DCMP_GREATER, false);
             fillAt(20, 0, 64, 30, 0x80FFFF00, 0.5f);
             depthTest(D3DCMP_LESSEQUAL, false);
         }},
        // Partial clears wait among the writes kept back; writes a clear covers, or a later
        // write repeats, are forgotten.
        {"partial depth clears kept back among kept-back writes",
         [&] {
             background();
             depthTest(D3DCMP_LESSEQUAL, true);
             // A clear that sets the fill below apart from the background's writes.
             D3DRECT start = {60, 44, 64, 48};
             device->Clear(1, &start, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             fillAt(0, 0, 40, 30, 0x80FFFFFF, 0.0f);
             device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
             // The scissor cuts the following fill down to this rectangle, so the depth write to
             // remember is smaller than the quad drawn. The clear from (28, 18) to (56, 44) covers
             // it entirely.
             const RECT scissor = {30, 20, 50, 40};
             device->SetScissorRect(&scissor);
             fillAt(0, 0, 64, 48, 0x80FF00FF, 0.0f);
             device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
             D3DRECT over = {28, 18, 56, 44};
             device->Clear(1, &over, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             // The first fill again, over part of what was just cleared.
             fillAt(0, 0, 40, 30, 0x80FFFFFF, 0.0f);
             D3DRECT two[2] = {{0, 0, 12, 12}, {50, 0, 64, 10}};
             device->Clear(2, two, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             fillAt(44, 4, 60, 24, 0x8000FFFF, 0.0f);
             D3DRECT corner = {56, 20, 64, 30};
             device->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             depthTest(D3DCMP_GREATER, false);
             // Shows which writes survived, since 0.5 is greater only where 0 is stored. It passes
             // at (20, 20), written again by the repeated fill, and fails at (5, 5), cleared after
             // it, and at (45, 30), cleared and not written since.
             fillAt(0, 0, 64, 48, 0x80FFFF00, 0.5f);
             depthTest(D3DCMP_LESSEQUAL, false);
         }},
        {"alpha-tested and stencilled depth writes with kept-back ones",
         [&] {
             background();
             depthTest(D3DCMP_ALWAYS, true);
             fillAt(0, 0, 30, 48, 0x80FFFF00, 1.0f);
             device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
             device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
             device->SetRenderState(D3DRS_ALPHAREF, 0x60);
             depthTest(D3DCMP_LESSEQUAL, true);
             // Only texels that pass the alpha test write depth, so the write has the shape of the
             // picture and cannot be kept as a plain rectangle.
             drawImage(a, 10, 10, 16, 16, 0xFF808080);
             device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
             device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
             device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
             device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
             device->SetRenderState(D3DRS_STENCILREF, 1);
             // This draw also changes the stencil, so it has an effect on the buffer beyond the
             // depth it writes.
             drawImage(b, 34, 20, 16, 16, 0xFF808080);
             device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
             depthTest(D3DCMP_GREATER, false);
             // Makes the stored depths visible: 0.5 fails against the 1.0 of the first fill and
             // passes where something nearer was written.
             fillAt(0, 0, 64, 48, 0x8000FFFF, 0.5f);
             depthTest(D3DCMP_LESSEQUAL, false);
         }},
        {"scaled, rotated, mirrored and wrapped images",
         [&] {
             background();
             float c[4][2];
             corners(placed(3, 3, 26, 19), c);
             device->SetTexture(0, odd);
             quad(c, whole, 0xFF808080);
             const float rotated[4][2] = {{40, 2}, {60, 12}, {50, 32}, {30, 22}};
             // The edges of this quad are slanted, so it covers no whole pixel rectangle and its
             // texels do not line up with pixels.
             quad(rotated, whole, 0xFF808080);
             const float mirrored[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
             corners(placed(2, 28, 13, 7), c);
             quad(c, mirrored, 0xFF808080);
             device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
             device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
             // The quad is twice the 13x7 picture each way, so it stays one to one while the
             // coordinates run to 2. The picture repeats across and is flipped in its lower half,
             // which depends on the two address modes set above.
             const float twice[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
             corners(placed(20, 30, 26, 14), c);
             quad(c, twice, 0xFF808080, D3DPT_TRIANGLESTRIP);
             // startingStates leaves the sampler alone, so clamping has to be restored here for
             // the next pass and the scenes after it.
             device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
             device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
         }},
        // The game's cards: a frame picture, then the face cut 1:1 from a sheet whose width is
        // no power of two (the cut's coordinates are inexact fractions), card after card.
        {"pictures cut from a sheet between pictures of other sizes",
         [&] {
             background();
             IDirect3DTexture9* sheet = texture(91, 40, 9);
             float c[4][2];
             for (int card = 0; card < 8; ++card) {
                 // Card 3, for example, takes column 15 % 13 = 2 and row 3, which is texels 14 to
                 // 21 across and 30 to 40 down, and is placed at (46, 2).
                 int column = (card * 5) % 13, row = card % 4;
                 int x = 1 + (card % 4) * 15, y = 2 + (card / 4) * 22;
                 drawImage(a, x - 1, y - 1, 16, 16, 0xFF808080);
                 const float left = column * 7 / 91.0f, right = (column + 1) * 7 / 91.0f;
                 const float top = row * 10 / 40.0f, bottom = (row + 1) * 10 / 40.0f;
                 const float cut[4][2] = {
                     {left, top}, {right, top}, {right, bottom}, {left, bottom}};
                 const float mirrored[4][2] = {
                     {right, top}, {left, top}, {left, bottom}, {right, bottom}};
                 corners(placed(float(x), float(y), 7, 10), c);
                 device->SetTexture(0, sheet);
                 // Cards 0, 3 and 6 are drawn with the u coordinates swapped, so a mirrored cut
                 // that is still one to one is mixed in with the plain ones.
                 quad(c, card % 3 ? cut : mirrored, 0xFF808080);
             }
         }},
        {"culled winding, points, lines and the viewport",
         [&] {
             background();
             device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
             drawImage(a, 2, 2, 16, 16, 0xFF808080);
             drawImage(b, 20, 2, 16, 16, 0xFF808080);
             device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
             D3DVIEWPORT9 part = {8, 6, 40, 30, 0.0f, 1.0f};
             // The smaller viewport stays in force for the image, line and points that follow, and
             // is a state a batch must not carry across.
             device->SetViewport(&part);
             drawImage(b, 12, 10, 16, 16, 0xFF808080);
             PlainVertex v[6] = {{2, 40, 0, 1, 0xFFFF0000}, {60, 44, 0, 1, 0xFF00FF00},
                                 {5, 45, 0, 1, 0xFFFFFF00}, {7, 46, 0, 1, 0xFF00FFFF},
                                 {9, 47, 0, 1, 0xFFFF00FF}, {11, 47, 0, 1, 0xFFFFFFFF}};
             void* data = nullptr;
             IDirect3DVertexBuffer9* lines = nullptr;
             device->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &lines,
                                        nullptr);
             lines->Lock(0, 0, &data, 0);
             std::memcpy(data, v, sizeof v);
             lines->Unlock();
             device->SetTexture(0, nullptr);
             device->SetVertexDeclaration(plain);
             device->SetStreamSource(0, lines, 0, sizeof(PlainVertex));
             // The line uses vertices 0 and 1, and the point list starts at vertex 2 and takes the
             // other four from the same buffer.
             device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
             device->DrawPrimitive(D3DPT_POINTLIST, 2, 4);
             // The test gives up its reference right after drawing. When batched, those draws may
             // still be waiting and must show the vertices even so.
             lines->Release();
             // The viewport is not part of startingStates, so the full one is put back before the
             // next pass.
             D3DVIEWPORT9 all = {0, 0, Width, Height, 0.0f, 1.0f};
             device->SetViewport(&all);
         }},
    };
    for (const Scene& scene : scenes) {
        auto both = bothWays(scene.draw);
        int differing = 0;
        for (size_t i = 0; i < both.first.size(); ++i) {
            // The message is limited to the first six differing pixels of a scene, while the count
            // goes on over the whole picture. An index becomes a position through Width, as pixels
            // are stored row after row.
            if (both.first[i] != both.second[i] && differing < 6)
                ADD_FAILURE() << scene.what << " at (" << i % Width << ", " << i / Width
                              << "): direct " << std::hex << both.first[i] << ", batched "
                              << both.second[i];
            differing += both.first[i] != both.second[i];
        }
        EXPECT_EQ(differing, 0) << scene.what;
        // The scene drew something besides the background.
        EXPECT_NE(both.first, std::vector<DWORD>(both.first.size(), 0xFF203040)) << scene.what;
    }
}

// Drawn in layers that all pass the depth test, a frame never reads or writes the depth buffer:
// its storage (cleared by the driver when made) waits until a draw tells depths apart, and that
// draw still hides what lies behind.
TEST_F(DeviceBatchTest, HeadlessDepthBufferMadeOnlyWhenADrawTestsDepth) {
    IDirect3DTexture9* a = texture(16, 16, 1);
    // Only the change in this counter is checked, since earlier work may already have made depth
    // buffers.
    const uint64_t before = d3d9testing::glDepthBuffersMade();
    startingStates();
    clear(0xFF000000);
    drawImage(a, 40, 4, 16, 16, 0xFF808080);
    ASSERT_EQ(fillAt(10, 10, 30, 30, 0xFFFF0000, 0.0f), D3D_OK);
    std::vector<DWORD> layered = readBack();
    EXPECT_EQ(at(layered, 20, 20), 0xFFFF0000u);
    EXPECT_EQ(d3d9testing::glDepthBuffersMade(), before);

    // At 0.5 this fill lies behind the red one at 0 where they overlap, so its test has different
    // answers in different places. The depth of the red fill, drawn before the storage existed,
    // has to reach the buffer before this test.
    ASSERT_EQ(fillAt(0, 0, 24, 24, 0xFF00FF00, 0.5f), D3D_OK);
    std::vector<DWORD> tested = readBack();
    EXPECT_EQ(at(tested, 20, 20), 0xFFFF0000u); // behind the red fill
    EXPECT_EQ(at(tested, 4, 4), 0xFF00FF00u);
    // Exactly one buffer is made for the draw that needed it.
    EXPECT_EQ(d3d9testing::glDepthBuffersMade(), before + 1);
}

} // namespace
