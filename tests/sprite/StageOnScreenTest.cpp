// The stage painting through the Direct3D stand-in (headless): the first paint shows the window
// (and a click made before it is not taken), and a mask transition built as the game builds it is captured at its start, middle and end.
#include "lang/ResourceFile.h"
#include "platform/d3d9/d3d9_testing.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sprite/StageGlobals.h"
#include "sprite/TransitionMask.h"
#include "tests/sprite/StageTestSupport.h"
#include "tests/support/ScreenFrame.h"
#include "window/Direct3DGlobals.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/ImageWinDX.h"
#include "window/SleepMode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

const int Width = test_support::ScreenFrame::Width, Height = test_support::ScreenFrame::Height;
const uint32_t Red = 0xFFC02020u, Blue = 0xFF2040C0u;

// A filled box covering the screen.
class ScreenBox : public sprite::BoundsSprite {
public:
    explicit ScreenBox(uint32_t argb) : BoundsSprite(0, 0, Width, Height), colour(argb) {}
    void paint(window::Graphics* g) override {
        g->fillRectColor(getX(), getY(), getWidth(), getHeight(), colour);
    }
    uint32_t colour;
};

// A filled box of its own size.
class Box : public sprite::BoundsSprite {
public:
    Box(int x, int y, int w, int h, uint32_t argb) : BoundsSprite(x, y, w, h), colour(argb) {}
    void paint(window::Graphics* g) override {
        g->fillRectColor(getX(), getY(), getWidth(), getHeight(), colour);
    }
    uint32_t colour;
};

// Reads the back buffer as it stands when it is drawn (kept on top of the stage).
class Probe : public sprite::BoundsSprite {
public:
    Probe() : BoundsSprite(0, 0, 1, 1) {}
    void paint(window::Graphics* g) override {
        if (pixels)
            g->getBackBuffer(0, 0, Width, Height, pixels->data());
    }
    std::vector<uint32_t>* pixels = nullptr;
};

bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 3 || d < -3)
            return false;
    }
    return true;
}

struct Shares {
    double red, blue;
};

Shares shares(const std::vector<uint32_t>& pixels) {
    int red = 0, blue = 0;
    for (uint32_t p : pixels) {
        red += near(p, Red);
        blue += near(p, Blue);
    }
    return {double(red) / pixels.size(), double(blue) / pixels.size()};
}

class StageOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";
        if (!std::filesystem::exists(archive))
            GTEST_SKIP() << "the game's archive is not built";
        lang::ResourceFile::addResourceFile(archive.c_str());
        test_support::freshWindowLayer();
        frame = new test_support::ScreenFrame();
        ASSERT_TRUE(frame->create(nullptr, util::Rectangle(0, 0, Width, Height)));
        stage = new stagetest::RecordingCanvas();
        ASSERT_TRUE(stage->create(frame, util::Rectangle(0, 0, Width, Height)));
        frame->setVisible(true);
        red = new ScreenBox(Red);
        blue = new ScreenBox(Blue);
        blue->setVisible(false);
        probe = new Probe();
        stage->addSprite("red", red, -1);
        stage->addSprite("blue", blue, -1);
        stage->addSprite("probe", probe, -1);
        stage->start();
        test_support::pumpMessages();
    }
    void TearDown() override {
        if (!frame)
            return;
        red->release();
        blue->release();
        probe->release();
        stage->stop();
        stage->release();
        if (frame->hwnd)
            DestroyWindow(frame->hwnd);
        frame->release();
        test_support::pumpMessages();
        lang::ResourceFile::getRoot()->release();
        d3d9testing::resetInjections();
    }
    // One frame step and, when asked for, a paint; the screen as painted (probe on top).
    std::vector<uint32_t> frameStep() {
        std::vector<uint32_t> pixels(Width * Height, 0);
        stage->addSprite("probe", probe, -1);
        probe->pixels = &pixels;
        stage->stepFrame();
        if (stage->repaint)
            stage->paintFrame();
        probe->pixels = nullptr;
        return pixels;
    }

    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[size_t(y) * Width + x];
    }
    // Window timer ticks, as the frame's timer procedure runs them, until the stage has stepped
    // steps more times (a few hundred milliseconds at most).
    void tickSteps(int steps) {
        int until = stage->steps + steps;
        for (int i = 0; i < 200 && stage->steps < until; ++i) {
            Sleep(5);
            stage->timerTick();
        }
        ASSERT_GE(stage->steps, until);
    }

    winuser::NullDisplay display;
    std::string archive;
    test_support::ScreenFrame* frame = nullptr;
    stagetest::RecordingCanvas* stage = nullptr;
    ScreenBox* red = nullptr;
    ScreenBox* blue = nullptr;
    Probe* probe = nullptr;
};

