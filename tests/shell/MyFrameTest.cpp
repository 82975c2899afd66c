// The frame headless: the loading screen as it paints it through the Direct3D stand-in (which
// logo it takes, the bar's width from the loader's progress, none before any item is counted,
// only the bar's new part repainted as it grows, nothing painted or held once loading has ended),
// the canvas paused and resumed as the window loses and regains activation, and the frame's timer
// stopped while nothing on the stage is due.
#include "game/shell/MyFrame.h"

#include "game/shell/FennimoorCanvas.h"
#include "game/shell/MessageLoop.h"

#include "lang/ResourceFile.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/d3d9/d3d9_testing.h"
#include "platform/user/user_testing.h"
#include "sprite/GameCanvas3.h"
#include "tests/support/ScreenFrame.h"
#include "tests/support/TempFolder.h"
#include "window/Direct3DGlobals.h"
#include "window/Graphics.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWinDX.h"
#include "window/SleepMode.h"
#include "window/SwapChain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const int Width = 800, Height = 600;

// The frame's window and loading pictures without the rest of its set-up (no canvas, no loader
// thread, no single-instance check).
class PaintedFrame : public MyFrame {
public:
    bool makeWindow() {
        return window::Frame::create(nullptr, util::Rectangle(0, 0, Width, Height));
    }
    using MyFrame::loadLoadingPictures;
    void update(window::Graphics* g) override {
        ++updates;
        MyFrame::update(g);
    }
    int updates = 0;
};

// A stage that only counts, as the loader advances it.
class CountingStage : public sprite::GameCanvas3 {
public:
    CountingStage(int items, int done) {
        descriptionCount = items;
        progress = done;
    }
};

class MyFrameHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";
        if (!std::filesystem::exists(archive))
            GTEST_SKIP() << "the game's archive is not built";
        ASSERT_FALSE(folder.path().empty());
        lang::ResourceFile::addResourceFile(archive.c_str());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        test_support::freshWindowLayer();
        frame = new PaintedFrame();
        ASSERT_TRUE(frame->makeWindow());
    }
    void TearDown() override {
        if (frame) {
            if (frame->hwnd)
                DestroyWindow(frame->hwnd);
            frame->release();
            test_support::pumpMessages();
        }
        if (!previous.empty())
            std::filesystem::current_path(previous);
        if (lang::ResourceFile::getRoot())
            lang::ResourceFile::getRoot()->release();
        d3d9testing::resetInjections();
    }
    // The archive item's bytes written as a file of the working folder.
    void itemAsFile(const char* item, const char* file) {
        lang::ResourceItem* found = lang::ResourceFile::getRoot()->getItem(item, false);
        ASSERT_NE(found, nullptr) << item;
        std::ofstream(folder.file(file), std::ios::binary)
            .write(found->getData(), found->getSize());
        found->release();
    }
    // What one paint of the loading screen leaves in the back buffer.
    std::vector<uint32_t> paint() {
        std::vector<uint32_t> pixels(Width * Height, 0);
        window::Graphics* g = frame->getGraphics();
        window::Graphics* scope = g->create();
        g->release();
        static_cast<window::GraphicsWWinDX*>(scope)->selectSwapChain(frame->hwnd);
        scope->fillRectColor(0, 0, Width, Height, 0xFF0000FFu); // so a skipped paint shows
        frame->update(scope);
        scope->getBackBuffer(0, 0, Width, Height, pixels.data());
        scope->dispose();
        scope->release();
        return pixels;
    }
    static int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int left,
                         int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += (a[y * Width + x] & 0xFFFFFF) != (b[y * Width + x] & 0xFFFFFF);
        return count;
    }
    static std::pair<int, int> sizeOf(const char* item) {
        window::ImageWinDX image{lang::String(item)};
        return {image.width, image.height};
    }

    winuser::NullDisplay display;
    test_support::TempFolder folder{"fennimoor-loading"};
    std::filesystem::path previous;
    PaintedFrame* frame = nullptr;
};

