// The repaint walk passes over still sprites that nothing marked since the last paint. On the
// real screens (the deal, a card carried about, the win and its fireworks, the menu under the
// pointer, the options box, a name typed beside a blinking caret) the damage it finds after every
// frame is the damage a walk of the whole tree finds: a change that does not mark its sprite
// shows here as damage the walk left out.
#include "game/dialogs/ChoosePlayer.h"
#include "sprite/RepaintRegion.h"
#include "tests/support/RepaintDamage.h"
#include "tests/variants/KlondikeTableFixture.h"

#include <string>

namespace {

class RepaintWalkOnScreens : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() { SetUpProgramTestSuite(); }

    // The frame's paint, as the paint's own walk makes it, beside a whole walk just before.
    void afterFrame() override {
        ++walked;
        if (HasFailure())
            return; // the first frame that differs tells it
        sprite::RepaintRegion whole;
        {
            sprite::WholeRepaintWalkScope everySprite;
            canvas->noteRepaints(&whole);
        }
        sprite::RepaintRegion pruned;
        canvas->noteRepaints(&pruned);
        EXPECT_EQ(test_support::describeDamage(pruned), test_support::describeDamage(whole))
            << "frame " << canvas->frameCounter;
    }

    void pointerTo(int x, int y) {
        window::Event* move = event(window::Event::MOUSE_MOVE, x, y);
        canvas->queueEvent(move);
        move->release();
        canvas->dispatchQueuedInput();
    }

    int walked = 0;
};

TEST_F(RepaintWalkOnScreens, TheDealADragAndTheWinWithItsFireworks) {
    deal(30);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    // A card carried round the table and let go where it may not go: it flies home.
    std::pair<int, int> from = cardPoint(12, 6);
    press(from.first, from.second);
    frame();
    for (int i = 1; i <= 12; ++i) {
        pointerEvent(game, window::Event::MOUSE_MOVE, from.first - 15 * i,
                     from.second - 20 * (i % 5));
        frame();
    }
    pointerEvent(game, window::Event::MOUSE_UP, from.first - 180, from.second);
    settle();
    // The stock turned over by a click.
    click(pilePoint(0).first, pilePoint(0).second);
    setPosition(game, OneKingShortOfTheWin);
    frame();
    drag(6, 0, pilePoint(4).first, pilePoint(4).second);
    frames(300); // the rockets, the cards fanned out, the suits raining
    EXPECT_TRUE(canvas->isGameWon());
    EXPECT_GT(walked, 200);
}

TEST_F(RepaintWalkOnScreens, TheMenuUnderThePointerTheOptionsAndANameTyped) {
    showMainMenu();
    frames(20);
    const int tiles[][2] = {{200, 200}, {600, 400}, {400, 250}};
    for (const auto& tile : tiles) {
        pointerTo(tile[0], tile[1]);
        frames(30);
    }
    pointerTo(5, 5);
    frames(10);
    sendEvent("boptionsmm");
    frames(15);
    sendEvent("boptionsclose");
    frames(15);
    // The profile chooser's name box: its caret blinks, and each key redraws the name.
    sendEvent("ChangeProfile");
    frames(10);
    auto* chooser = static_cast<ChoosePlayer*>(canvas->getSprite("ChoosePlayer"));
    ASSERT_TRUE(chooser != nullptr && chooser->isInstanceOf("ChoosePlayer"));
    sprite::SpriteBase* prompt = chooser->getSprite("inputPrompt");
    ASSERT_NE(prompt, nullptr);
    if (!prompt->isVisible()) {
        lang::String out;
        chooser->buttonClicked(lang::String("createNewProfile"), &out, 1);
    }
    frames(5);
    ASSERT_TRUE(prompt->isVisible());
    for (char key : std::string("Wren")) {
        chooser->keyPressed(key);
        frames(6);
    }
    frames(30);
    EXPECT_GT(walked, 150);
}

} // namespace
