// The canvas is the context through which positions and decks read the running table, from the
// moment it is made until it goes.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "lang/ProcessSettings.h"

// Sets values through the canvas and reads them back through the global context, which is the same
// object once the fixture has loaded it. After the canvas is released, the context answers with an
// idle table whose current id is -1.
TEST_F(FennimoorCanvasFixture, TheCanvasAnswersForTheTableWhileItLives) {
    load();
    GameContext& context = GameContext::get();
    ASSERT_EQ(&context, static_cast<GameContext*>(canvas));

    canvas->setCurrentId(13);
    canvas->setChallengeMode(1);
    canvas->setRemainingReshuffles(2);
    canvas->setConfiguredReshuffles(3);
    canvas->setGameInProgress(true);
    canvas->setGameLost(true);
    EXPECT_EQ(context.getCurrentId(), 13);
    EXPECT_TRUE(context.isChallengeMode());
    EXPECT_EQ(context.getRemainingReshuffles(), 2);
    EXPECT_EQ(context.getConfiguredReshuffles(), 3);
    EXPECT_TRUE(context.isGameInProgress());
    EXPECT_TRUE(context.isGameLost());
    EXPECT_FALSE(context.isGameWon()) << "no game runs";
    EXPECT_FALSE(context.areCardsMoving());
    canvas->setChallengeMode(0);
    EXPECT_FALSE(context.isChallengeMode());
    // A negative mode counts as off just like 0, so a plain nonzero test would fail here.
    canvas->setChallengeMode(-1);
    EXPECT_FALSE(context.isChallengeMode());

    // The debug flag is not set through the canvas, so its old value is put back after the check.
    bool debug = isDebugMode();
    setDebugMode(true);
    EXPECT_TRUE(context.isDebugMode());
    setDebugMode(debug);

    // Empties the recorded posts, so that entry 0 below can only be the notice sent next.
    canvas->forget();
    context.notifyIn(4, lang::String("Delay check for engame again"), 0);
    ASSERT_EQ(canvas->posted.size(), 1u);
    EXPECT_EQ(canvas->posted[0].name, "Delay check for engame again");
    EXPECT_EQ(canvas->posted[0].delay, 4);

    // From here the context reference names the released canvas, so the last check must call
    // GameContext::get() afresh.
    canvas->release();
    canvas = nullptr;
    EXPECT_EQ(GameContext::get().getCurrentId(), -1) << "the idle table again";
}
