// The game-over screen on the archive's own description: its two results lines, its buttons by
// mode, the title step with and without skipping, and no press taken while it is hidden.
#include "game/dialogs/GameoverDialog.h"
#include "sprite/AnimateSprite.h"
#include "sprite/NewFontSprite.h"
#include "tests/dialogs/TableDialogFixture.h"

#include <fstream>

namespace {

// Tests the game-over box step by step as the canvas's loss sequence would use it. SetUp loads the
// box and gives the canvas a profile store and game 0; tests then call showTitle(),
// showStatisticsLine() or showButtons() and read the sprites back. Steps that finish report to the
// canvas, either as a sprite's finish listener or as a queued notification. hideContents() is
// called between steps to clear what the last one showed, except while animations are skipped,
// when the contents stay.
class GameoverDialogTest : public TableDialogFixture {
protected:
    // Nothing is loaded once the base SetUp has skipped the test. Game 0 matters to the statistics
    // test, whose profile keys start with that game's name.
    void SetUp() override {
        TableDialogFixture::SetUp();
        if (IsSkipped())
            return;
        gameover = load<GameoverDialog>("GameoverDialog", "+dlg_gameover", "170 140 460 320 1 1");
        canvas->putProfileStore(profile);
        canvas->setCurrentId(0);
        canvas->setGameName(0);
    }
    bool shown(const char* name) {
        sprite::SpriteBase* sprite = gameover->getSprite(name);
        return sprite != nullptr && sprite->isVisible();
    }
    // The cast is unchecked, so the name must belong to a font sprite that exists in the loaded
    // description.
    std::string text(const char* name) {
        return static_cast<sprite::NewFontSprite*>(gameover->getSprite(name))->getText().getBytes();
    }
    GameoverDialog* gameover = nullptr;
};

TEST_F(GameoverDialogTest, BothResultsLinesWithTheirNumbers) {
    profile->setInt(lang::String("Klondike_Won"), 2);
    profile->setInt(lang::String("Klondike_Lost"), 1);
    profile->setInt(lang::String("Klondike_LWS"), 5);
    gameover->hideContents();
    // The second line is shown first, so the first can still be seen hidden and each call proves
    // to raise only its own line.
    gameover->showStatisticsLine(2, lang::String("Lost_StatisticsLine2FadedIn"));
    EXPECT_EQ(text("font_mostconsecutivewins"), "Longest winning streak: 5");
    EXPECT_TRUE(shown("font_mostconsecutivewins"));
    EXPECT_FALSE(shown("font_winslosses"));
    gameover->showStatisticsLine(1, lang::String("Lost_StatisticsLine1FadedIn"));
    // Two wins out of three games are 66.67 percent, so the 67 shows that the share is rounded and
    // not cut off.
    EXPECT_EQ(text("font_winslosses"), "Won: 2    Lost: 1    Wins: 67%");
    gameover->showStatisticsLine(3, lang::String("nothing"));
    // The fade ends reach the canvas itself as the loss sequence's next steps.
    auto* line = gameover->getSprite("font_winslosses");
    EXPECT_EQ(line->getFinishListener(), static_cast<window::Receiver*>(canvas));
    EXPECT_EQ(line->getFadeFrames(), 5);
}

TEST_F(GameoverDialogTest, ButtonsByMode) {
    struct Case {
        int mode;
        // Mode -1 is expected to behave like 0, so only mode 1 swaps in the challenge menu button.
        bool mainMenu, challengeMenu;
    } cases[] = {{0, true, false}, {1, false, true}, {-1, true, false}};
    for (const Case& c : cases) {
        canvas->setChallengeMode(c.mode);
        // Clears the buttons of the case before, otherwise its menu button would still be up
        // beside the new one.
        gameover->hideContents();
        gameover->showButtons();
        EXPECT_TRUE(shown("btn_newdeal")) << c.mode;
        EXPECT_TRUE(shown("btn_samedeal")) << c.mode;
        EXPECT_EQ(shown("btn_menu_fromgameover"), c.mainMenu) << c.mode;
        EXPECT_EQ(shown("btn_challengemenu_fromgameover"), c.challengeMenu) << c.mode;
    }
    // The deal buttons are raised to the top of the box.
    sprite::SpriteBase* top = gameover->getChildAt(gameover->getChildCount() - 1);
    EXPECT_EQ(top, gameover->getSprite("btn_samedeal"));
    // Balances the reference that getChildAt() hands out; the sprites from getSprite() are not
    // released in these tests.
    top->release();
}

TEST_F(GameoverDialogTest, TitlePlaysOnceOrJumpsToItsEndWhenSkipping) {
    auto* title = static_cast<sprite::AnimateSprite*>(gameover->getSprite("gameovertitletext"));
    gameover->showTitle(false);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->getFinishListener(), static_cast<window::Receiver*>(canvas));
    // While the title plays nothing is queued yet, as its end will reach the canvas through the
    // finish listener.
    EXPECT_TRUE(pending().empty());
    canvas->setSkipAnimation(true);
    gameover->showTitle(true);
    // Frames count from 0, so the last one is columns times rows less one. The jump queues the
    // completion step at once, since no animation is left to report it.
    EXPECT_EQ(title->getFrame(), title->getColumns() * title->getRows() - 1);
    EXPECT_EQ(pending(), std::vector<std::string>{"Lost_GameoverTitleComplete"});
    // Skipping keeps the contents and makes every fade one frame long.
    gameover->hideContents();
    EXPECT_TRUE(title->isVisible());
    gameover->showStatisticsLine(1, lang::String("x"));
    // With a fade of one frame the line already stands at alpha 128 when the call returns.
    EXPECT_EQ(gameover->getSprite("font_winslosses")->getAlpha(), 128);
    EXPECT_EQ(gameover->getSprite("font_winslosses")->getFadeFrames(), 1);
}

// The description holds only a background, so there is no title sprite whose end could be
// reported. showTitle() must queue the completion step itself, even without skipping, or the loss
// sequence would wait forever.
TEST_F(GameoverDialogTest, MissingTitleStillEndsTheLossSequence) {
    std::ofstream(folder.file("bare_gameover.txt"), std::ios::binary)
        << "<sprites>\r\n background Sprite ipanel_gameover 0 0\r\n<end>\r\n";
    gameover = load<GameoverDialog>("GameoverDialog", "bare_gameover.txt", "170 140 460 320 1 1");
    gameover->showTitle(false);
    EXPECT_EQ(pending(), std::vector<std::string>{"Lost_GameoverTitleComplete"});
}

TEST_F(GameoverDialogTest, HiddenBoxTakesNoPress) {
    gameover->showButtons();
    int x = 0, y = 0;
    pointOn("btn_newdeal", 20, 15, &x, &y);
    EXPECT_EQ(press(x, y), 1);
    EXPECT_STREQ(gameover->getResultName().getBytes(), "btn_newdeal");
    // The same point is pressed again, so only the box's visibility can account for the different
    // answer.
    gameover->setVisible(false);
    EXPECT_EQ(press(x, y), 0);
}

} // namespace