TEST_F(MyFrameHeadless, TheLogoIsTheFirstCandidateThatLoadsElseTheArchiveLogo) {
    // Each candidate file is a picture of its own size, so the one taken is told by its size.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files; // item, file name
        const char* expected;                                   // item expected as the logo
    } cases[] = {
        {"no files", {}, "+logo"},
        {"jpg only", {{"iautoplay", "loading.jpg"}}, "+iautoplay"},
        {"png before jpg",
         {{"iautoplay", "loading.jpg"}, {"ipausesign", "loading.png"}},
         "+ipausesign"},
        {"gif before both",
         {{"iautoplay", "loading.jpg"},
          {"ipausesign", "loading.png"},
          {"isavingsign", "loading.gif"}},
         "+isavingsign"},
    };
    for (const auto& c : cases) {
        for (const char* name : {"loading.gif", "loading.png", "loading.jpg"})
            std::filesystem::remove(folder.file(name));
        for (const auto& file : c.files)
            itemAsFile(file.first, file.second);
        frame->loadLoadingPictures();
        ASSERT_NE(frame->logoImage, nullptr) << c.what;
        ASSERT_NE(frame->logoImage->pixels, nullptr) << c.what;
        EXPECT_EQ(std::make_pair(frame->logoImage->width, frame->logoImage->height),
                  sizeOf(c.expected))
            << c.what;
    }
    // A candidate that does not decode is let go and the next one tried.
    std::ofstream(folder.file("loading.gif")) << "GIF89a but nothing more";
    frame->loadLoadingPictures();
    EXPECT_EQ(std::make_pair(frame->logoImage->width, frame->logoImage->height),
              sizeOf("+ipausesign"));
    ASSERT_NE(frame->loadingImage, nullptr);
    ASSERT_NE(frame->loadBarImage, nullptr);
    EXPECT_NE(frame->loadingImage->pixels, nullptr);
    EXPECT_NE(frame->loadBarImage->pixels, nullptr);
}

TEST_F(MyFrameHeadless, TheBarGrowsWithTheLoaderAndHasNoWidthBeforeAnyItemIsCounted) {
    frame->loadLoadingPictures();
    ASSERT_STREQ(frame->logoImage->name.getBytes(), "+logo");
    const int barWidth = frame->loadBarImage->width;
    const int barHeight = frame->loadBarImage->height;
    const int left = MyFrame::BAR_X, top = MyFrame::BAR_Y;

    // No stage yet, then a stage with nothing counted: the screen without its bar.
    const std::vector<uint32_t> noStage = paint();
    CountingStage* stage = new CountingStage(0, 0);
    frame->setCanvas(stage);
    const std::vector<uint32_t> nothingCounted = paint();
    window::ImageWinDX* bar = frame->loadBarImage;
    frame->loadBarImage = nullptr;
    const std::vector<uint32_t> withoutBar = paint();
    frame->loadBarImage = bar;
    EXPECT_EQ(differing(noStage, withoutBar, 0, 0, Width, Height), 0);
    EXPECT_EQ(differing(nothingCounted, withoutBar, 0, 0, Width, Height), 0);
    EXPECT_EQ(nothingCounted[10 * Width + 10] & 0xFFFFFF,
              frame->logoImage->pixels[10 * frame->logoImage->width + 10] & 0xFFFFFF)
        << "the logo at the top left";

    // Half the items loaded: the left half of the bar is drawn, the right half not.
    stage->descriptionCount = 40;
    stage->progress = 20;
    const std::vector<uint32_t> half = paint();
    EXPECT_GT(differing(half, withoutBar, left, top, left + barWidth / 2, top + barHeight),
              barWidth * barHeight / 4);
    EXPECT_EQ(differing(half, withoutBar, left + barWidth / 2, top, Width, Height), 0);
    EXPECT_EQ(differing(half, withoutBar, 0, 0, Width, top), 0);

    // All of them: the whole bar, and nothing outside it.
    stage->progress = 40;
    const std::vector<uint32_t> full = paint();
    EXPECT_GT(differing(full, half, left + barWidth / 2, top, left + barWidth, top + barHeight),
              barWidth * barHeight / 4);
    EXPECT_EQ(differing(full, withoutBar, left + barWidth, top, Width, Height), 0);
    stage->release();
}

