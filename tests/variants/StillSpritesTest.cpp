// The stage steps only what moves: a sprite with nothing to do is left out of the steps until it
// announces motion. On the real screens (the menu with its lights, the deal, a drag, the win and
// its fireworks, the options box) a walk of the whole tree after every frame finds nothing left
// out that has something to do, which would freeze it.
#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "sprite/ButtonMixin.h"
#include "sprite/RotateCardSprite.h"
#include "tests/support/StillSprites.h"
#include "tests/variants/KlondikeTableFixture.h"

#include <string>

namespace {

class StillSprites : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() { SetUpProgramTestSuite(); }

    void afterFrame() override {
        if (HasFailure())
            return; // the first sprite found tells it; the rest would repeat it
        std::string where;
        EXPECT_EQ(test_support::movingSpriteLeftStill(canvas->sprites, &where), nullptr)
            << where << " has something to do but is left out of the steps, frame "
            << canvas->frameCounter;
    }

    // Pointer input as the window hands it to the stage.
    void input(int id, int x, int y) {
        window::Event* sent = event(id, x, y);
        canvas->queueEvent(sent);
        sent->release();
        canvas->dispatchQueuedInput();
    }
    void moveTo(int x, int y) { input(window::Event::MOUSE_MOVE, x, y); }
    void clickAt(int x, int y) {
        input(window::Event::MOUSE_DOWN, x, y);
        input(window::Event::MOUSE_UP, x, y);
    }
};

TEST_F(StillSprites, ADealADragAndTheWinLeaveOutOnlyWhatHasNothingToDo) {
    deal(30, true);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    // A card carried across the table: the cards it leaves lying are left out meanwhile, and
    // the one carried is not.
    sprite::RotateCardSprite* lying = game->spriteAt(12, 0);
    sprite::RotateCardSprite* carried = game->spriteAt(12, 6);
    ASSERT_NE(lying, nullptr);
    ASSERT_NE(carried, nullptr);
    std::pair<int, int> from = cardPoint(12, 6);
    press(from.first, from.second);
    frames(2);
    for (int i = 1; i <= 6; ++i) {
        pointerEvent(game, window::Event::MOUSE_MOVE, from.first - 20 * i, from.second - 25 * i);
        frame();
        EXPECT_TRUE(lying->isStill());
    }
    pointerEvent(game, window::Event::MOUSE_UP, from.first - 120, from.second - 150);
    // Refused, it flies back home: it was set moving from the input and is stepped again.
    EXPECT_FALSE(carried->isStill());
    settle();
    EXPECT_TRUE(spritesAgree());
    // The stock turned; a face-down top, lying still, turned by a press.
    click(pilePoint(0).first, pilePoint(0).second);
    setPosition(game, "0: -4c\n6: 5d -6h\n7: 7s\n");
    frames(3);
    ASSERT_TRUE(game->spriteAt(6, 1)->isStill());
    click(cardPoint(6, 1).first, cardPoint(6, 1).second);
    EXPECT_TRUE(spritesAgree());
    // One card short of the win, and the last king carried home.
    setPosition(game, OneKingShortOfTheWin);
    frame();
    drag(6, 0, pilePoint(4).first, pilePoint(4).second);
    frames(120);
    EXPECT_TRUE(canvas->isGameWon());
    // The winner's box comes up with its lines and their sparkles.
    for (int i = 0; i < 600 && !canvas->getWinnerDialog()->isVisible(); ++i)
        frame();
    EXPECT_TRUE(canvas->getWinnerDialog()->isVisible());
    frames(200);
}

TEST_F(StillSprites, ThePopUpMenuAndThePlayerChooserLeaveOutOnlyWhatHasNothingToDo) {
    deal(30);
    // The pop-up menu, resting rolled up, rolls down from a click on its button and back up
    // from a click beside it.
    PopUpMenu* popUp = PopUpMenu::cast(canvas->getSprite("popupmenudlg"));
    ASSERT_NE(popUp, nullptr);
    auto* button = dynamic_cast<sprite::ButtonMixin*>(popUp->getSprite("bmenu"));
    ASSERT_NE(button, nullptr);
    popUp->setVisible(true); // as a game shows it on the table
    frames(3);
    ASSERT_TRUE(popUp->isStill());
    // The button takes a press on one of its opaque pixels, which a drawn button has loaded.
    popUp->getSprite("bmenu")->loadImages();
    const util::Rectangle* box = popUp->getBounds();
    const util::Rectangle* local = popUp->getSprite("bmenu")->getBounds();
    int hitX = -1;
    int hitY = -1;
    for (int y = local->y; y < local->y + local->height && hitX < 0; ++y)
        for (int x = local->x; x < local->x + local->width && hitX < 0; ++x)
            if (button->hitTest(x, y)) {
                hitX = x;
                hitY = y;
            }
    ASSERT_GE(hitX, 0) << "the button has an opaque pixel";
    clickAt(box->x + hitX, box->y + hitY);
    EXPECT_TRUE(popUp->isOpen());
    frames(30);
    clickAt(400, 300);
    EXPECT_FALSE(popUp->isOpen());
    frames(30);
    // The player chooser over the table, its name prompt with the caret, a name typed.
    auto* chooser = static_cast<ChoosePlayer*>(canvas->getChoosePlayerDialog());
    ASSERT_NE(chooser, nullptr);
    chooser->setVisible(true);
    frames(20);
    chooser->openInputPrompt();
    frames(30);
    for (char c : std::string("Bo"))
        chooser->keyPressed(c);
    frames(50);
    chooser->setVisible(false);
    frames(20);
}

