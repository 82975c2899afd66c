// The device side of the Direct3D graphics driven through injected device behaviour: loss
// signals, the restore and re-creation paths, fatal errors (a box, then a failure exit), swap
// chains per child window, back-buffer reads, textures released from another thread and particle
// segments across the shared point buffer.
#include "platform/user/user_testing.h"
#include "tests/window/GraphicsDXFixture.h"
#include "util/Vector3D.h"
#include "window/ColorBase.h"
#include "window/GraphicsParticleDX.h"

#include <cstdio>
#include <thread>

using GraphicsWWinDXDeviceTest = GraphicsDXFixture;
using GraphicsWWinDXDeviceDeathTest = GraphicsDXFixture;

namespace {

// Message boxes are written to stderr so that a death test can see them.
void boxesToStderr() {
    // The hook answers IDOK at once and drops the box's own text, so the death tests see one fixed
    // line whatever the error was. Their patterns match these words, so both have to change
    // together.
    winuser::setMessageBoxHook([](HWND, const char*, const char*, UINT) {
        std::fprintf(stderr, "message box shown\n");
        return IDOK;
    });
}

} // namespace

// The lost flag works as a latch. Two signals in a row both log their name, but the second finds
// the flag set, so there is one warning and one message. While sleep mode is on, a signal leaves
// the flag alone.
TEST_F(GraphicsWWinDXDeviceTest, LossIsSignalledOnceAndNotWhileSleeping) {
    // Sleep mode is set through a static call and not through g, so it has to be switched off
    // again before the second half, or the signals there would leave the flag down too.
    window::SleepMode::set(true);
    g->signalDeviceLost();
    EXPECT_FALSE(flag->lost);
    window::SleepMode::set(false);
    // The log is compared as a whole below, so whatever the signal during sleep wrote must go
    // first.
    debug.clear();
    g->signalDeviceLost();
    g->signalDeviceLost();
    EXPECT_TRUE(flag->lost);
    // Reading the count also empties it: the second loss at the end of the test is expected as 1
    // again, not as 2.
    EXPECT_EQ(lostMessages(), 1);
    EXPECT_EQ(debug.text(),
              "signalDeviceLost\nWarning: Device has been lost!!\nsignalDeviceLost\n");
    // A present that finds the device lost signals it too.
    flag->lost = false;
    // With the flag put back by hand the latch is open again. The level changes to lost after the
    // fill, so the scene starts on a working device and the loss is met when dispose() ends the
    // drawing.
    window::Graphics* p = g->create();
    p->fillRect(0, 0, 4, 4);
    d3d9testing::setCooperativeLevel(D3DERR_DEVICELOST);
    debug.clear();
    p->dispose();
    p->release();
    EXPECT_NE(debug.text().find("endDrawing(): device is lost"), std::string::npos);
    EXPECT_EQ(lostMessages(), 1);
}

// Follows one device through both stages of a loss: while the level is DEVICELOST, RestoreDevice
// only counts and hands the code back; once it is DEVICENOTRESET, it clears the vertex buffers and
// resets. The batch is there to show that objects built on the device are made anew afterwards.
TEST_F(GraphicsWWinDXDeviceTest, RestoreCountsLostAnswersThenResets) {
    paint([](window::Graphics* p) { p->fillRect(0, 0, 4, 4); });
    auto* batch = static_cast<window::GraphicsParticleDX*>(g->createParticle());
    paint([&](window::Graphics*) {
        batch->begin(10, 2.0f, nullptr);
        batch->draw();
    });
    // Kept alive here, so that a new declaration cannot take its address.
    IDirect3DVertexDeclaration9* declaration = batch->getDeclaration();
    ASSERT_NE(declaration, nullptr);
    // The extra reference also keeps the old object valid through the reset, which drops the
    // batch's own hold on it.
    declaration->AddRef();
    d3d9testing::setCooperativeLevel(D3DERR_DEVICELOST);
    debug.clear();
    EXPECT_EQ(g->RestoreDevice(true), D3DERR_DEVICELOST);
    EXPECT_EQ(g->RestoreDevice(true), D3DERR_DEVICELOST);
    // The setting reads back the number of tries: 2 after two lost answers, the same number as in
    // the log, and 0 again once a reset has succeeded.
    EXPECT_EQ(g->getIntSetting(), 2);
    EXPECT_NE(debug.text().find("RestoreDevice: testCooperativeLevel = D3DERR_LOSTDEVICE\n"
                                "    CoopTries = 2\n"),
              std::string::npos);
    d3d9testing::setCooperativeLevel(D3DERR_DEVICENOTRESET);
    debug.clear();
    EXPECT_EQ(g->RestoreDevice(true), D3D_OK);
    EXPECT_NE(debug.text().find("RestoreDevice: testCooperativeLevel = D3DERR_DEVICENOTRESET\n"),
              std::string::npos);
    EXPECT_NE(debug.text().find("Clearing Vertex Buffer 1\n"), std::string::npos);
    EXPECT_NE(debug.text().find("InitD3D: Reset() succeeded\n"), std::string::npos);
    EXPECT_EQ(g->getIntSetting(), 0);
    // The batch makes its declaration again after the reset, even for the same count.
    paint([&](window::Graphics*) {
        batch->begin(10, 2.0f, nullptr);
        batch->draw();
    });
    EXPECT_NE(batch->getDeclaration(), declaration);
    EXPECT_NE(batch->getDeclaration(), nullptr);
    // Gives back the reference taken before the loss; it had to last until the addresses were
    // compared.
    declaration->Release();
    // And draws again: the device answers normally.
    std::vector<uint32_t> back =
        paint([](window::Graphics* p) { p->fillRectColor(0, 0, 8, 8, 0xFF00FF00); });
    EXPECT_EQ(at(back, 3, 3), 0xFF00FF00u);
    batch->release();
}