TEST_F(MyFrameHeadless, TheLoadingTimerRepaintsOnlyWhenTheBarHasGrown) {
    frame->loadLoadingPictures();
    CountingStage* stage = new CountingStage(40, 0);
    frame->setCanvas(stage);
    frame->setVisible(true);
    test_support::pumpMessages();
    ASSERT_GT(frame->updates, 0) << "the screen is painted once shown";
    auto paintsAfterTick = [&] {
        const int before = frame->updates;
        SendMessageA(frame->hwnd, WM_TIMER, MyFrame::LOADING_TIMER, 0);
        test_support::pumpMessages();
        return frame->updates - before;
    };
    EXPECT_EQ(paintsAfterTick(), 0) << "nothing counted yet";
    stage->progress = 1;
    EXPECT_EQ(paintsAfterTick(), 1) << "the bar grew";
    EXPECT_EQ(paintsAfterTick(), 0) << "the bar as painted";
    stage->progress = 40;
    EXPECT_EQ(paintsAfterTick(), 1) << "the bar whole";
    stage->release();
}

TEST_F(MyFrameHeadless, AGrownBarRepaintsOnlyItsNewPartAndAnythingElseTheWholeScreen) {
    frame->loadLoadingPictures();
    CountingStage* stage = new CountingStage(40, 10);
    frame->setCanvas(stage);
    frame->setVisible(true);
    test_support::pumpMessages();
    auto shown = [&] {
        std::vector<DWORD> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(d3d9testing::readWindowImage(frame->hwnd, &pixels, &width, &height));
        EXPECT_EQ(width, Width);
        EXPECT_EQ(height, Height);
        return std::vector<uint32_t>(pixels.begin(), pixels.end());
    };
    const std::vector<uint32_t> quarter = shown();
    const int barWidth = frame->loadBarImage->width;
    const int barHeight = frame->loadBarImage->height;
    const int left = MyFrame::BAR_X, top = MyFrame::BAR_Y;
    const int grownTo = left + barWidth * 3 / 4;

    // Without its logo a whole repaint would change most of the screen: a repaint of the grown
    // part alone leaves all but that part as it was.
    window::ImageWinDX* logo = frame->logoImage;
    frame->logoImage = nullptr;
    stage->progress = 30;
    SendMessageA(frame->hwnd, WM_TIMER, MyFrame::LOADING_TIMER, 0);
    test_support::pumpMessages();
    const std::vector<uint32_t> strip = shown();
    EXPECT_EQ(differing(strip, quarter, 0, 0, Width, top), 0);
    EXPECT_EQ(differing(strip, quarter, 0, top + barHeight, Width, Height), 0);
    EXPECT_EQ(differing(strip, quarter, grownTo, top, Width, top + barHeight), 0);
    EXPECT_GT(differing(strip, quarter, left + barWidth / 4, top, grownTo, top + barHeight),
              barWidth * barHeight / 4)
        << "the bar's new part is painted";

    // The strip is what a whole paint gives there.
    const std::vector<uint32_t> whole = paint();
    EXPECT_EQ(differing(strip, whole, left + barWidth / 4, top, grownTo, top + barHeight), 0);

    // Anything else made invalid (here the whole window) repaints the whole screen.
    InvalidateRect(frame->hwnd, nullptr, FALSE);
    test_support::pumpMessages();
    EXPECT_GT(differing(shown(), quarter, 0, 0, Width, top), Width * top / 2);
    frame->logoImage = logo;
    stage->release();
}

TEST_F(MyFrameHeadless, OnceLoadedNothingIsPaintedAndThePicturesAreLetGo) {
    frame->loadLoadingPictures();
    frame->loadFinished();
    EXPECT_TRUE(frame->loaded);
    EXPECT_EQ(frame->logoImage, nullptr);
    EXPECT_EQ(frame->loadingImage, nullptr);
    EXPECT_EQ(frame->loadBarImage, nullptr);
    const std::vector<uint32_t> after = paint();
    EXPECT_EQ(after[300 * Width + 400], 0xFF0000FFu) << "the screen is left to the canvas";
}