TEST_F(StageOnScreen, TheFirstPaintShowsTheWindowAndAStillStagePaintsNoMore) {
    EXPECT_FALSE(display.shownVisible(stage->hwnd));
    std::vector<uint32_t> first = frameStep();
    EXPECT_EQ(stage->paints, 1);
    EXPECT_GT(shares(first).red, 0.999);
    test_support::pumpMessages();
    EXPECT_TRUE(sprite::isShowOnceTaken());
    EXPECT_TRUE(display.shownVisible(stage->hwnd)) << "0x511 showed the stage";
    int paints = stage->paints; // showing the window may ask for a paint of its own
    frameStep();
    frameStep();
    EXPECT_EQ(stage->paints, paints) << "nothing changed";
}

// A sprite showing a named picture of the archive.
class Picture : public sprite::BoundsSprite {
public:
    explicit Picture(window::ImageWinDX* shown)
        : BoundsSprite(0, 0, shown->width, shown->height), image(shown) {}
    void paint(window::Graphics* g) override { g->drawImage(image, getX(), getY()); }
    window::ImageWinDX* image;
};

// The first frame puts the load's pictures in their textures; their decoded pixels go later,
// once the first screen has arrived, so that the frames of its arrival come on time.
TEST_F(StageOnScreen, ThePicturesOfTheFirstFrameLetTheirPixelsGoAfterTheFirstScreenArrives) {
    auto* image = new window::ImageWinDX(lang::String("+loadbar"));
    ASSERT_NE(image->pixels, nullptr);
    auto* picture = new Picture(image);
    stage->addSprite("picture", picture, -1);
    frameStep();
    ASSERT_TRUE(sprite::isShowOnceTaken());
    EXPECT_NE(image->pixels, nullptr) << "let go in the first frame";
    EXPECT_FALSE(image->pixelsLetGo);
    for (int step = 0; step < 10 && !image->pixelsLetGo; ++step)
        frameStep();
    EXPECT_TRUE(image->pixelsLetGo) << "kept after the first screen arrived";
    EXPECT_EQ(image->pixels, nullptr);
    stage->removeSprite(picture);
    picture->release();
    image->release();
}

// A click the window system still holds when the first frame is drawn was made on what the
// window showed before (the loading picture): it must not reach the stage that appears under it.
TEST_F(StageOnScreen, AClickMadeBeforeTheFirstFrameIsNotTakenByTheStage) {
    stage->requestFocus();
    display.pressButton(frame->hwnd, 0, true, 100, 100);
    display.pressButton(frame->hwnd, 0, false, 100, 100);
    frameStep();
    test_support::pumpMessages();
    ASSERT_TRUE(display.shownVisible(stage->hwnd));
    EXPECT_EQ(stage->presses, 0);
    // On the stage that can be seen, a click is taken.
    display.pressButton(frame->hwnd, 0, true, 100, 100);
    display.pressButton(frame->hwnd, 0, false, 100, 100);
    test_support::pumpMessages();
    EXPECT_EQ(stage->presses, 1);
}