// Each round has nine failures and then a success. The second round is what proves the restart:
// with the count still at 9, its first failure would be the tenth and would end the process.
TEST_F(GraphicsWWinDXDeviceTest, FailedResetsBelowTenClearLostAndASuccessStartsTheCountAgain) {
    paint([](window::Graphics* p) { p->fillRect(0, 0, 4, 4); });
    for (int round = 0; round < 2; ++round) {
        // Nine injected failures are used up by the inner loop, so the tenth call after it reaches
        // a reset that works.
        d3d9testing::failResets(9, E_FAIL);
        d3d9testing::setCooperativeLevel(D3DERR_DEVICENOTRESET);
        for (int i = 0; i < 9; ++i) {
            // Raised by hand before each call, because a failed reset is expected to lower it;
            // without this the check below would pass from the second pass on whatever the call
            // did.
            flag->lost = true;
            EXPECT_EQ(g->RestoreDevice(true), E_FAIL);
            EXPECT_FALSE(flag->lost);
        }
        EXPECT_EQ(g->RestoreDevice(true), D3D_OK);
    }
    // The count is read and dropped: this test makes no claim about how many loss messages came.
    lostMessages();
}

// The counterpart of the test above: there nine failures are survived, here the tenth must not
// return. If it did, the child would leave with code 0, which does not match the expected code 1.
TEST_F(GraphicsWWinDXDeviceDeathTest, TheTenthFailedResetEndsTheProcessWithAFailure) {
    // In this style the child process runs the test binary again from its start instead of going
    // on from a fork, which matters as soon as the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            boxesToStderr();
            paint([](window::Graphics* p) { p->fillRect(0, 0, 4, 4); });
            d3d9testing::failResets(10, E_FAIL);
            d3d9testing::setCooperativeLevel(D3DERR_DEVICENOTRESET);
            for (int i = 0; i < 10; ++i)
                g->RestoreDevice(true);
            std::fprintf(stderr, "still running\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "message box shown");
}

// Each statement runs in a child process of its own, so a hook or an injected failure set in one
// does not reach the next. The closing exit(0) turns a survived error into a wrong exit code, and
// the pattern asks for the box as well, so a silent exit fails too.
TEST_F(GraphicsWWinDXDeviceDeathTest, FatalDeviceErrorsShowTheBoxAndExitWithAFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No Direct3D at all.
    EXPECT_EXIT(
        {
            boxesToStderr();
            d3d9testing::setCreateFails(true);
            g->create();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "message box shown");
    // Neither depth format can be used for a device.
    EXPECT_EXIT(
        {
            boxesToStderr();
            d3d9testing::failCreateDevices(2, D3DERR_NOTAVAILABLE);
            g->create();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "message box shown");
    // Capabilities still not available after ten waits.
    EXPECT_EXIT(
        {
            boxesToStderr();
            d3d9testing::setCapsUnavailable(11);
            g->create();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "message box shown");
    // A swap chain refused for another reason than a lost device.
    EXPECT_EXIT(
        {
            boxesToStderr();
            paint([](window::Graphics* p) { p->fillRect(0, 0, 4, 4); });
            d3d9testing::failNextSwapChain(E_OUTOFMEMORY);
            g->selectSwapChain(window);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "message box shown");
}

// Both injections stop one short of the fatal cases above: 10 refusals of the capabilities instead
// of 11, and 1 refused device instead of 2. The device must therefore come from the last try of
// each.
TEST_F(GraphicsWWinDXDeviceTest, TenCapsWaitsAndASixteenBitDepthStillMakeADevice) {
    d3d9testing::setCapsUnavailable(10);
    d3d9testing::failCreateDevices(1, D3DERR_NOTAVAILABLE);
    paint([](window::Graphics* p) { p->fillRect(0, 0, 4, 4); });
    ASSERT_NE(g->getDevice(), nullptr);
    IDirect3DSurface9* depth = nullptr;
    // The getter adds a reference to the surface, which is given back at the end of the test.
    ASSERT_EQ(g->getDevice()->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc;
    depth->GetDesc(&desc);
    // The sixteen-bit format shows that the device came from the second attempt, after the first
    // format had been refused.
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    depth->Release();
}

// The level found decides: with D3D_OK the device is kept, with a lost answer it is released and
// another one made.
TEST_F(GraphicsWWinDXDeviceTest, RecreationAfterLostAnswersMakesAFreshDevice) {
    paint([](window::Graphics* p) { p->fillRect(0, 0, 4, 4); });
    IDirect3DDevice9* old = g->getDevice();
    d3d9testing::setCooperativeLevel(D3D_OK);
    EXPECT_EQ(g->recreateDevice(true), D3D_OK);
    EXPECT_EQ(g->getDevice(), old);
    d3d9testing::setCooperativeLevel(D3DERR_DEVICELOST);
    debug.clear();
    // The result is the level that was found, not the outcome of the re-creation: it is DEVICELOST
    // although a device is there afterwards.
    EXPECT_EQ(g->recreateDevice(true), D3DERR_DEVICELOST);
    EXPECT_NE(debug.text().find("recreateDevice: testCooperativeLevel = D3DERR_LOSTDEVICE\n"),
              std::string::npos);
    EXPECT_NE(debug.text().find("Releasing device...\n"), std::string::npos);
    // The pointer is not compared with the old one, since a new device may be given the freed
    // address. The release line in the log and the drawing below stand as proof instead.
    ASSERT_NE(g->getDevice(), nullptr);
    d3d9testing::setCooperativeLevel(D3D_OK);
    std::vector<uint32_t> back =
        paint([](window::Graphics* p) { p->fillRectColor(0, 0, 8, 8, 0xFF0000FF); });
    EXPECT_EQ(at(back, 2, 2), 0xFF0000FFu);
}

// The left window comes twice in the list, so the third round selects a chain that exists already
// and must show the new colour, not the red of the first round.
TEST_F(GraphicsWWinDXDeviceTest, SwapChainPerChildWindowReadsBackItsOwnImage) {
    HWND left = winuser::WindowTable::instance().add(window, RECT{0, 0, 40, 30});
    HWND right = winuser::WindowTable::instance().add(window, RECT{40, 0, 80, 30});
    paint([](window::Graphics* p) { p->fillRectColor(0, 0, Width, Height, 0xFF000000); });
    const struct {
        HWND child;
        uint32_t colour;
    } children[] = {{left, 0xFFFF0000}, {right, 0xFF00FF00}, {left, 0xFF0000FF}};
    for (const auto& c : children) {
        g->selectSwapChain(c.child);
        std::vector<uint32_t> back =
            paint([&](window::Graphics* p) { p->fillRectColor(0, 0, Width, Height, c.colour); });
        EXPECT_EQ(at(back, 5, 5), c.colour);
        std::vector<uint32_t> again(Width * Height);
        // Reads once more after the scene has ended: the selected chain still answers, with the
        // colour just painted.
        g->getBackBuffer(0, 0, Width, Height, again.data());
        EXPECT_EQ(at(again, 5, 5), c.colour);
    }
    EXPECT_NE(g->findSwapChain(left), nullptr);
    EXPECT_NE(g->findSwapChain(right), nullptr);
    EXPECT_NE(g->findSwapChain(left), g->findSwapChain(right));
    // A chain refused because the device is lost signals the loss.
    d3d9testing::failNextSwapChain(D3DERR_DEVICELOST);
    HWND third = winuser::WindowTable::instance().add(window, RECT{0, 30, 40, 60});
    debug.clear();
    // The refused chain must leave no entry behind, or a later lookup for this window would find a
    // chain that was never made.
    g->selectSwapChain(third);
    EXPECT_EQ(g->findSwapChain(third), nullptr);
    EXPECT_NE(
        debug.text().find("*** Warning: DirectX return D3DERR_DEVICELOST in createSwapChain\n"),
        std::string::npos);
    EXPECT_EQ(lostMessages(), 1);
    // The chains go first, while the windows they were made for are still in the table.
    g->releaseSwapChains();
    for (HWND child : {left, right, third})
        winuser::WindowTable::instance().remove(child);
}

TEST_F(GraphicsWWinDXDeviceTest, AWindowsSceneClearsItsOwnBackBufferNotTheOnePaintedBefore) {
    HWND left = winuser::WindowTable::instance().add(window, RECT{0, 0, 40, 30});
    HWND right = winuser::WindowTable::instance().add(window, RECT{40, 0, 80, 30});
    // Selects the window's chain and paints a square of the given side from the corner. A side of
    // Width covers the buffer, a side of 1 leaves nearly all of it to the clear at the start of
    // the scene.
    auto fill = [&](HWND child, uint32_t colour, int side) {
        g->selectSwapChain(child);
        return paint([&](window::Graphics* p) { p->fillRectColor(0, 0, side, side, colour); });
    };
    // What a window's back buffer holds, read without another scene.
    auto held = [&](HWND child, int x, int y) {
        IDirect3DSurface9* surface = nullptr;
        // The back buffer comes with a reference added, so the lambda unlocks and then releases
        // it; a reference left over would outlive the chain's own.
        EXPECT_EQ(g->findSwapChain(child)->getSwapChain()->GetBackBuffer(
                      0, D3DBACKBUFFER_TYPE_MONO, &surface),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // The pitch counts bytes and may exceed the visible row, hence the division by four bytes
        // per pixel: with a pitch of 400, say, pixel (5, 5) is at index 5 * 400 / 4 + 5 = 505.
        uint32_t pixel = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x];
        surface->UnlockRect();
        surface->Release();
        return pixel;
    };
    paint([](window::Graphics* p) { p->fillRect(0, 0, 4, 4); }); // the device first
    fill(left, 0xFFFF0000, Width);
    fill(right, 0xFF0000FF, Width);
    EXPECT_EQ(held(left, 5, 5), 0xFFFF0000u);
    // A scene drawing one pixel clears the rest of its own window's buffer.
    std::vector<uint32_t> back = fill(right, 0xFF00FF00, 1);
    EXPECT_EQ(at(back, 0, 0), 0xFF00FF00u);
    // Zero is the cleared value. The blue of the scene before would show here if the clear had
    // gone to another buffer, and the left window would then have lost its red.
    EXPECT_EQ(at(back, 5, 5), 0u);
    EXPECT_EQ(held(left, 5, 5), 0xFFFF0000u);
    g->releaseSwapChains();
    for (HWND child : {left, right})
        winuser::WindowTable::instance().remove(child);
}

TEST_F(GraphicsWWinDXDeviceTest, BackBufferReadsAreClampedAndBuffersKeepTheirFirstSize) {
    paint([](window::Graphics* p) { p->fillRectColor(0, 0, Width, Height, 0xFF445566); });
    const int w = Width + 10, h = Height + 5;
    // The filler differs from both the painted colour and zero, so the zeros checked below must
    // have been written by the read.
    std::vector<uint32_t> pixels(w * h, 0xDEADBEEF);
    g->getBackBuffer(0, 0, w, h, pixels.data());
    EXPECT_EQ(pixels[0], 0xFF445566u);
    EXPECT_EQ(pixels[(Height - 1) * w + Width - 1], 0xFF445566u);
    // Rows are spaced by the requested width w, not by Width, so index Width is the first pixel
    // past the right edge in row 0, and Height * w the first one below the bottom edge.
    EXPECT_EQ(pixels[Width], 0u);
    EXPECT_EQ(pixels[Height * w], 0u);
    debug.clear();
    IDirect3DVertexBuffer9* buffer = g->getVertexBuffer(0, 4);
    ASSERT_NE(buffer, nullptr);
    // The second request asks for 8 but gets the buffer made for 4. A caller must therefore ask
    // for the largest count it needs the first time.
    EXPECT_EQ(g->getVertexBuffer(0, 8), buffer);
    D3DVERTEXBUFFER_DESC desc;
    buffer->GetDesc(&desc);
    // 112 bytes are 28 for each of the 4 first asked for; a buffer made again for 8 would have
    // 224. The log agrees, with a single creation.
    EXPECT_EQ(desc.Size, 112u);
    EXPECT_EQ(debug.text(), "Created Vertex Buffer 112...\n");
}

TEST_F(GraphicsWWinDXDeviceTest, TextureReleasedFromAnotherThreadGoesAtTheNextScene) {
    window::ImageWinDX* img = image(8, 8, std::vector<uint32_t>(64, 0xFF102030));
    paint([&](window::Graphics* p) { p->drawImage(img, 0, 0); });
    IDirect3DTexture9* texture = img->getTexture(0);
    ASSERT_NE(texture, nullptr);
    // With a reference of its own the test can read the other holders from what Release() returns:
    // 1 while the texture waits for the drawing thread, 0 after the next scene.
    texture->AddRef();
    // Joined at once, so the unload is complete before the checks and nothing below runs beside
    // it.
    std::thread([&] { img->unload(); }).join();
    EXPECT_EQ(img->textures.size(), 0);
    // Handed to the drawing thread, not released yet.
    EXPECT_EQ(texture->Release(), 1u);
    // Taken again before the scene, which drops the last other reference; without it the Release()
    // after the scene would touch a destroyed object.
    texture->AddRef();
    paint([](window::Graphics* p) { p->fillRect(0, 0, 1, 1); });
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(d3d9testing::pendingGlReleases(), 0u);
    // The image draws again from fresh textures.
    std::vector<uint32_t> back = paint([&](window::Graphics* p) {
        p->fillRectColor(0, 0, Width, Height, 0xFF000000);
        img->createBlank(8, 8, 2, false);
        std::fill(img->getPixels(), img->getPixels() + 64, 0xFF405060u);
        p->drawImage(img, 0, 0);
    });
    EXPECT_EQ(at(back, 4, 4), 0xFF405060u);
    img->release();
}

// The order of the cases matters, as one batch serves them all: its capacity grows from 700 to
// 1000 and stays there when only 300 are asked for.
TEST_F(GraphicsWWinDXDeviceTest, ParticleSegmentsCycleThroughTheSharedBuffer) {
    auto* batch = static_cast<window::GraphicsParticleDX*>(g->createParticle());
    struct Case {
        int count, points, capacity, batchSize;
    };
    // 700 points: segments of 500 and 200. 5000 asked: capped at the buffer's 1000 points, and
    // 1500 drawn wrap round to its start.
    const Case cases[] = {{700, 700, 700, 500}, {5000, 1500, 1000, 500}, {300, 300, 1000, 500}};
    for (const Case& c : cases) {
        std::vector<uint32_t> back = paint([&](window::Graphics* p) {
            p->fillRectColor(0, 0, Width, Height, 0xFF000000);
            // The count is set and the mark cleared by hand; adding a point then begins the batch
            // and raises the mark, which is why the draw below depends on it.
            batch->m_pointCount = c.count;
            batch->m_begun = false;
            // One point per pixel, row after row, so a segment that is lost or overwritten on the
            // wrap shows up as missing pixels. The 1500 points make three segments of 500, the
            // third at the start of the buffer.
            for (int i = 0; i < c.points; ++i)
                batch->addPoint(util::Vector3D(float(i % Width), float(i / Width)),
                                ColorBase(255, 128, 0, 255), 1.0f, nullptr);
            if (batch->m_begun) {
                batch->m_begun = false;
                batch->draw();
            }
        });
        EXPECT_EQ(batch->getCapacity(), c.capacity);
        EXPECT_EQ(batch->getBatchSize(), c.batchSize);
        int lit = 0;
        for (int i = 0; i < c.points; ++i)
            lit += at(back, i % Width, i / Width) == 0xFFFF8000u;
        EXPECT_EQ(lit, c.points) << c.count;
        // The pixel after the last point must keep the background, which catches stale points left
        // in the buffer by a larger case.
        EXPECT_EQ(at(back, c.points % Width, c.points / Width), 0xFF000000u);
    }
    // A draw with no point draws nothing and leaves the device as it was.
    paint([&](window::Graphics*) {
        batch->begin(10, 1.0f, nullptr);
        batch->draw();
        // Starts at 1, so a state that could not be read does not pass for FALSE.
        DWORD sprite = 1;
        g->getDevice()->GetRenderState(D3DRS_POINTSPRITEENABLE, &sprite);
        EXPECT_EQ(sprite, DWORD(FALSE));
    });
    batch->release();
}