TEST_F(StillSprites, TheMenuItsLightsAndTheOptionsLeaveOutOnlyWhatHasNothingToDo) {
    showMainMenu();
    frames(30);
    // The pointer comes to rest on the games' tiles in turn: their marquees and logos run.
    const int spots[][2] = {{200, 200}, {400, 250}, {600, 400}, {150, 450}};
    for (const auto& spot : spots) {
        moveTo(spot[0], spot[1]);
        frames(40);
    }
    moveTo(5, 5);
    frames(40);
    sendEvent("boptionsmm");
    frames(20);
    sendEvent("boptionsclose");
    frames(20);
    // A game chosen on the menu: its lights run to the end and the game comes up.
    ASSERT_NE(chooseOnMenu("bStartGame_Freecell"), nullptr);
    frames(60);
}

TEST_F(StillSprites, AtADealtTableTheHiddenMenusLightsWinnersBoxAndGamesAreLeftOut) {
    // Straight to the table, and from the menu with the pointer over its tiles.
    for (bool fromTheMenu : {false, true}) {
        SCOPED_TRACE(fromTheMenu ? "from the menu" : "straight to the table");
        if (fromTheMenu) {
            showMainMenu();
            moveTo(400, 250);
            frames(40);
            moveTo(5, 5);
            // A tile's chase runs to its end on the menu, then its game comes up.
            MarqueeLightsDialog* chase = menu->getMarquee();
            chase->startShow(0);
            for (int i = 0; i < 2000 && !chase->isStopped(); ++i)
                frame();
            ASSERT_TRUE(chase->isStopped());
            sendEvent("bStartGame_Klondike");
            frame();
            ASSERT_EQ(canvas->getCurrentGame(), game);
        }
        deal(30 + fromTheMenu);
        frames(20);
        auto* hiddenMenu = canvas->getSprite("mainmenudlg");
        ASSERT_NE(hiddenMenu, nullptr);
        EXPECT_FALSE(hiddenMenu->isVisible());
        EXPECT_TRUE(hiddenMenu->isStill());
        ASSERT_NE(MainMenuDialog::cast(hiddenMenu), nullptr);
        sprite::SpriteBase* lights = MainMenuDialog::cast(hiddenMenu)->getMarquee();
        ASSERT_NE(lights, nullptr);
        EXPECT_TRUE(lights->isStill());
        auto* challenges = canvas->getSprite("challengedlg");
        ASSERT_NE(challenges, nullptr);
        EXPECT_FALSE(challenges->isVisible());
        EXPECT_TRUE(challenges->isStill());
        EXPECT_FALSE(canvas->getWinnerDialog()->isVisible());
        EXPECT_TRUE(canvas->getWinnerDialog()->isStill());
        int hiddenGames = 0;
        ObjectLock guard(canvas->sprites);
        for (int i = 0; i < canvas->sprites->size(); ++i) {
            auto* sprite = static_cast<sprite::SpriteBase*>(canvas->sprites->elementAtUnchecked(i));
            if (!sprite->isInstanceOf("CardGame") || sprite->isVisible())
                continue;
            ++hiddenGames;
            EXPECT_TRUE(sprite->isStill()) << sprite->getName().getBytes();
        }
        EXPECT_GT(hiddenGames, 0);
    }
}

TEST_F(StillSprites, AfterAWinTheNextDealLeavesOutEveryHiddenScreenItsRocketsAndBursts) {
    deal(30);
    setPosition(game, OneKingShortOfTheWin);
    frame();
    drag(6, 0, pilePoint(4).first, pilePoint(4).second);
    // The rockets fly and burst, and the suits rain behind the winner's box.
    for (int i = 0; i < 600 && !canvas->getWinnerDialog()->isVisible(); ++i)
        frame();
    ASSERT_TRUE(canvas->getWinnerDialog()->isVisible());
    frames(300);
    // The player chooser comes up over the win with its name prompt, and goes.
    auto* chooser = static_cast<ChoosePlayer*>(canvas->getChoosePlayerDialog());
    ASSERT_NE(chooser, nullptr);
    chooser->setVisible(true);
    chooser->openInputPrompt();
    frames(30);
    chooser->setVisible(false);
    sendEvent("bcontinuefromwin_newdeal");
    for (int i = 0; i < 900 && canvas->getState() != FennimoorCanvas::STATE_PLAYING; ++i)
        frame();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    frames(60);
    // The console, shown on the table, rests too.
    auto* console = canvas->getSprite("consoledlg");
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->isVisible());
    EXPECT_TRUE(console->isStill());
    int hidden = 0;
    ObjectLock guard(canvas->sprites);
    for (int i = 0; i < canvas->sprites->size(); ++i) {
        auto* sprite = static_cast<sprite::SpriteBase*>(canvas->sprites->elementAtUnchecked(i));
        if (sprite->isVisible())
            continue;
        ++hidden;
        EXPECT_TRUE(sprite->isStill())
            << sprite->getClassName() << " \"" << sprite->getName().getBytes() << "\"";
    }
    EXPECT_GT(hidden, 2 * FennimoorCanvas::FIREWORK_COUNT);
}

} // namespace
