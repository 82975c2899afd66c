// What the screen shows, frame by frame, through the Direct3D stand-in (headless): a Klondike deal,
// a drag and the win, and the main menu under the pointer. Every painted frame is read back as it
// was painted and again after a repaint of the whole screen: the two must agree to the pixel, so
// a frame that repaints only what changed shows exactly what a whole repaint shows.
// FENNIMOOR_FRAME_HASHES names a file that gets one hash per painted frame (to compare runs).
#include "game/dialogs/MainMenuDialog.h"
#include "lang/ResourceFile.h"
#include "platform/d3d9/d3d9_testing.h"
#include "sprite/SpriteGlobals.h"
#include "tests/support/ScreenFrame.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "window/Direct3DGlobals.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/SleepMode.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int Width = test_support::ScreenFrame::Width, Height = test_support::ScreenFrame::Height;
const int Seed = 30;

class KlondikeRepaintFrames : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() { SetUpProgramTestSuite(); }

    void SetUp() override {
        test_support::freshWindowLayer();
        KlondikeTableFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sprite::sharedRandom->setSeed(Seed);
        frameWindow = new test_support::ScreenFrame();
        ASSERT_TRUE(frameWindow->create(nullptr, util::Rectangle(0, 0, Width, Height)));
        ASSERT_TRUE(canvas->create(frameWindow, util::Rectangle(0, 0, Width, Height)));
        frameWindow->setVisible(true);
        canvas->setVisible(true);
        canvas->start();
        if (const char* path = std::getenv("FENNIMOOR_FRAME_HASHES"))
            hashes = std::fopen(path, "a");
        if (hashes)
            std::fprintf(hashes, "# %s\n",
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void TearDown() override {
        if (hashes)
            std::fclose(hashes);
        if (canvas && canvas->hwnd)
            DestroyWindow(canvas->hwnd);
        if (frameWindow) {
            if (frameWindow->hwnd)
                DestroyWindow(frameWindow->hwnd);
            frameWindow->release();
        }
        test_support::pumpMessages();
        KlondikeTableFixture::TearDown();
        d3d9testing::resetInjections();
    }


    static uint64_t hashOf(const std::vector<uint32_t>& pixels) {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t p : pixels) {
            h ^= p;
            h *= 1099511628211ull;
        }
        return h;
    }

    // One frame step as the window timer runs it: the step, then the paint when one is due. The
    // painted frame is compared with a repaint of the whole screen.
    void paintedFrame() {
        canvas->stepFrame();
        wait(40);
        if (!canvas->repaint)
            return;
        canvas->paintFrame();
        ++painted;
        std::vector<uint32_t> shown = frameWindow->backBuffer();
        if (hashes)
            std::fprintf(hashes, "%d %016llx\n", painted, (unsigned long long)hashOf(shown));
        canvas->repaintWhole();
        canvas->paintFrame();
        std::vector<uint32_t> whole = frameWindow->backBuffer();
        int differing = 0, firstX = -1, firstY = -1;
        for (int i = 0; i < Width * Height; ++i) {
            if (shown[i] != whole[i] && differing++ == 0) {
                firstX = i % Width;
                firstY = i / Width;
            }
        }
        EXPECT_EQ(differing, 0) << "painted frame " << painted << " differs from a whole repaint"
                                << " first at (" << firstX << ", " << firstY << ")";
    }

    void paintedFrames(int count) {
        for (int i = 0; i < count; ++i)
            paintedFrame();
    }

    void paintedFramesWhileMoving(int limit) {
        for (int i = 0; i < limit && anyCardMoving(game); ++i)
            paintedFrame();
    }

    // A press on the point, the pointer carried to the target over a few frames, a release.
    void paintedDrag(std::pair<int, int> from, std::pair<int, int> to) {
        pointerEvent(game, window::Event::MOUSE_DOWN, from.first, from.second);
        paintedFrames(2);
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            pointerEvent(game, window::Event::MOUSE_MOVE,
                         from.first + (to.first - from.first) * i / steps,
                         from.second + (to.second - from.second) * i / steps);
            paintedFrame();
        }
        pointerEvent(game, window::Event::MOUSE_UP, to.first, to.second);
        paintedFramesWhileMoving(200);
        paintedFrames(3);
    }

    void paintedDeal() {
        game->setDeckSeed(Seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        // The first cards fly as dealt; the rest are hurried home.
        for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
            if (i == 36)
                game->hurryDeal();
            paintedFrame();
        }
        paintedFramesWhileMoving(300);
        paintedFrames(12);
    }

    test_support::ScreenFrame* frameWindow = nullptr;
    FILE* hashes = nullptr;
    int painted = 0;
};

TEST_F(KlondikeRepaintFrames, ADealADragAndTheWinShowWhatAWholeRepaintShows) {
    paintedFrame();
    paintedDeal();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    // A card carried across the table and put back where it may not go.
    paintedDrag(cardPoint(12, 6), {150, 300});
    // One card short of the win: the last king carried home.
    setPosition(game, OneKingShortOfTheWin);
    canvas->repaintWhole();
    paintedFrame();
    paintedDrag(cardPoint(6, 0), pilePoint(4));
    paintedFrames(50);
    EXPECT_TRUE(canvas->isGameWon());
    EXPECT_GT(painted, 80);
}

TEST_F(KlondikeRepaintFrames, TheMainMenuUnderThePointerShowsWhatAWholeRepaintShows) {
    showMainMenu();
    canvas->repaintWhole();
    paintedFrames(30);
    // The pointer comes to rest on a game's tile: its marquee and logo run.
    const int spots[][2] = {{200, 200}, {400, 250}, {600, 400}};
    for (const auto& spot : spots) {
        window::Event* move = event(window::Event::MOUSE_MOVE, spot[0], spot[1]);
        canvas->queueEvent(move);
        move->release();
        canvas->dispatchQueuedInput();
        paintedFrames(20);
    }
    EXPECT_GT(painted, 20);
}

} // namespace