// Loading ends on the loader's thread while the window's thread may be painting through the
// frame's swap chain: that chain goes only when the window's thread takes the frame's message,
// and the loader's thread selects no chain of its own on the way.
TEST_F(MyFrameHeadless, TheLoadingScreensChainGoesOnTheWindowsThreadOnly) {
    paint();
    window::Graphics* g = frame->getGraphics();
    auto* graphics = window::GraphicsWWinDX::of(g);
    ASSERT_NE(graphics, nullptr);
    window::SwapChain* chain = graphics->findSwapChain(frame->hwnd);
    ASSERT_NE(chain, nullptr);
    std::thread loader([&] { frame->loadFinished(); });
    loader.join();
    EXPECT_EQ(graphics->findSwapChain(frame->hwnd), chain) << "let go off the window's thread";
    test_support::pumpMessages();
    EXPECT_EQ(graphics->findSwapChain(frame->hwnd), nullptr);
    g->release();
}

TEST_F(MyFrameHeadless, ActivationPausesAndResumesTheCanvasOnlyWhileItIsShown) {
    const unsigned char forced = window::ImageBase::loadingForced.load();
    FennimoorCanvas* canvas = new FennimoorCanvas();
    window::ImageBase::loadingForced = forced; // the canvas's own setting is not this test's
    ASSERT_TRUE(canvas->create(frame, util::Rectangle(0, 0, Width, Height)));
    setCanvas(canvas);
    frame->setVisible(true);

    canvas->setVisible(false);
    frame->onActivate(false);
    EXPECT_FALSE(canvas->isPauseRequested()) << "a hidden canvas is left alone";

    canvas->setVisible(true);
    frame->onActivate(false);
    EXPECT_TRUE(canvas->isPauseRequested()) << "deactivation asks for the pause";
    frame->onActivate(true);
    EXPECT_FALSE(canvas->isPauseRequested()) << "activation resumes";

    setCanvas(nullptr);
    DestroyWindow(canvas->hwnd);
    canvas->release();
}

// The message loop's source for a test: what is waiting now, and the end of the loop when
// nothing is; counts the frame timer's ticks it hands out.
int frameTimerTicks = 0;
BOOL waitingMessages(LPMSG message, HWND, UINT, UINT) {
    if (!PeekMessageA(message, nullptr, 0, 0, PM_REMOVE))
        return 0;
    if (message->message == WM_TIMER && message->wParam == MyFrame::FRAME_TIMER)
        ++frameTimerTicks;
    return 1;
}

// With nothing due the window thread is not woken to look: the frame's timer stops, and the next
// message of any kind wakes the stage and starts it again.
TEST_F(MyFrameHeadless, AStageWithNothingDueStopsTheFrameTimerUntilAMessageComes) {
    kernel_testing::FakeClock clock{1000};
    const unsigned char forced = window::ImageBase::loadingForced.load();
    FennimoorCanvas* canvas = new FennimoorCanvas();
    window::ImageBase::loadingForced = forced;
    ASSERT_TRUE(canvas->create(frame, util::Rectangle(0, 0, Width, Height)));
    setCanvas(canvas);
    frame->setVisible(true);
    canvas->setVisible(false); // a hidden stage: no step is ever due
    canvas->start();
    frame->loadFinished();
    auto ticksOver = [&](int ms) {
        frameTimerTicks = 0;
        for (int t = 0; t < ms; t += 10) {
            clock.advanceMilliseconds(10);
            runMessageLoop(&waitingMessages);
        }
        return frameTimerTicks;
    };
    EXPECT_GT(ticksOver(200), 0) << "loaded: the stage ticks";
    ASSERT_TRUE(canvas->isSleeping());
    EXPECT_EQ(ticksOver(3000), 0) << "asleep with nothing due: no tick at all";
    PostMessageA(frame->hwnd, WM_NULL, 0, 0);
    EXPECT_GT(ticksOver(100), 0) << "a message wakes the stage";

    setCanvas(nullptr);
    DestroyWindow(canvas->hwnd);
    canvas->release();
}

} // namespace
