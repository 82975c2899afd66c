// The stage's frame: one step and paint with 200 card-sized image sprites that move and fade, on
// an 800x600 window drawn by the Direct3D stand-in on software GL (headless); and the step alone
// with 2,000 such sprites.
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sprite/GameCanvas3.h"
#include "sprite/ImageSprite.h"
#include "window/Frame.h"
#include "window/ImageWinDX.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

class BenchFrame : public window::Frame {
public:
    BenchFrame() {
        width = 800;
        height = 600;
    }
};

// Fills the card with an opaque gradient in the green byte, which wraps at 256. At x = 10, y = 20
// the sum is 30 + 40 = 70, or 0x46, giving the pixel 0xFF004640. The caller owns the returned
// reference.
window::ImageWinDX* cardImage() {
    auto* image = new window::ImageWinDX(70, 100, 2, false);
    uint32_t* pixels = image->getPixels();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 70; ++x)
            pixels[y * 70 + x] = 0xFF000000u | uint32_t((x * 3 + y * 2) & 0xFF) << 8 | 0x40u;
    // The pixels were written straight into the buffer, so the image has to be marked as changed
    // by hand.
    image->changed = 1;
    return image;
}

// count card sprites on the stage, each moving between two points and fading in and out.
std::vector<sprite::ImageSprite*> deal(sprite::GameCanvas3* stage, int count) {
    // One image serves all the cards. The release after the loop gives up this function's
    // reference, so the cards rely on the one setImage keeps.
    window::ImageWinDX* image = cardImage();
    std::vector<sprite::ImageSprite*> cards;
    for (int i = 0; i < count; ++i) {
        auto* card = new sprite::ImageSprite();
        card->setImage(image);
        // Spreads the cards over the window by remainders: card 20 lands at 740 % 730 = 10 and
        // 1060 % 500 = 60.
        card->setLocation((i * 37) % 730, (i * 53) % 500);
        stage->addSprite("", card, -1);
        cards.push_back(card);
    }
    image->release();
    return cards;
}

// Gives a new 25-frame move and fade to each card that has come to rest and leaves the others
// alone. Neighbours go opposite ways: at frame 30, card 0 has 1 + 0, odd, and returns to its own
// corner at alpha 128, while card 1 has 1 + 1, even, and heads for (700, 480) at alpha 32.
void keepMoving(const std::vector<sprite::ImageSprite*>& cards, int frame) {
    for (size_t i = 0; i < cards.size(); ++i) {
        sprite::ImageSprite* card = cards[i];
        if (card->isAnimating())
            continue;
        bool out = ((frame / 25) + int(i)) % 2 == 0;
        card->moveTo(out ? 700 : int(i % 700), out ? 480 : int(i % 480), 25);
        card->fadeTo(out ? 32 : 128, 25, 0);
    }
}

void BM_StageStepAndPaint200Cards(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    winuser::NullDisplay display;
    auto* frame = new BenchFrame();
    auto* stage = new sprite::GameCanvas3();
    if (!frame->create(nullptr, util::Rectangle(0, 0, 800, 600)) ||
        !stage->create(frame, util::Rectangle(0, 0, 800, 600))) {
        state.SkipWithError("no window");
        return;
    }
    std::vector<sprite::ImageSprite*> cards = deal(stage, 200);
    stage->start();
    int frameNumber = 0;
    for (auto _ : state) {
        // Idle cards get their next move before the step, so the step has animation to advance.
        keepMoving(cards, frameNumber++);
        stage->stepFrame();
        stage->paintFrame();
    }
    // These are the references deal() returned to the caller. The stage is released after them,
    // and the window is destroyed while the frame that holds its handle is still alive.
    for (auto* card : cards)
        card->release();
    stage->stop();
    stage->release();
    DestroyWindow(frame->hwnd);
    frame->release();
}

// Steps the stage without a display, a window or a paint, so the time is that of the sprites' own
// animation. The deal and the cards' release stay outside the loop.
void BM_StageStep2000Cards(benchmark::State& state) {
    auto* stage = new sprite::GameCanvas3();
    std::vector<sprite::ImageSprite*> cards = deal(stage, 2000);
    int frameNumber = 0;
    for (auto _ : state) {
        keepMoving(cards, frameNumber++);
        stage->stepFrame();
    }
    for (auto* card : cards)
        card->release();
    stage->release();
}

} // namespace

BENCHMARK(BM_StageStepAndPaint200Cards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageStep2000Cards)->Unit(benchmark::kMicrosecond);