TEST_F(StageOnScreen, AMaskTransitionOpensTheNewScreenFromTheMiddle) {
    frameStep();
    // As the game's canvas starts a transition.
    auto* mask = new sprite::TransitionMask("FennimoorCanvasTransitionFrom",
                                            "FennimoorCanvasTransitionTo", 20);
    int piece = mask->addPiece("+iTransitionMask0");
    mask->setPieceCenter(piece, Width / 2, Height / 2);
    mask->setScaleRange(0.125f, 4.1f);
    mask->setCrossFade(false);
    mask->setUsesMask(false);
    stage->setTransition(mask);
    mask->setCurrentLayer(0);
    mask->release();
    ASSERT_GT(mask->getPiece(piece)->source.width, 0) << "the mask picture loads";
    // The swap happens when the old screen has been captured.
    stage->onTransitionHook = [this](int) {
        red->setVisible(false);
        blue->setVisible(true);
    };
    stage->repaint = true;
    std::vector<uint32_t> captured = frameStep();
    EXPECT_EQ(stage->hookLayers, std::vector<int>({0}));
    EXPECT_EQ(stage->indexOfSprite(mask), 3) << "on top once captured";
    EXPECT_GT(shares(captured).red, 0.999) << "the capture frame still shows the old screen";

    std::vector<uint32_t> start = frameStep();
    Shares atStart = shares(start);
    EXPECT_GT(atStart.red, 0.9);
    EXPECT_GT(atStart.blue, 0.0005) << "a small opening in the middle";
    EXPECT_TRUE(near(start[(Height / 2) * Width + Width / 2], Blue));
    EXPECT_TRUE(near(start[0], Red));

    std::vector<uint32_t> middle;
    for (int frame = 2; frame <= 10; ++frame)
        middle = frameStep();
    Shares atMiddle = shares(middle);
    EXPECT_GT(atMiddle.blue, atStart.blue * 4);
    EXPECT_GT(atMiddle.red, 0.05);
    EXPECT_TRUE(near(middle[(Height / 2) * Width + Width / 2], Blue));
    EXPECT_TRUE(near(middle[0], Red));
    // Symmetric about the centre: the opening is as wide to the left as to the right.
    int row = Height / 2, left = 0, right = 0;
    for (int x = 0; x < Width / 2; ++x) {
        left += near(middle[row * Width + x], Blue);
        right += near(middle[row * Width + Width - 1 - x], Blue);
    }
    EXPECT_NEAR(left, right, 3);

    std::vector<uint32_t> end;
    for (int frame = 11; frame <= 21; ++frame)
        end = frameStep();
    EXPECT_EQ(stage->transitionsFinished, 1);
    EXPECT_EQ(stage->transition, nullptr);
    EXPECT_EQ(stage->indexOfSprite(mask), -1) << "taken off the stage (and released)";
    EXPECT_GT(shares(end).blue, 0.999);
}

TEST_F(StageOnScreen, AFrameRepaintsWhereAChangedSpriteWasAndIsAndNothingElse) {
    frameStep();
    test_support::pumpMessages();
    auto* card = new Box(100, 100, 50, 50, 0xFF20C020u);
    stage->addSprite("card", card, -1);
    stage->repaint = true;
    frameStep();
    ASSERT_TRUE(near(at(frame->backBuffer(), 120, 120), 0xFF20C020u));
    // The background's colour changes behind the stage's back: only what is repainted shows it.
    red->colour = Blue;
    card->setLocation(300, 100);
    frameStep();
    std::vector<uint32_t> after = frame->backBuffer();
    EXPECT_TRUE(near(at(after, 120, 120), Blue)) << "where the card was";
    EXPECT_TRUE(near(at(after, 320, 120), 0xFF20C020u)) << "where it is";
    EXPECT_TRUE(near(at(after, 600, 400), Red)) << "untouched";
    EXPECT_TRUE(near(at(after, 200, 120), Red)) << "between the two";
    stage->repaintWhole();
    frameStep();
    EXPECT_TRUE(near(at(frame->backBuffer(), 600, 400), Blue)) << "a whole repaint";
    card->release();
}

TEST_F(StageOnScreen, AMinimisedWindowStepsWithoutPaintingAndPaintsOnceBack) {
    frameStep();
    test_support::pumpMessages();
    auto* card = new Box(100, 100, 50, 50, 0xFF20C020u);
    stage->addSprite("card", card, -1);
    card->moveTo(400, 100, 1000); // changes every frame
    tickSteps(2);
    int paints = stage->paints;
    EXPECT_GT(paints, 0);
    display.minimize(frame->hwnd, true);
    test_support::pumpMessages();
    ASSERT_TRUE(IsIconic(frame->hwnd));
    tickSteps(4);
    EXPECT_EQ(stage->paints, paints) << "minimised: stepped, not painted";
    display.minimize(frame->hwnd, false);
    test_support::pumpMessages();
    tickSteps(2);
    EXPECT_GT(stage->paints, paints) << "back in sight";
    card->release();
}

} // namespace
